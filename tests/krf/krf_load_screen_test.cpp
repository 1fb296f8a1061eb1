// The load screen's progress count: steps never pass the total, every step
// draws, and the total stays within its 16 bits.
#include <gtest/gtest.h>

#include "krf/graphics/krf_load_screen.h"

namespace {

class CountingScreen : public CKRFLoadScreen {
 public:
  void draw() override {
    ++draws;
    lastPercent = percent();
  }
  int draws = 0;
  int lastPercent = -1;
};

}  // namespace

TEST(LoadScreen, StepsStopAtTheTotalAndAlwaysDraw) {
  CountingScreen s;
  EXPECT_EQ(s.percent(), 100);  // nothing to do is done
  s.step();
  EXPECT_EQ(s.current(), 0);  // no total yet
  EXPECT_EQ(s.draws, 1);

  s.addTotal(4);
  for (int i = 1; i <= 6; ++i) s.step();
  EXPECT_EQ(s.current(), 4);
  EXPECT_EQ(s.total(), 4);
  EXPECT_EQ(s.draws, 7);
  EXPECT_EQ(s.lastPercent, 100);

  s.addTotal(4);  // a second phase continues from where the first stopped
  s.step();
  EXPECT_EQ(s.current(), 5);
  EXPECT_EQ(s.lastPercent, 62);
}

TEST(LoadScreen, TotalStaysWithinBounds) {
  CountingScreen s;
  s.addTotal(70000);
  EXPECT_EQ(s.total(), 0xFFFF);
  s.step();
  EXPECT_EQ(s.lastPercent, 0);

  CountingScreen t;
  t.addTotal(3);
  t.step();
  t.step();
  t.addTotal(-5);  // never below 0, and the current step follows it down
  EXPECT_EQ(t.total(), 0);
  EXPECT_EQ(t.current(), 0);
  EXPECT_EQ(t.percent(), 100);
}

TEST(LoadScreen, BaseOperations) {
  CKRFLoadScreen s;
  EXPECT_EQ(s.begin(), 0);
  s.addTotal(1);
  s.step();
  s.end();
  EXPECT_EQ(s.current(), 1);
}
