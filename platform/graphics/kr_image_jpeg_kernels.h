// The inner loops of the JPEG-style decoder, in a plain form for every
// processor and in an SSE2 form for x86-64 (where SSE2 is always there).
// Every form gives the same samples and pixels for every input: the inverse
// DCT works in 16-bit lanes that wrap (the plain form emulates them), and the
// colour conversion is exact integer arithmetic.
#pragma once

#include <cstdint>

struct KRJpegKernelSet {
  // Dequantises one block of coefficients (natural order) by the table,
  // inverse-transforms it into 8 x 8 samples, rows `stride` bytes apart, and
  // clears the coefficients for the next block.
  void (*idct)(int16_t* coefficients, const int16_t* quant, uint8_t* out, int stride);
  // One whole unit: 16 x 16 luminance samples (rows 16 apart) and the 8 x 8
  // Cb and Cr samples into 16 rows of 16 RGB565 pixels, `pitch` apart.
  void (*colour)(const uint8_t* lum, const uint8_t* cb, const uint8_t* cr, uint16_t* out, int pitch);
};

namespace krjpeg {
const KRJpegKernelSet& plainKernels();
// Null when this build has no such form.
const KRJpegKernelSet* sse2Kernels();

// The range-limit table at sample 128 (indices masked to 10 bits).
const uint8_t* idctLimit();

// The fixed-point constants of the fast inverse DCT, each shifted left by 6
// so that a lane pre-shifted by 2 and multiplied keeps the high 16 bits:
// (v << 2) x (c << 6) >> 16 = v x c >> 8. 2.613 is applied as 1.613 plus
// one, so that its constant fits 16 bits.
constexpr int kIdct1414 = 362 << 6;
constexpr int kIdct1847 = 473 << 6;
constexpr int kIdct1082 = 277 << 6;
constexpr int kIdctMinus1613 = -((669 - 256) << 6);

// Colour conversion constants for pmaddwd-style pairs: with x = sample - 128,
// red = x + (26345 x + 2 x 16384) >> 16, blue = 2x + (-14942 x + 2 x 16384)
// >> 16, green = -xr + (-22554 xb + 18734 xr + 32768) >> 16; the same values
// as the 16.16 tables of 91881, 116130, -22554 and -46802 per step.
constexpr int kRedFrac = 26345;
constexpr int kBlueFrac = -14942;
constexpr int kGreenCb = -22554;
constexpr int kGreenCrFrac = 18734;
}  // namespace krjpeg
