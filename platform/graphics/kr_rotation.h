// The fixed table of sines and cosines in 256 steps of a turn, used by the
// drawing pipe's rotated planes and the prize wheel.
#pragma once

#include <cstdint>

struct KRRotationEntry {
  int16_t sine = 0;       // trunc(256 sin t)
  int16_t negCosine = 0;  // trunc(-256 cos t)
  int16_t ratio = 0;      // trunc(32 x sine / negCosine), 0 where negCosine is 0
};

// Entry a holds the values for t = 2 pi a / 256; a is taken AND 255.
struct KRRotationTable {
  KRRotationEntry entries[256];
  const KRRotationEntry& operator[](int a) const { return entries[a & 255]; }
};

const KRRotationTable& KRGetRotationTable();
