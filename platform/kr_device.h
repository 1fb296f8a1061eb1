// Device services: device identity, the tick clock and sleep, random
// numbers, the creator code and the application-state requests.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

// Family in the high byte (3 Pocket PC, 4 SmartPhone), generation in the low.
uint16_t KRGetDeviceType();
inline bool KRIsSmartPhoneFamily() { return (KRGetDeviceType() >> 8) == 4; }
uint32_t KRGetCreatorCode();

// Hundredths of a second since start; wraps at 32 bits.
uint32_t KRGetTicks();
void KRSleep(uint32_t ticks);
// True when `period` ticks have passed since `last`, across a wrap too.
inline bool KRTicksElapsed(uint32_t now, uint32_t last, uint32_t period) { return uint32_t(now - last) >= period; }

// An integer below n (0 for n = 0), from one replaceable source: the C
// library's rand unless a test set another.
int32_t KRRandom(int32_t n);
void KRSetRandomSource(int (*source)());
void KRSeedRandom(uint32_t seed);

// 256 sets the exit flag; any other state becomes the requested state of the
// unsaved framework settings.
void KRRequestAppState(uint32_t state);
bool KRExitRequested();
void KRClearExitRequest();
