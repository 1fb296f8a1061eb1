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
    EXPECT_NE(app.xToUnits, nullptr);
    EXPECT_NE(app.yFromUnits, nullptr);
  }
  EXPECT_EQ(app.selectScreenMode(72), nullptr);
  EXPECT_EQ(app.selectScreenMode(0), nullptr);
}

}  // namespace
