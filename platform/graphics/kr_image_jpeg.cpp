// The JPEG-style decoder: baseline Huffman coding with the standard tables,
// 4:2:0 units of 16 x 16 pixels, the fast integer inverse DCT and the usual
// YCbCr to RGB conversion, written straight out as RGB565. The entropy
// decoding is here; the inverse DCT and the colour conversion run through a
// kernel set (plain here, SIMD in kr_image_jpeg_simd.cpp).
#include <cstring>

#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_image_jpeg_kernels.h"

namespace krjpeg {

// Positions from the entropy decoder index this table directly: position 2 is natural index 8,
// which is row 1, column 0. It has exactly 64 entries, so BlockDecoder::block has to reject a
// position above 63 before the lookup.
const uint8_t kZigzagToNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

const uint8_t kLumaQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};

const uint8_t kChromaQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

namespace {
// Both DC tables share these symbols. A symbol is the number of value bits that follow its code,
// so a DC difference takes at most 11 bits.
const uint8_t kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The high four bits are a run of zero coefficients, the low four the number of value bits of the
// coefficient after the run. 0x31 is three zeros and then a 1-bit value; 0x00 ends the block and
// 0xf0 skips 16 zeros.
const uint8_t kAcLumaSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
const uint8_t kAcChromaSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
}  // namespace

// The codes themselves are derived from the counts by HuffLookup. Here the single 2-bit code 00 is
// symbol 0, and the five 3-bit codes 010 to 110 are symbols 1 to 5.
const HuffmanTable kDcLuma = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, 12};
const HuffmanTable kDcChroma = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, 12};
const HuffmanTable kAcLuma = {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLumaSymbols, 162};
const HuffmanTable kAcChroma = {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChromaSymbols, 162};

// 16384 stands for 1.0. readHeader folds these factors into the dequantisation tables, which
// leaves idct1d with only a few multiplications.
const int16_t kAanScales[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247,
};

// The answer is a percentage: quality 25 gives 200, 50 gives 100, 75 gives 50 and 100 gives 0.
// Raising 0 to 1 keeps the division defined.
int qualityScale(int quality) {
  if (quality <= 0) quality = 1;
  if (quality > 100) quality = 100;
  return quality < 50 ? 5000 / quality : 200 - quality * 2;
}

// Entry 16 at scale 50 gives 850 / 100 = 8. The lower limit matters at scale 0, where every entry
// would otherwise become 0 and erase its coefficient; the upper one keeps the AAN-scaled entry of
// readHeader within 16 bits.
int scaledQuant(int entry, int scale) {
  int v = (entry * scale + 50) / 100;
  if (v < 1) v = 1;
  if (v > 255) v = 255;
  return v;
}

}  // namespace krjpeg

namespace {

// ---------------------------------------------------------------------------
// Tables built once

// Range limit: 256 zeros, 0..255, 384 x 255, 384 zeros, 0..255, 128 x 255.
struct RangeLimit {
  // The order of the runs makes a wrapped index clamp correctly. Counted from entry 384, indices
  // 0..127 give 128..255, 128..511 give 255, 512..895 give 0 and 896..1023 give 0..127. A negative
  // value masked to 10 bits therefore lands in the upper half: -1 becomes 1023 and gives 127.
  uint8_t table[256 + 256 + 384 + 384 + 256 + 128];
  RangeLimit() {
    uint8_t* t = table;
    std::memset(t, 0, 256);
    t += 256;
    for (int i = 0; i < 256; ++i) *t++ = uint8_t(i);
    std::memset(t, 255, 384);
    t += 384;
    std::memset(t, 0, 384);
    t += 384;
    for (int i = 0; i < 256; ++i) *t++ = uint8_t(i);
    std::memset(t, 255, 128);
  }
};
const RangeLimit& rangeLimit() {
  // Built on the first call, so it is ready even when a static constructor elsewhere asks for it,
  // and C++ guarantees that concurrent first calls build it once.
  static const RangeLimit r;
  return r;
}

struct ColourTables {
  // Red and blue offsets are finished integers, for example Cr 255 adds 178 to red. The two green
  // terms stay in 16-bit fixed point because they are summed before the shift; the rounding half
  // sits in cbGreen alone, so the sum is rounded once.
  int crRed[256], cbBlue[256];
  int32_t crGreen[256], cbGreen[256];
  ColourTables() {
    constexpr int32_t kHalf = 1 << 15;
    for (int i = 0; i < 256; ++i) {
      int x = i - 128;
      crRed[i] = (91881 * x + kHalf) >> 16;
      cbBlue[i] = (116130 * x + kHalf) >> 16;
      crGreen[i] = -46802 * x;
      cbGreen[i] = -22554 * x + kHalf;
    }
  }
};
const ColourTables& colourTables() {
  static const ColourTables t;
  return t;
}

// Decoding tables of one Huffman table: a 9-bit lookahead for short codes
// ((length << 8) | symbol, 0 when the code is longer), the canonical code
// ranges per length for the rest, and for AC tables a 9-bit lookahead that
// also decodes the value when code and value bits fit in 9 bits:
// value << 16 | run << 8 | code length << 4 | code and value length, 0 when
// they do not fit.
constexpr int kLookBits = 9;

struct HuffLookup {
  uint16_t look[1 << kLookBits];
  int32_t fastAc[1 << kLookBits];
  int32_t maxCode[18];  // largest code of each length, -1 when none
  int32_t valOffset[17];
  uint8_t symbols[256];
  // Assigns canonical codes in order of length, with k counting symbols and code holding the next
  // code value. The counts must add up to symbolCount, which may not exceed 256.
  explicit HuffLookup(const krjpeg::HuffmanTable& table) {
    std::memset(look, 0, sizeof look);
    std::memset(fastAc, 0, sizeof fastAc);
    std::memset(symbols, 0, sizeof symbols);
    for (int i = 0; i < table.symbolCount; ++i) symbols[i] = table.symbols[i];
    int code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
      int n = table.counts[len - 1];
      // Turns a code of this length into its symbol index by addition. In the chroma DC table the
      // only 10-bit code is 1022 and its symbol index is 10, so the offset is -1012.
      valOffset[len] = k - code;
      if (n) {
        for (int i = 0; i < n; ++i, ++k, ++code) {
          if (len <= kLookBits) {
            const int shift = kLookBits - len;
            // Every 9-bit pattern that starts with the code gets the same entry: the 2-bit code 00
            // fills indices 0 to 127. The length is at least 1, so a filled entry cannot be
            // mistaken for the 0 that marks a longer code.
            for (int j = 0; j < (1 << shift); ++j) look[(code << shift) | j] = uint16_t((len << 8) | symbols[k]);
          }
        }
        maxCode[len] = code - 1;
      } else {
        maxCode[len] = -1;
      }
      // The first code of the next length is the one after the last code of this length, with a
      // zero bit appended.
      code <<= 1;
    }
    maxCode[17] = 0x7FFFFFFF;
    for (int i = 0; i < (1 << kLookBits); ++i) {
      const int len = look[i] >> 8, rs = look[i] & 0xFF, size = rs & 15;
      // Symbols without value bits (end of block, run of 16) keep a 0 entry, so block() handles
      // them on its slower path.
      if (!len || !size || len + size > kLookBits) continue;
      // Takes the value bits right after the code and sign-extends them as receiveExtend does.
      // With luma code 00 (symbol 0x01), lookahead 001xxxxxx gives value 1 and entry 0x10023:
      // value 1, run 0, code length 2, total length 3. Lookahead 000xxxxxx gives -1.
      int v = (i >> (kLookBits - len - size)) & ((1 << size) - 1);
      if (v < (1 << (size - 1))) v += 1 - (1 << size);
      fastAc[i] = int32_t(uint32_t(v) << 16) | ((rs >> 4) << 8) | (len << 4) | (len + size);
    }
  }
};

struct Tables {
  // Index 0 is luminance and 1 chrominance, the order in which block() picks its tables.
  HuffLookup dc[2] = {HuffLookup(krjpeg::kDcLuma), HuffLookup(krjpeg::kDcChroma)};
  HuffLookup ac[2] = {HuffLookup(krjpeg::kAcLuma), HuffLookup(krjpeg::kAcChroma)};
};
const Tables& tables() {
  static const Tables t;
  return t;
}

// MSB-first bit reader over the segment; past the end it reads zeros and
// counts them, so a stream that runs out can be told apart. ensure() leaves
// at least 32 bits buffered: enough for one code and its value bits.
class BitReader {
 public:
  BitReader(const uint8_t* p, uint32_t n) : p_(p), end_(p + n) {}
  void ensure() {
    if (bits_ < 32) refill();
  }
  // n must be 1 to 32: a shift by 64 for n = 0 would be undefined, which is why receiveExtend
  // returns early for 0 bits.
  uint32_t peek(int n) const { return uint32_t(acc_ >> (64 - n)); }
  void consume(int n) {
    acc_ <<= n;
    bits_ -= n;
  }
  // More bits taken than the segment holds.
  bool overrun() const { return padded_ > bits_; }

  // Needs 16 buffered bits, so ensure() must come first. It does not refill itself; a 16-bit code
  // and 15 value bits still fit in the 32 that ensure() provides.
  int decode(const HuffLookup& t) {
    const uint16_t e = t.look[peek(kLookBits)];
    if (e) {
      consume(e >> 8);
      return e & 0xFF;
    }
    // The lookahead missed, so the code has more than 9 bits. In a canonical table the first
    // length whose largest code is not below the bits read is the code's length; a length without
    // codes has -1 and cannot match.
    for (int len = kLookBits + 1; len <= 16; ++len) {
      const int32_t code = int32_t(peek(len));
      if (code <= t.maxCode[len]) {
        consume(len);
        const int idx = t.valOffset[len] + code;
        return (idx >= 0 && idx < 256) ? t.symbols[idx] : 0;
      }
    }
    consume(16);  // a code longer than 16 bits decodes as 0
    return 0;
  }
  // Reads an s-bit value in which a leading 0 bit means negative. For s = 3, bits 101 are 5, while
  // 010 is 2, below 4, and becomes 2 + 1 - 8 = -5.
  int receiveExtend(int s) {
    if (s == 0) return 0;
    int v = int(peek(s));
    consume(s);
    if (v < (1 << (s - 1))) v += 1 - (1 << s);
    return v;
  }

 private:
  void refill() {
    // Needs eight readable bytes but counts at most seven of them, so the pointer stays inside the
    // segment.
    if (end_ - p_ >= 8) {
      // Eight bytes at once; whole bytes are counted, and the bits of a
      // partly taken byte sit where that byte will land again.
      uint64_t v;
      std::memcpy(&v, p_, 8);
      // On a little-endian host the swap puts the first stream byte on top, and the shift places
      // it behind the bits already held.
      acc_ |= __builtin_bswap64(v) >> bits_;
      p_ += (63 - bits_) >> 3;
      // Equals adding eight times the bytes taken. With 13 bits held, (63 - 13) >> 3 = 6 bytes are
      // added, making 61, which is 13 | 56. The 3 surplus bits in acc_ are not counted; the next
      // refill ORs identical bits over them.
      bits_ |= 56;
      return;
    }
    while (bits_ <= 56) {
      uint64_t byte = 0;
      if (p_ < end_) {
        byte = *p_++;
      } else {
        padded_ += 8;
      }
      acc_ |= byte << (56 - bits_);
      bits_ += 8;
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  // Valid bits at the top of acc_, padding included.
  int bits_ = 0;
  // Zero bits added past the end of the segment; it only grows.
  int padded_ = 0;
};

// ---------------------------------------------------------------------------
// The plain kernels. The inverse DCT computes in 16-bit lanes exactly as the
// SIMD forms do: sums wrap, and a product by a constant keeps the high half
// of (v << 2) x (c << 6).

inline int16_t w16(int v) { return int16_t(uint16_t(v)); }
// The shifts by 2 and 6 cancel half of the final 16, so the result is v x c / 256. For c = 362
// (about 1.414), passed as 23168, v = 100 gives 9267200 >> 16 = 141.
inline int16_t mulConst(int16_t v, int c6) { return int16_t((int32_t(w16(v << 2)) * c6) >> 16); }

// The one-dimensional transform of eight lanes, in place.
inline void idct1d(int16_t* d, int step) {
  // All eight inputs are read before anything is stored, because the results overwrite them. A
  // step of 8 walks a column, a step of 1 a row.
  const int16_t in0 = d[0], in1 = d[step], in2 = d[2 * step], in3 = d[3 * step];
  const int16_t in4 = d[4 * step], in5 = d[5 * step], in6 = d[6 * step], in7 = d[7 * step];
  // Even half: inputs 0, 2, 4 and 6 give tmp0 to tmp3.
  const int16_t tmp10 = w16(in0 + in4), tmp11 = w16(in0 - in4);
  const int16_t tmp13 = w16(in2 + in6);
  const int16_t tmp12 = w16(mulConst(w16(in2 - in6), krjpeg::kIdct1414) - tmp13);
  const int16_t tmp0 = w16(tmp10 + tmp13), tmp3 = w16(tmp10 - tmp13);
  const int16_t tmp1 = w16(tmp11 + tmp12), tmp2 = w16(tmp11 - tmp12);
  // Odd half: inputs 1, 3, 5 and 7 give tmp4 to tmp7. Each of tmp6, tmp5 and tmp4 is built from
  // the one before it, so their order is fixed.
  const int16_t z13 = w16(in5 + in3), z10 = w16(in5 - in3), z11 = w16(in1 + in7), z12 = w16(in1 - in7);
  const int16_t tmp7 = w16(z11 + z13);
  const int16_t tmp11b = mulConst(w16(z11 - z13), krjpeg::kIdct1414);
  const int16_t z5 = mulConst(w16(z10 + z12), krjpeg::kIdct1847);
  const int16_t tmp10b = w16(mulConst(z12, krjpeg::kIdct1082) - z5);
  // The algorithm's factor here is -2.613, which scaled by 256 x 64 does not fit in a signed
  // 16-bit lane. It is split into a product by -1.613 and a plain subtraction of z10.
  const int16_t tmp12b = w16(mulConst(z10, krjpeg::kIdctMinus1613) - z10 + z5);
  const int16_t tmp6 = w16(tmp12b - tmp7), tmp5 = w16(tmp11b - tmp6), tmp4 = w16(tmp10b + tmp5);
  d[0] = w16(tmp0 + tmp7);
  d[7 * step] = w16(tmp0 - tmp7);
  d[step] = w16(tmp1 + tmp6);
  d[6 * step] = w16(tmp1 - tmp6);
  d[2 * step] = w16(tmp2 + tmp5);
  d[5 * step] = w16(tmp2 - tmp5);
  // The signs are swapped compared with the other pairs: here the sum goes to the higher index, 4,
  // and the difference to 3.
  d[4 * step] = w16(tmp3 + tmp4);
  d[3 * step] = w16(tmp3 - tmp4);
}

void idctPlain(int16_t* coef, const int16_t* quant, uint8_t* out, int stride) {
  const uint8_t* limit = krjpeg::idctLimit();
  int16_t ws[64];
  // The table carries the AAN factors and two fraction bits, so this one product both dequantises
  // and prescales. It wraps to 16 bits like the later sums.
  for (int i = 0; i < 64; ++i) ws[i] = w16(coef[i] * quant[i]);
  // Hands the buffer back zeroed, which BlockDecoder relies on: it writes only nonzero positions
  // of the next block.
  std::memset(coef, 0, 64 * sizeof(int16_t));
  // Columns, then rows; a column or row without AC terms is its DC term
  // throughout (what the transform gives anyway).
  for (int col = 0; col < 8; ++col) {
    int16_t* c = ws + col;
    if (c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) {
      idct1d(c, 8);
    } else {
      for (int r = 1; r < 8; ++r) c[r * 8] = c[0];
    }
  }
  for (int row = 0; row < 8; ++row) {
    int16_t* r = ws + row * 8;
    uint8_t* o = out + row * stride;
    if (r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) {
      idct1d(r, 1);
      // The shift by 5 removes the table's two fraction bits and the transform's factor of 8; the
      // limit table adds 128 and clamps. A lone DC coefficient of 16 with table entry 32 gives 512
      // >> 5 = 16, so sample 144.
      for (int x = 0; x < 8; ++x) o[x] = limit[(r[x] >> 5) & 1023];
    } else {
      std::memset(o, limit[(r[0] >> 5) & 1023], 8);
    }
  }
}

// Converts one whole unit: lum is 16 x 16, cb and cr are 8 x 8, rows packed. It writes 16 x 16
// pixels regardless of the image size, so decode() must clip at the edges itself.
void colourPlain(const uint8_t* lum, const uint8_t* cb, const uint8_t* cr, uint16_t* out, int pitch) {
  const ColourTables& ct = colourTables();
  const uint8_t* limit = KRJpegRangeLimit();
  // Each chrominance sample covers 2 x 2 pixels: its terms are looked up
  // once for the four.
  for (int y = 0; y < 16; y += 2) {
    uint16_t* o0 = out + size_t(y) * size_t(pitch);
    uint16_t* o1 = o0 + pitch;
    const uint8_t* l0 = lum + y * 16;
    const uint8_t* l1 = l0 + 16;
    const uint8_t* cbl = cb + (y >> 1) * 8;
    const uint8_t* crl = cr + (y >> 1) * 8;
    for (int x = 0; x < 16; x += 2) {
      const int Cb = cbl[x >> 1], Cr = crl[x >> 1];
      // The offsets lie between -227 and 225, so a sum with a 0..255 luminance stays within the
      // limit table, which reaches from -256 upwards.
      const int dr = ct.crRed[Cr], dg = int((ct.cbGreen[Cb] + ct.crGreen[Cr]) >> 16), db = ct.cbBlue[Cb];
      auto pixel = [&](int Y) {
        // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 8 pack to 0xF800 | 0x0400 | 1 =
        // 0xFC01.
        return uint16_t(((limit[Y + dr] & 0xF8) << 8) | ((limit[Y + dg] & 0xFC) << 3) | (limit[Y + db] >> 3));
      };
      o0[x] = pixel(l0[x]);
      o0[x + 1] = pixel(l0[x + 1]);
      o1[x] = pixel(l1[x]);
      o1[x + 1] = pixel(l1[x + 1]);
    }
  }
}

const KRJpegKernelSet kPlain = {idctPlain, colourPlain};

// Null comes back only for an explicit kSse2 request that cannot be met; kBest falls back to the
// plain set.
const KRJpegKernelSet* kernelsFor(KRJpegKernels k) {
  switch (k) {
    case KRJpegKernels::kPlain:
      return &kPlain;
    case KRJpegKernels::kSse2:
      return krjpeg::sse2Kernels();
    case KRJpegKernels::kBest:
      break;
  }
  if (const KRJpegKernelSet* k = krjpeg::sse2Kernels()) return k;
  return &kPlain;
}

const KRJpegKernelSet& bestKernels() {
  static const KRJpegKernelSet* best = kernelsFor(KRJpegKernels::kBest);
  return *best;
}

}  // namespace

const KRJpegKernelSet& krjpeg::plainKernels() { return kPlain; }
// Entry 384 holds sample 128, so the level shift of the inverse DCT is part of the lookup and
// costs no addition.
const uint8_t* krjpeg::idctLimit() { return rangeLimit().table + 256 + 128; }
const uint8_t* KRJpegRangeLimit() { return rangeLimit().table + 256; }

bool KRJpegKernelsAvailable(KRJpegKernels kernels) { return kernelsFor(kernels) != nullptr; }

void KRJpegIdctBlock(const int16_t* coefficients, const int16_t* quant, uint8_t* out, int stride,
                     KRJpegKernels kernels) {
  const KRJpegKernelSet* k = kernelsFor(kernels);
  // An unavailable form is replaced by the best one without notice; callers who compare forms
  // should ask KRJpegKernelsAvailable first.
  if (!k) k = &bestKernels();
  // The kernel works on aligned copies, since it clears its coefficients and the caller's arrays
  // are const and may be unaligned.
  alignas(16) int16_t block[64];
  std::memcpy(block, coefficients, sizeof block);
  alignas(16) int16_t q[64];
  std::memcpy(q, quant, sizeof q);
  k->idct(block, q, out, stride);
}

KRJpegDecoder::KRJpegDecoder() = default;

bool KRJpegDecoder::setKernels(KRJpegKernels kernels) {
  const KRJpegKernelSet* k = kernelsFor(kernels);
  if (!k) return false;
  kernels_ = k;
  return true;
}

// Must succeed before decode(), which takes the size and the dequantisation tables from here. On
// failure the decoder keeps its earlier state. Each of the three output pointers may be null.
bool KRJpegDecoder::readHeader(const uint8_t* data, uint32_t length, int* width, int* height, int* headerSize) {
  KRCursor c(data, length);
  uint16_t w = c.le16(), h = c.le16(), q = c.le16();
  if (!c.ok() || w == 0 || h == 0) return false;
  width_ = w;
  height_ = h;
  quality_ = q;
  int scale = krjpeg::qualityScale(q);
  for (int i = 0; i < 64; ++i) {
    // At quality 75 the first luminance entry 16 scales to 8, and (8 x 16384 + 2048) >> 12 = 32,
    // which is 8 with two fraction bits.
    quant_[0][i] = int16_t((krjpeg::scaledQuant(krjpeg::kLumaQuant[i], scale) * krjpeg::kAanScales[i] + 2048) >> 12);
    quant_[1][i] = int16_t((krjpeg::scaledQuant(krjpeg::kChromaQuant[i], scale) * krjpeg::kAanScales[i] + 2048) >> 12);
  }
  if (width) *width = w;
  if (height) *height = h;
  if (headerSize) *headerSize = int(kKRJpegHeaderSize);
  return true;
}

namespace {

// Decodes one block's coefficients into `coef` (cleared beforehand) and
// turns them into samples.
struct BlockDecoder {
  BitReader& br;
  const KRJpegKernelSet& kernels;
  const Tables& t;
  // Must be all zeros between blocks: block() stores only the coefficients the stream names.
  int16_t* coef;
  // Last DC value of Y, Cb and Cr. The stream has no restarts, so these run on through the whole
  // segment.
  int predictor[3] = {0, 0, 0};

  // Decodes the DC difference, then the AC coefficients in zigzag order, and writes 8 x 8 samples.
  // Components 1 and 2 share the chrominance tables but have separate predictors.
  void block(int comp, const int16_t* quant, uint8_t* out, int stride) {
    const int tableIndex = comp ? 1 : 0;
    const HuffLookup& ac = t.ac[tableIndex];
    br.ensure();
    const int s = br.decode(t.dc[tableIndex]) & 15;
    const int diff = br.receiveExtend(s);
    predictor[comp] = int16_t(uint16_t(predictor[comp] + diff));
    coef[0] = int16_t(predictor[comp]);
    bool anyAc = false;
    for (int k = 1; k < 64;) {
      br.ensure();
      // Tries code and value in a single lookup; a 0 entry leads to the two-step path below, which
      // needs no further ensure().
      const int32_t e = ac.fastAc[br.peek(kLookBits)];
      if (e) {
        k += (e >> 8) & 15;
        if (k > 63) {
          br.consume((e >> 4) & 15);  // the run passes the block: its value is not read
          break;
        }
        br.consume(e & 15);
        coef[krjpeg::kZigzagToNatural[k]] = int16_t(e >> 16);
        anyAc = true;
        ++k;
        continue;
      }
      const int rs = br.decode(ac);
      const int r = rs >> 4, size = rs & 15;
      if (size) {
        k += r;
        if (k > 63) break;
        coef[krjpeg::kZigzagToNatural[k]] = int16_t(br.receiveExtend(size));
        anyAc = true;
        ++k;
      } else if (r == 15) {
        // A run of 16 zeros with no value; the loop condition ends the block if this passes
        // position 63.
        k += 16;
      } else {
        // End of block. A code that matches no table entry also decodes as 0 and stops here.
        break;
      }
    }
    if (anyAc) {
      kernels.idct(coef, quant, out, stride);
      return;
    }
    // Only the DC term: every sample is the same.
    const int16_t dc = int16_t(uint16_t(coef[0] * quant[0]));
    coef[0] = 0;
    const uint8_t v = krjpeg::idctLimit()[(dc >> 5) & 1023];
    // The multiplication copies the sample into all eight bytes, so byte order does not matter.
    const uint64_t row = 0x0101010101010101ull * v;
    for (int y = 0; y < 8; ++y) std::memcpy(out + y * stride, &row, 8);
  }
};

}  // namespace

// Units are decoded left to right, top to bottom. After a failure the units before the failing one
// have already been written to the output.
bool KRJpegDecoder::decode(const uint8_t* data, uint32_t length, uint16_t* output, int outputPitch) {
  if (width_ <= 0 || height_ <= 0 || !output || outputPitch < width_) return false;
  const KRJpegKernelSet& kernels = kernels_ ? *kernels_ : bestKernels();
  // Null data counts as an empty segment: the reader supplies zeros and the first unit then fails
  // the overrun check.
  BitReader br(data, data ? length : 0);
  alignas(16) int16_t coef[64] = {};
  alignas(16) uint8_t lum[16 * 16], cb[64], cr[64];
  alignas(16) uint16_t edge[16 * 16];
  BlockDecoder blocks{br, kernels, tables(), coef};
  const int16_t* lq = quant_[0];
  const int16_t* cq = quant_[1];

  // Partial units count as whole ones, since the stream codes them in full: a width of 20 gives 2
  // units, the second with 4 visible columns.
  const int unitsX = (width_ + 15) / 16, unitsY = (height_ + 15) / 16;
  for (int uy = 0; uy < unitsY; ++uy) {
    const int y0 = uy * 16;
    const int h = height_ - y0 < 16 ? height_ - y0 : 16;
    for (int ux = 0; ux < unitsX; ++ux) {
      // The four luminance blocks come as top left, top right, bottom left, bottom right; offset
      // 128 is eight rows of 16 samples.
      blocks.block(0, lq, lum, 16);
      blocks.block(0, lq, lum + 8, 16);
      blocks.block(0, lq, lum + 128, 16);
      blocks.block(0, lq, lum + 136, 16);
      blocks.block(1, cq, cb, 8);
      blocks.block(2, cq, cr, 8);
      // Checked before the colour conversion, so a unit built from padding bits does not reach the
      // output.
      if (br.overrun()) return false;
      const int x0 = ux * 16;
      const int w = width_ - x0 < 16 ? width_ - x0 : 16;
      uint16_t* o = output + size_t(y0) * size_t(outputPitch) + size_t(x0);
      // Only a full unit may be written straight to the output; a clipped one would run past the
      // row or the last line.
      if (w == 16 && h == 16) {
        kernels.colour(lum, cb, cr, o, outputPitch);
        continue;
      }
      // A unit at the right or bottom edge: converted whole, copied clipped.
      kernels.colour(lum, cb, cr, edge, 16);
      for (int y = 0; y < h; ++y) std::memcpy(o + size_t(y) * size_t(outputPitch), edge + y * 16, size_t(w) * 2);
    }
  }
  return true;
}
