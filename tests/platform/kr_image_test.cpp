// "qPLN" images, the three-stream LZ decompressor and the JPEG-style decoder
// against hand-made fixtures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kr_image_test_util.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"

using krtest::Bytes;
using krtest::lzStream;
using krtest::pln;

namespace {

struct Depth {
  explicit Depth(int bpp) { KRSetScreenBitsPerPixel(bpp); }
  ~Depth() { KRSetScreenBitsPerPixel(16); }
};

int32_t unpack(const Bytes& s, Bytes& out, uint32_t capacity = 0xFFFFFFFF) {
  int32_t size = KRLzUnpackedSize(s.data(), uint32_t(s.size()));
  if (size < 0) return size;
  out.assign(size_t(size) + 16, 0xEE);
  if (capacity == 0xFFFFFFFF) capacity = uint32_t(size);
  return decompress(s.data(), out.data(), uint32_t(s.size()), capacity);
}

}  // namespace

// ---------------------------------------------------------------------------
// Three-stream LZ

TEST(LzDecompress, RunWritesOneDataByteRepeatedAndShortRunsWriteNothing) {
  Bytes out;
  // 1, 0, 5 with data 0x41: five 0x41. 1, 0, 3 writes nothing and takes no
  // data byte, so the following literal is 0x42.
  Bytes s = lzStream(6, {1, 0, 5, 1, 0, 3, 0}, {}, {0x41, 0x42});
  ASSERT_EQ(unpack(s, out), 6);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "AAAAAB");
  // 1, 1 and 1, 2 do nothing either.
  s = lzStream(1, {1, 1, 1, 2, 0}, {}, {0x43});
  ASSERT_EQ(unpack(s, out), 1);
  EXPECT_EQ(out[0], 0x43);
}

TEST(LzDecompress, NearFarAndAbsoluteCopies) {
  Bytes out;
  // Near: action 5 with instruction 7 copies 5 bytes from 7 back.
  Bytes s = lzStream(12, {1, 7, 5}, {7}, Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G'});
  ASSERT_EQ(unpack(s, out), 12);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 12), "ABCDEFGABCDE");

  // Far: action 200 with instruction 10 copies 10 bytes from 311 back.
  Bytes data(311);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  s = lzStream(321, {1, 255, 1, 56, 200}, {10}, data);
  ASSERT_EQ(unpack(s, out), 321);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[311 + i], data[i]) << i;

  // Absolute: action 2, 3 with instruction bytes 0x01 0x00 copies 3 bytes
  // from output offset 256.
  Bytes data300(300);
  for (size_t i = 0; i < data300.size(); ++i) data300[i] = uint8_t(i ^ 0x5A);
  s = lzStream(303, {1, 255, 1, 45, 2, 3}, {0x01, 0x00}, data300);
  ASSERT_EQ(unpack(s, out), 303);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[300 + i], data300[256 + i]);

  // Absolute with a 16-bit length in the action stream (2, n < 3, L), and an
  // overlapping source that repeats what was just written.
  s = lzStream(262, {0, 0, 2, 0, 0x01, 0x04}, {0x00, 0x00}, {'A', 'B'});
  ASSERT_EQ(unpack(s, out), 262);
  for (int i = 0; i < 262; ++i) EXPECT_EQ(out[i], i % 2 ? 'B' : 'A') << i;
  EXPECT_EQ(out[262], 0xEE);  // nothing past the unpacked size
}

TEST(LzDecompress, CorruptStreamsAreRefused) {
  Bytes out;
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"near copy before the output", lzStream(8, {1, 3, 5}, {7}, {'A', 'B', 'C'})},
      {"far copy before the output", lzStream(10, {1, 3, 200}, {7}, {'A', 'B', 'C'})},
      {"absolute copy at unwritten bytes", lzStream(6, {1, 3, 2, 3}, {0x00, 0x03}, {'A', 'B', 'C'})},
      {"copy past the unpacked size", lzStream(5, {1, 3, 3}, {3}, {'A', 'B', 'C'})},
      {"run past the unpacked size", lzStream(3, {1, 0, 9}, {}, {'A'})},
      {"literals past the data stream", lzStream(5, {1, 5}, {}, {'A', 'B'})},
      {"action cut after its first byte", lzStream(1, {1}, {}, {'A'})},
      {"instruction stream empty", lzStream(3, {3}, {}, {})},
      {"ends before the unpacked size", lzStream(4, {0}, {}, {'A'})},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack(c.stream, out), -1) << c.what;

  // Streams longer than the input, a short header, a small output.
  Bytes s = lzStream(3, {1, 3}, {}, {'A', 'B', 'C'});
  EXPECT_EQ(KRLzUnpackedSize(s.data(), uint32_t(s.size() - 1)), -1);
  EXPECT_EQ(KRLzUnpackedSize(s.data(), 20), -1);
  uint8_t small[2];
  EXPECT_EQ(decompress(s.data(), small, uint32_t(s.size()), 2), -1);
}

// ---------------------------------------------------------------------------
// "qPLN" kinds

namespace {
Bytes palette16(int n) {
  Bytes p;
  for (int i = 0; i < n; ++i) krtest::push16le(p, uint16_t(0x1000 + i * 0x111));
  return p;
}
}  // namespace

TEST(PlnImage, PaletteKindReadsItsPaletteAndMasksTheTransparentIndex) {
  // 4 x 2 indices 0..7, 16 palette entries (32 bytes), index 3 transparent.
  Bytes idx = {0, 1, 2, 3, 4, 5, 6, 7};
  Bytes data = palette16(16);
  Bytes lz = lzStream(8, {1, 8}, {}, idx);
  data.insert(data.end(), lz.begin(), lz.end());
  Bytes res = pln(4, 2, kKRPlnKindPalette | kKRPlnFlagTransparent, data, 3, 16);

  KRPlane p;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), 0);
  ASSERT_TRUE(p.loaded);
  EXPECT_EQ(p.transparentIndex, 3);
  ASSERT_TRUE(p.hasMask());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p.pixels16()[i], i == 3 ? 0 : 0x1000 + i * 0x111) << i;
    EXPECT_EQ(p.mask16()[i], i == 3 ? 0xFFFF : 0) << i;
  }
  // Loaded without a mask, the transparent index shows its palette colour.
  KRPlane q;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&q, res.data(), uint32_t(res.size()), 0, 1), 0);
  EXPECT_FALSE(q.hasMask());
  EXPECT_EQ(q.pixels16()[3], 0x1000 + 3 * 0x111);
}

TEST(PlnImage, TheTransparentIndexNeedsNoPaletteEntry) {
  // 16 colours with transparent index 255: the transparent pixels load as
  // the transparent pixel, with or without a mask, at either depth.
  Bytes idx = {0, 255, 15, 255, 7, 1};
  Bytes data = palette16(16);
  Bytes lz = lzStream(6, {1, 6}, {}, idx);
  data.insert(data.end(), lz.begin(), lz.end());
  Bytes res = pln(3, 2, kKRPlnKindPalette | kKRPlnFlagTransparent, data, 255, 16);
  auto colour = [&](int i) { return idx[i] == 255 ? 0 : 0x1000 + idx[i] * 0x111; };

  KRPlane masked;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&masked, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(masked.transparentIndex, 255);
  ASSERT_TRUE(masked.hasMask());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(masked.pixels16()[i], colour(i)) << i;
    EXPECT_EQ(masked.mask16()[i], idx[i] == 255 ? 0xFFFF : 0) << i;
  }
  KRPlane unmasked;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&unmasked, res.data(), uint32_t(res.size()), 0, 1), 0);
  EXPECT_FALSE(unmasked.hasMask());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(unmasked.pixels16()[i], colour(i)) << i;
  {
    Depth d(32);
    for (int noMask : {0, 1}) {
      KRPlane wide;
      ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&wide, res.data(), uint32_t(res.size()), 0, noMask), 0);
      EXPECT_EQ(wide.pixels32()[1], 0u) << noMask;
      EXPECT_EQ(wide.pixels32()[2], 0xFF18FFFFu) << noMask;  // 0x1FFF widened
    }
  }
  // Without the transparent flag, 255 is an index like any other and lies
  // beyond the 16 entries.
  Bytes plainRes = pln(3, 2, kKRPlnKindPalette, data, 255, 16);
  KRPlane refused;
  EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&refused, plainRes.data(), uint32_t(plainRes.size()), 0, 0), kKRErrGeneral);
  EXPECT_FALSE(refused.loaded);
}

TEST(PlnImage, PaletteCountZeroMeans256Entries) {
  Bytes data = palette16(256);
  Bytes lz = lzStream(2, {0, 0}, {}, {255, 128});
  data.insert(data.end(), lz.begin(), lz.end());
  Bytes res = pln(2, 1, kKRPlnKindPalette, data, 0, 0);
  KRPlane p;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(p.pixels16()[0], uint16_t(0x1000 + 255 * 0x111));
  EXPECT_EQ(p.pixels16()[1], uint16_t(0x1000 + 128 * 0x111));
}

TEST(PlnImage, RawAndZlibKindsHoldLittleEndianRows) {
  Bytes raw = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE};
  Bytes res = pln(2, 2, kKRPlnKindRaw, raw);
  KRPlane p;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(p.pixels16()[0], 0x1234);
  EXPECT_EQ(p.pixels16()[3], 0xDEF0);

  Bytes z(64);
  uLongf zl = z.size();
  ASSERT_EQ(compress(z.data(), &zl, raw.data(), raw.size()), Z_OK);
  z.resize(zl);
  res = pln(2, 2, kKRPlnKindZlib | kKRPlnFlagTransparent, z, 5);
  KRPlane q;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&q, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(q.pixels16()[1], 0x5678);
  ASSERT_TRUE(q.hasMask());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q.mask16()[i], 0);  // every pixel opaque
}

TEST(PlnImage, ThirtyTwoBitScreensWidenPalettesAndCopyRawPixels) {
  Depth d(32);
  Bytes raw = {0x01, 0x02, 0x03, 0xFF};
  Bytes res = pln(1, 1, kKRPlnKindRaw, raw);
  KRPlane p;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(p.pixels32()[0], 0xFF030201u);

  Bytes data;
  krtest::push16le(data, 0xF800);
  krtest::push16le(data, 0x07E0);
  Bytes lz = lzStream(2, {0, 0}, {}, {0, 1});
  data.insert(data.end(), lz.begin(), lz.end());
  res = pln(2, 1, kKRPlnKindPalette | kKRPlnFlagTransparent, data, 1, 2);
  KRPlane q;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&q, res.data(), uint32_t(res.size()), 0, 0), 0);
  EXPECT_EQ(q.pixels32()[0], 0xFFFF0000u);
  EXPECT_EQ(q.pixels32()[1], 0u);  // transparent: alpha 0
}

TEST(PlnImage, BadInputFailsAndLeavesThePlaneUnloaded) {
  Bytes raw(8, 0x11);
  Bytes pal = palette16(16);
  Bytes lzOk = lzStream(4, {1, 4}, {}, {0, 1, 2, 3});
  Bytes palOk = pal;
  palOk.insert(palOk.end(), lzOk.begin(), lzOk.end());
  Bytes lzBad = lzStream(4, {1, 3, 5}, {9}, {0, 1, 2});
  Bytes palBad = pal;
  palBad.insert(palBad.end(), lzBad.begin(), lzBad.end());
  Bytes lzShort = lzStream(3, {1, 3}, {}, {0, 1, 2});
  Bytes palShort = pal;
  palShort.insert(palShort.end(), lzShort.begin(), lzShort.end());
  Bytes lzIndex = lzStream(4, {1, 4}, {}, {0, 1, 2, 20});
  Bytes palIndex = pal;
  palIndex.insert(palIndex.end(), lzIndex.begin(), lzIndex.end());
  Bytes zbad = {0x78, 0x9C, 0x01, 0x02};
  Bytes zshort(64);
  uLongf zl = zshort.size();
  compress(zshort.data(), &zl, raw.data(), 6);
  zshort.resize(zl);
  Bytes jpegZero = {0, 0, 2, 0, 50, 0};
  Bytes jpegOther = {3, 0, 2, 0, 50, 0, 0, 0};

  Bytes truncated = pln(2, 2, kKRPlnKindRaw, raw);
  truncated.resize(truncated.size() - 1);

  struct Case {
    const char* what;
    Bytes res;
    KRStatus status;
  } cases[] = {
      {"raw shorter than the header says", pln(2, 2, kKRPlnKindRaw, Bytes(6, 0)), kKRErrSizeMismatch},
      {"raw longer than the header says", pln(2, 2, kKRPlnKindRaw, Bytes(10, 0)), kKRErrSizeMismatch},
      {"data length past the resource", truncated, kKRErrGeneral},
      {"header cut short", Bytes{0, 17, 0, 0}, kKRErrGeneral},
      {"palette count past the resource", pln(2, 2, kKRPlnKindPalette, Bytes(20, 0), 0, 200), kKRErrGeneral},
      {"LZ copy before the output", pln(2, 2, kKRPlnKindPalette, palBad, 0, 16), kKRErrGeneral},
      {"LZ size other than the picture's", pln(2, 2, kKRPlnKindPalette, palShort, 0, 16), kKRErrSizeMismatch},
      {"index beyond the palette", pln(2, 2, kKRPlnKindPalette, palIndex, 0, 16), kKRErrGeneral},
      {"zlib stream broken", pln(2, 2, kKRPlnKindZlib, zbad), kKRErrGeneral},
      {"zlib inflates short", pln(2, 2, kKRPlnKindZlib, zshort), kKRErrSizeMismatch},
      {"JPEG-style header of size 0", pln(2, 2, kKRPlnKindJpeg, jpegZero), kKRErrSizeMismatch},
      {"JPEG-style size other than the image's", pln(2, 2, kKRPlnKindJpeg, jpegOther), kKRErrSizeMismatch},
      {"JPEG-style segment missing", pln(3, 2, kKRPlnKindJpeg, jpegOther), kKRErrGeneral},
      {"zero width", pln(0, 2, kKRPlnKindRaw, Bytes{}), kKRErrFull},
      // Refused from the sizes alone, before a picture-sized allocation.
      {"raw picture far larger than its data", pln(30000, 30000, kKRPlnKindRaw, raw), kKRErrSizeMismatch},
      {"palette picture far larger than its LZ stream", pln(30000, 30000, kKRPlnKindPalette, palOk, 0, 16),
       kKRErrSizeMismatch},
  };
  for (const Case& c : cases) {
    KRPlane p;
    EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&p, c.res.data(), uint32_t(c.res.size()), 0, 0), c.status) << c.what;
    EXPECT_FALSE(p.loaded) << c.what;
    EXPECT_EQ(p.image.bits(), nullptr) << c.what;
    EXPECT_EQ(p.mask.bits(), nullptr) << c.what;
  }
  // The good fixture itself loads.
  // A plane that held a picture loses it when a load fails.
  KRPlane held;
  Bytes good2 = pln(2, 2, kKRPlnKindRaw, raw);
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&held, good2.data(), uint32_t(good2.size()), 0, 0), 0);
  EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&held, truncated.data(), uint32_t(truncated.size()), 0, 0), kKRErrGeneral);
  EXPECT_FALSE(held.loaded);
  EXPECT_EQ(held.image.bits(), nullptr);
  KRPlane ok;
  Bytes good = pln(2, 2, kKRPlnKindPalette, palOk, 0, 16);
  EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&ok, good.data(), uint32_t(good.size()), 0, 0), 0);

  Depth d(8);
  KRPlane p;
  Bytes res = pln(2, 2, kKRPlnKindRaw, raw);
  EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), -18);
  EXPECT_FALSE(p.loaded);
}

TEST(PlnImage, LoadsByResourceIdAndReleasesTheResource) {
  krtest::ScopedSource src;
  src.put(kKRTypePln, 42, pln(1, 1, kKRPlnKindRaw, Bytes{0xCD, 0xAB}));
  src.put(kKRTypePln, 43, pln(1, 1, kKRPlnKindRaw, Bytes{0xCD}));
  KRPlane p;
  EXPECT_EQ(KRLoadPlaneFromPln(&p, 42, 0, 0), 0);
  EXPECT_EQ(p.pixels16()[0], 0xABCD);
  KRPlane q;
  EXPECT_EQ(_LoadPlanePln(&q, 43, 0), kKRErrSizeMismatch);
  EXPECT_FALSE(q.loaded);
  EXPECT_EQ(KRLoadPlaneFromPln(&q, 44, 0, 0), kKRErrNotFound);
  EXPECT_EQ(src.source->outstanding, 0);
}

// ---------------------------------------------------------------------------
// JPEG-style

namespace {
struct Bits {
  Bytes bytes;
  int n = 0;
  void put(const char* s) {
    for (; *s; ++s) {
      if (*s == ' ') continue;
      if (n % 8 == 0) bytes.push_back(0);
      if (*s == '1') bytes.back() |= uint8_t(0x80 >> (n % 8));
      ++n;
    }
  }
  void pad() {
    while (n % 8) put("1");
  }
};

// One unit: luminance DC difference +10 (category 4: code 101, bits 1010)
// in the first block and 0 (code 00) in the other three, each ended by the
// luminance EOB 1010; chrominance DC 0 (00) and EOB (00), or Cr +5
// (category 3: code 110, bits 101).
void unit(Bits& b, bool firstUnit, bool redder) {
  b.put(firstUnit ? "101 1010 1010" : "00 1010");
  b.put("00 1010  00 1010  00 1010");
  b.put("00 00");
  b.put(redder ? "110 101 00" : "00 00");
}

Bytes jpegStream(int w, int h, int quality, const Bits& b) {
  uint8_t header[kKRJpegHeaderSize];
  KRWriteJpegHeader(KRJpegHeader{uint16_t(w), uint16_t(h), uint16_t(quality)}, header);
  return krtest::join({{header, kKRJpegHeaderSize}, krtest::part(b.bytes)});
}
}  // namespace

TEST(JpegStyle, OneUnitDecodesToItsSingleKnownColour) {
  // At quality 50 the luminance DC step is 16 (x AAN 1.0 = 64 in the fast
  // table): +10 gives 640, descaled by 5 bits 20, so Y = 148 everywhere.
  // Grey: (148, 148, 148) -> 0x94B2. With Cr +5 (step 17 -> 68; 340 >> 5 =
  // 10, Cr = 138): red 148 + 14, green 148 - 7, blue 148 -> 0xA472.
  for (bool redder : {false, true}) {
    Bits b;
    unit(b, true, redder);
    b.pad();
    Bytes s = jpegStream(16, 16, 50, b);
    KRJpegDecoder dec;
    int w, h, hs;
    ASSERT_TRUE(dec.readHeader(s.data(), uint32_t(s.size()), &w, &h, &hs));
    EXPECT_EQ(hs, 6);
    std::vector<uint16_t> out(256, 0);
    ASSERT_TRUE(dec.decode(s.data() + hs, uint32_t(s.size()) - uint32_t(hs), out.data(), 16));
    for (uint16_t px : out) ASSERT_EQ(px, redder ? 0xA472 : 0x94B2);
  }
}

TEST(JpegStyle, PartialUnitsAreClippedAtTheRightAndBottom) {
  // 20 x 10 is two units side by side; only 20 x 10 pixels are written.
  Bits b;
  unit(b, true, false);
  unit(b, false, true);
  b.pad();
  Bytes s = jpegStream(20, 10, 50, b);
  Bytes res = pln(20, 10, kKRPlnKindJpeg, s);
  KRPlane p;
  ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), 0);
  ASSERT_EQ(p.pitch, 20);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(p.pixels16()[y * 20 + x], x < 16 ? 0x94B2 : 0xA472) << x << "," << y;
}

TEST(JpegStyle, HeaderAndTruncation) {
  KRJpegDecoder dec;
  Bytes zeroW = {0, 0, 5, 0, 75, 0};
  Bytes zeroH = {5, 0, 0, 0, 75, 0};
  EXPECT_FALSE(dec.readHeader(zeroW.data(), 6, nullptr, nullptr, nullptr));
  EXPECT_FALSE(dec.readHeader(zeroH.data(), 6, nullptr, nullptr, nullptr));
  EXPECT_FALSE(dec.readHeader(zeroH.data(), 5, nullptr, nullptr, nullptr));

  Bits b;
  unit(b, true, false);
  b.pad();
  Bytes s = jpegStream(16, 16, 50, b);
  int w, h, hs;
  ASSERT_TRUE(dec.readHeader(s.data(), uint32_t(s.size()), &w, &h, &hs));
  std::vector<uint16_t> out(256);
  // Cut by one byte, the last blocks run past the segment.
  EXPECT_FALSE(dec.decode(s.data() + hs, uint32_t(s.size() - 7), out.data(), 16));
  // Two units' worth of picture from one unit's stream.
  Bytes res = pln(32, 16, kKRPlnKindJpeg, jpegStream(32, 16, 50, b));
  KRPlane p;
  EXPECT_EQ(KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0), kKRErrGeneral);
  EXPECT_FALSE(p.loaded);
}

TEST(JpegStyle, QuantisationFollowsTheQualityScale) {
  struct Row {
    int quality, scale;
  } rows[] = {{0, 5000}, {1, 5000}, {25, 200}, {50, 100}, {75, 50}, {100, 0}, {150, 0}};
  for (const Row& r : rows) EXPECT_EQ(krjpeg::qualityScale(r.quality), r.scale) << r.quality;
  EXPECT_EQ(krjpeg::scaledQuant(16, 5000), 255);  // clamped
  EXPECT_EQ(krjpeg::scaledQuant(16, 0), 1);
  EXPECT_EQ(krjpeg::scaledQuant(16, 50), 8);
  // The AAN factors are 16384 x a(u) x a(v), a(0) = 1, a(k) = sqrt 2 cos(k pi / 16).
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      auto a = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
      EXPECT_NEAR(krjpeg::kAanScales[u * 8 + v], 16384 * a(u) * a(v), 1.0) << u << "," << v;
    }
  KRJpegDecoder dec;
  Bytes h = {1, 0, 1, 0, 50, 0};
  ASSERT_TRUE(dec.readHeader(h.data(), 6, nullptr, nullptr, nullptr));
  EXPECT_EQ(dec.lumaTable()[0], 64);     // 16 x 16384 / 4096
  EXPECT_EQ(dec.chromaTable()[0], 68);   // 17 x 4
  EXPECT_EQ(dec.lumaTable()[1], 61);     // (11 x 22725 + 2048) >> 12
}

TEST(JpegStyle, FastInverseDctStaysCloseToTheExactTransform) {
  // Coefficients already multiplied by the AAN factors, as the decoder
  // stores them; compared with the exact inverse DCT of the unscaled values.
  uint32_t seed = 12345;
  for (int trial = 0; trial < 50; ++trial) {
    double F[64];
    int16_t c[64], ones[64];
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1103515245u + 12345u;
      int v = i == 0 ? int(seed >> 16) % 1024 - 512 : (i < 10 ? int(seed >> 16) % 121 - 60 : 0);
      F[i] = v;
      c[i] = int16_t(std::lround(v * krjpeg::kAanScales[i] / 4096.0));
      ones[i] = 1;
    }
    uint8_t out[64];
    KRJpegIdctBlock(c, ones, out, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double s = 0;
        for (int v = 0; v < 8; ++v)
          for (int u = 0; u < 8; ++u)
            s += (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2) * F[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                 std::cos((2 * y + 1) * v * M_PI / 16);
        double exact = std::clamp(s / 4 + 128, 0.0, 255.0);
        EXPECT_NEAR(out[y * 8 + x], exact, 3.0) << trial;
      }
  }
  // The range limit: 0..255 plainly, clamped beyond.
  const uint8_t* lim = KRJpegRangeLimit();
  EXPECT_EQ(lim[-256], 0);
  EXPECT_EQ(lim[-1], 0);
  EXPECT_EQ(lim[100], 100);
  EXPECT_EQ(lim[255 + 384], 255);
}

TEST(ShadowPlane, SoftensAroundTheOpaqueArea) {
  KRPlane src;
  ASSERT_EQ(KRCreatePlaneBitmaps(&src, 10, 10, 1), 0);
  for (int i = 0; i < 100; ++i) src.mask16()[i] = 0xFFFF;
  for (int y = 3; y < 7; ++y)
    for (int x = 3; x < 7; ++x) src.mask16()[y * 10 + x] = 0;  // a 4 x 4 opaque square
  // Grey shadow (red, green, blue 255 in bits 8-31), full strength range.
  KRPlane* sh = KRCreateShadowPlane(&src, 0, 0, 10, 10, 4, 0xFFFFFF00u, 0, 100);
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(sh->width, 18);
  EXPECT_EQ(sh->height, 18);
  auto opaque = [&](int x, int y) { return sh->mask16()[y * sh->pitch + x] == 0; };
  auto level = [&](int x, int y) { return sh->pixels16()[y * sh->pitch + x] >> 11; };
  EXPECT_FALSE(opaque(9, 9));  // inside the square: left transparent
  EXPECT_TRUE(opaque(7, 9));   // on its edge
  EXPECT_FALSE(opaque(0, 0));  // far corner: nothing near
  EXPECT_GT(level(7, 9), level(4, 9));  // fading with distance
  KRDeletePlaneBitmaps(sh);
  delete sh;
  KRPlane noMask;
  ASSERT_EQ(KRCreatePlaneBitmaps(&noMask, 4, 4, 0), 0);
  EXPECT_EQ(KRCreateShadowPlane(&noMask, 0, 0, 4, 4, 2, 0xFFFFFF00u, 0, 100), nullptr);
}
