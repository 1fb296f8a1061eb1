#include "game/core/app_exe_resources.h"

#include "platform/storage/kr_exe_resources.h"

namespace {

const KRExeStringEntry kGameStrings[] = {
    // The default high-score table: the count, then "name,score" lines.
    {900, u"5\nPlayer 1,10\nPlayer 2,9\nPlayer 3,8\nPlayer 4,7\nPlayer 5,6\n"},
    {7420, u"Vantelo"},         // window title; names the settings database
    {7421, u"Vantelo Deluxe"},  // window class
    {7422, u"SOFTWARE\\Apps\\Vantelo Deluxe\\User"},
    {7423, u"SOFTWARE\\Apps\\Vantelo Deluxe"},  // the install key
    {7822, u"Done"},
};

}  // namespace

void AppRegisterExeStrings() { KRSetExeStrings(kGameStrings); }
