/*
 * Mixes each byte's position into a record checksum, takes modular products through 64 bits and
 * XORs bytes with a generator's key stream, keeping no state between calls.
 */
#include "platform/storage/kr_checksum.h"

uint32_t KRComputePrefsChecksum(const uint8_t* data, uint32_t length) {
  uint32_t sum = krsum::kPrefsSeed;
  for (uint32_t i = 4; i < length; ++i) {
    uint32_t mixed = uint32_t(uint8_t(data[i] ^ uint8_t(i) ^ krsum::kPrefsByteMask));
    sum += mixed * krsum::kPrefsFactor + i;
  }
  return sum ^ krsum::kPrefsFinalMask;
}

uint32_t KRModMultiply(uint32_t a, uint32_t b, uint32_t m) {
  if (m == 0) return 0;
  return uint32_t((uint64_t(a) * uint64_t(b)) % m);
}

uint32_t KRModPower(uint32_t base, uint32_t exponent, uint32_t m) {
  if (m == 0) return 0;
  // For m = 1 this gives 0, the only remainder there is, even when the exponent is 0 and the loop
  // never runs.
  uint32_t result = 1 % m;
  uint32_t b = base % m;
  while (exponent) {
    if (exponent & 1) result = KRModMultiply(result, b, m);
    b = KRModMultiply(b, b, m);
    exponent >>= 1;
  }
  return result;
}

void KRScrambleBytes(uint8_t* data, uint32_t length, uint32_t key) {
  uint32_t state = key;
  for (uint32_t i = 0; i < length; ++i) {
    state = state * krsum::kScrambleMultiplier + krsum::kScrambleIncrement;
    data[i] ^= uint8_t(state >> 24);
  }
}
