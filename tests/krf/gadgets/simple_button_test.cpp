// The push button: measuring, the frames it draws at each state, the pen
// and Enter, a disabled button, captions from string resources.
#include "krf/gadgets/krf_gadget_button.h"

#include "krf/core/krf_text.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

// Gives the normal, pressed and focused frames three different images each, so the colour of a
// single pixel tells which frame and which part of it was drawn. Tests that need an image left out
// or replaced change the returned template before they add it.
KRFGadgetTemplate buttonAt(uint16_t id, int16_t x, int16_t y, const char16_t* caption, uint32_t alignment = 0,
                           int16_t padding = 0) {
  KRFGadgetTemplate t = placed(id, x, y, alignment, padding);
  t.button.caption = caption;
  t.button.normal[0] = kButtonLeft;
  t.button.normal[1] = kButtonMiddle;
  t.button.normal[2] = kButtonRight;
  t.button.pressed[0] = kPressedLeft;
  t.button.pressed[1] = kPressedMiddle;
  t.button.pressed[2] = kPressedRight;
  t.button.focused[0] = kFocusedLeft;
  t.button.focused[1] = kFocusedMiddle;
  t.button.focused[2] = kFocusedRight;
  t.button.font = kFont;
  return t;
}

using SimpleButtonTest = SimpleGadgetTest;

// The width is the left cap, as many whole middle tiles as cover the caption, and the right cap:
// for "AB", 10 / 6 rounds up to 2 tiles, so 8 + 12 + 8 = 28. Padding counts on both sides, 28 + 2
// * 3 = 34 wide and 10 + 2 * 3 = 16 high. Alignment moves only x: centred 100 - 28 / 2 = 86, right
// 100 - 28 = 72.
TEST_F(SimpleButtonTest, MeasuresFromCaptionCapsAndMinimumWidth) {
  struct Case {
    const char* name;
    const char16_t* caption;
    uint16_t left, middle, right;
    uint16_t font, minWidth;
    int16_t padding;
    uint32_t alignment;
    KRRect want;  // at anchor (100, 20)
  } cases[] = {
      // "AB" is 10 wide: two middle tiles of 6, both caps of 8.
      {"caption over caps", u"AB", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 0, {100, 20, 28, 10}},
      {"padding on every side", u"AB", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 3, 0,
       {100, 20, 34, 16}},
      {"no caption: the left cap", nullptr, kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 0,
       {100, 20, 8, 10}},
      {"empty caption: the left cap", u"", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 0,
       {100, 20, 8, 10}},
      {"no middle tile: the left cap", u"AB", kButtonLeft, 0xFFFF, kButtonRight, kFont, 0xFFFF, 0, 0,
       {100, 20, 8, 10}},
      {"no left cap: the text", u"AB", 0xFFFF, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 0, {100, 20, 10, 6}},
      {"no font: no text width", u"AB", 0xFFFF, kButtonMiddle, kButtonRight, 0xFFFF, 0xFFFF, 0, 0, {100, 20, 0, 0}},
      {"minimum width raises", u"A", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 60, 0, 0, {100, 20, 60, 10}},
      {"minimum width never lowers", u"AB", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 5, 0, 0,
       {100, 20, 28, 10}},
      // A middle tile without width covers nothing and divides nothing.
      {"middle without width", u"AB", kButtonLeft, kMissing, kButtonRight, kFont, 0xFFFF, 0, 0, {100, 20, 16, 10}},
      {"centred", u"AB", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 1, {86, 20, 28, 10}},
      {"right", u"AB", kButtonLeft, kButtonMiddle, kButtonRight, kFont, 0xFFFF, 0, 2, {72, 20, 28, 10}},
  };
  // The buttons of all cases stay in the same root until the test ends, so each gets an id of its
  // own.
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFGadgetTemplate t = buttonAt(id++, 100, 20, c.caption, c.alignment, c.padding);
    // These replace the images buttonAt chose and must be set before add, because the rectangle is
    // checked straight after it with no further call.
    t.button.normal[0] = c.left;
    t.button.normal[1] = c.middle;
    t.button.normal[2] = c.right;
    t.button.font = c.font;
    t.button.minWidth = c.minWidth;
    CKRFGadgetButton* b = add<CKRFGadgetButton>(t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect().x, c.want.x);
    EXPECT_EQ(b->rect().y, c.want.y);
    EXPECT_EQ(b->rect().width, c.want.width);
    EXPECT_EQ(b->rect().height, c.want.height);
  }
}

TEST_F(SimpleButtonTest, ClassTagTabStopAndDefaults) {
  // Built without a template or a form, so the values checked here are the ones the constructor
  // sets.
  CKRFGadgetButton b;
  EXPECT_STREQ(b.name(), "gdtButton");
  EXPECT_TRUE(b.isTabStop());
  EXPECT_EQ(b.isEnabled(), 1);
  EXPECT_EQ(b.font(), 0xFFFF);
  EXPECT_EQ(b.minWidth(), 0xFFFF);
  EXPECT_EQ(b.frameAlpha(CKRFGadgetButton::kPressed), 255);
  EXPECT_EQ(b.getGadget(), &b);
  CKRFObject* made = app->createByName("gdtButton");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->typeId(), kKRFTypeGadget);
  EXPECT_STREQ(made->name(), "gdtButton");
  // An object made by name is in no gadget tree here, so the test has to delete it itself.
  delete made;
}

// Which frame the button shows: the colours at the left cap, a middle tile
// and the right cap (a 28-wide button at (40, 40)).
TEST_F(SimpleButtonTest, DrawsTheFrameOfItsState) {
  CKRFGadgetButton* b = add<CKRFGadgetButton>(buttonAt(1, 40, 40, u"AB"));
  ASSERT_NE(b, nullptr);
  struct Frame {
    uint16_t left, middle, right;
  };
  auto frameAt = [&]() {
    // Row 41 lies above the caption, which starts at y 42, so no glyph can hide the frame. The
    // left cap covers x 40 to 47, the two tiles 48 to 59 and the right cap 60 to 67, which puts
    // one sample in each part.
    return Frame{pixel(41, 41), pixel(49, 41), pixel(66, 41)};
  };
  auto colours = [&](uint16_t l, uint16_t m, uint16_t r) { return Frame{colourOf(l), colourOf(m), colourOf(r)}; };
  auto same = [](const Frame& a, const Frame& b) { return a.left == b.left && a.middle == b.middle && a.right == b.right; };

  drawAll(b);
  EXPECT_TRUE(same(frameAt(), colours(kButtonLeft, kButtonMiddle, kButtonRight)));
  // The caption is centred: "AB" is 10 wide in 28, at y + (10 - 6) / 2.
  EXPECT_EQ(pixel(40 + 9, 42), kGlyphColour);
  // One row higher the tile still shows, which fixes the caption's first row at 42.
  EXPECT_EQ(pixel(40 + 9, 41), colourOf(kButtonMiddle));

  ASSERT_EQ(root->handlePen(1, 45, 45), 1);
  EXPECT_TRUE(b->isPressed());
  drawAll(b);
  EXPECT_TRUE(same(frameAt(), colours(kPressedLeft, kPressedMiddle, kPressedRight)));
  // The pen up ends the press, so that the next frame depends on the focus alone.
  root->handlePen(0, 45, 45);

  b->setFocus(1);
  drawAll(b);
  EXPECT_TRUE(same(frameAt(), colours(kFocusedLeft, kFocusedMiddle, kFocusedRight)));
  b->setFocus(0);

  // Disabled: the normal frame at alpha 100, even while it has the focus.
  b->setEnabled(0);
  b->setFocus(1);
  uint16_t dimLeft = blended(kButtonLeft, 100);
  uint16_t dimRight = blended(kButtonRight, 100);
  // If blending at 100 gave the full colour, the checks below would also pass for a button that
  // was not dimmed.
  EXPECT_NE(dimLeft, colourOf(kButtonLeft));
  drawAll(b);
  EXPECT_EQ(pixel(41, 41), dimLeft);
  EXPECT_EQ(pixel(66, 41), dimRight);
  // The own 100 combines with the alpha drawn at: 100 + 200 - 255.
  uint16_t dimmer = blended(kButtonLeft, 45);
  drawAll(b, 200);
  EXPECT_EQ(pixel(41, 41), dimmer);
}

TEST_F(SimpleButtonTest, DrawsNothingWhereNothingIsDirty) {
  CKRFGadgetButton* b = add<CKRFGadgetButton>(buttonAt(1, 40, 40, u"AB"));
  ASSERT_NE(b, nullptr);
  drawClean(b);
  // The area is one pixel wider and higher than the 28 by 10 button, and every pixel in it must
  // still be 0.
  EXPECT_EQ(count({40, 40, 29, 11}, 0), 29 * 11);
  // With something dirty far from the button, it must compare its own rectangle with the dirty
  // area; asking only whether anything is dirty would let it draw.
  app->graphics()->invalidateRect(200, 200, 4, 4);  // elsewhere
  drawClean(b);
  EXPECT_EQ(count({40, 40, 29, 11}, 0), 29 * 11);
}

TEST_F(SimpleButtonTest, LeftImageAloneShowsNoCaption) {
  // The casts give both entries the same type, which the braced list needs: a literal and a bare
  // nullptr would not deduce to one.
  for (const char16_t* caption : {static_cast<const char16_t*>(u"AB"), static_cast<const char16_t*>(nullptr)}) {
    clearScreen();
    KRFGadgetTemplate t = buttonAt(caption ? 1 : 2, 40, 40, caption);
    t.button.normal[1] = 0xFFFF;
    t.button.normal[2] = 0xFFFF;
    CKRFGadgetButton* b = add<CKRFGadgetButton>(t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect().width, 8);
    drawAll(b);
    EXPECT_EQ(count({40, 40, 8, 10}, colourOf(kButtonLeft)), 80);
    // The area reaches well past the button on every side, so a caption drawn in the wrong place
    // is found too.
    EXPECT_EQ(count({30, 30, 60, 30}, kGlyphColour), 0);
    root->removeGadget(b->id());
  }
}

TEST_F(SimpleButtonTest, MinimumWidthRepeatsMiddleTilesUpToTheRightCap) {
  KRFGadgetTemplate t = buttonAt(1, 40, 40, u"A");
  t.button.minWidth = 60;
  CKRFGadgetButton* b = add<CKRFGadgetButton>(t);
  ASSERT_NE(b, nullptr);
  drawAll(b);
  // Row 1 (above the caption): left cap, middle tiles to x 92, right cap.
  for (int x = 40; x < 100; ++x) {
    // The caption needs one tile, 8 + 6 + 8 = 22, and the minimum raises that to 60. The 44 pixels
    // between the caps hold seven whole tiles (42), and the last two columns, x 90 and 91, must
    // still show the tile colour before the right cap starts at 92.
    uint16_t want = x < 48 ? colourOf(kButtonLeft) : x < 92 ? colourOf(kButtonMiddle) : colourOf(kButtonRight);
    EXPECT_EQ(pixel(x, 41), want) << x;
  }
  EXPECT_EQ(pixel(100, 41), 0);
}

// A loop stepping by the tile's width would never end at width 0, so reaching the pixel checks is
// itself part of the test.
TEST_F(SimpleButtonTest, MiddleTileWithoutWidthEndsAndDrawsTheCaps) {
  KRFGadgetTemplate t = buttonAt(1, 40, 40, u"AB");
  t.button.normal[1] = kMissing;
  t.button.minWidth = 40;
  CKRFGadgetButton* b = add<CKRFGadgetButton>(t);
  ASSERT_NE(b, nullptr);
  drawAll(b);
  EXPECT_EQ(pixel(41, 41), colourOf(kButtonLeft));
  // The caps alone take 16, but the button is 40 wide: the right cap belongs at its right end, x
  // 72 to 79, not next to the left cap.
  EXPECT_EQ(pixel(40 + 40 - 1, 41), colourOf(kButtonRight));
  EXPECT_EQ(pixel(60, 41), 0);  // no tile between
}

TEST_F(SimpleButtonTest, PenSequences) {
  // The button spans (40, 40) to (68, 50), both ends included.
  struct Step {
    // 1 is pen down, 2 a move and 0 pen up.
    uint32_t kind;
    int16_t x, y;
    // 1 means the button handled the call, 2 that it did not. Moves answer 2 even during a press,
    // yet a move outside still cancels it, and coming back does not restore it.
    int answer;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The events the form receives over the whole sequence, not per step.
    size_t events;
  } cases[] = {
      {"tap inside", {{1, 45, 45, 1}, {0, 45, 45, 1}}, 1},
      {"edges count as inside", {{1, 68, 50, 1}, {0, 40, 40, 1}}, 1},
      {"moves inside are not handled", {{1, 45, 45, 1}, {2, 50, 45, 2}, {0, 50, 45, 1}}, 1},
      {"out and back, released inside", {{1, 45, 45, 1}, {2, 80, 45, 2}, {2, 45, 45, 2}, {0, 45, 45, 2}}, 0},
      {"released outside", {{1, 45, 45, 1}, {0, 69, 45, 2}}, 0},
      {"up without a press", {{0, 45, 45, 2}}, 0},
      {"down outside", {{1, 39, 45, 2}, {0, 45, 45, 2}}, 0},
  };
  CKRFGadgetButton* b = add<CKRFGadgetButton>(buttonAt(7, 40, 40, u"AB"));
  ASSERT_NE(b, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->clearLog();
    for (const Step& s : c.steps) EXPECT_EQ(b->handlePen(s.kind, s.x, s.y), s.answer) << s.kind << " " << s.x;
    ASSERT_EQ(form->controls.size(), c.events);
    if (c.events) {
      EXPECT_EQ(form->controls[0].type, kKRFGadgetEventButton);
      EXPECT_EQ(form->controls[0].gadgetId, 7);
    }
    // One button serves all cases, so a press left over from one would spoil the next.
    EXPECT_FALSE(b->isPressed());
  }
}

TEST_F(SimpleButtonTest, EnterPressesOnlyAsANavigationKey) {
  CKRFGadgetButton* b = add<CKRFGadgetButton>(buttonAt(7, 40, 40, u"AB"));
  ASSERT_NE(b, nullptr);
  // The second argument tells a navigation key (1) from a typed character (0); the same code 13
  // presses the button only as the former.
  EXPECT_EQ(b->handleKey(13, 0), 2);  // a typed carriage return
  EXPECT_EQ(b->handleKey(32, 1), 2);
  EXPECT_TRUE(form->controls.empty());
  EXPECT_EQ(b->handleKey(13, 1), 1);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].type, kKRFGadgetEventButton);
}

TEST_F(SimpleButtonTest, DisabledButtonIsSkippedAndSendsNothing) {
  KRFGadgetTemplate ta = buttonAt(1, 10, 10, u"A");
  // The links run 1 to 2 to 3. The right key on 1 first meets the disabled 2 and goes on by that
  // button's own right link, so without the link on 2 there would be no way to reach 3.
  ta.neighbours[kKRFRight] = 2;
  KRFGadgetTemplate tb = buttonAt(2, 60, 10, u"B");
  tb.neighbours[kKRFRight] = 3;
  KRFGadgetTemplate tc = buttonAt(3, 110, 10, u"C");
  CKRFGadgetButton* a = add<CKRFGadgetButton>(ta);
  CKRFGadgetButton* b = add<CKRFGadgetButton>(tb);
  CKRFGadgetButton* c = add<CKRFGadgetButton>(tc);
  ASSERT_TRUE(a && b && c);
  b->setEnabled(0);

  // The pen passes it by.
  EXPECT_EQ(root->handlePen(1, 65, 15), 2);
  EXPECT_EQ(root->handlePen(0, 65, 15), 2);
  EXPECT_FALSE(b->isPressed());
  // The focus moves past it.
  root->setFocus(1);
  form->clearLog();
  EXPECT_EQ(root->handleKey(39, 1), 1);
  EXPECT_EQ(root->getFocusId(), 3);
  // Holding the focus when it was disabled, Enter sends nothing.
  root->setFocus(2);
  form->clearLog();
  EXPECT_EQ(b->handleKey(13, 1), 2);
  // Calling press directly is refused as well, so the disabled state does not depend on the pen
  // and key handling alone.
  b->press();
  EXPECT_TRUE(form->controls.empty());
  // Enabled again, it works.
  b->setEnabled(1);
  EXPECT_EQ(b->handleKey(13, 1), 1);
  // The log was last cleared before the attempts on the disabled button, so a count of 1 also
  // shows that none of those sent anything.
  EXPECT_EQ(form->controls.size(), 1u);
}

TEST_F(SimpleButtonTest, CaptionsFromStringsAndSetters) {
  putString(900, "OK");
  CKRFGadgetButton* b = add<CKRFGadgetButton>(buttonAt(1, 40, 40, u"AB"));
  ASSERT_NE(b, nullptr);
  // For a button, setValue takes the id of a string and makes that string the caption. A failed
  // lookup drops the caption instead of keeping the old one, which leaves only the left cap, 8
  // wide.
  b->setValue(900);
  EXPECT_EQ(KRStrCompare(b->getText(), u"OK"), 0);
  EXPECT_EQ(b->getValue(), 0u);  // the value field stays
  b->setValue(901);              // no such string
  EXPECT_EQ(b->getText(), nullptr);
  EXPECT_EQ(b->rect().width, 8);

  b->setText(u"ABCDEFG");  // 35 wide: six tiles
  EXPECT_EQ(b->rect().width, 6 * 6 + 16);
  b->replaceText(u"CDEFG", u"#");  // "AB#": 10 + 4 for the glyph-less "#"
  EXPECT_EQ(KRStrCompare(b->getText(), u"AB#"), 0);
  // 14 pixels of text need three tiles of 6, so the button is measured again after the
  // replacement: 18 + 16 = 34.
  EXPECT_EQ(b->rect().width, 3 * 6 + 16);
  // The caption is still there, only its width is 0, so no tiles are added but both caps count: 8
  // + 8 = 16. Without a caption the width would be 8, as above.
  b->setFont(0xFFFF);  // no text width: the caps alone
  EXPECT_EQ(b->rect().width, 16);
  EXPECT_EQ(b->rect().height, 10);
}

}  // namespace
