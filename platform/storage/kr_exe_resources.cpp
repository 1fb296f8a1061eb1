#include "platform/storage/kr_exe_resources.h"

#include <iterator>

namespace {

struct ExeString {
  uint16_t id;
  const char16_t* text;
};

const ExeString kStrings[] = {
    {900, u"5\nPlayer 1,10\nPlayer 2,9\nPlayer 3,8\nPlayer 4,7\nPlayer 5,6\n"},
    {4005, u"ERROR|More memory required|This game requires more free memory than your handheld currently has "
           u"available. Please free some more memory and restart the game.|Exit"},
    {4006, u"ERROR|Application Error|This game suffered an internal error and must quit. If this problem persists "
           u"please contact the support team.|Exit"},
    // Three parts only: shows nothing.
    {4007, u"ERROR|This game requires more free heap memory than your handheld has available. If you have any hacks "
           u"installed, or an open network connection, please disable them.|Exit"},
    {4008, u"ERROR|More memory required|This game requires more free storage memory than your handheld has "
           u"available. Please free some more memory (by deleting unwanted applications or data) and restart the "
           u"game.|Exit"},
    {4009, u"ERROR|Graphics database failed|This game failed to create or access the database it uses to store its "
           u"game graphics in. Please delete the application and re-install it.|Exit"},
    {7420, u"Vantelo"},
    {7421, u"Vantelo Deluxe"},
    {7422, u"SOFTWARE\\Apps\\Vantelo Deluxe\\User"},
    {7423, u"SOFTWARE\\Apps\\Vantelo Deluxe"},
    {7822, u"Done"},
};

}  // namespace

const char16_t* KRExeString(uint16_t id) {
  for (const ExeString& s : kStrings) {
    if (s.id == id) return s.text;
  }
  return nullptr;
}

const KRExeResource* KRExeFindResource(uint32_t type, uint16_t id) {
  (void)type;
  (void)id;
  return nullptr;
}
