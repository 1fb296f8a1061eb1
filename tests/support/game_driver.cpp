/*
 * Plays the game application from test code over a headless backend. startApp brings up the user
 * form, openGame puts a game form above it, and runUntil then steps frames and answers message
 * boxes until a condition holds. Input goes in as gadget events, menu commands or window messages,
 * and the accessors read the state back from the open forms. The random generator is static and so
 * shared by all drivers; each start or new game reseeds it, which makes a run repeatable.
 */
#include "tests/support/game_driver.h"

#include "game/board/app_game_board.h"
#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/players/app_game_player.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_device.h"
#include "tests/support/app_started.h"

namespace gamedriver {

uint32_t Random::state = 1;
uint64_t Random::draws = 0;

// A linear congruential step that relies on 32-bit wrap-around; bits 16 to 30 are returned, giving
// 0 to 32767. From state 1 the new state is 1103527590 and the draw is 16838.
int Random::draw() {
  ++draws;
  state = state * 1103515245u + 12345u;
  return int((state >> 16) & 0x7FFF);
}

void Random::use(uint32_t seed) {
  state = seed;
  draws = 0;
  KRSetRandomSource(&Random::draw);
}

void Random::release() { KRSetRandomSource(nullptr); }

namespace {

constexpr uint16_t kUserFormId = 1190;
constexpr uint16_t kButtonPressed = 1;

}  // namespace

GameDriver::GameDriver(int width, int height) : started_(std::make_unique<AppStarted>(width, height)) {}

// The application stops first, while the random source it may draw from is still installed.
GameDriver::~GameDriver() {
  started_.reset();
  Random::release();
}

bool GameDriver::startApp(uint32_t seed) {
  Random::use(seed);
  if (started_->start() < 0) return false;
  // The first user is created and made current over the next two steps.
  app()->tick();
  app()->tick();
  return user() != nullptr;
}

CAppApplication* GameDriver::app() const { return started_->app(); }
host::HeadlessBackend* GameDriver::backend() const { return started_->backend(); }
CKRFFormHandler* GameDriver::forms() const { return app() ? started_->forms() : nullptr; }

// The form is looked up on each call, so a closed game gives null and not a stale pointer.
CAppGameForm* GameDriver::game() const {
  CKRFFormHandler* f = forms();
  return f ? dynamic_cast<CAppGameForm*>(f->findForm(CAppGameForm::kFormId)) : nullptr;
}

CAppUserForm* GameDriver::user() const {
  CKRFFormHandler* f = forms();
  return f ? dynamic_cast<CAppUserForm*>(f->findForm(kUserFormId)) : nullptr;
}

CKRFForm* GameDriver::topForm() const { return forms() ? forms()->getTopForm() : nullptr; }
uint16_t GameDriver::topFormId() const { return forms() ? forms()->getTopFormId() : 0xFFFF; }

bool GameDriver::gameOver() const { return forms() && forms()->findForm(CAppGameOverForm::kFormId) != nullptr; }

// Reseeding here makes the game independent of the draws made since the start. The user form must
// already exist, as it takes the setup; one contestant gives journeyMode 3 whatever the
// difficulty.
CAppGameForm* GameDriver::openGame(const GameSetup& setup) {
  CAppUserForm* u = user();
  if (!u) return nullptr;
  Random::use(setup.seed);
  u->stopIndex = setup.stop;
  u->stopRound = setup.stopRound;
  u->journeyMode = setup.contestants == 1 ? 3 : setup.difficulty;
  u->resumeSavedGame = 0;
  forms()->closeFormsAbove(kUserFormId, 0);
  CKRFForm* form = dynamic_cast<CKRFForm*>(app()->createByName(CAppGameForm::kClassName));
  if (!form || forms()->openForm(CAppGameForm::kFormId, form, 0) < 0) return nullptr;
  // The loading panel closes and the game form takes the first activation.
  frame();
  frame();
  return game();
}

// One tick is 10 ms, and the clock moves before the step so that the step sees the new time. The
// application must be started.
void GameDriver::frame(uint32_t ticks) {
  started_->backend()->advanceMs(uint64_t(ticks) * 10);
  app()->step();
  if (drawFrames) app()->drawFrame();
  ++frames_;
}

// The condition is tested again after a box is answered, because the answer alone may fulfil it; a
// frame more could then step past that state. A limit of 0 still tests it.
bool GameDriver::runUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    answerMessageBox();
    if (done()) return true;
    frame();
  }
  return done();
}

// Goes straight to the game form even when another form lies above it; pressOnTop respects the
// stacking.
void GameDriver::press(uint16_t buttonId) {
  CAppGameForm* g = game();
  if (!g) return;
  KRFGadgetEvent e;
  e.gadgetId = buttonId;
  e.type = kButtonPressed;
  g->handleControlEvent(&e);
}

void GameDriver::command(uint16_t commandId) {
  CKRFForm* top = topForm();
  if (!top) return;
  KRFMenuCommandEvent e;
  e.kind = kKRFMenuCommand;
  e.commandId = commandId;
  e.menuId = top->menuId();
  top->handleCommandEvent(&e);
}

int GameDriver::message(uint32_t message, uint32_t wParam, uint32_t lParam) {
  KRFWindowMessage m{host::kMainWindow, message, wParam, lParam};
  return app() ? app()->handleSystemEvent(&m) : 2;
}

// The low word is the repeat count of 1; on release, bits 30 and 31 mark a key that was down and
// is now going up.
void GameDriver::key(uint16_t code) {
  message(wm::KEYDOWN, code, 1);
  message(wm::KEYUP, code, 1 | (3u << 30));
}

void GameDriver::type(char16_t c) { message(wm::CHAR, c, 1); }

bool GameDriver::pressOnTop(uint16_t gadgetId) {
  CKRFForm* top = topForm();
  if (!top) return false;
  KRFGadgetEvent e;
  e.gadgetId = gadgetId;
  e.type = kButtonPressed;
  return top->handleControlEvent(&e) == 1;
}

// The settings are closed before between runs, so it finds the files with neither the application
// nor the database open. The random state is not reseeded, unlike in startApp.
bool GameDriver::restartApp(const std::function<void()>& between) {
  started_->stop();
  KRClosePreferences();
  if (between) between();
  if (started_->start() < 0) return false;
  frame();
  frame();
  return user() != nullptr;
}

const std::string& GameDriver::saveFolder() const { return started_->saveFolder(); }

// Game, phase, player and cursor are read again for each letter, since typing one may change them.
// The guard of 60 ends the loop if the cursor stops moving.
int GameDriver::typeSolution() {
  int typed = 0;
  for (int guard = 0; guard < 60; ++guard) {
    CAppGameForm* g = game();
    if (!g || g->phase() != CAppGameForm::kPhaseSolving || g->currentPlayer() != 0) break;
    if (topForm() != g) break;
    const CAppGameBoard* board = g->board();
    const CAppGameBoardTile* tile = board ? board->tile(board->entryCursor()) : nullptr;
    if (!tile) break;
    type(tile->letter());
    ++typed;
  }
  return typed;
}

// In a toss-up the current player need not be 0; in other rounds it must be. True means that
// solving began, not that every letter was typed.
bool GameDriver::solveNow() {
  CAppGameForm* g = game();
  if (!g || topForm() != g || g->phase() != CAppGameForm::kPhaseTurn) return false;
  const bool tossUp = g->roundType() == CAppGameForm::kTossUp;
  if (!tossUp && g->currentPlayer() != 0) return false;
  press(CAppGameForm::kSolveButton);
  if (g->phase() != CAppGameForm::kPhaseSolving) return false;
  typeSolution();
  return true;
}

bool GameDriver::answerMessageBox() {
  CAppDinkyForm* box = dynamic_cast<CAppDinkyForm*>(topForm());
  if (!box || box->isClosing()) {
    boxWaited_ = 0;
    return false;
  }
  // A box left waiting has a count above 0, so it is recorded once and not on each call.
  if (boxWaited_ == 0) boxes_.push_back(box->textId());
  const uint16_t text = box->textId();
  uint16_t answer = 0;
  switch (box->menuId()) {
    case CAppDinkyForm::kMenuYesNo: {
      bool yes = false;
      switch (text) {
        case CAppDinkyForm::kJackpotOffer: yes = answers.jackpot; break;
        case CAppDinkyForm::kKeepTurn: yes = answers.keepTurn; break;
        case CAppDinkyForm::kMysteryOffer: yes = answers.mystery; break;
        case CAppDinkyForm::kWedgePrize: yes = answers.wedgePrize; break;
        default: break;
      }
      answer = yes ? app_commands::kYes : app_commands::kNo;
      break;
    }
    case CAppDinkyForm::kMenuSpin:
      answer = app_commands::kSpin;
      break;
    case CAppDinkyForm::kMenuSkip:
      // The round title goes at once; a computer solving types on.
      if (text == CAppDinkyForm::kRoundTitle || ++boxWaited_ > boxPatience) answer = app_commands::kSkip;
      break;
    default:
      answer = app_commands::kOk;
      break;
  }
  // No answer means that a skip box is still waiting: with boxPatience at 3, three calls return
  // false and the fourth sends kSkip.
  if (!answer) return false;
  command(answer);
  boxWaited_ = 0;
  return true;
}

int32_t GameDriver::bank(int player) const {
  const CAppGameForm* g = game();
  const CAppGamePlayer* p = g ? g->player(player) : nullptr;
  return p ? p->bank() : 0;
}

uint32_t GameDriver::endReason() const { return game() ? game()->endReason() : 0; }

std::u16string GameDriver::lettersCalled() const {
  return game() && game()->lettersCalled() ? std::u16string(game()->lettersCalled()) : std::u16string();
}

// Gives one character per tile, in the order of boardAnswer, so the two texts compare index by
// index. A typed tile shows the letter entered, which may differ from the right one.
std::u16string GameDriver::boardShown() const {
  std::u16string out;
  const CAppGameBoard* board = game() ? game()->board() : nullptr;
  for (uint32_t i = 0; board && i < board->tileCount(); ++i) {
    const CAppGameBoardTile* t = board->tile(i);
    if (t->state() == CAppGameBoardTile::kShown) out.push_back(t->letter());
    else if (t->state() == CAppGameBoardTile::kTyped) out.push_back(t->shownLetter());
    else out.push_back(u'_');
  }
  return out;
}

std::u16string GameDriver::boardAnswer() const {
  std::u16string out;
  const CAppGameBoard* board = game() ? game()->board() : nullptr;
  for (uint32_t i = 0; board && i < board->tileCount(); ++i) out.push_back(board->tile(i)->letter());
  return out;
}

bool GameDriver::storeGame() {
  CAppUserForm* u = user();
  CAppGameForm* g = game();
  if (!u || !g) return false;
  storedRandom_ = Random::state;
  return u->storeForm(0, g) >= 0;
}

// Needs an earlier storeGame on this driver for the random state. That state is put back last, so
// draws made while the form opens and is restored do not shift the resumed game's sequence.
CAppGameForm* GameDriver::resumeGame() {
  CAppUserForm* u = user();
  if (!u || !u->hasSavedGame()) return nullptr;
  forms()->closeFormsAbove(kUserFormId, 0);
  // The closed forms go on the next step.
  frame();
  u->resumeSavedGame = 1;
  CKRFForm* form = dynamic_cast<CKRFForm*>(app()->createByName(CAppGameForm::kClassName));
  if (!form || forms()->openForm(CAppGameForm::kFormId, form, 0) < 0) return nullptr;
  if (u->restoreForm(0, form, true) < 0) return nullptr;
  u->resumeSavedGame = 0;
  Random::state = storedRandom_;
  return game();
}

}  // namespace gamedriver
