// The check box, the radio button and the sliding switch: measuring, the
// images and caption lines it draws, taps, Enter, radio groups, the slide
// animation and dragging.
#include "krf/gadgets/krf_gadget_checkbox.h"

#include "krf/gadgets/krf_gadget_label.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

KRFGadgetTemplate boxAt(uint16_t id, int16_t x, int16_t y, const char16_t* caption, uint16_t group = 0xFFFF) {
  KRFGadgetTemplate t = placed(id, x, y);
  t.checkbox.caption = caption;
  t.checkbox.group = group;
  t.checkbox.images[0] = kBoxOff;
  t.checkbox.images[1] = kBoxOn;
  t.checkbox.focusedImages[0] = kBoxFocusedOff;
  t.checkbox.focusedImages[1] = kBoxFocusedOn;
  t.checkbox.font = kFont;
  return t;
}

KRFGadgetTemplate slideAt(uint16_t id, int16_t x, int16_t y) {
  KRFGadgetTemplate t = placed(id, x, y);
  t.checkbox.images[0] = kSlideFrame;
  t.checkbox.images[1] = kSlideStrip;
  t.checkbox.flags = CKRFGadgetCheckbox::kFlagSlide;
  return t;
}

using SimpleCheckboxTest = SimpleGadgetTest;

// "AAAA BBBB CCCC DDDD": four 20-wide words with 4-wide spaces, 92 in all.
constexpr char16_t kWords[] = u"AAAA BBBB CCCC DDDD";

TEST_F(SimpleCheckboxTest, MeasuresBoxAndWrappedCaption) {
  struct Case {
    const char* name;
    const char16_t* caption;
    uint32_t alignment;
    int16_t x;
    uint16_t textWidth, height;
    int16_t spacing, padding;
    KRRect want;
    int16_t textX, textY, boxY;
  } cases[] = {
      {"box alone", nullptr, 0, 10, 0xFFFF, 0xFFFF, 0, 0, {10, 50, 12, 12}, 0, 6, 0},
      {"box alone, height request", nullptr, 0, 10, 0xFFFF, 20, 0, 0, {10, 50, 12, 20}, 0, 10, 4},
      // Room 240 - 10 - 12 - 4: one line of 92.
      {"one line", kWords, 0, 10, 0xFFFF, 0xFFFF, 4, 0, {10, 50, 12 + 4 + 92, 12}, 16, 3, 0},
      // A text width request of 60 less box and spacing leaves 44: two lines.
      {"wrapped by the request", kWords, 0, 10, 60, 0xFFFF, 4, 0, {10, 50, 12 + 4 + 44, 12}, 16, 0, 0},
      {"padding", kWords, 0, 10, 60, 0xFFFF, 4, 2, {10, 50, 64, 16}, 18, 2, 2},
      // Right aligned at 70: room 70 - 16 = 54.
      {"right: the anchor x", kWords, 2, 70, 0xFFFF, 0xFFFF, 4, 0, {70 - 60, 50, 60, 12}, 16, 0, 0},
      // Height request 6 cuts the two lines to one line's height.
      {"height request cuts the text", kWords, 0, 10, 60, 6, 4, 0, {10, 50, 60, 6}, 16, 0, -3},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFGadgetTemplate t = boxAt(id++, c.x, 50, c.caption);
    t.alignment = c.alignment;
    t.checkbox.textWidth = c.textWidth;
    t.checkbox.height = c.height;
    t.checkbox.spacing = c.spacing;
    t.padding = c.padding;
    CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect().x, c.want.x);
    EXPECT_EQ(b->rect().y, c.want.y);
    EXPECT_EQ(b->rect().width, c.want.width);
    EXPECT_EQ(b->rect().height, c.want.height);
    if (c.caption) {
      EXPECT_EQ(b->textRect().x, c.textX);
      EXPECT_EQ(b->textRect().y, c.textY);
    }
    EXPECT_EQ(b->boxY(), c.boxY);
  }
}

TEST_F(SimpleCheckboxTest, CentredBoxGetsTheNearerSideWhereALabelGetsTwice) {
  // Anchor x 60 in a 240-wide parent: the box wraps at 60 - 12 - 4 = 44,
  // the label at 2 * 60 = 120.
  KRFGadgetTemplate tb = boxAt(1, 60, 10, kWords);
  tb.alignment = 1;
  tb.checkbox.spacing = 4;
  CKRFGadgetCheckbox* box = add<CKRFGadgetCheckbox>(tb);
  KRFGadgetTemplate tl = placed(2, 60, 40, 1);
  tl.label.caption = kWords;
  tl.label.font = kFont;
  CKRFGadgetLabel* label = add<CKRFGadgetLabel>(tl);
  ASSERT_TRUE(box && label);
  EXPECT_EQ(box->textRect().width, 44);
  EXPECT_EQ(box->textRect().height, 2 * kLineHeight);
  EXPECT_EQ(label->rect().width, 92);
  EXPECT_EQ(label->rect().height, kLineHeight);
  // Past the middle the room is what lies right of the anchor.
  KRFGadgetTemplate tr = boxAt(3, 200, 100, kWords);
  tr.alignment = 1;
  tr.checkbox.spacing = 4;
  CKRFGadgetCheckbox* right = add<CKRFGadgetCheckbox>(tr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->textRect().width, 20);  // room 40 - 16 = 24: a word a line
  EXPECT_EQ(right->textRect().height, 4 * kLineHeight);
}

TEST_F(SimpleCheckboxTest, DrawsTheImageOfItsValueAndState) {
  CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(boxAt(1, 10, 10, u"AB"));
  ASSERT_NE(b, nullptr);
  drawAll(b);
  EXPECT_EQ(count({10, 10, 12, 12}, colourOf(kBoxOff)), 144);
  b->setValue(1);
  drawAll(b);
  EXPECT_EQ(count({10, 10, 12, 12}, colourOf(kBoxOn)), 144);
  b->setFocus(1);
  drawAll(b);
  EXPECT_EQ(count({10, 10, 12, 12}, colourOf(kBoxFocusedOn)), 144);
  // The caption right of the box, centred on its height.
  EXPECT_EQ(pixel(22, 13), kGlyphColour);
  EXPECT_EQ(pixel(22, 12), 0);
  // Nothing dirty: nothing drawn.
  clearScreen();
  drawClean(b);
  EXPECT_EQ(count({10, 10, 40, 12}, 0), 480);
}

TEST_F(SimpleCheckboxTest, EveryLineOfACaptionWithLineFeedsIsDrawn) {
  // Measured and drawn by the same rule: a line feed ends a line, an empty
  // line keeps its place.
  CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(boxAt(1, 10, 10, u"AB\n\nCD\nEF"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->textRect().height, 4 * kLineHeight);
  EXPECT_EQ(b->rect().height, 4 * kLineHeight);
  EXPECT_EQ(b->lineCapacity(), 3);
  drawAll(b);
  int x = 10 + b->textRect().x;
  int y = 10 + b->textRect().y;
  EXPECT_EQ(pixel(x, y), kGlyphColour);
  EXPECT_EQ(pixel(x, y + kLineHeight), 0);
  EXPECT_EQ(pixel(x, y + 2 * kLineHeight), kGlyphColour);
  EXPECT_EQ(pixel(x, y + 3 * kLineHeight), kGlyphColour);
}

TEST_F(SimpleCheckboxTest, TapsAndEnterToggleAnIndependentBox) {
  CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(boxAt(5, 10, 10, nullptr));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->handlePen(1, 12, 12), 1);
  EXPECT_EQ(b->handlePen(2, 13, 12), 1);
  EXPECT_EQ(b->getValue(), 0u);
  EXPECT_EQ(b->handlePen(0, 22, 22), 1);  // the far corner is inside
  EXPECT_EQ(b->getValue(), 1u);
  EXPECT_EQ(b->handleKey(13, 0), 2);
  EXPECT_EQ(b->handleKey(13, 1), 1);
  EXPECT_EQ(b->getValue(), 0u);
  ASSERT_EQ(form->controls.size(), 2u);
  EXPECT_EQ(form->controls[0].type, kKRFGadgetEventCheckbox);
  EXPECT_EQ(form->controls[0].gadgetId, 5);
  EXPECT_EQ(form->controls[0].checkboxGroup, 0xFFFF);
  EXPECT_EQ(form->controls[0].checkboxValue, 1);
  EXPECT_EQ(form->controls[1].checkboxValue, 0);

  // Leaving while pressed cancels; coming back and releasing does nothing.
  form->clearLog();
  EXPECT_EQ(b->handlePen(1, 12, 12), 1);
  EXPECT_EQ(b->handlePen(2, 40, 12), 2);
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(b->handlePen(0, 12, 12), 1);
  EXPECT_EQ(b->getValue(), 0u);
  EXPECT_TRUE(form->controls.empty());
}

TEST_F(SimpleCheckboxTest, RadioGroupSelectsOneAndRepeatsTheSelected) {
  CKRFGadgetCheckbox* a = add<CKRFGadgetCheckbox>(boxAt(1, 10, 10, nullptr, 7));
  CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(boxAt(2, 30, 10, nullptr, 7));
  CKRFGadgetCheckbox* other = add<CKRFGadgetCheckbox>(boxAt(3, 50, 10, nullptr, 8));
  ASSERT_TRUE(a && b && other);
  other->setValue(1);
  a->toggle();
  EXPECT_EQ(a->getValue(), 1u);
  b->toggle();
  EXPECT_EQ(a->getValue(), 0u);
  EXPECT_EQ(b->getValue(), 1u);
  EXPECT_EQ(other->getValue(), 1u);  // another group
  form->clearLog();
  // Tapping the selected member again: the same event, nothing changed.
  b->handlePen(1, 32, 12);
  b->handlePen(0, 32, 12);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].checkboxGroup, 7);
  EXPECT_EQ(form->controls[0].checkboxValue, 1);
  EXPECT_EQ(b->getValue(), 1u);
  EXPECT_EQ(a->getValue(), 0u);
}

// The switch at (10, 10): a 20-wide frame over a 50-wide strip, travel -30.
TEST_F(SimpleCheckboxTest, SlideAnimatesOverTwentyTicksAndReversesMidway) {
  CKRFGadgetCheckbox* s = add<CKRFGadgetCheckbox>(slideAt(1, 10, 10));
  ASSERT_NE(s, nullptr);
  app->metrics()->resetTicks();
  s->toggle();
  EXPECT_EQ(s->getValue(), 1u);
  EXPECT_EQ(s->travel(), -30);
  EXPECT_EQ(s->knobOffset(), -30);  // the strip has not moved yet
  EXPECT_EQ(s->timeLeft(), 20);
  int resets = app->idleResets;
  for (int i = 0; i < 10; ++i) frame(1);
  EXPECT_EQ(s->timeLeft(), 10);
  EXPECT_EQ(s->knobOffset(), -15);
  EXPECT_EQ(app->idleResets, resets + 10);
  // Tapped halfway: back from where the strip stands.
  s->toggle();
  EXPECT_EQ(s->getValue(), 0u);
  EXPECT_EQ(s->travel(), 30);
  EXPECT_EQ(s->knobOffset(), 15);
  EXPECT_EQ(s->timeLeft(), 10);
  frame(3);
  EXPECT_EQ(s->knobOffset(), 30 * 7 / 20);
  frame(100);  // a long frame ends it
  EXPECT_EQ(s->timeLeft(), 0);
  EXPECT_EQ(s->knobOffset(), 0);
  EXPECT_EQ(s->travel(), 0);
  resets = app->idleResets;
  frame(1);
  EXPECT_EQ(app->idleResets, resets);  // at rest: nothing moves

  // The animation waits while the switch is held.
  s->toggle();
  s->handlePen(1, 15, 12);
  frame(5);
  EXPECT_EQ(s->timeLeft(), 20);
}

TEST_F(SimpleCheckboxTest, SlideDrawsTheStripClippedToTheFrame) {
  CKRFGadgetCheckbox* s = add<CKRFGadgetCheckbox>(slideAt(1, 40, 10));
  ASSERT_NE(s, nullptr);
  drawAll(s);
  // The frame lies over the strip; the strip, which reaches 30 to the left
  // at value 0, never shows outside the frame.
  EXPECT_EQ(count({40, 10, 20, 10}, colourOf(kSlideFrame)), 200);
  EXPECT_EQ(count({0, 10, 40, 10}, colourOf(kSlideStrip)), 0);
  s->setValue(1);
  drawAll(s);
  EXPECT_EQ(count({60, 10, 40, 10}, colourOf(kSlideStrip)), 0);
  EXPECT_FALSE(app->graphics()->hasClipRect());
}

TEST_F(SimpleCheckboxTest, SlidePenDragsOnlyFromTheGrabZone) {
  // Frame at L = 10 (box x 0), 20 wide: the grab zone at value 0 is 10..20.
  CKRFGadgetCheckbox* s = add<CKRFGadgetCheckbox>(slideAt(1, 10, 10));
  ASSERT_NE(s, nullptr);

  // Down outside the zone: moving far never drags; a release near the down
  // point still toggles.
  EXPECT_EQ(s->handlePen(1, 25, 12), 1);
  EXPECT_EQ(s->handlePen(2, 28, 12), 2);
  EXPECT_EQ(s->handlePen(2, 29, 30), 2);
  EXPECT_FALSE(s->isDragging());
  EXPECT_EQ(s->handlePen(0, 28, 14), 1);
  EXPECT_EQ(s->getValue(), 1u);
  EXPECT_FALSE(s->isPressed());

  // At value 1 the zone is the right half; a drag from the left half fails,
  // and a release far away from it does not toggle either.
  form->clearLog();
  EXPECT_EQ(s->handlePen(1, 12, 12), 1);
  EXPECT_EQ(s->handlePen(2, 2, 12), 2);
  EXPECT_EQ(s->handlePen(0, 2, 12), 1);
  EXPECT_EQ(s->getValue(), 1u);
  EXPECT_TRUE(form->controls.empty());

  // A drag from the zone follows the pen within -30..0 and, released past
  // the middle, toggles with the strip already at its end.
  EXPECT_EQ(s->handlePen(1, 25, 12), 1);
  EXPECT_EQ(s->handlePen(2, 19, 12), 1);
  EXPECT_TRUE(s->isDragging());
  EXPECT_EQ(s->knobOffset(), -6);
  EXPECT_EQ(s->handlePen(2, -40, 12), 1);
  EXPECT_EQ(s->knobOffset(), -30);
  EXPECT_EQ(s->handlePen(2, 40, 12), 1);
  EXPECT_EQ(s->knobOffset(), 0);
  EXPECT_EQ(s->handlePen(2, -10, 12), 1);
  EXPECT_EQ(s->handlePen(0, -10, 12), 1);
  EXPECT_EQ(s->getValue(), 0u);
  EXPECT_EQ(s->knobOffset(), 0);
  EXPECT_EQ(s->timeLeft(), 0);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].checkboxValue, 0);

  // A short drag released short of the middle slides back, no event.
  form->clearLog();
  EXPECT_EQ(s->handlePen(1, 12, 12), 1);
  EXPECT_EQ(s->handlePen(2, 18, 12), 1);
  EXPECT_EQ(s->knobOffset(), 6);
  EXPECT_EQ(s->handlePen(0, 18, 12), 1);
  EXPECT_EQ(s->getValue(), 0u);
  EXPECT_EQ(s->travel(), 30);
  EXPECT_EQ(s->timeLeft(), 20 * 6 / 30);
  EXPECT_FALSE(s->isDragging());
  EXPECT_TRUE(form->controls.empty());
}

TEST_F(SimpleCheckboxTest, FontChangeWaitsForTheNextLayout) {
  CKRFGadgetCheckbox* b = add<CKRFGadgetCheckbox>(boxAt(1, 10, 10, u"AB"));
  ASSERT_NE(b, nullptr);
  KRRect before = b->rect();
  b->setFont(0xFFFF);
  EXPECT_EQ(b->font(), 0xFFFF);
  EXPECT_EQ(b->rect().width, before.width);
  drawAll(b);  // drawn as measured
  EXPECT_EQ(pixel(22, 13), kGlyphColour);
  b->layout();
  EXPECT_EQ(b->textRect().width, 0);
}

}  // namespace
