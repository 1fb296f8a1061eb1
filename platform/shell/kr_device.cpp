/*
 * Thin services over the host back end, the startup record and the framework settings, plus two
 * pieces of state kept here: the replaceable random source and the exit flag, which stays set
 * until cleared.
 */
#include "platform/shell/kr_device.h"

#include <cstdlib>

#include "host/host.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"

namespace {
int (*gRandomSource)() = &std::rand;
bool gExitFlag = false;
}  // namespace

uint16_t KRGetDeviceType() { return host::backend().deviceType(); }

uint32_t KRGetCreatorCode() { return KRGetStartupRecord().creatorCode; }

uint32_t KRGetTicks() { return host::backend().ticks(); }

void KRSleep(uint32_t ticks) { host::backend().sleepTicks(ticks); }

int32_t KRRandom(int32_t n) {
  if (n <= 0) return 0;
  // Going through unsigned keeps the result in 0 to n-1 even for a negative draw: -1 with n 10
  // gives 4294967295 % 10 = 5.
  return int32_t(uint32_t(gRandomSource()) % uint32_t(n));
}

void KRSetRandomSource(int (*source)()) { gRandomSource = source ? source : &std::rand; }

void KRSeedRandom(uint32_t seed) { std::srand(seed); }

void KRRequestAppState(uint32_t state) {
  if (state == 256) {
    gExitFlag = true;
    return;
  }
  KRGetFrameworkSettings().requestedState = state;
}

bool KRExitRequested() { return gExitFlag; }

void KRClearExitRequest() { gExitFlag = false; }
