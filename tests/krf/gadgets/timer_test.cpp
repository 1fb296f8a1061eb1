// The timer: counting on the virtual clock, the shown seconds, the finish
// event sent once (and only while the form takes input), restarts, saved
// state and its record.
#include "krf/gadgets/krf_gadget_timer.h"

#include <string>

#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put32;
using krftest::put8;

// A gadget with no text gives "(none)", so a comparison fails with a readable value instead of
// building a string from a null pointer.
std::u16string textOf(CKRFGadget* g) { return g->getText() ? std::u16string(g->getText()) : u"(none)"; }

// Takes whole seconds, while current(), target() and setValue() work in hundredths: 30 here
// becomes 3000. A null format and token still show the plain number, unlike a null given later to
// setToken().
KRFGadgetTemplate timerAt(uint16_t id, uint32_t seconds, uint8_t flags = 0, const char16_t* format = nullptr,
                          const char16_t* token = nullptr) {
  KRFGadgetTemplate t = placed(id, 10, 20);
  t.timer.font = kFont;
  t.timer.start = seconds;
  t.timer.flags = flags;
  t.timer.format = format;
  t.timer.token = token;
  return t;
}

// Fixture for a form that takes input and has an empty event log. Tests move time only through
// frame(), whose argument is in hundredths of a second.
class TimerTest : public SimpleGadgetTest {
 protected:
  void SetUp() override {
    SimpleGadgetTest::SetUp();
    // A fatal assertion in the base SetUp() returns only from that function, so without this check
    // the lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    frame(0);  // the clock's first step
    form->activate();
    // Cleared after activation, so that controls[0] in a test is the first event its own gadgets
    // caused.
    form->clearLog();
  }
  // Counts the timer events of all gadgets together; a test with two timers must also look at
  // gadgetId.
  int finishes() const {
    int n = 0;
    for (const KRFGadgetEvent& e : form->controls) n += e.type == kKRFGadgetEventTimer ? 1 : 0;
    return n;
  }
};

TEST_F(TimerTest, CountsDownInWholeSecondsAndFinishesOnceOnTheNextFrame) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(7, 30));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(textOf(timer), u"30");
  EXPECT_TRUE(timer->isRunning());
  EXPECT_EQ(timer->rect().width, 2 * kAdvance);  // the label measures the shown text
  frame(2);
  // The shown number is the time divided by 100 and rounded down: 2998 gives 29, so "30" is gone
  // after the first tick.
  EXPECT_EQ(textOf(timer), u"29");
  EXPECT_EQ(timer->current(), 2998);
  frame(2898);
  EXPECT_EQ(textOf(timer), u"1");
  frame(50);
  EXPECT_EQ(textOf(timer), u"0");  // 50 ticks left: still the last second
  frame(500);                       // passes the target: stops at it
  // 50 less 500 would be -450; the value is held at the target instead.
  EXPECT_EQ(timer->current(), 0);
  EXPECT_EQ(textOf(timer), u"0");
  EXPECT_EQ(finishes(), 0);
  frame(2);  // the frame after the target was reached
  ASSERT_EQ(finishes(), 1);
  EXPECT_EQ(form->controls[0].gadgetId, 7);
  EXPECT_FALSE(timer->isRunning());
  for (int i = 0; i < 5; ++i) frame(2);
  EXPECT_EQ(finishes(), 1);
}

TEST_F(TimerTest, WaitsWhileTheFormTakesNoInput) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(7, 1));
  ASSERT_NE(timer, nullptr);
  form->deactivate();  // as under an open menu
  frame(100);
  frame(2);
  frame(2);
  EXPECT_EQ(finishes(), 0);
  // The target was reached during the first of these frames, yet the timer counts as running until
  // its event has gone out. That is how the finish survives until the form is active again.
  EXPECT_TRUE(timer->isRunning());
  form->activate();
  frame(2);
  EXPECT_EQ(finishes(), 1);
  frame(2);
  EXPECT_EQ(finishes(), 1);
}

TEST_F(TimerTest, TheFinishEventGoesOnceEvenWhenTheFormRunsAFrameInsideIt) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(7, 1));
  ASSERT_NE(timer, nullptr);
  // Each event steps the gadgets once more, so a timer still due while its handler runs would send
  // again from inside it, and again from there.
  form->onControl = [&](KRFGadgetEvent*) {
    root->update();  // the form steps its gadgets again while it hears of it
    return 1;
  };
  frame(100);
  frame(2);
  EXPECT_EQ(finishes(), 1);
}

TEST_F(TimerTest, ARestartDuringTheFinishEventRunsAgain) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(7, 1));
  ASSERT_NE(timer, nullptr);
  bool restarted = false;
  form->onControl = [&](KRFGadgetEvent*) {
    // Only the first event restarts the timer. The new 300 must outlast the handler's return:
    // finishing steps done after the event would otherwise stop the new run.
    if (!restarted) timer->setValue(300);
    restarted = true;
    return 1;
  };
  frame(100);
  frame(2);
  ASSERT_EQ(finishes(), 1);
  EXPECT_TRUE(timer->isRunning());
  EXPECT_EQ(timer->current(), 300);
  frame(300);
  frame(2);
  EXPECT_EQ(finishes(), 2);
}

TEST_F(TimerTest, ATimerRemovedDuringItsFinishEventGoesAfterTheFrame) {
  // No pointer is kept, because the gadget does not outlive the frame in which its handler removes
  // it. Later checks go by id.
  ASSERT_NE(add<CKRFGadgetTimer>(timerAt(7, 1)), nullptr);
  form->onControl = [&](KRFGadgetEvent*) {
    EXPECT_EQ(root->removeGadget(7), 0);
    return 1;
  };
  frame(100);
  frame(2);
  EXPECT_EQ(finishes(), 1);
  EXPECT_EQ(root->findNode(7, true), nullptr);
  frame(2);
  EXPECT_EQ(finishes(), 1);
}

TEST_F(TimerTest, StartsStopsAndCountsUp) {
  CKRFGadgetTimer* down = add<CKRFGadgetTimer>(timerAt(1, 5));
  CKRFGadgetTimer* up = add<CKRFGadgetTimer>(timerAt(2, 3, CKRFGadgetTimer::kFlagCountUp, u"T #s", u"#"));
  ASSERT_NE(down, nullptr);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(textOf(up), u"T 0s");
  EXPECT_EQ(up->target(), 300);
  frame(150);
  EXPECT_EQ(textOf(up), u"T 1s");
  // setValue(0) stops at once, without an event.
  down->setValue(0);
  // Stopped at 350 of its 500, so the single event counted below can come only from the other
  // timer.
  EXPECT_FALSE(down->isRunning());
  frame(150);
  frame(2);
  EXPECT_EQ(textOf(up), u"T 3s");
  ASSERT_EQ(finishes(), 1);
  EXPECT_EQ(form->controls[0].gadgetId, 2);
  // The format and the token change the text at the next change of time.
  up->setText(u"left: %");
  up->setToken(u"%");
  up->replaceText(u"left", u"gone");
  // Three setters have run and the old text still stands, since no time has passed to rebuild it.
  EXPECT_EQ(textOf(up), u"T 3s");
  // 100 hundredths into a run of 200 leave the whole second 1 in either direction, so this checks
  // the new format and not the direction.
  up->setValue(200);
  frame(100);
  EXPECT_EQ(textOf(up), u"gone: 1");
}

TEST_F(TimerTest, WithoutFormatOrTokenTheTextStays) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(1, 5));
  ASSERT_NE(timer, nullptr);
  // With no token there is nowhere to put the number: time goes on to 300 but the text is not
  // rebuilt.
  timer->setToken(nullptr);
  frame(200);
  EXPECT_EQ(timer->current(), 300);
  EXPECT_EQ(textOf(timer), u"5");
}

TEST_F(TimerTest, SavedStateKeepsTimesRunningFormatAndToken) {
  CKRFGadgetTimer* timer = add<CKRFGadgetTimer>(timerAt(1, 20, 0, u"<#>", u"#"));
  ASSERT_NE(timer, nullptr);
  frame(250);
  uint8_t buffer[128] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(timer->serialise(&out), 0);

  // Differs from the saved timer in start, format and token, so values that match afterwards must
  // have come from the stream.
  CKRFGadgetTimer* copy = add<CKRFGadgetTimer>(timerAt(2, 1));
  ASSERT_NE(copy, nullptr);
  KRStream in = KRStream::readMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(copy->serialise(&in), 0);
  // 20 seconds are 2000, less the 250 that ran before saving.
  EXPECT_EQ(copy->current(), 1750);
  EXPECT_EQ(copy->target(), 0);
  EXPECT_TRUE(copy->isRunning());
  EXPECT_EQ(std::u16string(copy->format()), u"<#>");
  EXPECT_EQ(std::u16string(copy->token()), u"#");
  frame(50);
  EXPECT_EQ(textOf(copy), u"<17>");

  // A stream that ends inside the fields fails with its status.
  KRStream shortIn = KRStream::readMemory(buffer, 6, 3);
  EXPECT_LT(copy->serialise(&shortIn), 0);
}

TEST_F(TimerTest, MadeFromItsRecordAndRefusedWhenTruncated) {
  putString(810, "#");
  putString(811, "Wait # s");
  namespace f = krf_record::timer;
  // The position is given as 5, 10 and the gadget stands at 10, 20, twice each. The start of 12
  // seconds likewise becomes 1200.
  Bytes r = gadgetRecord(5, kKRFGadgetKindTimer, 5, 10);
  put16(r, f::kWidth, 0xFFFF);
  put16(r, f::kHeight, 0xFFFF);
  put16(r, f::kFont, kFont);
  put32(r, f::kStart, 12);
  put8(r, f::kFlags, 0);
  // The record holds only the numbers of the two strings stored above.
  put16(r, f::kToken, 810);
  put16(r, f::kFormat, 811);
  ASSERT_EQ(readRecords(r, 1), 0);
  auto* timer = dynamic_cast<CKRFGadgetTimer*>(root->getGadget(5));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(textOf(timer), u"Wait 12 s");
  EXPECT_EQ(timer->current(), 1200);
  EXPECT_EQ(timer->rect().x, 10);
  EXPECT_EQ(timer->rect().y, 20);
  expectEveryTruncationRefused(r, 5);
}

}  // namespace
