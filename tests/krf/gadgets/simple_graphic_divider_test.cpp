// The graphic and the divider: sizes, drawing, alphas, missing images and
// tiles without width.
#include "krf/gadgets/krf_gadget_divider.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_tiles.h"

#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

// Width, height and alpha stay at the template's defaults. NewImageRelaysOutAndNoImageKeepsTheSize
// relies on this: with no size requested, the gadget follows its image from 14 to 30 wide.
KRFGadgetTemplate graphicAt(uint16_t id, int16_t x, int16_t y, uint16_t image, uint32_t alignment = 0) {
  KRFGadgetTemplate t = placed(id, x, y, alignment);
  t.graphic.image = image;
  return t;
}

KRFGadgetTemplate dividerAt(uint16_t id, int16_t y, uint8_t alpha = 255) {
  // The x of 77 and the centre alignment are decoys: a divider spans its parent whatever they say,
  // and the tests expect it to start at the parent's left edge.
  KRFGadgetTemplate t = placed(id, 77, y, 1);
  t.divider.images[0] = kDividerLeft;
  t.divider.images[1] = kDividerMiddle;
  t.divider.images[2] = kDividerRight;
  t.divider.alpha = alpha;
  return t;
}

using SimpleGraphicTest = SimpleGadgetTest;
using SimpleDividerTest = SimpleGadgetTest;

TEST_F(SimpleGraphicTest, SizeFromTheImageOrTheRequest) {
  // A request of 0xFFFF leaves that axis to the image. The anchor x is 50, so a centred 40 starts
  // at 50 - 20 = 30 and a right aligned 14 at 50 - 14 = 36. Without an image the request is not
  // applied either, and a new gadget stays 0 by 0.
  struct Case {
    const char* name;
    uint16_t image, width, height;
    uint32_t alignment;
    KRRect want;
  } cases[] = {
      {"own size", kPicture, 0xFFFF, 0xFFFF, 0, {50, 60, 14, 12}},
      {"requested", kPicture, 40, 30, 0, {50, 60, 40, 30}},
      {"one axis requested", kPicture, 40, 0xFFFF, 1, {30, 60, 40, 12}},
      {"right", kPicture, 0xFFFF, 0xFFFF, 2, {36, 60, 14, 12}},
      {"no image keeps its size", 0xFFFF, 40, 30, 0, {50, 60, 0, 0}},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFGadgetTemplate t = graphicAt(id++, 50, 60, c.image, c.alignment);
    t.graphic.width = c.width;
    t.graphic.height = c.height;
    CKRFGadgetGraphic* g = add<CKRFGadgetGraphic>(t);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rect().x, c.want.x);
    EXPECT_EQ(g->rect().y, c.want.y);
    EXPECT_EQ(g->rect().width, c.want.width);
    EXPECT_EQ(g->rect().height, c.want.height);
    EXPECT_EQ(g->getValue(), c.image);
  }
}

TEST_F(SimpleGraphicTest, DrawsCentredAtItsAlpha) {
  KRFGadgetTemplate t = graphicAt(1, 50, 60, kPicture);
  t.graphic.width = 40;
  t.graphic.height = 30;
  t.graphic.alpha = 200;
  CKRFGadgetGraphic* g = add<CKRFGadgetGraphic>(t);
  ASSERT_NE(g, nullptr);
  // Both expected colours are taken before the gadget is drawn, because blended() draws at the
  // corner and clears the whole screen before and after.
  uint16_t at200 = blended(kPicture, 200);
  uint16_t at145 = blended(kPicture, 145);
  drawAll(g);
  // (40 - 14) / 2, (30 - 12) / 2.
  EXPECT_EQ(count({63, 69, 14, 12}, at200), 14 * 12);
  EXPECT_EQ(count({50, 60, 40, 30}, 0), 40 * 30 - 14 * 12);
  // Without this the second pass would blend over the first picture instead of over black, and the
  // colour would not match.
  clearScreen();
  drawAll(g, 200);  // 200 + 200 - 255
  EXPECT_EQ(pixel(63, 69), at145);
  clearScreen();
  drawClean(g);
  EXPECT_EQ(pixel(63, 69), 0);
}

TEST_F(SimpleGraphicTest, NewImageRelaysOutAndNoImageKeepsTheSize) {
  CKRFGadgetGraphic* g = add<CKRFGadgetGraphic>(graphicAt(1, 50, 60, kPicture, 1));
  ASSERT_NE(g, nullptr);
  g->setValue(kWidePicture);
  EXPECT_EQ(g->rect().width, 30);
  EXPECT_EQ(g->rect().height, 4);
  // Still centred on the anchor after the new layout: 50 - 30 / 2 = 35, where the 14-wide picture
  // began at 43.
  EXPECT_EQ(g->rect().x, 35);
  g->setValue(0xFFFF);
  EXPECT_EQ(g->rect().width, 30);
  EXPECT_EQ(g->rect().height, 4);
  drawAll(g);
  // The counted area surrounds the kept rectangle (35..64 by 60..63), so a gadget that has a size
  // but no image must leave it all black.
  EXPECT_EQ(count({30, 55, 40, 15}, 0), 40 * 15);
  EXPECT_EQ(g->getText(), nullptr);
  g->setText(u"ignored");
  EXPECT_EQ(g->getText(), nullptr);
}

TEST_F(SimpleDividerTest, SpansTheParentAndEndsAtItsRightEdge) {
  CKRFGadgetDivider* d = add<CKRFGadgetDivider>(dividerAt(1, 100));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect().x, 0);
  EXPECT_EQ(d->rect().y, 100);
  EXPECT_EQ(d->rect().width, krftest::kScreenWidth);
  EXPECT_EQ(d->rect().height, 4);
  drawAll(d);
  // The middle strip runs from 6 to 233, 227 wide. Tiles of 5 need 46 to cover it, and the last
  // would end at 236, so columns 233 to 235 prove that the right cap is not overdrawn.
  for (int x = 0; x < krftest::kScreenWidth; ++x) {
    uint16_t want = x < 6 ? colourOf(kDividerLeft) : x >= 233 ? colourOf(kDividerRight) : colourOf(kDividerMiddle);
    ASSERT_EQ(pixel(x, 101), want) << x;
  }
  EXPECT_EQ(pixel(10, 99), 0);
  EXPECT_EQ(pixel(10, 104), 0);
  EXPECT_FALSE(app->graphics()->hasClipRect());
}

TEST_F(SimpleDividerTest, InANestedGroupItSpansTheGroup) {
  // A group at (30, 20), 100 wide, with a frame whose top-left corner is 8
  // wide: its client area starts 8 in, so the divider starts at -8.
  KRFGadgetTemplate tg = placed(50, 30, 20);
  tg.group.width = 100;
  tg.group.height = 60;
  tg.group.frameAlpha = 255;
  for (uint16_t& f : tg.group.frame) f = kButtonLeft;
  auto* group = new CKRFGadgetHandler(root.get());
  ASSERT_EQ(root->addGadget(&tg, group), 0);
  CKRFGadgetDivider* d = add<CKRFGadgetDivider>(dividerAt(1, 5), group);
  ASSERT_NE(d, nullptr);
  // The divider's x is relative to the group's client area, so it is negative here; the absolute
  // rectangle below brings it back to the group's outer edges, 30 and 130.
  EXPECT_EQ(d->rect().x, group->rect().x - group->clientRect().x);
  EXPECT_EQ(d->rect().width, 100);
  KRRect abs = d->absoluteRect();
  EXPECT_EQ(abs.x, 30);
  EXPECT_EQ(abs.x + abs.width, 130);
}

TEST_F(SimpleDividerTest, ScaledAlphaBelowOneDrawsNothing) {
  struct Case {
    uint8_t own;
    // 128 at 1 is the edge case: neither alpha is zero, but 128 * 1 / 255 is about a half and must
    // count as nothing.
    int drawAlpha;
    bool drawn;
  } cases[] = {{255, 0, false}, {0, 255, false}, {128, 1, false}, {255, 40, true}, {128, 255, true}};
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.own) << " at " << c.drawAlpha);
    clearScreen();
    CKRFGadgetDivider* d = add<CKRFGadgetDivider>(dividerAt(id++, 100, c.own));
    ASSERT_NE(d, nullptr);
    drawAll(d, c.drawAlpha);
    // Fewer black pixels than the strip holds means something was drawn. The test avoids naming a
    // colour, since each alpha gives a different blend.
    EXPECT_EQ(count({0, 100, krftest::kScreenWidth, 4}, 0) < krftest::kScreenWidth * 4, c.drawn);
    root->removeGadget(d->id());
  }
}

TEST_F(SimpleDividerTest, MiddleWithoutWidthLeavesTheStripEmpty) {
  KRFGadgetTemplate t = dividerAt(1, 100);
  // An unknown image measures 0 wide, so the tiling has no step to advance by. Both caps must
  // still appear, with 240 - 6 - 7 = 227 black columns between them.
  t.divider.images[1] = kMissing;
  CKRFGadgetDivider* d = add<CKRFGadgetDivider>(t);
  ASSERT_NE(d, nullptr);
  drawAll(d);
  EXPECT_EQ(pixel(0, 101), colourOf(kDividerLeft));
  EXPECT_EQ(pixel(239, 101), colourOf(kDividerRight));
  EXPECT_EQ(count({6, 100, 227, 4}, 0), 227 * 4);
}

TEST_F(SimpleDividerTest, NoLeftCapMeansNoHeight) {
  KRFGadgetTemplate t = dividerAt(1, 100);
  t.divider.images[0] = 0xFFFF;
  CKRFGadgetDivider* d = add<CKRFGadgetDivider>(t);
  // The height comes from the left cap alone: the middle and right images are still 4 high here.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect().height, 0);
}

TEST_F(SimpleGraphicTest, TileHelpersNeverDivideByZero) {
  CKRFGraphics* g = app->graphics();
  EXPECT_EQ(KRFImageWidth(g, kDividerMiddle), 5);
  EXPECT_EQ(KRFImageWidth(g, kMissing), 0);
  EXPECT_EQ(KRFImageWidth(g, 0xFFFF), 0);
  EXPECT_EQ(KRFImageHeight(nullptr, kDividerMiddle), 0);
  struct Case {
    // The quotient is rounded up, so 13 over 6 takes 3 tiles. A span or a tile of zero or less
    // gives 0 before any division.
    int span, tile, want;
  } cover[] = {{10, 6, 2}, {12, 6, 2}, {13, 6, 3}, {0, 6, 0}, {-4, 6, 0}, {10, 0, 0}, {10, -3, 0}};
  for (const Case& c : cover) EXPECT_EQ(KRFTilesToCover(c.span, c.tile), c.want) << c.span << "/" << c.tile;
  // From 10 while left of 30, 5 wide: 10, 15, 20, 25.
  EXPECT_EQ(KRFTileImage(g, kDividerMiddle, 10, 30, 0, 255), 4);
  // The start of a tile decides: the fifth begins at 30, still left of 31, and ends at 35. Callers
  // that need a sharp edge must clip.
  EXPECT_EQ(KRFTileImage(g, kDividerMiddle, 10, 31, 0, 255), 5);  // the last one runs past
  EXPECT_EQ(KRFTileImage(g, kDividerMiddle, 30, 10, 0, 255), 0);
  EXPECT_EQ(KRFTileImage(g, kMissing, 0, 240, 0, 255), 0);
  EXPECT_EQ(KRFTileImage(g, 0xFFFF, 0, 240, 0, 255), 0);
  g->flip();
}

}  // namespace
