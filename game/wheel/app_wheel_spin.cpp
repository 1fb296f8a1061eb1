// The wheel's spin.
#include "game/wheel/app_wheel_spin.h"

#include "platform/graphics/kr_rotation.h"

// Strength 0 turns 192 steps, three quarters of a turn; 50 gives 192 + 96 = 288; 100 gives 384, a
// turn and a half.
uint32_t AppWheelSpin::turnForStrength(int strength) {
  if (strength < 0) strength = 0;
  if (strength > 100) strength = 100;
  return uint32_t(192 + strength * 192 / 100);
}

// The 258 keeps the result above zero for wedges 0 to 23: start 0 and wedge 23 give 0 - 245 + 258
// = 13.
uint32_t AppWheelSpin::turnToWedge(uint16_t startAngle, int wedge) {
  return uint32_t(int(startAngle) - wedge * 256 / 24 + 258);
}

// Interpolates between table entries in sixteenths: progress 1000 is halfway from entry 62 to 63.
// Progress 1008 is entry 63 exactly, one short of the quarter turn.
uint16_t AppWheelSpin::ease(uint32_t progress) {
  const KRRotationTable& t = KRGetRotationTable();
  int i = int((progress / 16) % 256);
  int f = int(progress % 16);
  int a = t[i].sine * 16, b = t[i + 1].sine * 16;
  return uint16_t(a + ((b - a) * f) / 16);
}

uint32_t AppWheelSpin::stepsTurned(uint32_t totalTurn) { return (uint32_t(ease(1008)) * totalTurn) >> 12; }

void AppWheelSpin::start(uint32_t turn, uint32_t ticks) {
  spinning = 1;
  totalTurn = turn;
  duration = ticks;
  elapsed = 0;
}

bool AppWheelSpin::advance(uint32_t dt) {
  if (!spinning) return false;
  elapsed = elapsed + dt < duration ? elapsed + dt : duration;
  // The product is taken in 64 bits so that long spins do not overflow; a zero duration ends at
  // once with the full turn.
  uint32_t p = duration ? uint32_t(uint64_t(elapsed) * 1008 / duration) : 1008;
  uint32_t turned = (uint32_t(ease(p)) * totalTurn) >> 12;
  // Worked out from the fixed start angle on each call, so rounding does not add up over the
  // ticks.
  currentAngle = uint16_t((uint32_t(startAngle) - turned) & 255);
  if (elapsed < duration) return false;
  spinning = 0;
  startAngle = currentAngle;
  return true;
}

void AppWheelSpin::pointerStates(int stripWidth, const AppWheelPegThresholds& t,
                                 uint8_t states[kAppWheelPointers]) const {
  // Until the last 120 ticks the pointers flutter together, 8 ticks in each state; a shorter spin
  // settles from its first tick.
  uint32_t settle = duration > 120 ? duration - 120 : 0;
  if (elapsed < settle) {
    uint8_t s = (elapsed % 16) < 8 ? 2 : 3;
    for (int i = 0; i < kAppWheelPointers; ++i) states[i] = s;
    return;
  }
  int peg = stripWidth / 24 / 3;
  int r = 0;
  if (peg > 0) r = (int(currentAngle) * stripWidth / 256) % peg;
  auto state = [&](int q) -> uint8_t {
    if (q > t.above || q < t.below) return 1;
    if (q > t.bend) return 2;
    if (q > t.rest) return 3;
    return 0;
  };
  int q3 = peg > 0 ? (r + 3) % peg : 0;
  int q13 = peg > 0 ? (r + 13) % peg : 0;
  states[0] = state(r);
  states[1] = state(q13);
  states[2] = state(r);
  states[3] = state(q3);
  states[4] = state(r);
}
