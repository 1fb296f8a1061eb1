// The game form's rig: the game art rig with the board's geometry and the
// wheel entries of the 240 x 320 screen, the two wheel models, and a game
// form built by hand (board, keyboard, contestants, caption strip, the four
// buttons and both wheels) over a user form that is not on the stack. The
// form stands in its own puzzles and records the message boxes, game-over
// messages and pause menus it would open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/board/app_board_layout.h"
#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "game/wheel/app_wheel_models.h"
#include "krf/core/krf_metrics.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/menus/krf_menu.h"
#include "tests/game/board/board_rig.h"
#include "tests/support/game_art_fixture.h"

namespace gameformtest {

using krftest::Bytes;

// The board's geometry and the wheels' entries of the 240 x 320 screen.
inline constexpr gametest::LayoutValue kGameLayout[] = {
    {777, 18},  {778, 15},  {779, 13},  {780, 10}, {781, 17}, {782, 44},  // board
    {776, 165}, {775, 104}, {751, 138}, {750, 864}, {749, 16},           // wheels
    {715, 224}, {716, 5},   {717, 116}, {721, 2},   {722, 8},  {723, 9}, {724, 10},
    {757, 140}, {756, 20},  {784, 280},                                   // strip, buttons
};

using boardtest::laidOut;
using boardtest::RandomScript;

class RiggedGameForm : public CAppGameForm {
 public:
  struct Box {
    uint16_t textId;
    std::u16string text;
    uint16_t menu;
  };

  CAppDinkyForm* openMessageBox(uint16_t textId, uint16_t menu) override {
    boxes.push_back({textId, u"", menu});
    return nullptr;
  }
  CAppDinkyForm* openMessageBoxText(const char16_t* text, uint16_t menu) override {
    boxes.push_back({0xFFFF, text ? text : u"", menu});
    return nullptr;
  }
  void openGameOver(uint16_t message) override { gameOvers.push_back(message); }
  void openPauseMenu() override { ++pauseMenus; }
  bool loadPuzzle(char16_t* answer) override {
    const PuzzlePlace at = puzzlePlaceOf(roundType_, roundNumber_, userForm_->stopIndex, userForm_->stopRound);
    places.push_back({at.list, at.subList, at.entry});
    if (!havePuzzle) return false;
    std::copy(puzzle.begin(), puzzle.end(), answer);
    answer[puzzle.size()] = 0;
    std::copy(std::begin(u"PHRASE"), std::end(u"PHRASE"), category_);
    return true;
  }

  // The parts the opening would make, built here without the data set.
  void rig(CKRFApplication* app, CAppUserForm* user, int contestants, uint32_t difficulty) {
    application_ = app;
    userForm_ = user;
    board_ = new CAppGameBoard(this);
    keyboard_ = new CAppGameKeyboard(this);
    keyboard_->create(0, 165);
    playerCount_ = uint8_t(contestants);
    for (int i = 0; i < contestants; ++i) {
      players_[i] = new CAppGamePlayer(this);
      players_[i]->setup(uint32_t(i), i == 0 ? 1 : 0, i == 0 ? 0 : difficulty);
    }
    currentPlayer_ = 0;
    players_[0]->setHighlight(1);
  }
  void rigGadgets() {
    KRFGadgetTemplate strip = CKRFGadgetMarquee::makeTemplate(kCaptionStrip, 0, 140, 240, 20, gametest::kFont);
    captionStrip_ = addOwned<CKRFGadgetMarquee>(strip);
    vowelButton_ = addOwned<CAppGadgetMyButton>(gametest::actionButton(kVowelButton, 100, 280, u"VOWEL"));
    spinButton_ = addOwned<CAppGadgetMyButton>(gametest::actionButton(kSpinButton, 40, 280, u"SPIN"));
    solveButton_ = addOwned<CAppGadgetMyButton>(gametest::actionButton(kSolveButton, 160, 280, u"SOLVE"));
    prizeButton_ = addOwned<CAppGadgetMyButton>(gametest::actionButton(kPrizeButton, 200, 280, u"PRIZE"));
    prizeButton_->setVisible(0);
    bigWheel_ = addOwned<CAppGadgetWheel>(wheelTemplate(kBigWheel));
    smallWheel_ = addOwned<CAppGadgetSmallWheel>(wheelTemplate(kSmallWheel));
  }

  // Field access for the tests.
  void setRound(uint16_t number, uint32_t type) {
    roundNumber_ = number;
    roundType_ = type;
  }
  void setCurrent(uint8_t i) { currentPlayer_ = i; }
  void setTitleRunning(bool on) { titleRunning_ = on ? 1 : 0; }
  void setOverlayState(uint32_t s) { overlayState_ = s; }
  void setEndReason(uint32_t r) { endReason_ = r; }
  void setSolveCountdown(int32_t t) { solveCountdown_ = t; }
  void setBonusVowels(uint8_t n) { bonusVowelsChosen_ = n; }
  void setFirstOfRound3(uint8_t i) { firstPlayerOfRound3_ = i; }
  void setWheelSettle(bool started, int32_t delay) {
    wheelSettleStarted_ = started ? 1 : 0;
    wheelSettleDelay_ = delay;
  }
  void setSpecialOffered(bool on) { specialOffered_ = on ? 1 : 0; }
  void setLettersLeftCheckDue(bool on) { lettersLeftCheckDue_ = on ? 1 : 0; }
  void setJackpot(uint32_t j) { jackpot_ = j; }

  std::vector<Box> boxes;
  std::vector<uint16_t> gameOvers;
  int pauseMenus = 0;
  std::vector<PuzzlePlace> places;
  std::u16string puzzle = laidOut(u"GOOD LUCK");
  bool havePuzzle = true;

 private:
  static KRFGadgetTemplate wheelTemplate(uint16_t id) {
    KRFGadgetTemplate t;
    t.id = id;
    t.x.position = 0;
    t.y.position = 165;
    t.graphic.width = 240;
    t.graphic.height = 104;
    return t;
  }
  template <class G>
  G* addOwned(const KRFGadgetTemplate& t) {
    G* g = new G(this);
    // The handler owns what it took.
    if (addGadget(&t, g) < 0) {
      ADD_FAILURE() << "gadget " << t.id << " not added";
      return nullptr;
    }
    return g;
  }
};

class GameFormTest : public gametest::GameArtTest {
 protected:
  void SetUp() override {
    gametest::GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& v : kGameLayout) app->table.values[v.index] = v.value;
    ASSERT_EQ(AppWheelModelsStart(app.get(), &models), 0);
    headless->setNowMs(1000000);
    app->metrics()->step();
    putForm(CAppGameForm::kFormId, screenForm());
  }
  void TearDown() override {
    game.reset();
    user.reset();
    KRSetRandomSource(nullptr);
    AppWheelModelsStop(&models);
    gametest::GameArtTest::TearDown();
  }

  // A game of one or three contestants at a stop, the form open and active,
  // no round started.
  void start(int contestants = 3, uint32_t difficulty = 1, uint8_t stop = 2, uint8_t stopRound = 1) {
    game.reset();
    user = std::make_unique<CAppUserForm>();
    user->stopIndex = stop;
    user->stopRound = stopRound;
    user->journeyMode = contestants == 1 ? 3 : difficulty;
    newGame(contestants, difficulty);
  }
  // Another game form for the same user (the stop's next game).
  void newGame(int contestants = 3, uint32_t difficulty = 1) {
    game.reset();
    game = std::make_unique<RiggedGameForm>();
    game->setParent(app.get());
    ASSERT_EQ(game->CKRFForm::open(CAppGameForm::kFormId, 0), 0);
    game->rig(app.get(), user.get(), contestants, difficulty);
    game->rigGadgets();
    game->activate();
    ASSERT_TRUE(game->isInteractive());
  }
  // The round of that number started, its title over and its tiles shown.
  void startRound(uint16_t number) {
    game->setRoundNumber(number);
    game->startRound();
    game->setTitleRunning(false);
    game->board()->finishReveals();
  }
  // One frame of the given ticks: the clock, the metrics, the form's tick.
  void frame(uint32_t ticks = 2) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
    game->tick();
  }
  void frames(int n, uint32_t ticks = 2) {
    for (int i = 0; i < n; ++i) frame(ticks);
  }
  CAppGamePlayer* player(int i) const { return game->player(i); }
  // A wheel gadget's spin run on until more than `elapsed` ticks passed.
  void runSpinPast(CAppGadgetWheel* w, uint32_t elapsed) {
    w->setActive(1);
    for (int i = 0; i < 100 && w->spinState().elapsed <= elapsed; ++i) {
      headless->advanceMs(20);
      app->metrics()->step();
      w->update();
    }
    ASSERT_GT(w->spinState().elapsed, elapsed);
  }

  // A frameless full-screen form of 240 x 320 (layout 120 and 160) with no
  // gadgets and no menu.
  static Bytes screenForm() {
    namespace fr = krf_form_resource;
    Bytes b(fr::kHeaderSize + 6, 0);
    for (uint32_t i = 0; i < 8; ++i) krftest::put16(b, fr::kFrameImages + 2 * i, 0xFFFF);
    for (uint32_t i = 0; i < 3; ++i) krftest::put16(b, fr::kTitleImages + 2 * i, 0xFFFF);
    krftest::put16(b, fr::kTitleFont, 0xFFFF);
    krftest::put16(b, fr::kTitleString, 0xFFFF);
    krftest::put8(b, fr::kBackgroundAlpha, 255);
    krftest::put8(b, fr::kFocusAlpha, 255);
    krftest::put16(b, fr::kContentWidth, 120);
    krftest::put16(b, fr::kContentHeight, 160);
    krftest::put16(b, fr::kMenu, 0xFFFF);
    krftest::put16(b, fr::kHeaderSize, 0xFFFF);
    krftest::put16(b, fr::kHeaderSize + 2, 0xFFFF);
    krftest::put16(b, fr::kHeaderSize + 4, 0);
    return b;
  }

  AppWheelModels models;
  std::unique_ptr<CAppUserForm> user;
  std::unique_ptr<RiggedGameForm> game;
};

}  // namespace gameformtest
