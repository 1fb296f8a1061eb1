// The journey's and the title's screens as a player meets them, on each
// offered screen: the title, its menus and boxes, the players' forms, the
// records' boxes over their menu, the map at every stop, the game-over box
// with each message and the statistics of each stop. Each screen is drawn; its texts are checked for
// cuts and for gadgets over them (tests/game/dataset/text_check.h). With
// VANTELO_SCREEN_SHOTS naming a folder, every screen is also written there
// as a PPM picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/title/title_rig.h"
#include "layout/app_layout_index.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_minimise.h"
#include "support/screen_shot.h"
#include "tests/game/dataset/text_check.h"

namespace {

struct Screen {
  int width, height;
};
constexpr Screen kScreens[] = {{240, 320}, {480, 640}, {480, 800}};
constexpr uint16_t kMarquee = 30;  // the first column of the title's marquee

class JourneyScreens : public titletest::TitleRig, public ::testing::WithParamInterface<Screen> {
 protected:
  JourneyScreens() : TitleRig(GetParam().width, GetParam().height) {}
  void SetUp() override {
    TitleRig::SetUp();
    user()->needsAvatar = 0;
  }
  CKRFForm* top() const { return topForm(); }

  // Frames enough for glides and fades to finish, the screen drawn whole.
  void draw() {
    if (app()->graphics()) app()->graphics()->invalidateAll();
    for (int i = 0; i < 40; ++i) {
      started.backend()->advanceMs(50);
      app()->step();
      app()->drawFrame();
    }
  }

  // The screen drawn, checked and written as `name`.
  void look(const std::string& name) {
    draw();
    SCOPED_TRACE(name);
    for (const std::string& f : texttest::screenFaults(*forms(), *app()->fontManager(), screenRect(), closeButton()))
      ADD_FAILURE() << name << ": " << f;
    shot(name);
  }
  KRRect closeButton() const {
    const CKRFMinimise* m = app()->minimise();
    return m ? KRRect{int16_t(m->x()), int16_t(m->y()), int16_t(m->width()), int16_t(m->height())} : KRRect{};
  }
  // The logo the title and the menus show; the records' boxes, standing
  // above the soft keys, leave it whole.
  static KRRect logo() {
    const int half = KRFLayoutValue(applayout::kLoadTitleHalfWidth);
    return KRRect{int16_t(KRFLayoutValue(applayout::kLogicalWidth) / 2 - half), KRFLayoutValue(applayout::kLoadTitleY),
                  int16_t(2 * half), KRFLayoutValue(applayout::kLogoHeight)};
  }
  void expectLogoWhole(const std::string& name) {
    EXPECT_FALSE(texttest::overlaps(top()->frameRect, logo()))
        << name << ": the box " << texttest::rectText(top()->frameRect) << " over the logo "
        << texttest::rectText(logo());
  }
  KRRect screenRect() const { return KRRect{0, 0, int16_t(GetParam().width), int16_t(GetParam().height)}; }

  void shot(const std::string& name) {
    const std::string sized = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "-" + name;
    EXPECT_TRUE(WriteScreenShot(started.backend()->frame(), sized)) << sized;
  }
};

TEST_P(JourneyScreens, TheTitleAndItsMenus) {
  look("title");
  // The marquee's arch comes down to the logo, whatever the screen's height.
  KRRect marquee{};
  ASSERT_TRUE(top()->getGadgetRect(kMarquee, &marquee));
  const int gap = logo().y - (marquee.y + marquee.height), unit = GetParam().width / 240;
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, 4 * unit);
  const struct {
    uint16_t entry;
    const char* name;
  } menus[] = {{CAppTitleForm::kRecords, "records"}, {CAppTitleForm::kOptions, "options"},
               {CAppTitleForm::kHelp, "help"}};
  for (const auto& m : menus) {
    press(m.entry);
    look(m.name);
    backToTitle();
  }
  press(CAppTitleForm::kPlay);
  look("journey-mode");
  backToTitle();
  user()->stopIndex = 3;
  user()->stopRound = 1;
  press(CAppTitleForm::kPlay);
  look("continue");
}

TEST_P(JourneyScreens, TheBoxesOverTheTitleAndItsMenus) {
  press(CAppTitleForm::kAbout);
  look("about");
  backToTitle();
  press(CAppTitleForm::kQuit);
  look("quit");
  backToTitle();
  press(CAppTitleForm::kOptions);
  press(CAppFullScreenAlertForm::kSoundEntry);
  look("sound");
  backToTitle();
  press(CAppTitleForm::kHelp);
  for (uint16_t page : {CAppFullScreenAlertForm::kHelp1, CAppFullScreenAlertForm::kHelp2,
                        CAppFullScreenAlertForm::kHelp3}) {
    press(page);
    look("help-" + std::to_string(page));
    forms()->closeFormsAbove(app_forms::kHelpMenu, 0);
    settle();
  }
  backToTitle();
  user()->stopIndex = 3;
  user()->stopRound = 1;
  press(CAppTitleForm::kPlay);
  press(CAppFullScreenAlertForm::kStartAgain);
  look("new-journey");
}

TEST_P(JourneyScreens, ThePlayersFormsOverTheTitle) {
  constexpr uint16_t kNewButton = 1207, kDeleteButton = 1201;
  press(CAppTitleForm::kPlayers);
  look("players");
  const uint16_t list = forms()->getTopFormId();
  press(kDeleteButton);
  look("players-delete");
  forms()->closeFormsAbove(list, 0);
  settle();
  press(kNewButton);
  look("players-new");
}

TEST_P(JourneyScreens, TheRecordsBoxesOverTheirMenu) {
  press(CAppTitleForm::kRecords);
  for (int stop = 0; stop < CAppFormMap::kStops; ++stop) {
    user()->stopIndex = uint8_t(stop);
    user()->totalWinnings = 1234567;
    user()->bestGameWinnings = 234560;
    user()->bestStopWinnings = 456780;
    press(CAppFullScreenAlertForm::kStatsEntry);
    look("stats-stop" + std::to_string(stop));
    expectLogoWhole("stats");
    forms()->closeFormsAbove(app_forms::kRecordsMenu, 0);
    settle();
  }
  press(CAppFullScreenAlertForm::kSouvenirsEntry);
  look("souvenirs");
  expectLogoWhole("souvenirs");
}

TEST_P(JourneyScreens, TheMapAtEveryStop) {
  press(CAppTitleForm::kRecords);
  press(CAppFullScreenAlertForm::kMapEntry);
  auto* map = dynamic_cast<CAppFormMap*>(top());
  ASSERT_NE(map, nullptr);
  const KRRect view = map->viewRect();
  const KRRect close = closeButton();
  for (int stop = 0; stop < CAppFormMap::kStops; ++stop) {
    while (map->shownStop() < stop) press(CAppFormMap::kNext);
    look("map-stop" + std::to_string(stop));
    // The shown stop's name on the map stands wholly in the view, and the
    // next stop's wholly in it or wholly out of it; none under the close button.
    const KRRect shown = map->stopLabelOnScreen(stop);
    EXPECT_TRUE(texttest::contains(view, shown)) << stop << ": " << texttest::rectText(shown);
    if (stop < CAppFormMap::kLastStop) {
      const KRRect next = map->stopLabelOnScreen(stop + 1);
      EXPECT_TRUE(texttest::contains(view, next) || !texttest::overlaps(view, next))
          << stop << ": the next stop's label " << texttest::rectText(next);
    }
    for (int k = 0; k < CAppFormMap::kStops; ++k)
      EXPECT_FALSE(texttest::overlaps(close, map->stopLabelOnScreen(k)))
          << stop << ": stop " << k << "'s label " << texttest::rectText(map->stopLabelOnScreen(k));
  }
}

TEST_P(JourneyScreens, TheGameOverBoxAndTheLastGamesStatistics) {
  user()->gameWinnings = 123450;
  user()->bonusRoundScore = 25000;
  user()->lettersWon = 3;
  for (uint16_t message : {uint16_t(2340), uint16_t(2342), CAppGameOverForm::kBonusDone,
                           CAppGameOverForm::kBonusNotSolved, CAppGameOverForm::kLettersWon}) {
    auto* over = new CAppGameOverForm;
    ASSERT_EQ(forms()->openForm(CAppGameOverForm::kFormId, over, 0), 0);
    over->setMessage(message);
    look("game-over-" + std::to_string(message));
    backToTitle();
  }
  auto* stats = new CAppFormStats;
  ASSERT_EQ(forms()->openForm(app_forms::kStats, stats, 0), 0);
  user()->computerBanks[0] = 98760;
  user()->roadsideRoundScore = 5000;
  stats->fillTable(CAppFormStats::kModeLastGame);
  look("last-game");
}

INSTANTIATE_TEST_SUITE_P(Screens, JourneyScreens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
