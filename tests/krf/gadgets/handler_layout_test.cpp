// Placement through anchors (hidden anchors, loops), the handler's own
// layout with frames and captions, and drawing in absolute coordinates.
#include "tests/krf/gadgets/handler_test_gadget.h"

#include "krf/graphics/krf_graphics.h"

namespace handlertest {
namespace {

using HandlerLayoutTest = HandlerTest;

TEST_F(HandlerLayoutTest, AnchorModesTakeTheAnchorsEdges) {
  add(1, 20, 30, 41, 21);  // the anchor: odd sizes halve toward zero
  struct Case {
    const char* name;
    uint8_t xMode, yMode;
    int16_t wantX, wantY;
  } cases[] = {
      {"left, top", 0, 0, 25, 33},
      {"centre, middle", 1, 1, 45, 43},
      {"right, bottom", 2, 4, 66, 54},
      {"X mode 4 and Y mode 2 add nothing", 4, 2, 25, 33},
  };
  uint16_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFGadgetTemplate t;
    t.id = id++;
    t.x = anchoredTo(1, c.xMode, 5);
    t.y = anchoredTo(1, c.yMode, 3);
    TestGadget* g = addWith(t);
    EXPECT_EQ(g->rect().x, c.wantX);
    EXPECT_EQ(g->rect().y, c.wantY);
  }
}

TEST_F(HandlerLayoutTest, AlignmentPlacesTheGadgetAroundItsPosition) {
  KRFGadgetTemplate t;
  t.x.position = 100;
  t.graphic.width = 30;
  for (uint32_t alignment : {0u, 1u, 2u}) {
    t.id = uint16_t(20 + alignment);
    t.alignment = alignment;
    TestGadget* g = addWith(t);
    EXPECT_EQ(g->rect().x, alignment == 0 ? 100 : alignment == 1 ? 85 : 70) << alignment;
  }
}

TEST_F(HandlerLayoutTest, HiddenAnchorsPassThePlacementOn) {
  add(1, 20, 30, 40, 20);
  // 2 is anchored to 1 on X only; 3 is not anchored at all.
  KRFGadgetTemplate t2;
  t2.id = 2;
  t2.x = anchoredTo(1, 2, 7);
  t2.y.position = 100;
  addWith(t2);
  add(3, 150, 150, 10, 10);
  KRFGadgetTemplate t;
  t.id = 4;
  t.x = anchoredTo(2, 0, 1);
  t.y = anchoredTo(2, 4, 2);
  TestGadget* g = addWith(t);
  EXPECT_EQ(g->rect().x, 68);   // 2's left edge (60 + 7) + 1
  EXPECT_EQ(g->rect().y, 112);  // 2's bottom + 2

  // Hidden and anchored on X: X goes to 1 with 4's own mode and offset. On Y
  // 2 is not anchored, so it stays the anchor though hidden.
  root->showGadget(2, 0);
  EXPECT_EQ(g->rect().x, 21);
  EXPECT_EQ(g->rect().y, 112);

  // An anchor id that names no gadget leaves the offset alone.
  root->setGadgetAnchors(4, anchoredTo(77, 2, 9), anchoredTo(3, 4, 0));
  EXPECT_EQ(g->rect().x, 9);
  EXPECT_EQ(g->rect().y, 160);
}

TEST_F(HandlerLayoutTest, AnAnchorLoopThroughHiddenGadgetsEnds) {
  KRFGadgetTemplate a;
  a.id = 1;
  a.x = anchoredTo(2, 0, 0);
  a.y = anchoredTo(2, 0, 0);
  KRFGadgetTemplate b = a;
  b.id = 2;
  b.x.anchorId = b.y.anchorId = 1;
  addWith(a)->setVisible(0);
  addWith(b)->setVisible(0);
  KRFGadgetTemplate t;
  t.id = 3;
  t.x = anchoredTo(1, 2, 4);
  t.y = anchoredTo(1, 4, 5);
  TestGadget* g = addWith(t);
  root->layout();
  EXPECT_EQ(g->rect().x, 4);
  EXPECT_EQ(g->rect().y, 5);

  // A gadget anchored to itself ends the same way.
  root->setGadgetAnchors(3, anchoredTo(3, 2, 6), anchoredTo(3, 4, 7));
  EXPECT_EQ(g->rect().x, 6);
  EXPECT_EQ(g->rect().y, 7);
}

// A group with a nine-piece frame of the fixture's plain images and a
// caption line in a "font" whose first glyph is image 14 (12 high).
KRFGadgetTemplate framedGroup(uint16_t id) {
  KRFGadgetTemplate t;
  t.id = id;
  t.kind = kKRFGadgetKindGroup;
  t.x.position = 5;
  t.y.position = 7;
  const uint16_t frame[8] = {10, 16, 10, 13, 11, 16, 10, 13};
  for (int i = 0; i < 8; ++i) t.group.frame[i] = frame[i];
  t.group.frameAlpha = 255;
  t.group.captionFont = 14;
  t.group.captionAlpha = 255;
  t.group.captionId = 600;
  t.group.backgroundAlpha = 255;
  t.group.background = 0xF800;
  t.group.width = 100;
  t.group.height = 0xFFFF;
  return t;
}

TEST_F(HandlerLayoutTest, AGroupInsetsItsClientAreaForFrameAndCaptionAndFitsItsChildren) {
  putString(600, "Grp");
  KRFGadgetTemplate t = framedGroup(50);
  auto* g = new CKRFGadgetHandler(root);
  ASSERT_EQ(root->addGadget(&t, g), 0);
  EXPECT_EQ(g->getText(), nullptr);  // the caption is no gadget text
  EXPECT_TRUE(g->hasAutoHeight());
  // The caption line is 12 high above the frame.
  EXPECT_EQ(g->captionBottom(), 7 + 12);
  // No children yet: the frame and the caption alone.
  EXPECT_EQ(g->rect().height, 4 + 8 + 12);

  add(51, 0, 0, 10, 10, g);
  add(52, 30, 5, 10, 15, g);
  g->layout();
  const KRRect& c = g->clientRect();
  EXPECT_EQ(c.x, 5 + 4);
  EXPECT_EQ(c.y, 7 + 12 + 4);
  EXPECT_EQ(c.width, 100 - 4 - 8);
  EXPECT_EQ(c.height, 20);
  EXPECT_EQ(g->rect().height, 20 + 4 + 8 + 12);
  KRRect origin;
  g->getAbsoluteOrigin(&origin);
  EXPECT_EQ(origin.x, 9);
  EXPECT_EQ(origin.y, 23);
  EXPECT_EQ(g->getGadget(52)->absoluteRect().x, 39);
}

TEST_F(HandlerLayoutTest, WithoutFrameImageOrCaptionTextTheClientIsTheRectangle) {
  KRFGadgetTemplate t = framedGroup(50);
  t.group.frame[0] = 0xFFFF;  // no top-left image: no frame
  t.group.captionId = 601;    // no such string: no caption
  t.group.height = 40;
  auto* g = new CKRFGadgetHandler(root);
  ASSERT_EQ(root->addGadget(&t, g), 0);
  EXPECT_EQ(g->clientRect().x, 5);
  EXPECT_EQ(g->clientRect().y, 7);
  EXPECT_EQ(g->clientRect().width, 100);
  EXPECT_EQ(g->clientRect().height, 40);
  EXPECT_EQ(g->captionBottom(), 7);
}

TEST_F(HandlerLayoutTest, AnAutoHeightRootWithoutChildrenIsEmpty) {
  root->setSize(120, -1);
  EXPECT_EQ(root->rect().height, 0);
  add(1, 0, 40, 10, 10);
  root->layout();
  EXPECT_EQ(root->rect().height, 50);
  // A fixed height stays; an unset one would run to the screen's bottom.
  root->setSize(120, 90);
  EXPECT_EQ(root->rect().height, 90);
}

TEST_F(HandlerLayoutTest, DrawingPaintsBackgroundFrameThenVisibleChildrenInAbsoluteCoordinates) {
  putString(600, "Grp");
  CKRFGraphics* gfx = app->graphics();
  gfx->fillRect(0, 0, 240, 320, 0);
  gfx->flip();
  KRFGadgetTemplate t = framedGroup(50);
  auto* g = new CKRFGadgetHandler(root);
  ASSERT_EQ(root->addGadget(&t, g), 0);
  add(51, 0, 0, 10, 10, g);
  add(52, 20, 0, 10, 10, g)->setVisible(0);
  add(53, 100, 200, 10, 10);
  root->layout();
  gCalls.clear();

  gfx->invalidateAll();
  root->redraw(255);
  gfx->flip();
  // The children of the group, then the later root child: hidden ones skipped.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"draw 51 9,23", "draw 53 100,200"}));
  const uint16_t image = krftest::kImageColour;
  EXPECT_EQ(pixel(5, 19), image);        // top-left corner below the caption line
  EXPECT_EQ(pixel(50, 19), image);       // top strip
  EXPECT_EQ(pixel(103, 30), image);      // right strip (2 wide)
  EXPECT_EQ(pixel(50, 7 + 34 - 1), image);  // bottom strip
  EXPECT_EQ(pixel(20, 28), 0xF800);      // background in the client area
  EXPECT_EQ(pixel(110, 30), 0);          // outside the group
  EXPECT_EQ(pixel(50, 10), 0);           // the caption line needs a font manager to draw

  // Nothing dirty: the frame is left alone, the children are still asked.
  gfx->clearUpdateRegion();
  gfx->fillRect(0, 0, 240, 320, 0);
  gfx->flip();
  gCalls.clear();
  root->redraw(255);
  gfx->flip();
  EXPECT_EQ(pixel(5, 19), 0);
  EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(HandlerLayoutTest, FocusFillAndRedrawOfAFocusedGadget) {
  KRFGadgetTemplate t;
  t.id = 1;
  t.x.position = 30;
  t.y.position = 40;
  t.focusColour = 0x001F;
  t.focusAlpha = 255;
  addWith(t);
  root->setFocus(1);
  CKRFGraphics* gfx = app->graphics();
  gfx->fillRect(0, 0, 240, 320, 0);
  gfx->flip();
  gfx->invalidateAll();
  root->redraw(255);
  gfx->flip();
  EXPECT_EQ(pixel(35, 45), 0x001F);
  EXPECT_EQ(pixel(45, 45), 0);
}

}  // namespace
}  // namespace handlertest
