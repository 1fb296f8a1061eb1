// The language the program runs in and the display orientation it wants,
// both kept in the saved framework settings.
#pragma once

#include <cstdint>

// The first-run language for the user's language id (primary | sub << 10).
uint16_t KRLanguageForUserLanguage(uint16_t userLanguageId);
uint16_t KRGetDefaultLanguage();
void KRSetDefaultLanguage();
void KRSetLanguage(uint16_t language);
uint16_t KRGetLanguage();
void KRSetWantedOrientation(uint32_t orientation);
uint32_t KRGetWantedOrientation();
