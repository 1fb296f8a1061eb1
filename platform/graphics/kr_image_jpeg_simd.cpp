// The SSE2 kernels of the JPEG-style decoder for x86-64, where SSE2 is always
// there. They compute what the plain kernels in kr_image_jpeg.cpp compute,
// lane for lane.
#include "platform/graphics/kr_image_jpeg_kernels.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <immintrin.h>

namespace {

// Computes v x k >> 8 in each lane, where c is k << 6: the shift by 2 and the 6 bits in c make up
// the 8 bits that the high half of the product needs. For v = 100 and k = 362, 400 x 23168 >> 16 =
// 141, the same as 36200 >> 8. The shift wraps for v outside -8192..8191, and the product rounds
// towards minus infinity.
inline __m128i mulConst(__m128i v, __m128i c) { return _mm_mulhi_epi16(_mm_slli_epi16(v, 2), c); }

// The one-dimensional transform across eight registers, lane by lane.
template <typename V, typename Ops>
inline void idct1d(V* d) {
  // Even half: inputs 0, 2, 4 and 6 give tmp0 to tmp3. With only d[0] = v set, every product is 0
  // and all eight outputs equal v; the shortcut in idctSse2 rests on that.
  const V tmp10 = Ops::add(d[0], d[4]), tmp11 = Ops::sub(d[0], d[4]);
  const V tmp13 = Ops::add(d[2], d[6]);
  const V tmp12 = Ops::sub(Ops::mul(Ops::sub(d[2], d[6]), Ops::k1414()), tmp13);
  const V tmp0 = Ops::add(tmp10, tmp13), tmp3 = Ops::sub(tmp10, tmp13);
  const V tmp1 = Ops::add(tmp11, tmp12), tmp2 = Ops::sub(tmp11, tmp12);
  // Odd half: inputs 1, 3, 5 and 7 give tmp4 to tmp7. Each is built from the one before it, tmp7
  // first, so the order of these lines matters.
  const V z13 = Ops::add(d[5], d[3]), z10 = Ops::sub(d[5], d[3]);
  const V z11 = Ops::add(d[1], d[7]), z12 = Ops::sub(d[1], d[7]);
  const V tmp7 = Ops::add(z11, z13);
  const V tmp11b = Ops::mul(Ops::sub(z11, z13), Ops::k1414());
  const V z5 = Ops::mul(Ops::add(z10, z12), Ops::k1847());
  const V tmp10b = Ops::sub(Ops::mul(z12, Ops::k1082()), z5);
  // The extra subtraction of z10 completes the factor -2.613, since 669 << 6 = 42816 does not fit
  // a signed 16-bit lane. For z10 = 100 the product is -162 and the sum -262.
  const V tmp12b = Ops::add(Ops::sub(Ops::mul(z10, Ops::kMinus1613()), z10), z5);
  const V tmp6 = Ops::sub(tmp12b, tmp7), tmp5 = Ops::sub(tmp11b, tmp6), tmp4 = Ops::add(tmp10b, tmp5);
  // Outputs k and 7 - k share one even term and differ in the sign of the odd term. The last pair
  // runs the other way round: 4 takes the sum and 3 the difference. Inputs are no longer needed
  // here, so overwriting d is fine.
  d[0] = Ops::add(tmp0, tmp7);
  d[7] = Ops::sub(tmp0, tmp7);
  d[1] = Ops::add(tmp1, tmp6);
  d[6] = Ops::sub(tmp1, tmp6);
  d[2] = Ops::add(tmp2, tmp5);
  d[5] = Ops::sub(tmp2, tmp5);
  d[4] = Ops::add(tmp3, tmp4);
  d[3] = Ops::sub(tmp3, tmp4);
}

// Supplies idct1d with its arithmetic on eight 16-bit lanes. Add and sub wrap rather than
// saturate; saturating forms would break the agreement with the plain kernel on extreme input.
struct Sse2Ops {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
  static __m128i mul(__m128i v, __m128i c) { return mulConst(v, c); }
  static __m128i k1414() { return _mm_set1_epi16(int16_t(krjpeg::kIdct1414)); }
  static __m128i k1847() { return _mm_set1_epi16(int16_t(krjpeg::kIdct1847)); }
  static __m128i k1082() { return _mm_set1_epi16(int16_t(krjpeg::kIdct1082)); }
  static __m128i kMinus1613() { return _mm_set1_epi16(int16_t(krjpeg::kIdctMinus1613)); }
};

// Transposes eight registers of eight 16-bit lanes.
inline void transpose8(__m128i* r) {
  // Three rounds of interleaving, by 16, 32 and 64 bits, bring lane i of all eight registers
  // together in register i. After the second round b0 holds lanes 0 and 1 of r[0] to r[3], and b4
  // the same lanes of r[4] to r[7]. All inputs are read before r is written, so it works in place.
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Descales two rows by 5 bits through the range limit and packs them into
// 16 samples. The limit table over a 10-bit index is: the index read as a
// signed 10-bit number, clamped to -128..127, plus 128.
inline __m128i limitPack(__m128i a, __m128i b) {
  // Shifting left by 1 drops bit 15, and the arithmetic shift by 6 then leaves bits 5 to 14 as a
  // signed 10-bit number. An input of 3200 gives 100, and 20000 gives -399 because its index 625
  // is past 511.
  const __m128i la = _mm_srai_epi16(_mm_slli_epi16(a, 1), 6), lb = _mm_srai_epi16(_mm_slli_epi16(b, 1), 6);
  // The signed pack clamps to -128..127 and flipping the top bit adds 128, so 100 becomes 228 and
  // -399 becomes 0.
  return _mm_xor_si128(_mm_packs_epi16(la, lb), _mm_set1_epi8(char(0x80)));
}

// Both tables are 64 values read with unaligned loads, so neither needs 16-byte alignment. Exactly
// 8 bytes are written per output row; the gap up to stride is left alone.
void idctSse2(int16_t* coef, const int16_t* quant, uint8_t* out, int stride) {
  __m128i d[8];
  __m128i* c = reinterpret_cast<__m128i*>(coef);
  const __m128i* q = reinterpret_cast<const __m128i*>(quant);
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) {
    // Keeps the low 16 bits of each product, so oversized coefficients wrap.
    d[i] = _mm_mullo_epi16(_mm_loadu_si128(c + i), _mm_loadu_si128(q + i));
    _mm_storeu_si128(c + i, zero);
  }
  // Gathers rows 1 to 7 after dequantising, so a coefficient whose product wrapped to zero counts
  // as zero here too.
  const __m128i rest = _mm_or_si128(_mm_or_si128(_mm_or_si128(d[1], d[2]), _mm_or_si128(d[3], d[4])),
                                    _mm_or_si128(_mm_or_si128(d[5], d[6]), d[7]));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(rest, zero)) == 0xFFFF) {
    // No vertical terms: every column is its row-0 term throughout, so
    // after the transpose register j holds that row's term j in every lane.
    const __m128i lo = _mm_unpacklo_epi16(d[0], d[0]), hi = _mm_unpackhi_epi16(d[0], d[0]);
    // lo holds terms 0 to 3 and hi terms 4 to 7, each doubled into a 32-bit pair. The shuffle
    // masks 0x00, 0x55, 0xAA and 0xFF copy pair 0, 1, 2 or 3 across the whole register.
    d[0] = _mm_shuffle_epi32(lo, 0x00);
    d[1] = _mm_shuffle_epi32(lo, 0x55);
    d[2] = _mm_shuffle_epi32(lo, 0xAA);
    d[3] = _mm_shuffle_epi32(lo, 0xFF);
    d[4] = _mm_shuffle_epi32(hi, 0x00);
    d[5] = _mm_shuffle_epi32(hi, 0x55);
    d[6] = _mm_shuffle_epi32(hi, 0xAA);
    d[7] = _mm_shuffle_epi32(hi, 0xFF);
  } else {
    // Registers are rows at this point, so this pass transforms the columns; the transpose then
    // lines up the rows for the second pass.
    idct1d<__m128i, Sse2Ops>(d);
    transpose8(d);
  }
  idct1d<__m128i, Sse2Ops>(d);
  // After the second pass each register holds an output column, so a second transpose is needed
  // before rows can be stored.
  transpose8(d);
  for (int i = 0; i < 8; i += 2) {
    // One pack serves two rows: the low 8 bytes are row i and the high 8 bytes row i + 1.
    const __m128i p = limitPack(d[i], d[i + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * stride), p);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 1) * stride), _mm_unpackhi_epi64(p, p));
  }
}

// The chrominance terms of one row of eight Cb and Cr samples, exactly the
// 16.16 table values: red, green and blue offsets as eight 16-bit lanes.
struct ChromaTerms {
  __m128i red, green, blue;
};

inline ChromaTerms chromaTerms(const uint8_t* cb, const uint8_t* cr) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128), two = _mm_set1_epi16(2);
  // Widens 8 samples to 16 bits and centres them, giving -128..127.
  const __m128i xb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero), c128);
  const __m128i xr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero), c128);
  // Each 32-bit constant holds two multipliers, the low half for the first value of a pair and the
  // high half for the second. The 2 x 16384 product supplies the rounding half, as 32768 itself
  // does not fit a signed lane. For xr = 100, (2634500 + 32768) >> 16 = 40, and adding xr back
  // gives 140. The uint16_t casts keep a negative factor from spilling into the upper half.
  const __m128i kRed = _mm_set1_epi32(int32_t((16384u << 16) | uint16_t(krjpeg::kRedFrac)));
  const __m128i kBlue = _mm_set1_epi32(int32_t((16384u << 16) | uint16_t(krjpeg::kBlueFrac)));
  const __m128i kGreen = _mm_set1_epi32(int32_t((uint32_t(uint16_t(krjpeg::kGreenCrFrac)) << 16) |
                                                uint16_t(krjpeg::kGreenCb)));
  const __m128i half = _mm_set1_epi32(32768);
  auto pairs = [](__m128i a, __m128i b, __m128i k) {
    const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), 16);
    const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k), 16);
    return _mm_packs_epi32(lo, hi);
  };
  // Green uses both slots of the pair for xb and xr, so the rounding half has to be added
  // separately. For xb = 10 and xr = 20 the shifted sum is 2, and taking off xr gives -18.
  auto pairsHalf = [&](__m128i a, __m128i b, __m128i k) {
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), half), 16);
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k), half), 16);
    return _mm_packs_epi32(lo, hi);
  };
  ChromaTerms t;
  t.red = _mm_add_epi16(pairs(xr, two, kRed), xr);
  t.blue = _mm_add_epi16(pairs(xb, two, kBlue), _mm_add_epi16(xb, xb));
  t.green = _mm_sub_epi16(pairsHalf(xb, xr, kGreen), xr);
  return t;
}

// Sixteen pixels of one row from 16 luminance samples and the terms of
// pixels 0-7 (lo) and 8-15 (hi).
inline void rowSse2(const uint8_t* lum, const __m128i* lo, const __m128i* hi, uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lum));
  const __m128i yl = _mm_unpacklo_epi8(y, zero), yh = _mm_unpackhi_epi8(y, zero);
  // Sums are signed 16-bit and the unsigned pack clamps them to 0..255. The masks on red and green
  // clear the bits RGB565 drops, which would otherwise run into the neighbouring field; blue loses
  // its low bits in the right shift.
  const __m128i r = _mm_and_si128(_mm_packus_epi16(_mm_add_epi16(yl, lo[0]), _mm_add_epi16(yh, hi[0])),
                                  _mm_set1_epi8(char(0xF8)));
  const __m128i g = _mm_and_si128(_mm_packus_epi16(_mm_add_epi16(yl, lo[1]), _mm_add_epi16(yh, hi[1])),
                                  _mm_set1_epi8(char(0xFC)));
  const __m128i b = _mm_packus_epi16(_mm_add_epi16(yl, lo[2]), _mm_add_epi16(yh, hi[2]));
  // Red lands in the high byte, green moves up by 3 and blue down by 3. Red 200, green 100 and
  // blue 50 give 0xC800 | 0x0320 | 0x0006 = 0xCB26.
  const __m128i pl = _mm_or_si128(_mm_or_si128(_mm_unpacklo_epi8(zero, r), _mm_slli_epi16(_mm_unpacklo_epi8(g, zero), 3)),
                                  _mm_srli_epi16(_mm_unpacklo_epi8(b, zero), 3));
  const __m128i ph = _mm_or_si128(_mm_or_si128(_mm_unpackhi_epi8(zero, r), _mm_slli_epi16(_mm_unpackhi_epi8(g, zero), 3)),
                                  _mm_srli_epi16(_mm_unpackhi_epi8(b, zero), 3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pl);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), ph);
}

void colourSse2(const uint8_t* lum, const uint8_t* cb, const uint8_t* cr, uint16_t* out, int pitch) {
  for (int cy = 0; cy < 8; ++cy) {
    const ChromaTerms t = chromaTerms(cb + cy * 8, cr + cy * 8);
    // Doubles each term sideways, since one chrominance sample covers two pixels across; the same
    // lo and hi then serve two rows.
    const __m128i lo[3] = {_mm_unpacklo_epi16(t.red, t.red), _mm_unpacklo_epi16(t.green, t.green),
                           _mm_unpacklo_epi16(t.blue, t.blue)};
    const __m128i hi[3] = {_mm_unpackhi_epi16(t.red, t.red), _mm_unpackhi_epi16(t.green, t.green),
                           _mm_unpackhi_epi16(t.blue, t.blue)};
    // pitch counts pixels, not bytes, because out is a uint16_t pointer.
    uint16_t* o = out + size_t(2 * cy) * size_t(pitch);
    rowSse2(lum + 32 * cy, lo, hi, o);
    rowSse2(lum + 32 * cy + 16, lo, hi, o + pitch);
  }
}

const KRJpegKernelSet kSse2 = {idctSse2, colourSse2};

}  // namespace

const KRJpegKernelSet* krjpeg::sse2Kernels() { return &kSse2; }

#else

const KRJpegKernelSet* krjpeg::sse2Kernels() { return nullptr; }

#endif
