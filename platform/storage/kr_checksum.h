// The checksums, modular arithmetic and scrambling shared by the settings
// records, the saved forms and games, the high-score tables and the data
// tool. The constants are fixed here, once: files written by one build must
// be readable by every later one, so they never change.
#pragma once

#include <cstdint>

namespace krsum {
// Record checksum (KRComputePrefsChecksum).
constexpr uint32_t kPrefsSeed = 0x3C6EF372u;
constexpr uint8_t kPrefsByteMask = 0xA7u;
constexpr uint32_t kPrefsFactor = 0x01000193u;
constexpr uint32_t kPrefsFinalMask = 0x5BD1E995u;

// High-score table checksum (KRComputeHighscoreChecksum).
constexpr uint32_t kHighscoreSeed = 0x2545F491u;
constexpr uint32_t kHighscoreFactor0 = 0x0000001Fu;  // encoding 0
constexpr uint32_t kHighscoreFactor1 = 0x9E3779B1u;  // encoding 1
constexpr uint32_t kHighscoreModulus = 0x7FFFFFFFu;  // 2^31 - 1, a prime
constexpr uint32_t kHighscoreExponent = 65537u;

// Scramble key stream: a linear congruential generator seeded from the
// stored checksum.
constexpr uint32_t kScrambleMultiplier = 1664525u;
constexpr uint32_t kScrambleIncrement = 1013904223u;

// Submission code.
constexpr uint32_t kSubmissionModulus = 1073741789u;  // the largest prime below 2^30
constexpr uint32_t kSubmissionExponent = 65537u;
}  // namespace krsum

// A 32-bit checksum over bytes 4 to length - 1 (bytes 0-3 hold the checksum
// itself and never take part).
uint32_t KRComputePrefsChecksum(const uint8_t* data, uint32_t length);

// a * b mod m without overflow; 0 for m = 0.
uint32_t KRModMultiply(uint32_t a, uint32_t b, uint32_t m);
// base ^ exponent mod m by repeated squaring (1 for exponent 0, modulo m).
uint32_t KRModPower(uint32_t base, uint32_t exponent, uint32_t m);

// XORs `length` bytes with the key stream derived from a 32-bit key; doing
// it twice restores the bytes.
void KRScrambleBytes(uint8_t* data, uint32_t length, uint32_t key);
