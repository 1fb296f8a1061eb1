// The wedge table: five layouts of the prize wheel's 24 wedges. Entry k of
// a layout is the wedge at strip position k (k x strip width / 24).
#pragma once

#include <cstdint>

// Special wedge values; any other value is an amount.
enum : uint32_t {
  kAppWedgeLoseTurn = 0,
  kAppWedgePrize = 1,
  kAppWedgeJackpot = 2,
  kAppWedgeMystery = 3,
  kAppWedgeKeepTurn = 4,
  kAppWedgeRoadside = 6,
  kAppWedgeBankrupt = 65535,
};

// Layouts: the plain wheel (roadside round), normal, jackpot, mystery and
// bonus round.
enum : int {
  kAppWheelLayoutPlain = 0,
  kAppWheelLayoutNormal = 1,
  kAppWheelLayoutJackpot = 2,
  kAppWheelLayoutMystery = 3,
  kAppWheelLayoutBonus = 4,
  kAppWheelLayouts = 5,
  kAppWheelWedges = 24,
};

struct AppWedge {
  uint32_t value = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  // The blue of the wedge's colour; for the specials 1 to 4 the picture of
  // the plain wedge that replaces it once taken.
  uint16_t third = 0;
  uint16_t picture = 0;
};

// The plain pictures of the two taken mystery wedges: the amount they pay
// (1000) on the colours of the plain wedges 11 and 17.
enum : uint16_t { kAppWedgeMysteryTakenA = 3421, kAppWedgeMysteryTakenB = 3422 };

// True for the values 1 to 4, whose third field is a plain picture.
constexpr bool AppWedgeHasPlain(uint32_t value) { return value >= kAppWedgePrize && value <= kAppWedgeKeepTurn; }

// The entry; layout and wedge are taken modulo 5 and 24 (never outside the
// table).
const AppWedge& AppWedgeAt(int layout, int wedge);
