// The drawing pipe against direct drawing, its queuing rules, and the
// rotation table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_pipe.h"
#include "platform/graphics/kr_plane.h"
#include "platform/graphics/kr_rotation.h"

namespace {

// Fixture at 16 bits per pixel. Planes 0 and 1 start with the same noise, so drawing by pipe into
// one and directly into the other must leave equal planes. Tests that look for single pixels clear
// their target first.
class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KRSetScreenBitsPerPixel(16);
    KRResetDrawingState();
    ASSERT_EQ(KRCreatePlaneTable(8), 0);
    // 0 and 1: two targets of the same size; 2: a masked source.
    ASSERT_EQ(KRCreatePlane(0, 40, 30, 0), 0);
    ASSERT_EQ(KRCreatePlane(1, 40, 30, 0), 0);
    ASSERT_EQ(KRCreatePlane(2, 9, 7, 1), 0);
    KRPlane* s = KRGetPlane(2);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        // The values run from 0x0841 to 0x0841 x 9 + 0x1000 x 6 = 0xAA49, so no source pixel is
        // zero. QuarterTurn depends on this, as it finds the drawn area by nonzero pixels.
        s->pixels16()[y * s->pitch + x] = uint16_t(0x0841 * (x + 1) + 0x1000 * y);
        // 0xFFFF marks a transparent pixel: (0, 0) is masked and (1, 0) is opaque, which the alpha
        // 128 check relies on.
        s->mask16()[y * s->pitch + x] = (x + y) % 5 == 0 ? 0xFFFF : 0;
      }
    for (int id = 0; id < 2; ++id) {
      KRPlane* t = KRGetPlane(id);
      // The product wraps at 32 bits before the shift, so i = 1 gives 0x9E37. The value depends on
      // i alone, which makes both targets identical.
      for (int i = 0; i < t->pitch * t->height; ++i) t->pixels16()[i] = uint16_t(i * 2654435761u >> 16);
    }
  }
  void TearDown() override {
    KRResetDrawingState();
    KRFreePlaneTable();
  }
  // Returns a copy, so a snapshot taken before drawing stays valid as the reference afterwards.
  static std::vector<uint16_t> pixels(int id) {
    KRPlane* p = KRGetPlane(id);
    return std::vector<uint16_t>(p->pixels16(), p->pixels16() + p->pitch * p->height);
  }
};

TEST_F(PipeTest, CommandsDrawTheSamePixelsAsDirectDrawing) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  EXPECT_EQ(pipe.fillRectangle(0xF81F, -10, 3, 30, 5, 0, 256), 0);
  EXPECT_EQ(pipe.fillRectangle(0x07E0, 5, 20, 100, 100, 0, 100), 0);
  EXPECT_EQ(pipe.fillRectangle(0x8410, 30, -4, 8, 10, kKRFillAdditive, 200), 0);
  EXPECT_EQ(pipe.fillGradientRectangle(0x001F, 0xFFE0, 2, 8, 20, 12, 0, 256), 0);
  EXPECT_EQ(pipe.fillGradientRectangle(0xF800, 0x0000, 12, 1, 10, 6, kKRFillAdditive, 256), 0);
  EXPECT_EQ(pipe.drawPlane(2, 1, 1, 30, 20, 8, 6), 0);
  EXPECT_EQ(pipe.drawPlaneRotated(2, 20, 15, 0, 256, 0), 0);          // plain copy case
  EXPECT_EQ(pipe.drawPlaneRotated(2, 10, 10, 0, 128, 0), 0);          // blended through the loop
  EXPECT_EQ(pipe.drawPlaneRotated(2, 25, 12, kKRRotateAdditive, 256, 37), 0);
  EXPECT_EQ(pipe.drawPlaneRotated(2, 35, 25, kKRRotateIgnoreMask, 180, 200), 0);
  pipe.flush();
  EXPECT_EQ(pipe.used(), 0u);

  // Later shapes blend over earlier ones, so the direct calls must keep the order of the queued
  // commands.
  KRDrawToPlane(1);
  // The pipe takes x, y, width and height, the direct fill takes the four edges after cutting: -10
  // with width 30 becomes columns 0 to 20, and 3 with height 5 becomes rows 3 to 8, the far edges
  // excluded.
  KRLLFillRectAlpha16(0, 3, 20, 8, 0xF81F, 0, 256);
  KRLLFillRectAlpha16(5, 20, 40, 30, 0x07E0, 0, 100);
  KRLLFillRectAlpha16(30, 0, 38, 6, 0x8410, kKRFillAdditive, 200);
  KRLLFillGradient16(2, 8, 22, 20, 0x001F, 0xFFE0, 0, 256);
  KRLLFillGradient16(12, 1, 22, 7, 0xF800, 0x0000, kKRFillAdditive, 256);
  KRSpriteDraw(KRGetPlane(2), 1, 1, 30, 20, 8, 6);
  // The rotated draw is given a centre. Half of 9 x 7, rounded down, is 4 and 3, so the corner
  // lies at (16, 12).
  KRSpriteDraw(KRGetPlane(2), 0, 0, 20 - 4, 15 - 3, 9, 7);
  KRDrawPlaneRotatedPtr(KRGetPlane(2), 10, 10, 0, 0, 256, 128, 0);
  const KRRotationTable& t = KRGetRotationTable();
  // The table stores the cosine negated, while the direct call wants it plain, hence the minus
  // sign. Angle 0 above passes the same pair as literals, 0 and 256.
  KRDrawPlaneRotatedPtr(KRGetPlane(2), 25, 12, 37, t[37].sine, -t[37].negCosine, 256, kKRRotateAdditive);
  KRDrawPlaneRotatedPtr(KRGetPlane(2), 35, 25, 200, t[200].sine, -t[200].negCosine, 180, kKRRotateIgnoreMask);
  EXPECT_EQ(pixels(0), pixels(1));
}

TEST_F(PipeTest, FillLeftOfThePlaneFillsFromColumnZero) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  KRClearPlane16(0);
  // Columns -10 to 19 are asked for, so 20 remain. Moving the start to 0 without shortening the
  // width would fill 30.
  pipe.fillRectangle(0xFFFF, -10, 0, 30, 1, 0, 256);
  pipe.flush();
  KRPlane* p = KRGetPlane(0);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(p->pixels16()[x], x < 20 ? 0xFFFF : 0) << x;
}

TEST_F(PipeTest, UnrotatedOpaquePlaneIsAPlainCopyAndRotationBlends) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  KRClearPlane16(0);
  pipe.drawPlaneRotated(2, 20, 15, 0, 256, 0);
  pipe.flush();
  KRDrawToPlane(1);
  KRClearPlane16(0);
  KRSpriteDraw(KRGetPlane(2), 0, 0, 16, 12, 9, 7);
  EXPECT_EQ(pixels(0), pixels(1));
  // At alpha 128 the loop blends: opaque source pixels are half strength.
  KRDrawToPlane(0);
  KRClearPlane16(0);
  pipe.drawPlaneRotated(2, 20, 15, 0, 128, 0);
  pipe.flush();
  KRPlane* s = KRGetPlane(2);
  // Source pixel (1, 0) lands one column right of the corner at (16, 12).
  EXPECT_EQ(KRGetPlanePixel(0, 16 + 1, 12), KRBlend565(0, s->pixels16()[1], 128));
  EXPECT_EQ(KRGetPlanePixel(0, 16, 12), 0);  // masked
}

TEST_F(PipeTest, QuarterTurn) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  KRClearPlane16(0);
  // Angles count 256 to a full turn, so 64 is a quarter. The mask is ignored so that masked border
  // pixels also count towards the extents measured below.
  pipe.drawPlaneRotated(2, 20, 15, kKRRotateIgnoreMask, 256, 64);
  int16_t sine, cosine;
  // The pipe is new, so its only command starts at the buffer's first byte, with the sine at
  // offset 20 and the cosine at 22. memcpy reads them without alignment demands.
  std::memcpy(&sine, pipe.buffer() + 20, 2);
  std::memcpy(&cosine, pipe.buffer() + 22, 2);
  EXPECT_EQ(sine, 256);
  EXPECT_EQ(cosine, 0);
  // A 9 x 7 plane turned a quarter covers 7 columns and 9 rows.
  pipe.flush();
  KRPlane* p = KRGetPlane(0);
  // The starting limits lie outside the 40 x 30 plane, so the first drawn pixel replaces all of
  // them.
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x)
      if (p->pixels16()[y * p->pitch + x]) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_EQ(maxX - minX + 1, 7);
  EXPECT_EQ(maxY - minY + 1, 9);
}

// Calls that would draw nothing report success yet queue nothing. A full buffer flushes itself, or
// returns an error once automatic flushing is off.
TEST_F(PipeTest, QueuingRules) {
  KRGraphicsPipe pipe(8192);
  EXPECT_EQ(pipe.drawBlob(1, 0, 0, 0, 0), 0);  // alpha 0
  EXPECT_EQ(pipe.fillRectangle(0xFFFF, 0, 0, 5, 5, 0, 0), 0);
  EXPECT_EQ(pipe.drawPlane(5, 0, 0, 0, 0, 1, 1), 0);            // unknown plane
  EXPECT_EQ(pipe.drawPlaneRotated(2, 0, 0, 0, 256, 256), 0);    // angle outside 0..255
  EXPECT_EQ(pipe.drawPlaneRotated(2, 0, 0, 0, 256, -1), 0);
  EXPECT_EQ(pipe.used(), 0u);
  // A blob command takes 20 bytes: 409 of them use 8180 of the 8192, and one more would need 8200.
  for (int i = 0; i < 409; ++i) ASSERT_EQ(pipe.drawBlob(i, 0, 0, 0, 256), 0);
  EXPECT_EQ(pipe.used(), 409u * 20);
  EXPECT_EQ(pipe.drawBlob(409, 0, 0, 0, 256), 0);  // flushes the first 409
  EXPECT_EQ(pipe.used(), 20u);
  pipe.setAutoFlush(false);
  pipe.reset();
  for (int i = 0; i < 409; ++i) ASSERT_EQ(pipe.drawBlob(i, 0, 0, 0, 256), 0);
  EXPECT_EQ(pipe.drawBlob(409, 0, 0, 0, 256), kKRErrFull);
  // 9000 bytes exceed the whole buffer, so even an empty pipe could not hold them.
  EXPECT_EQ(pipe.allocate(9000), nullptr);
}

TEST_F(PipeTest, UnknownOpcodesAreSkippedBySize) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  KRClearPlane16(0);
  // A command starts with its opcode and its size in bytes, four each. The flush must step over
  // these 12 bytes to find the fill behind them; a wrong step would lose it.
  uint8_t* c = pipe.allocate(12);
  uint32_t op = 99, size = 12;
  std::memcpy(c, &op, 4);
  std::memcpy(c + 4, &size, 4);
  pipe.fillRectangle(0xFFFF, 0, 0, 1, 1, 0, 256);
  pipe.flush();
  EXPECT_EQ(KRGetPlanePixel(0, 0, 0), 0xFFFF);
}

TEST_F(PipeTest, CommandsHoldIdsSoAFreedPlaneDrawsNothing) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  std::vector<uint16_t> before = pixels(0);
  pipe.drawPlane(2, 0, 0, 0, 0, 9, 7);
  pipe.drawPlaneRotated(2, 10, 10, 0, 100, 30);
  // The plane goes away between queuing and flushing. The ids are looked up when the commands run,
  // so both find an empty slot instead of a stale pointer.
  KRDeletePlane(2);
  pipe.flush();
  EXPECT_EQ(pixels(0), before);
}

TEST_F(PipeTest, FlushesBeforeTheTargetOrClipChanges) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  KRClearPlane16(0);
  pipe.fillRectangle(0xFFFF, 0, 0, 40, 30, 0, 256);
  KRDrawToPlane(1);  // the fill lands on plane 0
  EXPECT_EQ(pipe.used(), 0u);
  EXPECT_EQ(KRGetPlanePixel(0, 39, 29), 0xFFFF);
  EXPECT_NE(KRGetPlanePixel(1, 39, 29), 0xFFFF);
  pipe.fillRectangle(0x1111, 0, 0, 1, 1, 0, 256);
  // Pixel (0, 0) lies outside the new clip, so the queued fill shows there only if it is drawn
  // before the clip takes effect.
  KRSetClipRectangleXYWH(5, 5, 2, 2);
  EXPECT_EQ(KRGetPlanePixel(1, 0, 0), 0x1111);
  // Immediate drawing comes after what was queued.
  pipe.fillRectangle(0x2222, 5, 5, 1, 1, 0, 256);
  // Copies the 0xFFFF at plane 0's corner onto (5, 5). Were the queued 0x2222 drawn after this
  // call, it would cover the copy.
  KRSpriteDraw(KRGetPlane(0), 0, 0, 5, 5, 1, 1);
  EXPECT_EQ(KRGetPlanePixel(1, 5, 5), 0xFFFF);
  KRClearClipRectangle();
}

TEST_F(PipeTest, BlobsOutsideTheMapDrawNothing) {
  KRGraphicsPipe pipe;
  KRDrawToPlane(0);
  std::vector<uint16_t> before = pixels(0);
  // Cut to 16 bits, 70000 would become the id 4464, so the range has to be judged on the full
  // value.
  pipe.drawBlob(70000, 0, 0, 0, 256);
  pipe.drawBlob(-1, 0, 0, 0, 256);
  pipe.flush();
  EXPECT_EQ(pixels(0), before);
}

TEST(RotationTable, KnownEntries) {
  const KRRotationTable& t = KRGetRotationTable();
  // An angle index, then the expected sine, negated cosine and ratio.
  struct Case {
    int a, s, c, r;
  };
  // Values are scaled by 256 and cut towards zero: the cosine at angle 1 is about 255.9 and gives
  // -255. Where the cosine is 0, at 64 and 192, the ratio is 0 instead of a division.
  const Case cases[] = {{0, 0, -256, 0},   {1, 6, -255, 0},  {64, 256, 0, 0},
                        {128, 0, 256, 0},  {192, -256, 0, 0}, {32, 181, -181, -32}};
  for (const Case& k : cases) {
    EXPECT_EQ(t[k.a].sine, k.s) << k.a;
    EXPECT_EQ(t[k.a].negCosine, k.c) << k.a;
    EXPECT_EQ(t[k.a].ratio, k.r) << k.a;
  }
  // The ratio is worked out from the already cut entries, not from exact values: with 171 and
  // -189, 5472 / -189 gives -28.
  EXPECT_EQ(t[30].ratio, int16_t(32 * t[30].sine / t[30].negCosine));
}

}  // namespace
