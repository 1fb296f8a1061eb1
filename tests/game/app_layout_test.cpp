// The game's layout tables: one per screen mode, holding the logical screen.
#include <gtest/gtest.h>

#include "game/core/app_application.h"
#include "layout/app_layout_index.h"
#include "platform/graphics/kr_graphics.h"

namespace {

TEST(AppLayout, EveryScreenModeHasItsTable) {
  CAppApplication app;
  const KRScreenModeEntry* modes = nullptr;
  const int count = app.getScreenModes(&modes);
  ASSERT_EQ(count, 8);
  for (int i = 0; i < count; ++i) {
    const KRFLayoutTable* t = app.selectScreenMode(modes[i].modeCode);
    ASSERT_NE(t, nullptr) << modes[i].modeCode;
    EXPECT_EQ(t->values[applayout::kHalfWidth], modes[i].width / 2) << modes[i].modeCode;
    EXPECT_EQ(t->values[applayout::kLogicalHeight], modes[i].height) << modes[i].modeCode;
    EXPECT_EQ(t->values[applayout::kLogicalWidth], modes[i].width) << modes[i].modeCode;
    // Besides the returned table, the application must hold its unit conversions once a mode is
    // selected.
    EXPECT_NE(app.xToUnits, nullptr);
    EXPECT_NE(app.yFromUnits, nullptr);
  }
  // Neither 72 nor 0 is a code in the mode table, and an unknown code gives null, not some default
  // table.
  EXPECT_EQ(app.selectScreenMode(72), nullptr);
  EXPECT_EQ(app.selectScreenMode(0), nullptr);
}

// The entries whose values are fixed, read back from the generated tables
// in the order of the mode table (67, 68, 69, 70, 74, 75, 90, 91).
TEST(AppLayout, FixedEntriesHoldTheirValues) {
  struct Row {
    int index;
    // One value for each mode, by position in the mode table and not by mode code: column 4 is
    // mode 74. There entry 862 holds 240, half the 480 of entry 864, as in every other column.
    int16_t values[8];
  };
  const Row rows[] = {
      {852, {0, 4, 4, 0, 4, 4, 4, 4}},
      {857, {4, 4, 4, 6, 8, 8, 8, 8}},
      {858, {4, 4, 4, 4, 8, 8, 8, 8}},
      {859, {4, 4, 4, 6, 8, 8, 8, 8}},
      {860, {1, 1, 1, 1, 2, 2, 2, 2}},
      {861, {10, 10, 10, 14, 22, 22, 22, 22}},
      {862, {120, 120, 160, 160, 240, 320, 240, 400}},
      {863, {240, 320, 240, 320, 640, 480, 800, 480}},
      {864, {240, 240, 320, 320, 480, 640, 480, 800}},
      {715, {225, 225, 225, 299, 450, 450, 450, 450}},
      {717, {116, 116, 116, 154, 234, 234, 234, 234}},
      {749, {16, 16, 16, 21, 32, 32, 32, 32}},
      {750, {864, 864, 864, 1152, 1728, 1728, 1728, 1728}},
      {751, {138, 138, 138, 183, 276, 276, 276, 276}},
      {775, {104, 104, 104, 139, 208, 208, 208, 208}},
      {776, {102, 165, 102, 136, 330, 204, 490, 204}},
  };
  CAppApplication app;
  const KRScreenModeEntry* modes = nullptr;
  // The count must be 8 before the loop, which indexes both the mode table and the eight columns
  // of a row with m.
  ASSERT_EQ(app.getScreenModes(&modes), 8);
  for (int m = 0; m < 8; ++m) {
    const KRFLayoutTable* t = app.selectScreenMode(modes[m].modeCode);
    ASSERT_NE(t, nullptr);
    for (const Row& r : rows) EXPECT_EQ(t->values[r.index], r.values[m]) << "entry " << r.index << " mode " << modes[m].modeCode;
  }
  // The board's geometry in 240 x 320 (mode 68) and 480 x 640 (mode 74).
  const int board[] = {777, 778, 779, 780, 781, 782};
  const int16_t small[] = {18, 15, 13, 10, 17, 44};
  // Each value is twice the one in mode 68, as the screen is twice as wide and high: entry 777
  // goes from 18 to 36.
  const int16_t large[] = {36, 30, 26, 20, 34, 88};
  const KRFLayoutTable* t68 = app.selectScreenMode(68);
  // A failed ASSERT leaves the test here, so a null table is not read through in the loop below.
  ASSERT_NE(t68, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t68->values[board[i]], small[i]) << board[i];
  const KRFLayoutTable* t74 = app.selectScreenMode(74);
  ASSERT_NE(t74, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t74->values[board[i]], large[i]) << board[i];
}

}  // namespace
