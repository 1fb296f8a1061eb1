// The JPEG-style encoder: baseline coding with the standard quantisation and
// Huffman tables scaled by quality, 4:2:0 units of 16 x 16 pixels, written
// as one entropy-coded segment without markers or byte stuffing. Also the
// same picture wrapped as a standard JFIF file.
#include <cmath>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {

// The code sits in the low `length` bits, highest bit sent first. A length of 0 marks a symbol the
// table has no code for, and BitWriter::put would write nothing for it.
struct Code {
  uint16_t bits = 0;
  uint8_t length = 0;
};

// Codes by symbol, built from the per-length counts: codes of one length count upwards, and moving
// on to the next length appends a zero bit. With one code of length 2 and several of length 3, the
// first is 00 and the others start at 010, since (0 + 1) << 1 is 2.
struct HuffEncoder {
  Code codes[256];
  explicit HuffEncoder(const krjpeg::HuffmanTable& spec) {
    int code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
      for (int i = 0; i < spec.counts[len - 1]; ++i, ++k, ++code)
        codes[spec.symbols[k]] = Code{uint16_t(code), uint8_t(len)};
      code <<= 1;
    }
  }
};

// Packs bits highest first and appends each full byte to the caller's vector, which must outlive
// the writer. Up to seven bits wait in acc_ until flush(), so the stream is incomplete before that
// call.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(uint32_t bits, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = uint8_t((acc_ << 1) | ((bits >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // On a byte boundary count_ is already 0 and nothing is added.
  void flush() {
    while (count_) put(1, 1);  // padded with one bits
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t acc_ = 0;
  int count_ = 0;
};

// Forward DCT of 8 x 8 samples centred on 0 (the orthonormal T.81 scaling).
void fdct(const float* in, float* out) {
  static float cosTable[8][8];
  static bool ready = false;
  if (!ready) {
    for (int x = 0; x < 8; ++x)
      for (int u = 0; u < 8; ++u) cosTable[x][u] = float(std::cos((2 * x + 1) * u * M_PI / 16.0));
    ready = true;
  }
  // The transform is separable: rows go into tmp first, then the columns of tmp are transformed.
  // The two factors of 0.5, with 1/sqrt(2) for index 0, make the first coefficient 8 times the
  // block's mean, so a flat block of -128 gives -1024.
  float tmp[64];
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      float s = 0;
      for (int x = 0; x < 8; ++x) s += in[y * 8 + x] * cosTable[x][u];
      tmp[y * 8 + u] = s * (u == 0 ? float(M_SQRT1_2) : 1.0f) * 0.5f;
    }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      float s = 0;
      for (int y = 0; y < 8; ++y) s += tmp[y * 8 + u] * cosTable[y][v];
      out[v * 8 + u] = s * (v == 0 ? float(M_SQRT1_2) : 1.0f) * 0.5f;
    }
}

// Number of bits in the magnitude of v: 0 for 0, 1 for -1, 3 for 5. It is both the Huffman
// symbol's size part and the count of raw bits that follow the code.
int category(int v) {
  int a = v < 0 ? -v : v, n = 0;
  while (a) {
    ++n;
    a >>= 1;
  }
  return n;
}

// Index 0 holds the luminance tables and index 1 the chrominance tables. Both the encoder and the
// JFIF wrapper build them from the quality alone, so equal qualities give equal divisors.
struct Tables {
  int quant[2][64];  // natural order
  HuffEncoder dc[2] = {HuffEncoder(krjpeg::kDcLuma), HuffEncoder(krjpeg::kDcChroma)};
  HuffEncoder ac[2] = {HuffEncoder(krjpeg::kAcLuma), HuffEncoder(krjpeg::kAcChroma)};
  explicit Tables(int quality) {
    int scale = krjpeg::qualityScale(quality);
    for (int i = 0; i < 64; ++i) {
      quant[0][i] = krjpeg::scaledQuant(krjpeg::kLumaQuant[i], scale);
      quant[1][i] = krjpeg::scaledQuant(krjpeg::kChromaQuant[i], scale);
    }
  }
};

// Codes one 8 x 8 block: transform, quantise, then the first coefficient as a difference from the
// predictor and the other 63 as zero runs with values. The predictor is updated here, so each
// component needs its own and its blocks must come in stream order.
void encodeBlock(BitWriter& bw, const Tables& t, int table, const float* samples, int& predictor) {
  float coef[64];
  fdct(samples, coef);
  int q[64];
  for (int k = 0; k < 64; ++k) {
    // q is in zigzag order while coef and quant are in natural order, hence the one index n for
    // both.
    int n = krjpeg::kZigzagToNatural[k];
    q[k] = int(std::lround(coef[n] / float(t.quant[table][n])));
  }
  int diff = q[0] - predictor;
  predictor = q[0];
  int s = category(diff);
  const Code& dc = t.dc[table].codes[s];
  bw.put(dc.bits, dc.length);
  // Negative values are sent as v - 1 cut to s bits, so their top bit is 0 and a decoder can tell
  // the sign: with s = 2, 3 is sent as 11 and -3 as 00. A zero difference has no extra bits.
  if (s) bw.put(uint32_t(diff < 0 ? diff - 1 : diff) & ((1u << s) - 1), s);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    int v = q[k];
    if (v == 0) {
      ++run;
      continue;
    }
    // A symbol has only four bits for the run, so 16 zeros at a time go out as 0xF0. A run of 17
    // becomes one 0xF0 and a remaining run of 1. Doing this only once a nonzero value turns up
    // leaves trailing zeros to the end-of-block code.
    while (run > 15) {
      const Code& zrl = t.ac[table].codes[0xF0];
      bw.put(zrl.bits, zrl.length);
      run -= 16;
    }
    int sz = category(v);
    if (sz > 10) {  // the standard tables stop at 10 bits
      sz = 10;
      v = v < 0 ? -1023 : 1023;
    }
    // Run in the high four bits, size in the low four: two zeros before a 5 give symbol 0x23,
    // followed by the bits 101.
    const Code& c = t.ac[table].codes[(run << 4) | sz];
    bw.put(c.bits, c.length);
    bw.put(uint32_t(v < 0 ? v - 1 : v) & ((1u << sz) - 1), sz);
    run = 0;
  }
  // One end-of-block code stands for all remaining zeros. When the last coefficient is nonzero,
  // run is 0 and no such code is written.
  if (run) {
    const Code& eob = t.ac[table].codes[0x00];
    bw.put(eob.bits, eob.length);
  }
}

}  // namespace

std::vector<uint8_t> jpegEncode(const RgbaImage& image, int quality) {
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  std::vector<uint8_t> out(kKRJpegHeaderSize);
  // The clamped quality is stored, the same one the tables are built from, so a reader can derive
  // the same divisors.
  KRWriteJpegHeader(KRJpegHeader{uint16_t(image.width), uint16_t(image.height), uint16_t(quality)}, out.data());
  const Tables t(quality);
  BitWriter bw(out);
  // One predictor each for Y, Cb and Cr, carried across all units of the picture without a reset.
  int pred[3] = {0, 0, 0};
  const int w = image.width, h = image.height;
  float Y[16][16], Cb[16][16], Cr[16][16];
  for (int uy = 0; uy < (h + 15) / 16; ++uy) {
    for (int ux = 0; ux < (w + 15) / 16; ++ux) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          // Units past the right or bottom edge repeat the last column or row: in a picture 20
          // wide, columns 20 to 31 read column 19.
          int px = std::min(ux * 16 + x, w - 1), py = std::min(uy * 16 + y, h - 1);
          const uint8_t* p = image.at(px, py);
          float r = p[0], g = p[1], b = p[2];
          Y[y][x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
          // Only Y needs the shift by 128. The chroma weights sum to 0, so grey gives 0 and the
          // values are already centred.
          Cb[y][x] = -0.168736f * r - 0.331264f * g + 0.5f * b;
          Cr[y][x] = 0.5f * r - 0.418688f * g - 0.081312f * b;
        }
      float block[64];
      // Block order within a unit is fixed: four Y blocks, left to right and top to bottom, then
      // Cb, then Cr. The JFIF scan relies on the same order.
      for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) block[y * 8 + x] = Y[by * 8 + y][bx * 8 + x];
          encodeBlock(bw, t, 0, block, pred[0]);
        }
      for (int c = 0; c < 2; ++c) {
        float(*src)[16] = c == 0 ? Cb : Cr;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            block[y * 8 + x] =
                0.25f * (src[2 * y][2 * x] + src[2 * y][2 * x + 1] + src[2 * y + 1][2 * x] + src[2 * y + 1][2 * x + 1]);
        encodeBlock(bw, t, 1, block, pred[c + 1]);
      }
    }
  }
  bw.flush();
  return out;
}

std::vector<uint8_t> jpegStreamToJfif(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> f;
  if (stream.size() < kKRJpegHeaderSize) return f;
  const int w = le::u16(stream.data()), h = le::u16(stream.data() + 2), quality = le::u16(stream.data() + 4);
  const Tables t(quality);
  // JFIF fields are big-endian, while the stream's own header is read as little-endian.
  auto u16 = [&](int v) {
    f.push_back(uint8_t(v >> 8));
    f.push_back(uint8_t(v));
  };
  f.insert(f.end(), {0xFF, 0xD8});
  // DQT: both tables in zigzag order.
  f.insert(f.end(), {0xFF, 0xDB});
  // Segment lengths count their own two bytes: here 2 plus two tables of one id byte and 64
  // values, 132 in all.
  u16(2 + 2 * 65);
  for (int table = 0; table < 2; ++table) {
    f.push_back(uint8_t(table));
    for (int k = 0; k < 64; ++k) f.push_back(uint8_t(t.quant[table][krjpeg::kZigzagToNatural[k]]));
  }
  // SOF0: 8-bit, three components, luminance 2 x 2, chrominance 1 x 1.
  f.insert(f.end(), {0xFF, 0xC0});
  u16(17);
  f.push_back(8);
  u16(h);
  u16(w);
  f.push_back(3);
  f.insert(f.end(), {1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  // DHT: the four standard tables.
  const krjpeg::HuffmanTable* specs[4] = {&krjpeg::kDcLuma, &krjpeg::kAcLuma, &krjpeg::kDcChroma, &krjpeg::kAcChroma};
  // Table class in the high four bits (0 for DC, 1 for AC) and table number in the low four, in
  // the same order as specs.
  const uint8_t classes[4] = {0x00, 0x10, 0x01, 0x11};
  for (int i = 0; i < 4; ++i) {
    f.insert(f.end(), {0xFF, 0xC4});
    u16(2 + 1 + 16 + specs[i]->symbolCount);
    f.push_back(classes[i]);
    f.insert(f.end(), specs[i]->counts, specs[i]->counts + 16);
    f.insert(f.end(), specs[i]->symbols, specs[i]->symbols + specs[i]->symbolCount);
  }
  // SOS.
  f.insert(f.end(), {0xFF, 0xDA});
  u16(12);
  f.insert(f.end(), {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
  for (size_t i = kKRJpegHeaderSize; i < stream.size(); ++i) {
    f.push_back(stream[i]);
    // A zero after each 0xFF keeps a decoder from taking coded data for a marker.
    if (stream[i] == 0xFF) f.push_back(0);
  }
  f.insert(f.end(), {0xFF, 0xD9});
  return f;
}

}  // namespace vtdata
