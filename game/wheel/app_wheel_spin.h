// A spin of the wheel: the wheel turns backward (decreasing angle) fast at
// first and slows to rest along a quarter sine, and the pointers flutter
// over the pegs and then settle. Angles are in steps of 1/256 of a turn,
// times in ticks of 1/100 s.
#pragma once

#include <cstdint>

// The pointers, in the order of their first images 587, 591, 595 (the
// centre one), 599 and 603.
inline constexpr int kAppWheelPointers = 5;
inline constexpr int kAppWheelCentrePointer = 2;

// The offsets at which a pointer is held by a peg, bends and rests (layout
// entries 721 to 724).
struct AppWheelPegThresholds {
  int16_t below = 0;  // held when the offset is below this ...
  int16_t rest = 0;   // ... state 3 above this ...
  int16_t bend = 0;   // ... state 2 above this ...
  int16_t above = 0;  // ... and held again above this
};

struct AppWheelSpin {
  uint8_t spinning = 0;
  uint32_t duration = 0;
  uint32_t totalTurn = 0;
  uint32_t elapsed = 0;
  uint16_t startAngle = 0;
  uint16_t currentAngle = 0;

  // 192 + strength x 192 / 100 steps, the strength taken as 0 to 100.
  static uint32_t turnForStrength(int strength);
  // The turn that ends near wedge k from the start angle.
  static uint32_t turnToWedge(uint16_t startAngle, int wedge);
  // The eased share of the turn at progress p (0 to 1008), out of 4096.
  static uint16_t ease(uint32_t progress);
  // The steps a whole spin turns: 255/256 of the total turn.
  static uint32_t stepsTurned(uint32_t totalTurn);

  void start(uint32_t turn, uint32_t ticks);
  // Moves the spin on by dt ticks; true when it ended with this step (the
  // start angle is then the resting angle).
  bool advance(uint32_t dt);
  // The pointer states (0 rest, 1 held, 2 and 3 bent) for a strip of the
  // width given.
  void pointerStates(int stripWidth, const AppWheelPegThresholds& t, uint8_t states[kAppWheelPointers]) const;
};
