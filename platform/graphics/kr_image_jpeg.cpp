// The JPEG-style decoder: baseline Huffman coding with the standard tables,
// 4:2:0 units of 16 x 16 pixels, the fast integer inverse DCT and the usual
// YCbCr to RGB conversion, written straight out as RGB565.
#include <cstring>

#include "platform/graphics/kr_image.h"

namespace krjpeg {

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
const uint8_t kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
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

const HuffSpec kDcLuma = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, 12};
const HuffSpec kDcChroma = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, 12};
const HuffSpec kAcLuma = {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLumaSymbols, 162};
const HuffSpec kAcChroma = {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChromaSymbols, 162};

const int16_t kAanScales[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247,
};

int qualityScale(int quality) {
  if (quality <= 0) quality = 1;
  if (quality > 100) quality = 100;
  return quality < 50 ? 5000 / quality : 200 - quality * 2;
}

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
  static const RangeLimit r;
  return r;
}

struct ColourTables {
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

// A decoding table: an 8-bit lookahead for short codes, and the canonical
// code ranges per length for the rest.
struct HuffTable {
  uint16_t look[256];  // (length << 8) | symbol; 0 when the code is longer
  int32_t maxCode[18];  // largest code of each length, -1 when none
  int32_t valOffset[17];
  uint8_t symbols[256];
  explicit HuffTable(const krjpeg::HuffSpec& spec) {
    std::memset(look, 0, sizeof look);
    std::memset(symbols, 0, sizeof symbols);
    for (int i = 0; i < spec.symbolCount; ++i) symbols[i] = spec.symbols[i];
    int code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
      int n = spec.counts[len - 1];
      valOffset[len] = k - code;
      if (n) {
        for (int i = 0; i < n; ++i, ++k, ++code) {
          if (len <= 8) {
            int shift = 8 - len;
            for (int j = 0; j < (1 << shift); ++j) look[(code << shift) | j] = uint16_t((len << 8) | symbols[k]);
          }
        }
        maxCode[len] = code - 1;
      } else {
        maxCode[len] = -1;
      }
      code <<= 1;
    }
    maxCode[17] = 0x7FFFFFFF;
  }
};

struct Tables {
  HuffTable dc[2] = {HuffTable(krjpeg::kDcLuma), HuffTable(krjpeg::kDcChroma)};
  HuffTable ac[2] = {HuffTable(krjpeg::kAcLuma), HuffTable(krjpeg::kAcChroma)};
};
const Tables& tables() {
  static const Tables t;
  return t;
}

// MSB-first bit reader over the segment; past the end it reads zeros and
// counts them, so a stream that runs out can be told apart.
class BitReader {
 public:
  BitReader(const uint8_t* p, uint32_t n) : p_(p), end_(p + n) {}
  void refill() {
    if (bits_ >= 25) return;
    if (end_ - p_ >= 8) {
      // Eight bytes at once; whole bytes are counted, and the bits of a
      // partly taken byte sit where that byte will land again.
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | p_[i];
      const int take = (64 - bits_) >> 3;
      acc_ |= v >> bits_;
      p_ += take;
      bits_ += take * 8;
      return;
    }
    while (bits_ < 25) {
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
  uint32_t peek(int n) const { return uint32_t(acc_ >> (64 - n)); }
  void consume(int n) {
    acc_ <<= n;
    bits_ -= n;
  }
  // More bits taken than the segment holds.
  bool overrun() const { return padded_ > bits_; }

  int decode(const HuffTable& t) {
    refill();
    uint16_t e = t.look[peek(8)];
    if (e) {
      consume(e >> 8);
      return e & 0xFF;
    }
    for (int len = 9; len <= 16; ++len) {
      int32_t code = int32_t(peek(len));
      if (code <= t.maxCode[len]) {
        consume(len);
        int idx = t.valOffset[len] + code;
        return (idx >= 0 && idx < 256) ? t.symbols[idx] : 0;
      }
    }
    consume(16);  // a code longer than 16 bits decodes as 0
    return 0;
  }
  int receiveExtend(int s) {
    if (s == 0) return 0;
    refill();
    int v = int(peek(s));
    consume(s);
    if (v < (1 << (s - 1))) v += 1 - (1 << s);
    return v;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  int padded_ = 0;
};

}  // namespace

const uint8_t* KRJpegRangeLimit() { return rangeLimit().table + 256; }

namespace {
// The IJG fast integer inverse DCT (AAN), 8-bit fixed-point constants;
// `limit` is the range-limit table at sample 128.
void idct(const int32_t* in, uint8_t* out, int stride, const uint8_t* limit) {
  using T = int64_t;  // wide enough that no stream can overflow it
  auto mul = [](T v, T c) -> T { return (v * c + 128) >> 8; };
  T ws[64];
  for (int col = 0; col < 8; ++col) {
    const int32_t* ip = in + col;
    T* wp = ws + col;
    if (!ip[8] && !ip[16] && !ip[24] && !ip[32] && !ip[40] && !ip[48] && !ip[56]) {
      T dc = ip[0];
      for (int r = 0; r < 8; ++r) wp[r * 8] = dc;
      continue;
    }
    T tmp0 = ip[0], tmp1 = ip[16], tmp2 = ip[32], tmp3 = ip[48];
    T tmp10 = tmp0 + tmp2, tmp11 = tmp0 - tmp2;
    T tmp13 = tmp1 + tmp3, tmp12 = mul(tmp1 - tmp3, 362) - tmp13;
    tmp0 = tmp10 + tmp13;
    tmp3 = tmp10 - tmp13;
    tmp1 = tmp11 + tmp12;
    tmp2 = tmp11 - tmp12;
    T tmp4 = ip[8], tmp5 = ip[24], tmp6 = ip[40], tmp7 = ip[56];
    T z13 = tmp6 + tmp5, z10 = tmp6 - tmp5, z11 = tmp4 + tmp7, z12 = tmp4 - tmp7;
    tmp7 = z11 + z13;
    tmp11 = mul(z11 - z13, 362);
    T z5 = mul(z10 + z12, 473);
    tmp10 = mul(z12, 277) - z5;
    tmp12 = mul(z10, -669) + z5;
    tmp6 = tmp12 - tmp7;
    tmp5 = tmp11 - tmp6;
    tmp4 = tmp10 + tmp5;
    wp[0] = tmp0 + tmp7;
    wp[56] = tmp0 - tmp7;
    wp[8] = tmp1 + tmp6;
    wp[48] = tmp1 - tmp6;
    wp[16] = tmp2 + tmp5;
    wp[40] = tmp2 - tmp5;
    wp[32] = tmp3 + tmp4;
    wp[24] = tmp3 - tmp4;
  }
  for (int row = 0; row < 8; ++row) {
    const T* w = ws + row * 8;
    uint8_t* o = out + row * stride;
    T tmp10 = w[0] + w[4], tmp11 = w[0] - w[4];
    T tmp13 = w[2] + w[6], tmp12 = mul(w[2] - w[6], 362) - tmp13;
    T tmp0 = tmp10 + tmp13, tmp3 = tmp10 - tmp13, tmp1 = tmp11 + tmp12, tmp2 = tmp11 - tmp12;
    T z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
    T tmp7 = z11 + z13;
    tmp11 = mul(z11 - z13, 362);
    T z5 = mul(z10 + z12, 473);
    tmp10 = mul(z12, 277) - z5;
    tmp12 = mul(z10, -669) + z5;
    T tmp6 = tmp12 - tmp7, tmp5 = tmp11 - tmp6, tmp4 = tmp10 + tmp5;
    auto put = [&](T v) { return limit[(v >> 5) & 1023]; };
    o[0] = put(tmp0 + tmp7);
    o[7] = put(tmp0 - tmp7);
    o[1] = put(tmp1 + tmp6);
    o[6] = put(tmp1 - tmp6);
    o[2] = put(tmp2 + tmp5);
    o[5] = put(tmp2 - tmp5);
    o[4] = put(tmp3 + tmp4);
    o[3] = put(tmp3 - tmp4);
  }
}
}  // namespace

void KRJpegIdctBlock(const int32_t* in, uint8_t* out, int stride) { idct(in, out, stride, KRJpegRangeLimit() + 128); }

KRJpegDecoder::KRJpegDecoder() = default;

bool KRJpegDecoder::readHeader(const uint8_t* data, uint32_t length, int* width, int* height, int* headerSize) {
  KRCursor c(data, length);
  uint16_t w = c.le16(), h = c.le16(), q = c.le16();
  if (!c.ok() || w == 0 || h == 0) return false;
  width_ = w;
  height_ = h;
  quality_ = q;
  int scale = krjpeg::qualityScale(q);
  for (int i = 0; i < 64; ++i) {
    quant_[0][i] = (krjpeg::scaledQuant(krjpeg::kLumaQuant[i], scale) * krjpeg::kAanScales[i] + 2048) >> 12;
    quant_[1][i] = (krjpeg::scaledQuant(krjpeg::kChromaQuant[i], scale) * krjpeg::kAanScales[i] + 2048) >> 12;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (headerSize) *headerSize = int(kKRJpegHeaderSize);
  return true;
}

bool KRJpegDecoder::decode(const uint8_t* data, uint32_t length, uint16_t* output, int outputPitch) {
  if (width_ <= 0 || height_ <= 0 || !output || outputPitch < width_) return false;
  const Tables& t = tables();
  const ColourTables& ct = colourTables();
  const uint8_t* limit = KRJpegRangeLimit();
  BitReader br(data, data ? length : 0);
  int predictor[3] = {0, 0, 0};
  int32_t coef[64];
  uint8_t lum[16 * 16], cb[64], cr[64];

  auto block = [&](int comp, uint8_t* out, int stride) {
    const int tableIndex = comp ? 1 : 0;
    const int32_t* q = quant_[tableIndex];
    std::memset(coef, 0, sizeof coef);
    int s = br.decode(t.dc[tableIndex]) & 15;
    int diff = br.receiveExtend(s);
    predictor[comp] = int16_t(uint16_t(predictor[comp] + diff));
    coef[0] = predictor[comp] * q[0];
    for (int k = 1; k < 64;) {
      int rs = br.decode(t.ac[tableIndex]);
      int r = rs >> 4;
      s = rs & 15;
      if (s) {
        k += r;
        if (k > 63) break;
        int v = br.receiveExtend(s);
        int n = krjpeg::kZigzagToNatural[k];
        coef[n] = v * q[n];
        ++k;
      } else if (r == 15) {
        k += 16;
      } else {
        break;
      }
    }
    idct(coef, out, stride, limit + 128);
  };

  const int unitsX = (width_ + 15) / 16, unitsY = (height_ + 15) / 16;
  for (int uy = 0; uy < unitsY; ++uy) {
    for (int ux = 0; ux < unitsX; ++ux) {
      block(0, lum, 16);
      block(0, lum + 8, 16);
      block(0, lum + 128, 16);
      block(0, lum + 136, 16);
      block(1, cb, 8);
      block(2, cr, 8);
      if (br.overrun()) return false;
      const int x0 = ux * 16, y0 = uy * 16;
      const int w = width_ - x0 < 16 ? width_ - x0 : 16;
      const int h = height_ - y0 < 16 ? height_ - y0 : 16;
      // Each chrominance sample covers 2 x 2 pixels: its terms are looked
      // up once for the four.
      for (int y = 0; y < h; y += 2) {
        uint16_t* o0 = output + size_t(y0 + y) * size_t(outputPitch) + x0;
        uint16_t* o1 = y + 1 < h ? o0 + outputPitch : nullptr;
        const uint8_t* l0 = lum + y * 16;
        const uint8_t* l1 = l0 + 16;
        const uint8_t* cbl = cb + (y >> 1) * 8;
        const uint8_t* crl = cr + (y >> 1) * 8;
        for (int x = 0; x < w; x += 2) {
          const int Cb = cbl[x >> 1], Cr = crl[x >> 1];
          const int dr = ct.crRed[Cr], dg = int((ct.cbGreen[Cb] + ct.crGreen[Cr]) >> 16), db = ct.cbBlue[Cb];
          auto pixel = [&](int Y) {
            return uint16_t(((limit[Y + dr] & 0xF8) << 8) | ((limit[Y + dg] & 0xFC) << 3) | (limit[Y + db] >> 3));
          };
          o0[x] = pixel(l0[x]);
          if (x + 1 < w) o0[x + 1] = pixel(l0[x + 1]);
          if (o1) {
            o1[x] = pixel(l1[x]);
            if (x + 1 < w) o1[x + 1] = pixel(l1[x + 1]);
          }
        }
      }
    }
  }
  return true;
}
