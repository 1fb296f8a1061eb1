// The slider: its size, the thumb's place, the pen on the track, the arrow
// keys, clamping and a slider without a track.
#include "krf/gadgets/krf_gadget_sliderbar.h"

#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

// The slider at (20, 30): 106 wide (track 100 + thumb 6), 12 high; the
// track runs from x 23 to 123.
KRFGadgetTemplate sliderAt(uint16_t id, int16_t x, int16_t y, int16_t padding = 0) {
  KRFGadgetTemplate t = placed(id, x, y, 0, padding);
  t.slider.track = kTrack;
  t.slider.focusedTrack = kFocusedTrack;
  t.slider.thumb = kThumb;
  t.slider.keyStep = 25;
  return t;
}

using SimpleSliderTest = SimpleGadgetTest;

TEST_F(SimpleSliderTest, SizeAndDefaults) {
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(sliderAt(1, 20, 30, 2));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rect().width, 106 + 4);
  EXPECT_EQ(s->rect().height, 12 + 4);
  CKRFGadgetSliderbar fresh;
  EXPECT_STREQ(fresh.name(), "gdtSdrbr");
  EXPECT_TRUE(fresh.isTabStop());
  EXPECT_EQ(fresh.keyStep(), 25);
  EXPECT_EQ(fresh.track(), 0xFFFF);
}

TEST_F(SimpleSliderTest, PenSetsTheValueFromThePlaceOnTheTrack) {
  struct Case {
    uint32_t kind;
    int16_t x, y;
    int answer;
    uint32_t value;
  } cases[] = {
      {1, 73, 35, 1, 50},   // the middle of the track
      {2, 48, 35, 1, 25},   // moves count
      {0, 123, 35, 1, 100}, // the track's end
      {1, 21, 35, 1, 0},    // inside, left of the track
      {1, 126, 35, 1, 100}, // inside, right of the track
      {1, 20, 30, 1, 0},    // the corner is inside
      {2, 200, 35, 2, 0},   // outside: no change
      {1, 73, 43, 2, 0},
      {16, 73, 35, 2, 0},   // not a pen kind of the slider
  };
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(sliderAt(4, 20, 30));
  ASSERT_NE(s, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.x << "," << c.y);
    form->clearLog();
    s->setValue(0);
    EXPECT_EQ(s->handlePen(c.kind, c.x, c.y), c.answer);
    EXPECT_EQ(s->getValue(), c.value);
    if (c.answer == 1) {
      ASSERT_EQ(form->controls.size(), 1u);
      EXPECT_EQ(form->controls[0].type, kKRFGadgetEventSlider);
      EXPECT_EQ(form->controls[0].gadgetId, 4);
      EXPECT_EQ(form->controls[0].sliderValue, c.value);
    } else {
      EXPECT_TRUE(form->controls.empty());
    }
  }
}

TEST_F(SimpleSliderTest, ArrowsStepAndStillReportAtTheEnds) {
  struct Case {
    uint32_t start;
    uint16_t key;
    uint8_t navigation;
    int answer;
    uint32_t value;
  } cases[] = {
      {50, 39, 1, 1, 75}, {50, 37, 1, 1, 25},
      {100, 39, 1, 1, 100},  // stays, still reported
      {10, 37, 1, 1, 0},     // below the step: 0, not a wrapped value
      {0, 37, 1, 1, 0},
      {90, 39, 1, 1, 100},
      {50, 39, 0, 2, 50},    // typed, not a navigation key
      {50, 38, 1, 2, 50},
  };
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(sliderAt(4, 20, 30));
  ASSERT_NE(s, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " key " << c.key);
    s->setValue(c.start);
    form->clearLog();
    EXPECT_EQ(s->handleKey(c.key, c.navigation), c.answer);
    EXPECT_EQ(s->getValue(), c.value);
    ASSERT_EQ(form->controls.size(), c.answer == 1 ? 1u : 0u);
    if (c.answer == 1) {
      EXPECT_EQ(form->controls[0].sliderValue, c.value);
    }
  }
}

TEST_F(SimpleSliderTest, SetValueClampsWithoutAnEvent) {
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(sliderAt(4, 20, 30));
  ASSERT_NE(s, nullptr);
  s->setValue(uint32_t(-5));
  EXPECT_EQ(s->getValue(), 0u);
  s->setValue(250);
  EXPECT_EQ(s->getValue(), 100u);
  s->setValue(0x80000000u);
  EXPECT_EQ(s->getValue(), 0u);
  root->setGadgetValue(4, 42);
  EXPECT_EQ(s->getValue(), 42u);
  EXPECT_TRUE(form->controls.empty());
}

TEST_F(SimpleSliderTest, WithoutATrackThePenDoesNothing) {
  KRFGadgetTemplate t = sliderAt(4, 20, 30);
  t.slider.track = 0xFFFF;
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rect().width, 6);
  s->setValue(40);
  EXPECT_EQ(s->handlePen(1, 22, 35), 2);
  EXPECT_EQ(s->getValue(), 40u);
  EXPECT_TRUE(form->controls.empty());
  t.id = 5;
  t.slider.track = kMissing;  // an id with no image behaves the same
  CKRFGadgetSliderbar* m = add<CKRFGadgetSliderbar>(t);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->handlePen(1, 22, 35), 2);
  drawAll(m);  // the thumb alone
  EXPECT_EQ(count({20, 30, 6, 12}, colourOf(kThumb)), 72);
}

TEST_F(SimpleSliderTest, DrawsTrackAndThumbAtTheValue) {
  CKRFGadgetSliderbar* s = add<CKRFGadgetSliderbar>(sliderAt(4, 20, 30));
  ASSERT_NE(s, nullptr);
  s->setValue(50);
  drawAll(s);
  // Track at (23, 33), 100 x 6; thumb centred on x 73: 70..75, y 30..41.
  EXPECT_EQ(pixel(23, 33), colourOf(kTrack));
  EXPECT_EQ(pixel(122, 38), colourOf(kTrack));
  EXPECT_EQ(pixel(23, 32), 0);
  EXPECT_EQ(count({70, 30, 6, 12}, colourOf(kThumb)), 72);
  EXPECT_EQ(pixel(69, 30), 0);
  // Focused: the focused track, no focus fill behind it.
  s->setFocus(1);
  clearScreen();
  drawAll(s);
  EXPECT_EQ(pixel(23, 33), colourOf(kFocusedTrack));
  EXPECT_EQ(pixel(20, 30), 0);
  // At 0 the thumb's centre is the track's left end; clean: nothing drawn.
  s->setValue(0);
  clearScreen();
  drawAll(s);
  EXPECT_EQ(count({20, 30, 6, 12}, colourOf(kThumb)), 72);
  clearScreen();
  drawClean(s);
  EXPECT_EQ(count({15, 25, 120, 20}, 0), 120 * 20);
}

}  // namespace
