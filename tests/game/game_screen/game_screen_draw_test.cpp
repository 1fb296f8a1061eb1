// The game screen drawn over the built data set, read back from the frame
// in each offered screen size: the lone game's shadowed turns stay one
// text, a panel redrawn while the wheels turn keeps its money, no button
// stays lit over the game-over screen, and the help pages share one place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/forms/game/app_game_form.h"
#include "game/forms/title/app_alert_form.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_player.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "tests/support/game_driver.h"

namespace {

using F = CAppGameForm;

struct Screen {
  int width, height;
};
constexpr Screen kScreens[] = {{240, 320}, {480, 640}, {480, 800}};
// The text's white and the shadow's black, as their glyphs' inner pixels
// show them.
bool light(uint16_t p) { return (p >> 11) >= 20 && ((p >> 5) & 63) >= 40 && (p & 31) >= 20; }
bool dark(uint16_t p) { return (p >> 11) <= 3 && ((p >> 5) & 63) <= 7 && (p & 31) <= 3; }

int16_t L(int index) { return F::layoutAt(uint16_t(index)); }

class GameScreenDraw : public ::testing::Test {
 protected:
  void TearDown() override { driver.reset(); }
  bool start(const Screen& s) {
    driver.reset();  // one application at a time
    driver = std::make_unique<gamedriver::GameDriver>();
    dynamic_cast<host::HeadlessBackend&>(host::backend()).setClientSize(s.width, s.height);
    return driver->startApp();
  }
  // A game at the stop, played on to the first turn with the game form
  // on top and nothing moving.
  F* openAtTurn(int contestants, uint8_t stopRound) {
    gamedriver::GameSetup setup;
    setup.contestants = contestants;
    setup.stop = 2;
    setup.stopRound = stopRound;
    if (!driver->openGame(setup)) return nullptr;
    driver->runUntil([&] {
      F* g = driver->game();
      return g && g->phase() == F::kPhaseTurn && !g->titleRunning() && driver->topForm() == g;
    });
    for (int i = 0; i < 30; ++i) driver->frame();
    return driver->game();
  }
  const host::HeadlessBackend::Frame& frame() const {
    return dynamic_cast<host::HeadlessBackend&>(host::backend()).frame();
  }
  // The last column of the rectangle with a pixel of the kind, -1 for none.
  int lastColumnWith(const KRRect& r, bool (*kind)(uint16_t)) const {
    const auto& f = frame();
    for (int x = r.x + r.width - 1; x >= r.x; --x)
      for (int y = r.y; y < r.y + r.height; ++y)
        if (x < f.width && y < f.height && kind(f.at(x, y))) return x;
    return -1;
  }
  int countOf(const KRRect& r, bool (*kind)(uint16_t)) const {
    const auto& f = frame();
    int n = 0;
    for (int y = r.y; y < r.y + r.height && y < f.height; ++y)
      for (int x = r.x; x < r.x + r.width && x < f.width; ++x) n += kind(f.at(x, y));
    return n;
  }

  std::unique_ptr<gamedriver::GameDriver> driver;
};

TEST_F(GameScreenDraw, TheLoneGamesTurnsShadowLiesUnderItsOwnText) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_TRUE(start(s));
    F* g = openAtTurn(1, 1);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->playerCount(), 1);
    ASSERT_LT(g->player(0)->turnsLeft(), 10);
    const KRRect turns = g->player(0)->turnsRect();
    const int text = lastColumnWith(turns, light), shadow = lastColumnWith(turns, dark);
    ASSERT_GE(text, 0);
    ASSERT_GE(shadow, 0);
    // The shadow ends with the text's last glyph, one shadow step right of it.
    EXPECT_LE(shadow, text + L(760) + 1);
    EXPECT_GE(shadow, text);
  }
}

TEST_F(GameScreenDraw, APanelRedrawnWhileTheWheelsTurnKeepsItsMoney) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_TRUE(start(s));
    F* g = openAtTurn(3, 4);
    ASSERT_NE(g, nullptr);
    CAppGamePlayer* current = g->player(g->currentPlayer());
    ASSERT_NE(current, nullptr);
    current->setRoundScore(1200);
    g->invalidate();
    driver->frame();
    const KRRect panel = current->panelRect();
    const int before = countOf(panel, light);
    ASSERT_GT(before, 0) << "the money on the panel";
    g->launchWheels();
    ASSERT_EQ(g->phase(), F::kPhaseWheels);
    ASSERT_FALSE(current->active());
    g->invalidate();
    driver->frame();
    EXPECT_GT(countOf(panel, light), before / 2);
  }
}

// The wheels draw themselves again only when they change: the power bar
// and its label, drawn over the wheels' window, show whole while the meter
// runs and leave the window as it was when it stops.
TEST_F(GameScreenDraw, ThePowerBarComesAndGoesWhole) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_TRUE(start(s));
    F* g = openAtTurn(1, 1);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver->runUntil([&] { return g->phase() == F::kPhaseTurn && driver->topForm() == g; }));
    const KRRect label = g->powerLabelRect();
    const KRRect bar{int16_t(g->contentRect.x + L(755)), int16_t(g->contentRect.y + L(754)), L(752), L(753)};
    auto pixels = [&](const KRRect& r) {
      std::vector<uint16_t> out;
      const auto& f = frame();
      for (int y = r.y; y < r.y + r.height && y < f.height; ++y)
        for (int x = r.x; x < r.x + r.width && x < f.width; ++x) out.push_back(f.at(x, y));
      return out;
    };
    const std::vector<uint16_t> labelBefore = pixels(label), barBefore = pixels(bar);
    ASSERT_EQ(countOf(label, light), 0);
    driver->press(F::kSpinButton);
    ASSERT_TRUE(driver->runUntil([&] { return g->phase() == F::kPhasePower && g->power() >= 30; }, 200));
    const std::vector<uint16_t> labelShown = pixels(label);
    EXPECT_GT(countOf(label, light), 0) << "the label";
    EXPECT_NE(pixels(bar), barBefore) << "the bar";
    // The label stays whole while the bar fills.
    driver->frame();
    EXPECT_EQ(pixels(label), labelShown);
    driver->press(F::kSpinButton);
    driver->frame();
    ASSERT_EQ(g->phase(), F::kPhaseSpin);
    EXPECT_EQ(pixels(label), labelBefore);
    EXPECT_EQ(pixels(bar), barBefore);
  }
}

TEST_F(GameScreenDraw, NoButtonStaysLitOverTheGameOverScreen) {
  ASSERT_TRUE(start(kScreens[0]));
  F* g = openAtTurn(3, 4);
  ASSERT_NE(g, nullptr);
  // The person's turn, the spin button lit.
  ASSERT_TRUE(driver->runUntil([&] {
    return g->phase() == F::kPhaseTurn && g->currentPlayer() == 0 && driver->topForm() == g;
  }));
  ASSERT_TRUE(g->button(F::kSpinButton)->isEnabled());
  g->endGame(F::kEndOutOfTurns);
  EXPECT_TRUE(driver->gameOver());
  for (uint16_t id : {F::kSpinButton, F::kVowelButton, F::kSolveButton, F::kPrizeButton})
    if (CAppGadgetMyButton* b = g->button(id)) EXPECT_FALSE(b->isEnabled()) << id;
}

TEST_F(GameScreenDraw, TheHelpPagesStandAtOnePlace) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_TRUE(start(s));
    CKRFFormHandler* forms = driver->forms();
    int bottom = -1;
    for (uint16_t page : {app_forms::kHelpPage1, app_forms::kHelpPage2, app_forms::kHelpPage3}) {
      auto* box = new CAppAlertForm;
      ASSERT_GE(forms->openForm(page, box, 0), 0) << page;
      const int b = box->frameRect.y + box->frameRect.height;
      if (bottom < 0) bottom = b;
      EXPECT_EQ(b, bottom) << "page " << page;
      forms->closeForm(page);
      forms->processClosedForms();
    }
  }
}

}  // namespace
