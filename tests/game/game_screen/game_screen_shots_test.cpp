// The game's screens as a player meets them, written as PNG pictures into
// the build tree (screens/<width>x<height>/<game>/, or under the folder
// VANTELO_SCREEN_SHOTS names) at 240 x 320, 480 x 640 and 480 x 800, so they can be looked at
// after every change: a whole game of three contestants played along by
// the person (the round titles, turns, power meter, wheels, letters,
// boxes, the banners, the bonus round and its prize, the pause menu, the
// game over) and the lone game's first rounds. A screen is written once,
// when it has stood still for a moment; the person and the boxes wait
// for that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "game/forms/title/app_alert_form.h"
#include "game/forms/title/app_message_form.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "tests/support/screen_shot.h"
#include "tests/game/play/play_fixture.h"

namespace {

using namespace playtest;

struct Screen {
  int width, height;
};

std::string sizeName(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
void PrintTo(const Screen& s, std::ostream* out) { *out << sizeName(s); }

// Frames a screen stands still before it is written (and before the
// person moves or a box is answered).
constexpr int kSettle = 12;

class GameScreenShots : public PlayTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    driver = std::make_unique<gamedriver::GameDriver>();
    dynamic_cast<host::HeadlessBackend&>(host::backend()).setClientSize(GetParam().width, GetParam().height);
    ASSERT_TRUE(driver->startApp());
    const char* folder = std::getenv("VANTELO_SCREEN_SHOTS");
    const std::string game = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = (folder && *folder ? std::string(folder) : std::string(VANTELO_BUILD_DIR) + "/screens") + "/" +
              sizeName(GetParam()) + "/" + game.substr(0, game.find('/'));
    // The pictures of the last run go, so none of a screen no longer met stays.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    std::filesystem::create_directories(folder_, ec);
    ASSERT_FALSE(ec) << folder_ << ": " << ec.message();
  }

  // What the screen shows, as a file name: the round, the form on top and
  // the game's own pictures over the board.
  std::string screenName() const {
    static const char* const kTypes[] = {"tossup", "round", "jackpot", "mystery", "bonus", "roadside"};
    static const char* const kPhases[] = {"start",   "turn",          "vowel",   "power", "spin",
                                          "wheels",  "consonant",     "reveal",  "solve", "bonus-letters",
                                          "passing", "over",          "bonus-wheel", "before-solve"};
    const F* g = driver->game();
    if (!g) return "no-game";
    const uint16_t top = driver->topFormId();
    if (top == F::kGameOverFormId) return "game-over";
    std::string s = g->playerCount() == 1 ? "alone-" : "";
    s += g->roundType() < std::size(kTypes) ? kTypes[g->roundType()] : "round?";
    const char* phase = g->phase() < std::size(kPhases) ? kPhases[g->phase()] : "phase?";
    if (top == F::kMessageBoxId) {
      const auto* box = dynamic_cast<const CAppDinkyForm*>(driver->topForm());
      const uint16_t text = box ? box->textId() : 0;
      s += "-box-" + (text && text != 0xFFFF ? std::to_string(text) : std::string(phase));
    } else if (top == F::kPauseFormId) {
      s += "-pause";
    } else if (top != F::kFormId) {
      s += "-form-" + std::to_string(top);
    } else {
      s += std::string("-") + phase;
    }
    if (g->titleRunning()) s += "-title";
    if (g->keepTurnBanner()) s += "-free-spin";
    if (g->prizeBanner()) s += "-prize-won";
    if (g->mysteryBanner()) s += "-mystery";
    if (g->bestRoundDisplay()) s += "-best-round";
    if (g->overlayState() != F::kNoOverlay) s += g->overlayState() >= 6 ? "-prize" : "-overlay";
    return s;
  }

  // One frame: the screen written once it has stood still, then the
  // person's move or the box's answer.
  void look(Bonus bonus) {
    const std::string name = screenName();
    if (name != current_) {
      current_ = name;
      still_ = 0;
    }
    if (++still_ == kSettle && written_.insert(name).second) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d-", int(written_.size()));
      const std::string path = folder_ + "/" + number + name + ".png";
      EXPECT_TRUE(screenshot::writePng(path, dynamic_cast<host::HeadlessBackend&>(host::backend()).frame())) << path;
    }
    if (still_ < kSettle) return;
    // The pause menu, once, over the person's first turn of a main round.
    if (name == "round-pause") {
      driver->command(app_commands::kBack);
      return;
    }
    if (!paused_ && name == "round-turn" && driver->game()->currentPlayer() == 0) {
      paused_ = true;
      driver->command(F::kCmdPause);
      return;
    }
    if (!driver->answerMessageBox()) personActs(bonus, Style::kPlayAlong);
  }

  // Plays the open game until done().
  bool play(Bonus bonus, const std::function<bool()>& done, int limit = 60000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!driver->game()) return false;
      driver->frame();
      look(bonus);
    }
    return done();
  }

  std::string folder_, current_;
  bool paused_ = false;
  int still_ = 0;
  std::set<std::string> written_;
};

TEST_P(GameScreenShots, AWholeGameOfThreeContestants) {
  gamedriver::GameSetup setup;
  setup.stop = 4;
  setup.stopRound = 1;
  setup.seed = 32;
  ASSERT_NE(driver->openGame(setup), nullptr);
  ASSERT_TRUE(play(Bonus::kSolve, [&] { return driver->gameOver() && still_ > kSettle; }));
  // The screens every game of three goes through.
  for (const char* screen : {"tossup-start-title", "tossup-turn", "round-turn", "round-power", "round-spin",
                             "round-consonant", "round-pause", "bonus-bonus-letters-overlay", "bonus-over-prize", "game-over"})
    EXPECT_EQ(written_.count(screen), 1u) << screen;
}

TEST_P(GameScreenShots, TheLoneGamesFirstRounds) {
  gamedriver::GameSetup setup;
  setup.contestants = 1;
  setup.stop = 2;
  setup.stopRound = 1;
  setup.seed = 5;
  ASSERT_NE(driver->openGame(setup), nullptr);
  ASSERT_TRUE(play(Bonus::kGiveUp, [&] { return driver->game() && driver->game()->roundType() == F::kJackpot; }));
  EXPECT_EQ(written_.count("alone-round-turn"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, GameScreenShots,
                         ::testing::Values(Screen{240, 320}, Screen{480, 640}, Screen{480, 800}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return "M" + sizeName(info.param); });

}  // namespace
