// The game form opened over the data set the build wrote, as the journey
// map opens it: its gadgets, its contestants, its round from the journey's
// round counter, what it loads, and what closing gives back. With
// VANTELO_SCREEN_SHOTS naming a folder, the screens a player sees are
// written there as PNG pictures at 240 x 320, 480 x 640 and 480 x 800.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_graphics.h"
#include "tests/support/app_started.h"
#include "tests/support/screen_shot.h"

namespace {

using F = CAppGameForm;
constexpr uint16_t kUserForm = 1190;

// The sets the game screen loads for itself.
constexpr uint16_t kScreenSets[] = {2, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 123};

class GameOpen : public ::testing::Test {
 protected:
  void begin(int width = 240, int height = 320) {
    started = std::make_unique<AppStarted>(width, height);
    ASSERT_EQ(started->start(), 0);
    started->app()->tick();
    started->app()->tick();
    ASSERT_NE(user(), nullptr);
  }
  void TearDown() override { started.reset(); }

  CKRFFormHandler* forms() const { return started->forms(); }
  CAppUserForm* user() const { return dynamic_cast<CAppUserForm*>(forms()->findForm(kUserForm)); }
  F* game() const { return dynamic_cast<F*>(forms()->findForm(F::kFormId)); }
  CKRFGraphics* graphics() const { return started->app()->graphics(); }

  // A new game at a stop, opened over the user form.
  F* open(uint32_t mode = 1, uint8_t stop = 2, uint8_t stopRound = 1) {
    user()->stopIndex = stop;
    user()->stopRound = stopRound;
    user()->journeyMode = mode;
    user()->resumeSavedGame = 0;
    forms()->closeFormsAbove(kUserForm, 0);
    forms()->processClosedForms();
    CKRFForm* form = dynamic_cast<CKRFForm*>(started->app()->createByName(F::kClassName));
    EXPECT_NE(form, nullptr);
    if (!form || forms()->openForm(F::kFormId, form, 0) < 0) return nullptr;
    frame();
    frame();
    return game();
  }
  void frame(uint32_t ticks = 2) {
    started->backend()->advanceMs(uint64_t(ticks) * 10);
    started->app()->step();
    started->app()->drawFrame();
  }
  // The frame on screen as a PNG picture in the shots folder.
  void shot(const std::string& name) {
    EXPECT_TRUE(WriteScreenShot(started->backend()->frame(), name)) << name;
  }

  std::unique_ptr<AppStarted> started;
};

TEST_F(GameOpen, ThreeContestantsGetTheirGadgetsAndTheFirstRound) {
  begin();
  F* g = open(1, 2, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->playerCount(), 3);
  for (int i = 0; i < 3; ++i) ASSERT_NE(g->player(i), nullptr) << i;
  EXPECT_TRUE(g->player(0)->human());
  EXPECT_FALSE(g->player(1)->human());
  EXPECT_TRUE(g->player(0)->highlighted());
  for (uint16_t id : {F::kCaptionStrip, F::kVowelButton, F::kSpinButton, F::kSolveButton, F::kPrizeButton,
                      F::kBigWheel, F::kSmallWheel, uint16_t(3001), uint16_t(3002), uint16_t(3003)}) {
    KRRect r;
    EXPECT_TRUE(g->getGadgetRect(id, &r)) << id;
  }
  EXPECT_FALSE(g->isGadgetVisible(F::kPrizeButton));
  // The focus runs spin, vowel, solve, prize and round again.
  EXPECT_EQ(g->getGadgetNeighbour(F::kSpinButton, kKRFRight), F::kVowelButton);
  EXPECT_EQ(g->getGadgetNeighbour(F::kVowelButton, kKRFRight), F::kSolveButton);
  EXPECT_EQ(g->getGadgetNeighbour(F::kSolveButton, kKRFRight), F::kPrizeButton);
  EXPECT_EQ(g->getGadgetNeighbour(F::kPrizeButton, kKRFRight), F::kSpinButton);
  EXPECT_EQ(g->getGadgetNeighbour(F::kSpinButton, kKRFLeft), F::kPrizeButton);
  // The row: vowel centred, spin to its left, solve to its right.
  KRRect vowel, spin, solve;
  ASSERT_TRUE(g->getGadgetRect(F::kVowelButton, &vowel));
  ASSERT_TRUE(g->getGadgetRect(F::kSpinButton, &spin));
  ASSERT_TRUE(g->getGadgetRect(F::kSolveButton, &solve));
  EXPECT_EQ(vowel.x + vowel.width / 2, graphics()->getScreenWidth() / 2);
  EXPECT_EQ(spin.x + spin.width, vowel.x);
  EXPECT_EQ(solve.x, vowel.x + vowel.width);
  // A new stop's first game: round 1, and its toss-up scores cleared.
  EXPECT_EQ(g->roundNumber(), 1);
  EXPECT_FALSE(g->isFresh());
  EXPECT_EQ(g->heldImages() & (F::kHeldBackdrop | F::kHeldWheelBackdrop | F::kBackdropBuilt),
            F::kHeldBackdrop | F::kHeldWheelBackdrop | F::kBackdropBuilt);
  for (uint16_t set : kScreenSets) EXPECT_TRUE(g->holdsSet(set)) << set;
  // The loading panel has gone.
  EXPECT_EQ(forms()->findForm(1341), nullptr);
}

TEST_F(GameOpen, TheRoundComesFromTheJourneysRoundCounter) {
  begin();
  const struct {
    uint32_t mode;
    uint8_t stopRound;
    uint16_t round;
    uint8_t stopRoundAfter;
  } cases[] = {{1, 0, 1, 1}, {1, 4, 4, 4}, {1, 7, 1, 7}, {1, 11, 5, 11},
               {3, 0, 3, 3}, {3, 1, 3, 3}, {3, 7, 3, 9}, {3, 5, 5, 5}};
  for (const auto& c : cases) {
    F* g = open(c.mode, 3, c.stopRound);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->roundNumber(), c.round) << int(c.stopRound) << " mode " << c.mode;
    EXPECT_EQ(user()->stopRound, c.stopRoundAfter) << int(c.stopRound) << " mode " << c.mode;
    EXPECT_EQ(g->playerCount(), c.mode == 3 ? 1 : 3);
  }
}

TEST_F(GameOpen, ClosingGivesBackWhatOpeningTook) {
  begin();
  auto loadedSets = [&]() {
    std::vector<bool> loaded;
    for (int set = 0; set < 200; ++set) loaded.push_back(graphics()->isBlobSetLoaded(set));
    return loaded;
  };
  // The title closes first, as the game opens over the user form alone.
  forms()->closeFormsAbove(kUserForm, 0);
  frame();
  forms()->processClosedForms();
  const std::vector<bool> before = loadedSets();
  const bool backdropBefore = graphics()->isPlaneLoaded(1), wheelBackdropBefore = graphics()->isPlaneLoaded(4);
  for (int round = 0; round < 2; ++round) {
    F* g = open(1, uint8_t(2 + round), 1);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(graphics()->isPlaneLoaded(1));
    EXPECT_TRUE(graphics()->isPlaneLoaded(4));
    forms()->closeFormsAbove(kUserForm, 0);
    frame();
    forms()->processClosedForms();
    EXPECT_EQ(game(), nullptr);
    const std::vector<bool> after = loadedSets();
    for (size_t set = 0; set < after.size(); ++set)
      EXPECT_EQ(after[set], before[set]) << "set " << set << " after game " << round;
    EXPECT_EQ(graphics()->isPlaneLoaded(1), backdropBefore);
    EXPECT_EQ(graphics()->isPlaneLoaded(4), wheelBackdropBefore);
  }
}

TEST_F(GameOpen, ScreensAPlayerSees) {
  const struct {
    int width, height;
  } screens[] = {{240, 320}, {480, 640}, {480, 800}};
  for (const auto& screen : screens) {
    begin(screen.width, screen.height);
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    // The jackpot round of stop 4: its title flying in, then the turn.
    F* g = open(1, 4, 4);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 70; ++i) frame();
    shot(size + "-title");
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_FALSE(g->titleRunning());
    shot(size + "-turn");
    // The wheel turning.
    g->bigWheel()->setActive(1);
    g->bigWheel()->spin(60);
    for (int i = 0; i < 30; ++i) frame();
    shot(size + "-spin");
    g->bigWheel()->finishSpin();
    frame();
    // The bonus prize overlay opening, and shown at last.
    g->openPrizeOverlay();
    for (int i = 0; i < 30; ++i) frame();
    shot(size + "-overlay-open");
    for (int i = 0; i < 200; ++i) frame();
    g->revealPrizeOverlay();
    for (int i = 0; i < 400; ++i) frame();
    shot(size + "-overlay-prize");
    started.reset();
  }
}

}  // namespace
