// One click, one control, in a played game: the click on a box's OK closes
// the box and presses nothing beneath it (the game's soft key in the same
// place among them), whether its press and release fall in one frame or in
// two.
#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/title/app_message_form.h"
#include "krf/menus/krf_menu_handler.h"
#include "krf/menus/krf_menu_quick.h"
#include "tests/game/play/play_fixture.h"

namespace {

using namespace playtest;

class OneClickTest : public PlayTest {
 protected:
  // Plays alone at stop 1 to the bonus round's "Your letters are on the
  // board" box, answering the boxes before it.
  CAppDinkyForm* playToTheBonusLettersBox() {
    gamedriver::GameSetup setup;
    setup.contestants = 1;
    setup.stop = 1;
    setup.stopRound = 1;
    if (!driver->openGame(setup)) return nullptr;
    for (int i = 0; i < 200000 && !driver->gameOver(); ++i) {
      auto* box = dynamic_cast<CAppDinkyForm*>(driver->topForm());
      if (box && !box->isClosing() && box->textId() == CAppDinkyForm::kBonusLetters) return box;
      if (!driver->answerMessageBox()) personActs(Bonus::kSolve);
      driver->frame();
    }
    return nullptr;
  }
  // Clicks the box's OK (its right soft key, where the solve's Pause
  // key stands beneath it), the release a frame after the press or not,
  // and lets the game go on.
  void clickOk(CAppDinkyForm* box, bool frameBetween) {
    ASSERT_NE(box->menuHandler(), nullptr);
    auto* keys = dynamic_cast<CKRFMenuQuick*>(box->menuHandler()->bottomMenu());
    ASSERT_NE(keys, nullptr);
    const KRRect ok = keys->key(CKRFMenuQuick::kRightKey).rect();
    const int16_t x = int16_t(ok.x + ok.width / 2), y = int16_t(ok.y + ok.height / 2);
    driver->app()->handlePen(1, x, y);
    if (frameBetween) driver->frame();
    driver->app()->handlePen(0, x, y);
    for (int i = 0; i < 50; ++i) driver->frame();
  }
  void expectPlayGoesOn() {
    CAppGameForm* game = driver->game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(driver->topForm(), game);
    EXPECT_NE(driver->topFormId(), app_forms::kPauseMenu);
    EXPECT_FALSE(game->isPaused());
  }
};

TEST_F(OneClickTest, OkOnTheBonusLettersBoxPressesNothingBeneathIt) {
  CAppDinkyForm* box = playToTheBonusLettersBox();
  ASSERT_NE(box, nullptr);
  clickOk(box, false);
  expectPlayGoesOn();
}

TEST_F(OneClickTest, OkPressedAndReleasedAFrameApartPressesNothingBeneathIt) {
  CAppDinkyForm* box = playToTheBonusLettersBox();
  ASSERT_NE(box, nullptr);
  clickOk(box, true);
  expectPlayGoesOn();
}

}  // namespace
