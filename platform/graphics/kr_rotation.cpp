/*
 * Builds the 256-entry sine and cosine table once, on the first request, and hands every caller
 * the same read-only object.
 */
#include "platform/graphics/kr_rotation.h"

#include <cmath>

namespace {

KRRotationTable makeTable() {
  KRRotationTable t;
  const double pi = 3.14159265358979323846;
  for (int a = 0; a < 256; ++a) {
    // Quarter turns are exact; elsewhere the product is truncated toward 0.
    double s = 0, c = 0;
    switch (a) {
      case 0: s = 0; c = 1; break;
      case 64: s = 1; c = 0; break;
      case 128: s = 0; c = -1; break;
      case 192: s = -1; c = 0; break;
      default: s = std::sin(2 * pi * a / 256); c = std::cos(2 * pi * a / 256); break;
    }
    KRRotationEntry& e = t.entries[a];
    e.sine = int16_t(std::trunc(256 * s));
    e.negCosine = int16_t(std::trunc(-256 * c));
    // Entries 64 and 192 would divide by zero here. At 32 the values 181 and -181 give 32 * 181 /
    // -181 = -32.
    e.ratio = e.negCosine == 0 ? 0 : int16_t((32 * e.sine) / e.negCosine);
  }
  return t;
}

}  // namespace

const KRRotationTable& KRGetRotationTable() {
  static const KRRotationTable table = makeTable();
  return table;
}
