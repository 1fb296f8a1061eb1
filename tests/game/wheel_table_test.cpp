// The wedge table: every wedge of the five layouts.
#include <gtest/gtest.h>

#include "game/wheel/app_wheel_table.h"

namespace {

// The short names keep each row of kLayouts in wheel order, so that the position in a row is the
// wedge index.
constexpr uint32_t L = kAppWedgeLoseTurn, B = kAppWedgeBankrupt, P = kAppWedgePrize, J = kAppWedgeJackpot,
                   M = kAppWedgeMystery, K = kAppWedgeKeepTurn, R = kAppWedgeRoadside;

// values[k] and pictures[k] describe the same wedge k, so an edit must change both arrays
// together. A row with fewer than 24 entries still compiles: the rest are filled with zero and
// compared as such.
struct LayoutCase {
  int layout;
  uint32_t values[24];
  uint16_t pictures[24];
};

// Layouts 1 to 3 are layout 0 with some wedges replaced. Layout 1, for example, changes wedge 4
// from 700 with picture 643 to P with 652, and also wedges 8, 12 and 18. A value does not fix its
// picture: 300 appears with 627, 628, 629 and 631.
const LayoutCase kLayouts[] = {
    {0,
     {L, 800, 350, 450, 700, 300, 600, 5000, 300, 600, 300, 500, 800, 550, 400, 500, 900, 500, 300, 900, B, 600, 400,
      300},
     {650, 644, 633, 636, 643, 629, 640, 648, 627, 642, 631, 637, 645, 639, 634, 632, 647, 638, 627, 646, 649, 640, 634,
      628}},
    {1,
     {L, 800, 350, 450, P, 300, 600, 5000, R, 600, 300, 500, B, 550, 400, 500, 900, 500, K, 900, B, 600, 400, 300},
     {650, 644, 633, 636, 652, 629, 640, 648, 657, 642, 631, 637, 649, 639, 634, 632, 647, 638, 651, 646, 649, 640, 634,
      628}},
    {2,
     {L, 800, 350, 450, P, 300, 600, 5000, R, 600, B, J, 800, 550, 400, 500, 900, 500, K, 900, B, 600, 400, 300},
     {650, 644, 633, 636, 652, 629, 640, 648, 657, 642, 649, 654, 645, 639, 634, 632, 647, 638, 651, 646, 649, 640, 634,
      628}},
    {3,
     {L, 800, 350, 450, P, 300, B, 5000, R, 600, 300, M, 800, 550, 400, 500, 900, M, K, 900, B, 600, 400, 300},
     {650, 644, 633, 636, 652, 629, 649, 648, 657, 642, 631, 655, 645, 639, 634, 632, 647, 655, 651, 646, 649, 640, 634,
      628}},
    {4,
     {25000, 30000, 35000, 40000, 45000, 50000, 55000, 60000, 65000, 70000, 75000, 80000, 85000, 90000, 95000, 100000,
      25000, 30000, 35000, 40000, 45000, 50000, 55000, 60000},
     {656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656, 656,
      656}},
};

TEST(WheelTable, EveryWedgeOfEveryLayout) {
  for (const LayoutCase& c : kLayouts)
    for (int k = 0; k < 24; ++k) {
      SCOPED_TRACE("layout " + std::to_string(c.layout) + " wedge " + std::to_string(k));
      EXPECT_EQ(AppWedgeAt(c.layout, k).value, c.values[k]);
      EXPECT_EQ(AppWedgeAt(c.layout, k).picture, c.pictures[k]);
    }
}

TEST(WheelTable, PlainWheelColours) {
  // For these wedges `third` is the last colour component; some special wedges of the other
  // layouts keep a picture number there instead.
  const uint16_t colours[24][3] = {
      {255, 255, 255}, {255, 16, 33},   {156, 138, 206}, {255, 193, 194}, {0, 186, 140},   {255, 138, 16},
      {192, 176, 239}, {196, 203, 206}, {255, 255, 16},  {16, 186, 239},  {255, 16, 33},   {47, 216, 255},
      {255, 138, 16},  {156, 138, 206}, {255, 255, 8},   {255, 193, 194}, {255, 16, 33},   {16, 186, 239},
      {0, 186, 140},   {255, 193, 194}, {0, 0, 0},       {192, 176, 239}, {255, 255, 16},  {16, 169, 239}};
  for (int k = 0; k < 24; ++k) {
    const AppWedge& w = AppWedgeAt(0, k);
    EXPECT_EQ(w.red, colours[k][0]) << k;
    EXPECT_EQ(w.green, colours[k][1]) << k;
    EXPECT_EQ(w.third, colours[k][2]) << k;
  }
}

TEST(WheelTable, BonusColoursRepeatEverySixWedges) {
  const uint16_t colours[6][3] = {{66, 207, 224},  {168, 189, 255}, {255, 138, 252},
                                  {255, 154, 114}, {173, 208, 82},  {69, 254, 64}};
  // Wedge 7 is checked against colours[1]. Since 24 is a multiple of 6, the pattern also runs on
  // unbroken from wedge 23 to wedge 0.
  for (int k = 0; k < 24; ++k) {
    const AppWedge& w = AppWedgeAt(4, k);
    EXPECT_EQ(w.red, colours[k % 6][0]) << k;
    EXPECT_EQ(w.green, colours[k % 6][1]) << k;
    EXPECT_EQ(w.third, colours[k % 6][2]) << k;
  }
}

TEST(WheelTable, SpecialsCarryTheirPlainPicture) {
  struct Plain {
    int layout, wedge;
    uint16_t plain;
  };
  // The plain picture is the one layout 0 has at the same index: 643 at wedge 4, 627 at 18, 637 at
  // 11. The two mystery wedges of layout 3 share picture 655 but need different constants here.
  const Plain cases[] = {{1, 4, 643},  {2, 4, 643},  {3, 4, 643},  {1, 18, 627},
                         {2, 18, 627}, {3, 18, 627}, {2, 11, 637}, {3, 11, kAppWedgeMysteryTakenA}, {3, 17, kAppWedgeMysteryTakenB}};
  for (const Plain& c : cases) EXPECT_EQ(AppWedgeAt(c.layout, c.wedge).third, c.plain) << c.layout << "/" << c.wedge;
  // The roadside letter is no special with a plain picture: its colour stays.
  EXPECT_EQ(AppWedgeAt(1, 8).third, 16);
}

TEST(WheelTable, OutOfRangeIndexesStayInTheTable) {
  // Comparing addresses proves that the same table entry is returned, not an equal copy. Both
  // indexes wrap: layout 5 becomes 0, layout -1 becomes 4 and wedge 24 becomes 0. A bare % would
  // leave -1 negative.
  EXPECT_EQ(&AppWedgeAt(5, 0), &AppWedgeAt(0, 0));
  EXPECT_EQ(&AppWedgeAt(-1, 24), &AppWedgeAt(4, 0));
  EXPECT_EQ(&AppWedgeAt(0, -1), &AppWedgeAt(0, 23));
}

}  // namespace
