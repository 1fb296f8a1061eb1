/*
 * Maps the user's language id to one of a fixed set of ids, with 1033 for anything unlisted, and
 * reads or changes the framework settings in memory; KRStopApplication writes them out later.
 */
#include "platform/shell/kr_language.h"

#include "host/host.h"
#include "platform/storage/kr_preferences.h"

uint16_t KRLanguageForUserLanguage(uint16_t userLanguageId) {
  // The low 10 bits select the case and the upper 6 refine it: 2057 is 2 * 1024 + 9, so primary 9
  // and sub 2 give 2057 back, while 3081 (sub 3) falls to 1033.
  unsigned primary = userLanguageId & 0x3FF;
  unsigned sub = userLanguageId >> 10;
  switch (primary) {
    case 4: return (sub == 1 || sub == 3 || sub == 5) ? 1028 : 2052;  // Chinese: traditional or simplified
    case 6: return 1030;
    case 7: return 1031;
    case 9: return sub == 2 ? 2057 : 1033;
    case 10: return (sub == 1 || sub == 3) ? 1034 : 2058;
    case 11: return 1035;
    case 12: return 1036;
    case 16: return 1040;
    case 17: return 1041;
    case 18: return 1042;
    case 19: return 1043;
    case 20: return 1044;
    case 22: return sub == 2 ? 2070 : 1046;
    case 25: return 1049;
    case 29: return 1053;
    default: return 1033;
  }
}

uint16_t KRGetDefaultLanguage() { return KRLanguageForUserLanguage(host::backend().userLanguageId()); }

void KRSetDefaultLanguage() { KRSetLanguage(KRGetDefaultLanguage()); }

void KRSetLanguage(uint16_t language) { KRGetFrameworkSettings().language = language; }

uint16_t KRGetLanguage() { return KRGetFrameworkSettings().language; }

void KRSetWantedOrientation(uint32_t orientation) { KRGetFrameworkSettings().wantedOrientation = orientation; }

uint32_t KRGetWantedOrientation() { return KRGetFrameworkSettings().wantedOrientation; }
