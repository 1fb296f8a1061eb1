// The title as it is drawn, in the narrow and the large screen: the stage
// reaches every edge, the footlights run along the bottom, the entries'
// tiles stand where the entries are, and a box over the title hides them.
#include "game/core/app_application.h"
#include "game/forms/title/app_title_form.h"
#include "krf/graphics/krf_graphics.h"
#include "game/title/title_rig.h"

namespace titletest {
namespace {

struct Screen {
  int width, height;
};

class TitleScreen : public ::testing::TestWithParam<Screen> {
 protected:
  TitleScreen() : started(GetParam().width, GetParam().height) {}
  void SetUp() override {
    ASSERT_EQ(started.start(), 0);
    started.app()->tick();
    started.app()->tick();
    started.forms()->processClosedForms();
    ASSERT_EQ(started.forms()->getTopFormId(), app_forms::kTitle);
    draw();
  }
  void draw() {
    started.app()->graphics()->invalidateAll();
    started.app()->drawFrame();
  }
  uint16_t at(int x, int y) const { return started.backend()->frame().at(x, y); }
  static int red(uint16_t p) { return (p >> 11) << 3; }
  static int green(uint16_t p) { return ((p >> 5) & 63) << 2; }
  static int blue(uint16_t p) { return (p & 31) << 3; }
  static bool isGold(uint16_t p) { return red(p) > 150 && green(p) > 90 && blue(p) < 120; }
  // A tile's face, white or (focused) pale blue.
  static bool isTileFace(uint16_t p) { return red(p) > 140 && green(p) > 180 && blue(p) > 180; }

  AppStarted started;
};

TEST_P(TitleScreen, TheStageReachesEveryEdgeAndTheFootlightsRunAlongTheBottom) {
  const auto& f = started.backend()->frame();
  ASSERT_EQ(f.width, GetParam().width);
  ASSERT_EQ(f.height, GetParam().height);
  // No column of the stage is left black (the top row, above the marquee's
  // bulbs and clear of the entries' black letters).
  const int y = 2;
  for (int x = 0; x < f.width; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NE(at(x, y), 0);
  }
  int gold = 0;
  for (int x = 0; x < f.width; ++x) gold += isGold(at(x, f.height - 3)) ? 1 : 0;
  EXPECT_GT(gold, f.width / 2);
}

TEST_P(TitleScreen, EveryEntryShowsItsTilesOnScreen) {
  CKRFForm* title = started.forms()->getTopForm();
  for (const CAppMenuEntry& e : CAppTitleForm::kEntries) {
    SCOPED_TRACE(e.id);
    KRRect r;
    ASSERT_TRUE(title->getGadgetRect(e.id, &r));
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, GetParam().width);
    EXPECT_LE(r.y + r.height, GetParam().height);
    // Above the first letter, the first tile's face shows (a tile is 14 x
    // 18 at the narrow screen's scale).
    const int scale = r.height / 18;
    EXPECT_TRUE(isTileFace(at(r.x + 7 * scale, r.y + 2 * scale)));
  }
}

TEST_P(TitleScreen, ABoxOverTheTitleHidesTheEntries) {
  CKRFForm* title = started.forms()->getTopForm();
  KRRect quit;
  ASSERT_TRUE(title->getGadgetRect(CAppTitleForm::kQuit, &quit));
  KRFGadgetEvent e;
  e.type = 1;
  e.gadgetId = CAppTitleForm::kAbout;
  title->handleControlEvent(&e);
  draw();
  for (const CAppMenuEntry& entry : CAppTitleForm::kEntries) EXPECT_FALSE(title->isGadgetVisible(entry.id));
  EXPECT_EQ(started.forms()->getTopFormId(), app_forms::kAbout);
}

INSTANTIATE_TEST_SUITE_P(Modes, TitleScreen, ::testing::Values(Screen{240, 320}, Screen{480, 640}, Screen{480, 800}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace titletest
