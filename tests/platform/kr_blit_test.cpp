// Sprite blitters: clipping at every edge with both flips, the pixel rules as
// tables against the spread-form formulas, masks, 32-bit planes and ids.
#include <gtest/gtest.h>

#include <vector>

#include "kr_image_test_util.h"
#include "platform/graphics/kr_blit.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

constexpr uint16_t kBackground = 0x0841;

// A 4 x 3 blob whose pixel (x, y) holds 0x1000 + 0x100 y + x, with runs that
// leave (0, 0), (3, 1) and (1, 2), (2, 2) transparent.
struct TestBlob {
  std::vector<uint16_t> store;
  std::vector<uint8_t> runs;
  KRBlob blob;
  static bool opaque(int x, int y) { return !((x == 0 && y == 0) || (x == 3 && y == 1) || (y == 2 && (x == 1 || x == 2))); }
  static uint16_t value(int x, int y) { return uint16_t(0x1000 + 0x100 * y + x); }
  explicit TestBlob(bool masked, uint8_t format = kKRBlobFormat565) {
    blob.loaded = 1;
    blob.width = 4;
    blob.height = 3;
    blob.format = format;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        if (!masked || opaque(x, y)) store.push_back(value(x, y));
    if (masked) runs = {1, 3, 0, 3, 1, 1, 2, 1};
    blob.pixels = reinterpret_cast<uint8_t*>(store.data());
    blob.pixelBytes = uint32_t(store.size() * 2);
    blob.hasMask = masked;
    if (masked) {
      blob.runList = runs.data();
      blob.runListBytes = uint32_t(runs.size());
    }
  }
};

class Blit : public ::testing::Test {
 protected:
  KRPlane plane;
  void make(int w, int h, bool mask = false) {
    ASSERT_EQ(KRCreatePlaneBitmaps(&plane, w, h, mask), 0);
    ASSERT_EQ(KRDrawToPlanePtr(&plane), 0);
    fill(kBackground);
  }
  void fill(uint16_t v) {
    for (int i = 0; i < plane.pitch * plane.height; ++i) plane.pixels16()[i] = v;
  }
  uint16_t at(int x, int y) const { return plane.pixels16()[y * plane.pitch + x]; }
  void TearDown() override {
    KRResetDrawingState();
    KRClipBlobsToPlane();
    KRSetScreenBitsPerPixel(16);
  }
};

// The same blend arithmetic written out from the formulas.
uint32_t spread(uint16_t p) { return (uint32_t(p) * 0x10001u) & 0x07E0F81Fu; }
uint16_t fold(uint32_t r) {
  r &= 0x07E0F81Fu;
  return uint16_t(r | (r >> 16));
}
uint16_t blendRef(uint16_t d, uint16_t c, int a) { return fold(spread(d) + (((spread(c) - spread(d)) * uint32_t(a >> 3)) >> 5)); }
uint16_t addRef(uint16_t d, uint16_t c, int a) {
  uint32_t s = spread(d) + ((spread(c) * uint32_t(a >> 4)) >> 4);
  if (s & 0x20) s |= 31;
  if (s & 0x10000) s |= 0xF800;
  if (s & 0x08000000) s |= 0x07E00000;
  return fold(s);
}

}  // namespace

TEST_F(Blit, ClippingAtEveryEdgeWithBothFlips) {
  make(8, 6);
  const uint16_t flagSets[] = {0, kKRBlobFlipHorizontal, kKRBlobFlipVertical,
                               kKRBlobFlipHorizontal | kKRBlobFlipVertical};
  enum Mode { kPlane, kRect, kNoClipFlag, kModeNone };
  for (bool masked : {false, true}) {
    TestBlob tb(masked);
    for (Mode mode : {kPlane, kRect, kNoClipFlag, kModeNone}) {
      for (int x : {-4, -3, -1, 0, 2, 5, 7, 8}) {
        for (int y : {-3, -2, 0, 2, 4, 6}) {
          for (uint16_t flags : flagSets) {
            fill(kBackground);
            int left = 0, top = 0, right = 8, bottom = 6;
            uint16_t f = flags;
            if (mode == kRect) {
              KRClipBlobsToRectangleXYWH(1, 1, 5, 3);
              left = 1;
              top = 1;
              right = 6;
              bottom = 4;
            } else if (mode == kModeNone) {
              KRNoBlobClipping();
            } else {
              KRClipBlobsToPlane();
              if (mode == kNoClipFlag) f |= kKRBlobNoClip;
            }
            ASSERT_EQ(KRDrawBlobPtr(&tb.blob, x, y, f, 256), 0);
            for (int py = 0; py < 6; ++py)
              for (int px = 0; px < 8; ++px) {
                uint16_t want = kBackground;
                if (px >= left && px < right && py >= top && py < bottom && px >= x && px < x + 4 && py >= y &&
                    py < y + 3) {
                  int sx = px - x, sy = py - y;
                  if (flags & kKRBlobFlipHorizontal) sx = 3 - sx;
                  if (flags & kKRBlobFlipVertical) sy = 2 - sy;
                  if (!masked || TestBlob::opaque(sx, sy)) want = TestBlob::value(sx, sy);
                }
                ASSERT_EQ(at(px, py), want) << "masked " << masked << " mode " << mode << " at (" << x << ", " << y
                                            << ") flags " << flags << " pixel (" << px << ", " << py << ")";
              }
          }
        }
      }
    }
  }
}

TEST_F(Blit, HalfOffTheLeftEdgeAndFlippedRows) {
  make(6, 4);
  TestBlob tb(false);
  // Half off the left edge: its right half lands at x = 0.
  ASSERT_EQ(KRDrawBlobPtr(&tb.blob, -2, 0, 0, 256), 0);
  EXPECT_EQ(at(0, 0), TestBlob::value(2, 0));
  EXPECT_EQ(at(1, 0), TestBlob::value(3, 0));
  EXPECT_EQ(at(2, 0), kBackground);
  // Horizontal flip of a row ABCD draws DCBA; vertical flip draws row 2 on top.
  fill(kBackground);
  ASSERT_EQ(KRDrawBlobPtr(&tb.blob, 0, 0, kKRBlobFlipHorizontal | kKRBlobFlipVertical, 256), 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, 0), TestBlob::value(3 - x, 2));
  EXPECT_EQ(at(0, 2), TestBlob::value(3, 0));
}

TEST_F(Blit, PixelRulesAgainstTheSpreadFormulas) {
  const uint16_t colours[] = {0x0000, 0xFFFF, 0x8410, 0xF800, 0x07E0, 0x001F, 0x1234, 0xBEEF};
  const int alphas[] = {1, 7, 8, 16, 31, 64, 128, 200, 255, 256};
  for (uint16_t d : colours)
    for (uint16_t s : colours)
      for (int a : alphas) {
        EXPECT_EQ(KRBlendPixel(d, s, kKRBlobFormat565, a, 0), a == 256 ? s : blendRef(d, s, a)) << d << " " << s << " " << a;
        EXPECT_EQ(KRBlendPixel(d, s, kKRBlobFormat565, a, 1), addRef(d, s, a)) << d << " " << s << " " << a;
        EXPECT_EQ(KRBlendAddPixel565(d, s, a), addRef(d, s, a));
        EXPECT_EQ(KRBlendPixel(d, s, kKRBlobFormat565, 0, 1), d);
      }
  // Known values: white over black at 128 is half of each channel (rounded
  // down); white added at 256 saturates anything.
  EXPECT_EQ(KRBlendPixel(0x0000, 0xFFFF, kKRBlobFormat565, 128, 0), 0x7BEF);
  for (uint16_t d : colours) EXPECT_EQ(KRBlendPixel(d, 0xFFFF, kKRBlobFormat565, 256, 1), 0xFFFF);
}

TEST_F(Blit, Rgba4444Rules) {
  struct Row {
    uint16_t d, s;
    int alpha;
    uint16_t want;
  } rows[] = {
      {0x1234, 0xF00F, 256, 0xF800},  // red nibble 15, alpha 15: pure red
      {0x1234, 0xF000, 256, 0x1234},  // alpha nibble 0 leaves the destination
      {0x1234, 0xF000, 100, 0x1234},
      {0x0000, 0xFFFF, 256, 0xFFDF},  // green 15 widens to 62: (15 << 2) | (1 << 1)
      {0x0000, 0x888F, 256, uint16_t((17 << 11) | (34 << 5) | 17)},  // widened: top bit repeated
      // Green full to green 0 at 8/16: green halves and stays in its field.
      {0x07E0, 0x0008, 256, 0x03E0},
      // Red full to red 0: red halves, green and blue untouched.
      {0xF800, 0x0008, 256, 0x7800},
      // Blue toward 31 from 0 at 8/16.
      {0x0000, 0x00F8, 256, 0x000F},
      // Extra alpha: weight (alpha x a) >> 8 = (128 x 15) >> 8 = 7.
      {0x0000, 0xF00F, 128, uint16_t(((30 * 7) >> 4) << 11)},
      {0x0000, 0xF00F, 254, uint16_t(((30 * 14) >> 4) << 11)},
      {0x0000, 0xF00F, 255, 0xF800},  // full alpha both ways: the widened pixel
  };
  for (const Row& r : rows) {
    uint16_t got = r.alpha >= 256 ? KRBlend4444(r.d, r.s) : KRBlend4444Alpha(r.d, r.s, r.alpha);
    EXPECT_EQ(got, r.want) << std::hex << r.d << " " << r.s << " " << std::dec << r.alpha;
    EXPECT_EQ(KRBlendPixel(r.d, r.s, kKRBlobFormat4444, r.alpha, 1), r.want);  // additive ignored
  }
  // No channel ever carries into its neighbour: blending any pair stays
  // between the two values channel by channel.
  for (uint32_t d = 0; d < 0x10000; d += 0x0421)
    for (uint32_t s = 0; s < 0x10000; s += 0x0737) {
      uint16_t out = KRBlend4444(uint16_t(d), uint16_t(s));
      if ((s & 15) == 0 || (s & 15) == 15) continue;
      const int dg = (d >> 5) & 63, g6 = (((s >> 8) & 15) << 2) | ((((s >> 8) & 15) >> 3) << 1);
      const int og = (out >> 5) & 63;
      EXPECT_TRUE(og >= std::min(dg, g6) && og <= std::max(dg, g6)) << std::hex << d << " " << s;
      const int dr = d >> 11, r5 = int((s >> 12) << 1), orr = out >> 11;
      EXPECT_TRUE(orr >= std::min(dr, r5) && orr <= std::max(dr, r5)) << std::hex << d << " " << s;
    }
}

TEST_F(Blit, AlphaAndAdditiveBlitsUseTheRules) {
  make(4, 3);
  TestBlob tb(false);
  EXPECT_EQ(KRDrawBlobPtr(&tb.blob, 0, 0, 0, 0), 0);  // alpha 0 draws nothing
  EXPECT_EQ(at(1, 1), kBackground);
  ASSERT_EQ(KRDrawBlobPtr(&tb.blob, 0, 0, 0, 100), 0);
  EXPECT_EQ(at(1, 1), blendRef(kBackground, TestBlob::value(1, 1), 100));
  fill(kBackground);
  ASSERT_EQ(KRDrawBlobPtr(&tb.blob, 0, 0, kKRBlobAdditive, 200), 0);
  EXPECT_EQ(at(2, 1), addRef(kBackground, TestBlob::value(2, 1), 200));
  fill(kBackground);
  ASSERT_EQ(KRDrawBlobPtr(&tb.blob, 0, 0, 0, 256), 0);
  EXPECT_EQ(at(3, 2), TestBlob::value(3, 2));  // exact copy at 256

  TestBlob t4(true, kKRBlobFormat4444);
  fill(0);
  ASSERT_EQ(KRDrawBlobPtr(&t4.blob, 0, 0, 0, 256), 0);
  EXPECT_EQ(at(1, 0), KRBlend4444(0, TestBlob::value(1, 0)));
  EXPECT_EQ(at(0, 0), 0);  // transparent run
}

// A 4444 sprite drawn a run at a time gives every pixel the per-pixel rule
// gives it: rows of every length (so that the runs of several pixels at
// once and the pixels left after them both run), every alpha step, over a
// varied background, and mirrored.
TEST_F(Blit, RunsOf4444PixelsFollowThePerPixelRule) {
  constexpr int kWidth = 61, kHeight = 19;
  make(kWidth, kHeight);
  std::vector<uint16_t> store(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < store.size(); ++i) {
    const uint32_t h = uint32_t(i) * 2654435761u;
    store[i] = uint16_t(h >> 16);
    if (i % 7 == 0) store[i] |= 15;   // some whole pixels
    if (i % 11 == 0) store[i] &= ~15;  // some clear ones
  }
  KRBlob blob;
  blob.loaded = 1;
  blob.width = kWidth;
  blob.height = kHeight;
  blob.format = kKRBlobFormat4444;
  blob.pixels = reinterpret_cast<uint8_t*>(store.data());
  blob.pixelBytes = uint32_t(store.size() * 2);
  auto background = [](int x, int y) { return uint16_t((x * 40503u + y * 9973u) ^ 0x5A5A); };
  for (int alpha : {256, 255, 254, 200, 128, 17, 1}) {
    for (uint16_t flags : {uint16_t(0), uint16_t(kKRBlobFlipHorizontal)}) {
      for (int width = 1; width <= kWidth; width += 3) {
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) plane.pixels16()[y * plane.pitch + x] = background(x, y);
        const KRRect src{0, 0, int16_t(width), int16_t(kHeight)};
        ASSERT_EQ(KRDrawBlobTo16(plane.pixels16(), nullptr, plane.pitch, kWidth, kHeight, &blob, 0, 0, &src, flags,
                                 alpha),
                  0);
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < width; ++x) {
            const int sx = flags ? width - 1 - x : x;
            const uint16_t s = store[size_t(y) * kWidth + sx], d = background(x, y);
            const uint16_t want = alpha >= 256 ? KRBlend4444(d, s) : KRBlend4444Alpha(d, s, alpha);
            ASSERT_EQ(at(x, y), want) << x << "," << y << " width " << width << " alpha " << alpha;
          }
      }
    }
  }
}

TEST_F(Blit, MaskedBlobsMarkTheirOpaquePixelsInThePlaneMask) {
  make(4, 3, true);
  for (int i = 0; i < plane.pitch * plane.height; ++i) plane.mask16()[i] = 0xFFFF;
  TestBlob masked(true), plain(false);
  for (bool mirrored : {false, true}) {
    for (int i = 0; i < 12; ++i) plane.mask16()[i] = 0xFFFF;
    ASSERT_EQ(KRDrawBlobPtr(&masked.blob, 0, 0, mirrored ? kKRBlobFlipHorizontal : 0, 256), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(plane.mask16()[y * 4 + x], TestBlob::opaque(mirrored ? 3 - x : x, y) ? 0 : 0xFFFF)
            << x << "," << y << (mirrored ? " mirrored" : "");
  }
  for (int i = 0; i < 12; ++i) plane.mask16()[i] = 0xFFFF;
  ASSERT_EQ(KRDrawBlobPtr(&plain.blob, 0, 0, 0, 256), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(plane.mask16()[i], 0xFFFF);  // no run list: mask untouched
}

TEST_F(Blit, ThirtyTwoBitPlanes) {
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(KRCreatePlaneBitmaps(&plane, 3, 1, 0), 0);
  ASSERT_EQ(plane.bitsPerPixel, 32);
  ASSERT_EQ(KRDrawToPlanePtr(&plane), 0);
  for (int i = 0; i < 3; ++i) plane.pixels32()[i] = 0x00204060u;
  std::vector<uint32_t> px = {0xFF112233u, 0x80FF00FFu, 0x00FFFFFFu};
  KRBlob b;
  b.loaded = 1;
  b.width = 3;
  b.height = 1;
  b.format = kKRBlobFormat8888;
  b.pixels = reinterpret_cast<uint8_t*>(px.data());
  b.pixelBytes = 12;
  ASSERT_EQ(KRDrawBlobPtr(&b, 0, 0, 0, 256), 0);
  EXPECT_EQ(plane.pixels32()[0], 0xFF112233u);
  EXPECT_EQ(plane.pixels32()[1], KRBlend8888(0x00204060u, 0x80FF00FFu, 128));
  EXPECT_EQ(plane.pixels32()[2], 0x00204060u);
  // Flipped and off the right edge: stays inside the plane.
  ASSERT_EQ(KRDrawBlobPtr(&b, 2, 0, kKRBlobFlipHorizontal | kKRBlobNoClip, 256), 0);
  EXPECT_EQ(plane.pixels32()[2], 0x00204060u);  // the flipped row's first pixel is the transparent one
  ASSERT_EQ(KRDrawBlobPtr(&b, -2, 0, kKRBlobFlipHorizontal | kKRBlobNoClip, 256), 0);
  EXPECT_EQ(plane.pixels32()[0], 0xFF112233u);
}

TEST_F(Blit, DrawingByIdAndLists) {
  KRGetStartupRecord().spriteMapLength = 3000;
  ASSERT_EQ(KRStartGraphicsBlob(), 0);
  krtest::BlobDesc a{1, 1, 1, {}, {0}, 1}, b{2048, 1, 1, {}, {1}, 1};
  krtest::Bytes res = krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {0x1111, 0x2222}, 2, {a, b});
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  make(4, 1);
  EXPECT_EQ(KRDrawBlob(3000, 0, 0, 0, 256), -1);  // the map's length
  EXPECT_EQ(KRDrawBlob(-1, 0, 0, 0, 256), -1);
  EXPECT_EQ(KRDrawBlob(5, 0, 0, 0, 256), -1);  // empty entry
  ASSERT_EQ(KRDrawBlob(2048, 0, 0, 0, 256), 0);
  EXPECT_EQ(at(0, 0), 0x2222);  // id 2048 draws its own sprite, not id 0's
  ASSERT_EQ(KRDrawBlob(1, 1, 0, 0, 256), 0);
  EXPECT_EQ(at(1, 0), 0x1111);

  fill(kBackground);
  KRBlobDrawEntry list[] = {{1, 0, 0, 0}, {2048, kKRBlobAdditive, 1, 0}, {7, 0, 2, 0}, {1, 0, 3, 0}};
  EXPECT_EQ(KRDrawBlobs(4, list), -1);  // stops at id 7
  EXPECT_EQ(at(0, 0), 0x1111);
  EXPECT_EQ(at(1, 0), addRef(kBackground, 0x2222, 256));
  EXPECT_EQ(at(3, 0), kBackground);
  EXPECT_EQ(KRDrawBlobs(2, list), 0);

  KRBlob unloaded;
  EXPECT_EQ(KRDrawBlobPtr(&unloaded, 0, 0, 0, 256), -1);
  EXPECT_EQ(KRDrawBlobPtr(nullptr, 0, 0, 0, 256), -1);
  KRResetDrawingState();
  EXPECT_EQ(KRDrawBlob(1, 0, 0, 0, 256), -1);  // no drawing plane
  set.unload();
  KRStopGraphicsBlob();
  KRGetStartupRecord().spriteMapLength = 0;
}

TEST_F(Blit, PlotsStayInsideThePlane) {
  make(3, 2);
  KRPlot(1, 1, 0xABCD);
  KRPlot(3, 0, 0x1111);
  KRPlot(-1, 0, 0x1111);
  KRPlot(0, 2, 0x1111);
  EXPECT_EQ(at(1, 1), 0xABCD);
  KRPlotPoint pts[] = {{0, 0, 0x0F0F}, {5, 5, 0x1111}, {2, 1, 0xF0F0}};
  KRPlotList(pts, 3);
  EXPECT_EQ(at(0, 0), 0x0F0F);
  EXPECT_EQ(at(2, 1), 0xF0F0);
}
