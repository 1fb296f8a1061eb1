// The spin: its easing, the total turn, and the pointers over the pegs.
#include <gtest/gtest.h>

#include "game/wheel/app_wheel_spin.h"

namespace {

TEST(WheelSpin, TotalStepsForWeakestAndStrongest) {
  EXPECT_EQ(AppWheelSpin::turnForStrength(0), 192u);
  EXPECT_EQ(AppWheelSpin::turnForStrength(100), 384u);
  EXPECT_EQ(AppWheelSpin::stepsTurned(AppWheelSpin::turnForStrength(0)), 191u);
  EXPECT_EQ(AppWheelSpin::stepsTurned(AppWheelSpin::turnForStrength(100)), 382u);
  // Out-of-range strengths are held to the ends.
  EXPECT_EQ(AppWheelSpin::turnForStrength(-5), 192u);
  EXPECT_EQ(AppWheelSpin::turnForStrength(250), 384u);
}

TEST(WheelSpin, WholeSpinEndsAtTheTurnedAngle) {
  for (int strength : {0, 100}) {
    for (uint32_t duration : {400u, 599u}) {
      AppWheelSpin s;
      s.startAngle = s.currentAngle = 200;
      s.start(AppWheelSpin::turnForStrength(strength), duration);
      int steps = 0;
      while (!s.advance(7)) ASSERT_LT(++steps, 1000);
      uint32_t turned = strength == 0 ? 191 : 382;
      EXPECT_EQ(s.currentAngle, (200 + 256 * 2 - turned) % 256);
      EXPECT_EQ(s.startAngle, s.currentAngle);
      EXPECT_EQ(s.spinning, 0);
      EXPECT_EQ(s.elapsed, duration);
    }
  }
}

TEST(WheelSpin, EasingRisesAndSlows) {
  EXPECT_EQ(AppWheelSpin::ease(0), 0);
  EXPECT_EQ(AppWheelSpin::ease(1008), 255 * 16);
  // Between table steps the value is interpolated.
  uint16_t a = AppWheelSpin::ease(32), b = AppWheelSpin::ease(48), mid = AppWheelSpin::ease(40);
  EXPECT_GT(mid, a);
  EXPECT_LT(mid, b);
  // Each step is no larger than the one before: the wheel slows down.
  int previous = 1 << 30;
  for (uint32_t p = 16; p <= 1008; p += 16) {
    int step = AppWheelSpin::ease(p) - AppWheelSpin::ease(p - 16);
    EXPECT_GE(step, 0) << p;
    EXPECT_LE(step, previous + 16) << p;  // truncation in the table allows a little
    previous = step;
  }
}

TEST(WheelSpin, ZeroDurationEndsAtOnce) {
  AppWheelSpin s;
  s.startAngle = 10;
  s.start(192, 0);
  EXPECT_TRUE(s.advance(1));
  EXPECT_EQ(s.currentAngle, (10 + 256 - 191) % 256);
}

TEST(WheelSpin, ToWedge) { EXPECT_EQ(AppWheelSpin::turnToWedge(100, 12), uint32_t(100 - 128 + 258)); }

TEST(WheelSpin, PointersFlutterUntilTheLastSecond) {
  AppWheelPegThresholds t{2, 8, 9, 10};
  AppWheelSpin s;
  s.start(192, 500);
  uint8_t states[kAppWheelPointers];
  s.elapsed = 379;  // before the last 120 ticks: 379 mod 16 = 11
  s.pointerStates(864, t, states);
  for (uint8_t v : states) EXPECT_EQ(v, 3);
  s.elapsed = 368;  // 368 mod 16 = 0
  s.pointerStates(864, t, states);
  for (uint8_t v : states) EXPECT_EQ(v, 2);
}

TEST(WheelSpin, PointersOverThePegs) {
  // 864 wide: a wedge is 36 pixels and a peg 12; angle a puts the pointer
  // at a x 864 / 256 strip pixels. Thresholds 2, 8, 9, 10: held (1) above
  // 10 or below 2, 2 at 10, 3 at 9, else at rest (0).
  AppWheelPegThresholds t{2, 8, 9, 10};
  struct Case {
    uint16_t angle;
    uint8_t centre;  // and pointers 587 and 603 (offset r)
    uint8_t at599;   // offset r + 3
    uint8_t at591;   // offset r + 13
  };
  const Case cases[] = {
      {0, 1, 0, 1},  // r 0, 3, 1
      {1, 0, 0, 0},  // r 3, 6, 4
      {3, 2, 1, 1},  // r 10, 1, 11
      {6, 0, 1, 3},  // r 8, 11, 9
      {7, 1, 0, 1},  // r 11, 2, 0
      {9, 0, 3, 0},  // r 6, 9, 7
  };
  for (const Case& c : cases) {
    AppWheelSpin s;
    s.start(192, 400);
    s.elapsed = 400;
    s.currentAngle = c.angle;
    uint8_t states[kAppWheelPointers];
    s.pointerStates(864, t, states);
    EXPECT_EQ(states[kAppWheelCentrePointer], c.centre) << c.angle;
    EXPECT_EQ(states[0], c.centre) << c.angle;
    EXPECT_EQ(states[4], c.centre) << c.angle;
    EXPECT_EQ(states[3], c.at599) << c.angle;
    EXPECT_EQ(states[1], c.at591) << c.angle;
  }
}

TEST(WheelSpin, NarrowStripHasNoPegsToDivideBy) {
  AppWheelSpin s;
  s.start(192, 400);
  s.elapsed = 400;
  uint8_t states[kAppWheelPointers];
  s.pointerStates(0, AppWheelPegThresholds{2, 8, 9, 10}, states);
  for (uint8_t v : states) EXPECT_EQ(v, 1);  // offset 0: held
}

}  // namespace
