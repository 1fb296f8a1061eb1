// Planes: ids, creation, the spread-form blends, copies and their clipping,
// fills, gradients, lines and the palette.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_backend.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace {

// Fixture with eight empty slots at 16 bits per pixel. Depth, target and clip are global, so the
// teardown resets them and puts the depth back for the tests that switch to 32 bits.
class PlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KRSetScreenBitsPerPixel(16);
    KRResetDrawingState();
    ASSERT_EQ(KRCreatePlaneTable(8), 0);
  }
  void TearDown() override {
    KRResetDrawingState();
    KRFreePlaneTable();
    KRSetScreenBitsPerPixel(16);
  }
  // Steps by pitch, not width, and returns a reference, so tests can write through it. There is no
  // range check, and it suits 16-bit planes only.
  static uint16_t& px(KRPlane* p, int x, int y) { return p->pixels16()[y * p->pitch + x]; }
  // A plane of the id filled with distinct pixels (1 + x + 16 y).
  static KRPlane* patterned(int id, int w, int h, bool mask = false) {
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(KRCreatePlane(id, w, h, mask), 0);
    KRPlane* p = KRGetPlane(id);
    // Starting at 1 tells a copied pixel from a cleared one. Values stay distinct up to 16
    // columns; beyond that (16, 0) and (0, 1) would both be 17.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px(p, x, y) = uint16_t(1 + x + 16 * y);
    return p;
  }
};

TEST_F(PlaneTest, IdsNameTheSameSlotInEveryForm) {
  ASSERT_EQ(KRCreatePlane(5, 4, 4, 0), 0);
  KRPlane* p = KRGetPlane(5);
  ASSERT_NE(p, nullptr);
  // An id may carry an offset of 2000, 0x4000 or both; all of them lead to slot 5.
  EXPECT_EQ(KRGetPlane(2005), p);
  EXPECT_EQ(KRGetPlane(0x4000 + 2005), p);
  EXPECT_EQ(KRGetPlane(0x4000 + 5), p);
  EXPECT_EQ(KRGetPlane(6), nullptr);          // not loaded
  EXPECT_NE(KRGetPlane(6, 1), nullptr);       // unless unused slots are asked for
  EXPECT_EQ(KRGetPlane(8, 1), nullptr);       // outside the table
  EXPECT_EQ(KRGetPlane(-1, 1), nullptr);
  // The table has eight slots, so 7 is the last valid id.
  EXPECT_EQ(KRCreatePlane(8, 4, 4, 0), kKRErrBadPlane);
  // Deleting an empty slot is an error, though its id is within the table.
  EXPECT_EQ(KRDeletePlane(6), kKRErrBadPlane);
  EXPECT_EQ(KRDeletePlane(2005), 0);
  EXPECT_EQ(KRGetPlane(5), nullptr);
}

TEST_F(PlaneTest, CreationSetsPitchAndMaskAtEachDepth) {
  ASSERT_EQ(KRCreatePlane(0, 7, 3, 1), 0);
  KRPlane* p = KRGetPlane(0);
  // An odd width gets no padding: 7 x 3 pixels of two bytes make 42 bytes.
  EXPECT_EQ(p->pitch, 7);
  EXPECT_TRUE(p->hasMask());
  EXPECT_EQ(p->image.bytes(), 7u * 3 * 2);
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(KRCreatePlane(1, 7, 3, 0), 0);
  // Pitch counts 16-bit units at either depth, so 7 pixels of 32 bits need 14.
  EXPECT_EQ(KRGetPlane(1)->pitch, 14);
  EXPECT_EQ(KRGetPlane(1)->bitsPerPixel, 32);
  EXPECT_FALSE(KRGetPlane(1)->hasMask());
  // Sizes no bitmap can have leave the slot empty.
  EXPECT_EQ(KRCreatePlane(2, 0, 5, 0), kKRErrFull);
  EXPECT_EQ(KRCreatePlane(2, -3, 5, 0), kKRErrFull);
  EXPECT_EQ(KRGetPlane(2), nullptr);
}

TEST_F(PlaneTest, LoadingWithoutAnImageLeavesTheSlotEmpty) {
  // The id is valid but no image is there to load, which must fail without leaving a half-made
  // plane. Id 9 fails earlier, on the table range.
  EXPECT_LT(KRLoadPlane(3), 0);
  EXPECT_EQ(KRGetPlane(3), nullptr);
  EXPECT_EQ(KRLoadPlane(9), kKRErrBadPlane);
  // The second argument is needed to reach the slot, as the plain lookup returns null for an empty
  // one.
  EXPECT_EQ(KRLoadPlaneFromTbmp(KRGetPlane(3, 1), 2003), kKRErrNotFound);
}

// Destination, drawn colour, alpha and the mode that picks the function, with the result wanted.
struct BlendCase {
  uint16_t d, c;
  int alpha;
  bool additive;
  uint16_t expected;
};

TEST(SpreadForm, BlendAndAdditiveTable) {
  // A blend weighs the colour by alpha / 8 out of 32, an additive draw by alpha / 16 out of 16,
  // both rounded down. White added to black at 128 gives 31 x 8 / 16 = 15 for red and 63 x 8 / 16
  // = 31 for green.
  const BlendCase cases[] = {
      {0x0000, 0xFFFF, 128, false, 0x7BEF},  // white over black: 15, 31, 15
      {0xFFFF, 0x0000, 128, false, 0x7BEF},  // black over white, differences borrow
      {0x1234, 0xABCD, 256, false, 0xABCD},  // opaque: the colour
      {0x1234, 0xABCD, 0, false, 0x1234},    // alpha 0: the destination
      {0x1234, 0xABCD, 7, false, 0x1234},    // alpha below 8 weighs nothing
      {0x0000, 0xF800, 64, false, 0x3800},   // red 31 x 8 / 32 = 7
      {0x8410, 0xFFFF, 256, true, 0xFFFF},   // white onto mid grey saturates all
      {0x0000, 0xF800, 256, true, 0xF800},
      {0x0000, 0xFFFF, 128, true, 0x7BEF},   // weight 8 of 16
      {0x07E0, 0x0020, 256, true, 0x07E0},   // green saturates without spilling into red
      {0x001F, 0x0001, 256, true, 0x001F},   // blue saturates without spilling into green
      {0xF800, 0x0800, 256, true, 0xF800},   // red saturates, nothing wraps
      {0x1234, 0xFFFF, 15, true, 0x1234},    // alpha below 16 adds nothing
  };
  for (const BlendCase& k : cases) {
    uint16_t got = k.additive ? KRAdd565(k.d, k.c, k.alpha) : KRBlend565(k.d, k.c, k.alpha);
    EXPECT_EQ(got, k.expected) << std::hex << "d=" << k.d << " c=" << k.c << " alpha=" << std::dec << k.alpha
                               << " additive=" << k.additive;
  }
  // Green moves to the upper half while red and blue stay, leaving at least five clear bits above
  // each field. Products and carries go there instead of into the next colour.
  EXPECT_EQ(KRSpread565(0xFFFF), 0x07E0F81Fu);
  EXPECT_EQ(KRFold565(KRSpread565(0xA5C3)), 0xA5C3);
}

TEST(SpreadForm, ThirtyTwoBitBlendKeepsTheDestinationAlpha) {
  // Each colour byte becomes 255 x 128 >> 8 = 127, or 0x7F, while the top byte stays that of the
  // destination.
  EXPECT_EQ(KRBlend8888(0xFF000000u, 0x00FFFFFFu, 128), 0xFF7F7F7Fu);
  EXPECT_EQ(KRBlend8888(0x12FFFFFFu, 0xFF000000u, 128), 0x127F7F7Fu);
  EXPECT_EQ(KRBlend8888(0x00102030u, 0xFFFFFFFFu, 0), 0x00102030u);
}

// Copies at every edge of the destination and of the clip rectangle, checked
// against placing each source pixel by hand.
TEST_F(PlaneTest, CopiesAreClippedAtEveryEdge) {
  KRPlane* src = patterned(1, 4, 3);
  struct Case {
    int sx, sy, dx, dy, w, h;
    bool clip;
  };
  const Case cases[] = {
      {0, 0, -2, 0, 4, 3, false}, {0, 0, 6, 1, 4, 3, false},  {0, 0, 1, -2, 4, 3, false},
      {0, 0, 2, 6, 4, 3, false},  {0, 0, -4, 0, 4, 3, false}, {0, 0, 8, 0, 4, 3, false},
      {0, 0, 0, 8, 4, 3, false},  {-2, -1, 3, 3, 4, 3, false}, {2, 1, 0, 0, 4, 3, false},
      {0, 0, 0, 0, 4, 3, true},   {0, 0, 5, 5, 4, 3, true},    {0, 0, 1, 3, 4, 3, true},
      {0, 0, 4, 1, 4, 3, true},   {0, 0, -1, -1, 4, 3, true},  {1, 1, 2, 2, 10, 10, true},
  };
  // Covers columns and rows 2 to 5. The copy to (5, 5) therefore keeps a single pixel.
  const KRRect clip{2, 2, 4, 4};
  for (const Case& k : cases) {
    // Made anew for each case, so nothing drawn by the last one remains and untouched pixels are
    // expected to be 0.
    ASSERT_EQ(KRCreatePlane(0, 8, 8, 0), 0);
    KRPlane* dst = KRGetPlane(0);
    KRDrawToPlanePtr(dst);
    // Set or cleared in every case, so that no case depends on the clip of the one before.
    if (k.clip)
      KRSetClipRectangle(clip);
    else
      KRClearClipRectangle();
    EXPECT_EQ(KRSpriteDraw(src, k.sx, k.sy, k.dx, k.dy, k.w, k.h), 0);
    std::vector<uint16_t> want(64, 0);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        int sx = k.sx + x, sy = k.sy + y, dx = k.dx + x, dy = k.dy + y;
        // A negative source start shifts the drawn part instead of sliding the source. From (-2,
        // -1) to (3, 3), the first valid source pixel (0, 0) lands on (5, 4).
        if (sx < 0 || sy < 0 || sx >= 4 || sy >= 3 || dx < 0 || dy < 0 || dx >= 8 || dy >= 8) continue;
        if (k.clip && !KRPointInRect(dx, dy, clip)) continue;
        want[dy * 8 + dx] = uint16_t(1 + sx + 16 * sy);
      }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(px(dst, x, y), want[y * 8 + x])
            << "case " << k.sx << "," << k.sy << " -> " << k.dx << "," << k.dy << " clip " << k.clip << " at " << x
            << "," << y;
  }
  KRClearClipRectangle();
}

TEST_F(PlaneTest, ClipCopyReportsCutsAndNeverANegativeWidth) {
  KRPlane* src = patterned(1, 4, 4);
  ASSERT_EQ(KRCreatePlane(0, 8, 8, 0), 0);
  KRPlane* dst = KRGetPlane(0);
  int sx = 0, sy = 0, dx = 4, dy = 0, w = 4, h = 4;
  // The arguments are cut in place, which is why they are all set again before each call. Touching
  // the far edge already gives 1, though nothing is lost; 2 means well inside, and 0 means nothing
  // is left.
  EXPECT_EQ(KRClipCopy(src, dst, sx, sy, dx, dy, w, h), 1);  // dx + width == destination width
  EXPECT_EQ(w, 4);
  sx = 0, sy = 0, dx = 1, dy = 1, w = 2, h = 2;
  EXPECT_EQ(KRClipCopy(src, dst, sx, sy, dx, dy, w, h), 2);
  // A source cut that moves the destination past its own cut would leave a
  // negative width: nothing remains instead.
  sx = -80, sy = 0, dx = 0, dy = 0, w = 100, h = 2;
  // Cutting 80 source columns leaves 20, starting at destination column 80. Fitting those into 8
  // columns would give a width of 8 - 80 = -72.
  EXPECT_EQ(KRClipCopy(src, dst, sx, sy, dx, dy, w, h), 0);
  // The same for rows: 10 remain at row 50, and 8 - 50 is negative.
  sx = 0, sy = -50, dx = 0, dy = 0, w = 2, h = 60;
  EXPECT_EQ(KRClipCopy(src, dst, sx, sy, dx, dy, w, h), 0);
  sx = 0, sy = 0, dx = 0, dy = 0, w = -3, h = 2;
  EXPECT_EQ(KRClipCopy(src, dst, sx, sy, dx, dy, w, h), 0);
  // And the copies themselves write nothing.
  KRDrawToPlanePtr(dst);
  // The size comes before the destination here, unlike in KRSpriteDraw.
  KRLLCopy16(src, dst, -80, 0, 100, 2, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px(dst, x, y), 0);
}

TEST_F(PlaneTest, ClipLeftOfTheDestinationDrawsFromFurtherIn) {
  KRPlane* src = patterned(1, 8, 1);
  ASSERT_EQ(KRCreatePlane(0, 16, 1, 0), 0);
  KRPlane* dst = KRGetPlane(0);
  KRDrawToPlanePtr(dst);
  KRSetClipRectangleXYWH(12, 0, 4, 1);
  KRSpriteDraw(src, 0, 0, 2, 0, 8, 1);  // ends before the clip: nothing
  EXPECT_EQ(px(dst, 12, 0), 0);
  KRSetClipRectangleXYWH(12, 0, 4, 1);
  KRSpriteDraw(src, 0, 0, 2 + 4, 0, 8, 1);  // starts 6 left of the clip
  // The copy covers columns 6 to 13, so column 12 shows source column 6. Starting over at source
  // column 0 would put 1 here.
  EXPECT_EQ(px(dst, 12, 0), 1 + 6);
  EXPECT_EQ(px(dst, 13, 0), 1 + 7);
  EXPECT_EQ(px(dst, 11, 0), 0);
  KRClearClipRectangle();
}

TEST_F(PlaneTest, MaskedCopyKeepsTheDestinationUnderTransparentPixels) {
  KRPlane* src = patterned(1, 2, 2, true);
  src->mask16()[0] = 0xFFFF;  // (0, 0) transparent
  src->mask16()[src->pitch + 1] = 0xFFFF;
  ASSERT_EQ(KRCreatePlane(0, 2, 2, 0), 0);
  KRPlane* dst = KRGetPlane(0);
  KRDrawToPlanePtr(dst);
  // The fill differs from all source values, so a pixel left alone cannot be taken for a copied
  // one.
  KRLLFill16BPP(0x5555, 0);
  KRDrawPlane(1);
  EXPECT_EQ(px(dst, 0, 0), 0x5555);
  EXPECT_EQ(px(dst, 1, 0), 2);
  EXPECT_EQ(px(dst, 0, 1), 17);
  EXPECT_EQ(px(dst, 1, 1), 0x5555);
}

TEST_F(PlaneTest, CopyOntoItselfMovesWithoutSmearing) {
  KRPlane* p = patterned(1, 6, 6);
  KRDrawToPlanePtr(p);
  // Source and destination overlap by one row and column. A copy from the top down would read
  // pixels it had just written and carry the 1 of (0, 0) along the diagonal to (5, 5).
  KRSpriteDraw(p, 0, 0, 1, 1, 5, 5);
  EXPECT_EQ(px(p, 1, 1), 1);
  EXPECT_EQ(px(p, 5, 5), uint16_t(1 + 4 + 64));
  EXPECT_EQ(px(p, 3, 2), uint16_t(1 + 2 + 16));
}

TEST_F(PlaneTest, ThirtyTwoBitCopyBlendsByEachPixelsAlpha) {
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(KRCreatePlane(1, 3, 1, 1), 0);
  KRPlane* src = KRGetPlane(1);
  src->pixels32()[0] = 0x00FFFFFFu;  // transparent
  src->pixels32()[1] = 0xFF123456u;  // opaque
  src->pixels32()[2] = 0x80FFFFFFu;  // half
  ASSERT_EQ(KRCreatePlane(0, 3, 1, 0), 0);
  KRPlane* dst = KRGetPlane(0);
  // The destination alpha of 0x40 tells the paths apart: an opaque pixel replaces the whole value,
  // alpha included, while a half transparent one blends the colours and keeps 0x40.
  for (int i = 0; i < 3; ++i) dst->pixels32()[i] = 0x40000000u;
  KRDrawToPlanePtr(dst);
  KRDrawPlane(1);
  EXPECT_EQ(dst->pixels32()[0], 0x40000000u);
  EXPECT_EQ(dst->pixels32()[1], 0xFF123456u);
  EXPECT_EQ(dst->pixels32()[2], 0x407F7F7Fu);  // 255 x 128 >> 8
}

TEST_F(PlaneTest, AlphaFillsCutToThePlane) {
  ASSERT_EQ(KRCreatePlane(0, 4, 4, 0), 0);
  KRPlane* p = KRGetPlane(0);
  KRDrawToPlanePtr(p);
  // Right and bottom edges are excluded, so this covers rows 0 and 1 over the full width.
  KRLLFillRectAlpha16(-100, -100, 100, 2, 0xFFFF, 0, 256);
  KRLLFillRectAlpha16(0, 2, 4, 3, 0xFFFF, 0, 128);
  KRLLFillRectAlpha16(0, 3, 4, 4, 0xF800, kKRFillAdditive, 256);
  KRLLFillRectAlpha16(3, 3, 1, 1, 0x1234, 0, 256);  // an inverted rectangle: nothing
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(px(p, x, 0), 0xFFFF);
    EXPECT_EQ(px(p, x, 1), 0xFFFF);
    EXPECT_EQ(px(p, x, 2), 0x7BEF);
    EXPECT_EQ(px(p, x, 3), 0xF800);
  }
  // This call takes a 24-bit colour and a width and height; the other fills here take a 565 value
  // and edges. Only columns and rows 2 and 3 lie inside the plane.
  KRFillRectangle(0x00FF00, KRRect{2, 2, 10, 10});
  EXPECT_EQ(px(p, 3, 3), 0x07E0);
  EXPECT_EQ(px(p, 1, 3), 0xF800);
}

TEST_F(PlaneTest, GradientStopsOneStepShortOfTheBottomColour) {
  ASSERT_EQ(KRCreatePlane(0, 2, 4, 0), 0);
  KRPlane* p = KRGetPlane(0);
  KRDrawToPlanePtr(p);
  KRLLFillGradient16(0, 0, 2, 4, 0x0000, 0xF800, 0, 256);
  // Row y has red 31 x y / 4, rounded down: 7.75 gives 7 and 15.5 gives 15. The full 31 would fall
  // on row 4, just below the rectangle.
  const int reds[4] = {0, 7, 15, 23};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(px(p, 1, y), uint16_t(reds[y] << 11)) << y;
  EXPECT_EQ(KRGradientRowColour(0xFFFF, 0xFFFF, 3, 4), 0xFFFF);
}

TEST_F(PlaneTest, ThirtyTwoBitFillRespectsColourAlpha) {
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(KRCreatePlane(0, 2, 1, 0), 0);
  KRPlane* p = KRGetPlane(0);
  KRDrawToPlanePtr(p);
  // At 256 the colour's own alpha is not consulted, so a value with alpha 0 is still written.
  // Below 256 it counts, as the next fill shows.
  KRLLFillRectAlpha32(0, 0, 2, 1, 0x00ABCDEFu, 0, 256);  // plain: the value itself
  EXPECT_EQ(p->pixels32()[0], 0x00ABCDEFu);
  KRLLFillRectAlpha32(0, 0, 1, 1, 0x00FFFFFFu, 0, 128);  // transparent colour: nothing
  EXPECT_EQ(p->pixels32()[0], 0x00ABCDEFu);
  // The top byte goes from 0x00 to 0xFF, so the value is stored whole; a blend would have kept the
  // old alpha.
  KRLLFillRectAlpha32(0, 0, 1, 1, 0xFF000000u, 0, 255);  // opaque at 255
  EXPECT_EQ(p->pixels32()[0], 0xFF000000u);
}

TEST_F(PlaneTest, LinesStayInsideThePlane) {
  ASSERT_EQ(KRCreatePlane(0, 8, 8, 0), 0);
  KRPlane* p = KRGetPlane(0);
  KRDrawToPlanePtr(p);
  KRDrawLine(-10, -10, 20, 20, 0xFFFF);
  KRDrawLine(-5000, 7, 5000, 7, 0x1111);
  KRDrawLine(30, 0, 30, 7, 0x2222);  // wholly outside
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Row 7 is tested first because the horizontal line is drawn after the diagonal and covers
      // its pixel at (7, 7).
      uint16_t want = y == 7 ? 0x1111 : (x == y ? 0xFFFF : 0);
      EXPECT_EQ(px(p, x, y), want) << x << "," << y;
    }
  // Both ends belong to a line, so equal ends still draw one pixel.
  KRDrawLine(2, 1, 2, 1, 0x3333);  // a single point
  EXPECT_EQ(px(p, 2, 1), 0x3333);
}

TEST(Palette, EntriesAndClosestIndex) {
  EXPECT_EQ(KRClosestPaletteIndex({0, 0, 0}), 255);
  EXPECT_EQ(KRClosestPaletteIndex({0, 0, 1}), 230);
  EXPECT_EQ(KRGetPaletteEntry(215).red, 17);
  EXPECT_EQ(KRPaletteColour24(0), 0xFFFFFFu);
  EXPECT_EQ(KRPaletteColour24(125), 0xFF0000u);
  EXPECT_EQ(KRRGBToIndex(255, 0, 0), 125);
  EXPECT_EQ(KRPaletteColour24(216), 0x222222u);
  EXPECT_EQ(KRPaletteColour24(225), 0xC0C0C0u);
  EXPECT_EQ(KRPaletteColour24(229), 0x008080u);
  // The colour need not be in the palette: 250 is close enough to 255 to give white.
  EXPECT_EQ(KRRGBToIndex(250, 250, 250), 0);
  // Red 204, green 102, blue 51: 18 x 1 + 6 x 1 + 3 in the second half.
  EXPECT_EQ(KRRGBToIndex(204, 102, 51), 108 + 18 + 6 + 3);
}

TEST(Rectangles, IntersectionNeverNegative) {
  KRRect out;
  KRIntersectRect(KRRect{0, 0, 10, 10}, KRRect{5, 5, 10, 10}, &out);
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.width, 5);
  // The rectangles are apart, and plain subtraction would give 10 - 20 = -10 and 10 - 30 = -20.
  // Both sizes must stop at 0.
  KRIntersectRect(KRRect{0, 0, 10, 10}, KRRect{20, 30, 5, 5}, &out);
  EXPECT_EQ(out.width, 0);
  EXPECT_EQ(out.height, 0);
  EXPECT_EQ(KRPointInRect(9, 9, KRRect{0, 0, 10, 10}), 1);
  // The right edge is excluded: x + width = 10 is already outside.
  EXPECT_EQ(KRPointInRect(10, 9, KRRect{0, 0, 10, 10}), 0);
}

}  // namespace
