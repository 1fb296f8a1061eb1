// The wedge table.
#include "game/wheel/app_wheel_table.h"

#include <cstddef>

namespace {

constexpr uint32_t kLose = kAppWedgeLoseTurn;
constexpr uint32_t kBank = kAppWedgeBankrupt;

// The plain wheel: value, colour, picture.
constexpr AppWedge kPlain[kAppWheelWedges] = {
    {kLose, 255, 255, 255, 650}, {800, 255, 16, 33, 644},   {350, 156, 138, 206, 633},
    {450, 255, 193, 194, 636},   {700, 0, 186, 140, 643},    {300, 255, 138, 16, 629},
    {600, 192, 176, 239, 640},   {5000, 196, 203, 206, 648}, {300, 255, 255, 16, 627},
    {600, 16, 186, 239, 642},    {300, 255, 16, 33, 631},    {500, 47, 216, 255, 637},
    {800, 255, 138, 16, 645},    {550, 156, 138, 206, 639},  {400, 255, 255, 8, 634},
    {500, 255, 193, 194, 632},   {900, 255, 16, 33, 647},    {500, 16, 186, 239, 638},
    {300, 0, 186, 140, 627},     {900, 255, 193, 194, 646},  {kBank, 0, 0, 0, 649},
    {600, 192, 176, 239, 640},   {400, 255, 255, 16, 634},   {300, 16, 169, 239, 628},
};

// A wedge of layouts 1 to 3 that differs from the plain wheel.
struct Change {
  int wedge;
  uint32_t value;
  uint16_t picture;
  uint16_t plain;  // the plain picture for the specials 1 to 4
};

constexpr Change kPrize{4, kAppWedgePrize, 652, 643};
constexpr Change kRoadside{8, kAppWedgeRoadside, 657, 0};
constexpr Change kKeepTurn{18, kAppWedgeKeepTurn, 651, 627};

constexpr Change kNormal[] = {kPrize, kRoadside, {12, kBank, 649, 0}, kKeepTurn};
constexpr Change kJackpot[] = {kPrize, kRoadside, {10, kBank, 649, 0}, {11, kAppWedgeJackpot, 654, 637}, kKeepTurn};
// A taken mystery wedge pays 1000, so its plain picture shows 1000 (on the
// colour of the plain wedge there).
constexpr Change kMystery[] = {kPrize,
                               {6, kBank, 649, 0},
                               kRoadside,
                               {11, kAppWedgeMystery, 655, kAppWedgeMysteryTakenA},
                               {17, kAppWedgeMystery, 655, kAppWedgeMysteryTakenB},
                               kKeepTurn};

// The bonus wheel: amounts from 25000 in steps of 5000 up to 100000 and
// again from 25000, over six repeating colours, all with picture 656.
constexpr uint16_t kBonusColours[6][3] = {{66, 207, 224},  {168, 189, 255}, {255, 138, 252},
                                          {255, 154, 114}, {173, 208, 82},  {69, 254, 64}};

template <std::size_t N>
constexpr void apply(AppWedge* layout, const Change (&changes)[N]) {
  for (const Change& c : changes) {
    AppWedge& w = layout[c.wedge];
    w.value = c.value;
    w.picture = c.picture;
    if (AppWedgeHasPlain(c.value)) w.third = c.plain;
  }
}

struct Table {
  AppWedge layouts[kAppWheelLayouts][kAppWheelWedges];
};

constexpr Table makeTable() {
  Table t{};
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < kAppWheelWedges; ++k) t.layouts[l][k] = kPlain[k];
  apply(t.layouts[1], kNormal);
  apply(t.layouts[2], kJackpot);
  apply(t.layouts[3], kMystery);
  for (int k = 0; k < kAppWheelWedges; ++k) {
    AppWedge& w = t.layouts[4][k];
    w.value = uint32_t(25000 + 5000 * (k % 16));
    w.red = kBonusColours[k % 6][0];
    w.green = kBonusColours[k % 6][1];
    w.third = kBonusColours[k % 6][2];
    w.picture = 656;
  }
  return t;
}

constexpr Table kTable = makeTable();

int wrap(int v, int n) {
  v %= n;
  return v < 0 ? v + n : v;
}

}  // namespace

const AppWedge& AppWedgeAt(int layout, int wedge) {
  return kTable.layouts[wrap(layout, kAppWheelLayouts)][wrap(wedge, kAppWheelWedges)];
}
