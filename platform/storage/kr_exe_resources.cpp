/*
 * Finds program texts by number in two tables: the one registered by the application, then a fixed
 * one with start-up alerts. The registered table is held as a bare pointer and count in file-level
 * state, so a registration affects every later lookup and replaces the one before it.
 */
#include "platform/storage/kr_exe_resources.h"

namespace {

// The shell's start-up failure alerts (KROnError).
const KRExeStringEntry kShellStrings[] = {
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
};

const KRExeStringEntry* gAppStrings = nullptr;
size_t gAppStringCount = 0;

// A linear search in which the first match wins, so a repeated id hides the later entry. A count
// of 0 never touches the pointer, which may then be null.
const char16_t* find(const KRExeStringEntry* table, size_t count, uint16_t id) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == id) return table[i].text;
  }
  return nullptr;
}

}  // namespace

void KRSetExeStrings(const KRExeStringEntry* table, size_t count) {
  // Pointer and count are cleared together, so a null table can never be left with a count that
  // the search would follow.
  gAppStrings = count ? table : nullptr;
  gAppStringCount = table ? count : 0;
}

const char16_t* KRExeString(uint16_t id) {
  if (const char16_t* s = find(gAppStrings, gAppStringCount, id)) return s;
  return find(kShellStrings, sizeof kShellStrings / sizeof kShellStrings[0], id);
}

const KRExeResource* KRExeFindResource(uint32_t type, uint16_t id) {
  (void)type;
  (void)id;
  return nullptr;
}
