// The game form's data, its round sequence, the phase machine its tick runs,
// how pen, keys, buttons and soft-key commands reach it, and the game's end.
#include "game/forms/game/app_game_form.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "game/avatars/app_avatar.h"
#include "game/board/app_game_board.h"
#include "game/board/app_puzzle_db.h"
#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"

static_assert(CAppGameForm::kCollectedMax >= appuser::kLetterSlots,
              "the letters called hold every letter the user form can collect");
static_assert(CAppGameForm::kLettersCalledMax < 256, "the count is 8-bit");

namespace {

int16_t layout(uint16_t i) { return CAppGameForm::layoutAt(i); }

// Texts.
enum : uint16_t {
  kTextBonusIntro = 2375,
  kTextBonusSpin = 2376,
  kTextJackpotOffer = 2293,
  kTextMysteryOffer = 2299,
  kTextRoadsideTimeUp = 2455,
  kTextPuzzleMissing = 2372,
};

// The game-over message of each end reason (1 to 6).
constexpr uint16_t kEndMessages[] = {0, 2340, 2342, 2341, 2343, 2460, kTextPuzzleMissing};
static_assert(std::size(kEndMessages) == CAppGameForm::kEndPuzzleMissing + 1);

// The journey's round counter once a stop's first or second game is over.
constexpr uint8_t kFirstGameOver = 7, kStopOver = 13;

// Wedge values of the specials the reveal phase offers.
constexpr uint32_t kWedgeJackpot = 2, kWedgeMystery = 3;

bool turning(const CAppGadgetWheel* w) {
  return w && w->isSpinning() && w->spinState().elapsed > CAppGameForm::kSpinGraceTicks;
}

}  // namespace

CAppGameForm::CAppGameForm() : fireworks_(this) { setName(kClassName); }

CKRFObject* CAppGameForm::make() { return new (std::nothrow) CAppGameForm(); }

// ---- Rounds ------------------------------------------------------------------

CAppGameForm* CAppGameForm::openGame(CKRFFormHandler* forms, uint8_t stop, bool secondGame, int contestants,
                                     uint32_t skill) {
  CAppUserForm* user = forms ? AppFindUserForm(forms) : nullptr;
  if (!user) return nullptr;
  user->journeyMode = contestants == 1 ? 3 : std::min<uint32_t>(skill, 2);
  user->stopIndex = stop;
  user->stopRound = secondGame ? 7 : 1;
  user->resumeSavedGame = 0;
  auto* game = new (std::nothrow) CAppGameForm();
  if (!game) return nullptr;
  // A failing open deletes the form.
  if (forms->openForm(kFormId, game, 0) < 0) return nullptr;
  return game;
}

bool CAppGameForm::roundTypeOf(uint16_t roundNumber, uint32_t* roundType, int* wheelLayout) {
  // Wheel layout -1: the toss-ups leave the wheel as it is.
  static constexpr struct {
    uint32_t type;
    int layout;
  } kRounds[] = {{kTossUp, -1}, {kTossUp, -1}, {kNormal, 1}, {kJackpot, 2}, {kMystery, 3}, {kBonus, 4}};
  if (roundNumber >= 1 && roundNumber <= kBonusRound) {
    *roundType = kRounds[roundNumber - 1].type;
    *wheelLayout = kRounds[roundNumber - 1].layout;
    return true;
  }
  if (roundNumber == kRoadsideRound) {
    *roundType = kRoadside;
    *wheelLayout = 0;
    return true;
  }
  return false;
}

void CAppGameForm::startRound() {
  jackpot_ = 0;
  jackpotAttempt_ = 0;
  bestRoundDisplay_ = 0;

  uint32_t type = 0;
  int wheelLayout = -1;
  if (!roundTypeOf(roundNumber_, &type, &wheelLayout)) {
    endGame(kEndAfterBonus);
    return;
  }
  roundType_ = type;
  if (wheelLayout >= 0 && bigWheel_) bigWheel_->setRound(wheelLayout);
  if (roundNumber_ == kFirstMainRound) firstPlayerOfRound3_ = currentPlayer_;
  if (roundType_ == kJackpot) jackpot_ = kJackpotStart;
  if (roundNumber_ == kRoadsideRound) wheelSettleStarted_ = 0;

  if (roundType_ == kBonus) {
    bonusVowelsChosen_ = 0;
    bonusConsonantsChosen_ = 0;
    const uint8_t best = leader();
    moveHighlightTo(best);
    CAppGamePlayer* p = player(best);
    if (p && !p->human()) {
      endGame(kEndComputerLeads);
      if (userForm_) ++userForm_->stopRound;
      return;
    }
  }

  lettersCalledCount_ = 0;
  lettersCalled_[0] = 0;
  categoryShown_ = 0;
  consonantsLeft_ = 1;
  vowelsLeft_ = 1;
  if (captionStrip_) captionStrip_->reset();

  char16_t answer[apppuz::kAnswerSize] = {};
  static_assert(apppuz::kAnswerSize >= 53);
  // A puzzle that is missing, or that the board cannot lay out or that
  // leaves it without a tile, is no round to play.
  if (!loadPuzzle(answer) || !board_ || board_->setPuzzle(answer) < 0 || board_->tileCount() == 0) {
    endForMissingPuzzle();
    return;
  }
  board_->setRandomReveal(roundType_ == kTossUp);

  setMenu(currentPlayer_ == 0 ? kMenuTurn : kMenuWait);
  arrangeRound();

  updateButtons();
  phase_ = kPhaseRoundStart;
  startSparkle();
  titleRunning_ = 1;
  startRoundTitle();
}

CAppGameForm::PuzzlePlace CAppGameForm::puzzlePlaceOf(uint32_t roundType, uint16_t roundNumber, int32_t stopIndex,
                                                       uint32_t stopRound) {
  PuzzlePlace at;
  if (roundType == kRoadside) {
    // Rounded toward zero: stop 0 also gives sub-list 0.
    at.list = 10;
    at.subList = (stopIndex - 1) / 2;
    at.entry = 0;
  } else {
    at.list = stopIndex;
    at.subList = stopRound > 6 ? 1 : 0;
    at.entry = int32_t(roundNumber) - 1;
  }
  return at;
}

bool CAppGameForm::loadPuzzle(char16_t* out) {
  CAppApplication* app = dynamic_cast<CAppApplication*>(application_);
  CQuestionDB* db = app ? app->puzzleDatabase() : nullptr;
  if (!db || !userForm_) return false;
  const PuzzlePlace at = puzzlePlaceOf(roundType_, roundNumber_, userForm_->stopIndex, userForm_->stopRound);
  const int32_t id = db->getPuzzleId(at.list, at.subList, at.entry);
  // A listed puzzle that is not there, or does not read, is none.
  if (id == -1 || !db->hasPuzzle(id)) return false;
  char16_t answer[apppuz::kAnswerSize] = {};
  if (db->getPuzzle(id, answer, category_) < 0) return false;
  std::copy(std::begin(answer), std::end(answer), out);
  return true;
}

void CAppGameForm::arrangeRound() {
  const bool three = playerCount_ == 3;
  switch (roundType_) {
    case kTossUp:
      for (int i = 0; i < playerCount_; ++i) setTurns(i, 1);
      if (gadgetHandler()) gadgetHandler()->setFocus(kSolveButton);
      setMenu(kMenuTossUp);
      break;
    case kBonus:
      setTurns(currentPlayer_, 1);
      if (CAppGamePlayer* p = player(currentPlayer_)) p->setCentred(1);
      if (three) hideComputers();
      anchorPersonAvatar(layout(applayout::kPlayerPanelX) + layout(applayout::kPlayerPanelWidth) +
                         layout(applayout::kScreenAvatarX));
      if (smallWheel_) smallWheel_->setActive(0);
      openMessageBox(kTextBonusIntro, kMenuSkip);
      break;
    case kRoadside:
      moveHighlightTo(0);
      if (three) hideComputers();
      if (CAppGamePlayer* p = player(0)) p->setCentred(0);
      anchorPersonAvatar(layout(applayout::kPlayerPanelX) + layout(applayout::kScreenAvatarX));
      break;
    default:
      if (!three) {
        setTurns(0, kTurnsAlone);
      } else {
        for (int i = 0; i < playerCount_; ++i) setTurns(i, kTurnsUnlimited);
        moveHighlightTo(uint8_t((firstPlayerOfRound3_ + roundNumber_ - kFirstMainRound) % 3));
      }
      break;
  }
}

void CAppGameForm::setTurns(int i, uint8_t turns) {
  if (CAppGamePlayer* p = player(i)) {
    p->setTurnsLeft(turns);
    p->invalidateTurns();
  }
}

void CAppGameForm::hideComputers() {
  for (int i = 1; i < 3; ++i) {
    if (CKRFGadget* g = getGadget(kAvatarGadgets[i])) {
      g->invalidate();
      g->setVisible(0);
    }
    if (CAppGamePlayer* p = player(i)) p->setActive(0);
  }
}

void CAppGameForm::anchorPersonAvatar(int16_t x) {
  if (!getGadget(kAvatarGadgets[0])) return;
  KRFAnchor ax;
  ax.position = x;
  KRFAnchor ay;
  ay.position = layout(applayout::kScreenAvatarY);
  setGadgetAnchors(kAvatarGadgets[0], ax, ay);
}

void CAppGameForm::startRoadsideRound() {
  if (CAppAvatar* a = avatarOf(0)) a->endReaction();
  roundNumber_ = kRoadsideRound;
  overlayState_ = kNoOverlay;
  startRound();
}

// ---- The end of a game -------------------------------------------------------

void CAppGameForm::endForMissingPuzzle() {
  if (board_) board_->clear();
  // Nothing is left to call on an empty board.
  vowelsLeft_ = consonantsLeft_ = 0;
  category_[0] = 0;
  if (captionStrip_) captionStrip_->reset();
  phase_ = kPhaseRoundOver;
  if (userForm_) {
    if (roundType_ == kRoadside) {
      // The stop is over; the letters collected stay for the next one.
      userForm_->roadsideDone = 1;
    } else {
      // While a game is played the counter is 1 to 6 in the stop's first
      // game and 7 to 12 in its second.
      userForm_->stopRound = userForm_->stopRound >= kFirstGameOver ? kStopOver : kFirstGameOver;
    }
  }
  endGame(kEndPuzzleMissing);
}

void CAppGameForm::endGame(uint32_t reason) {
  endReason_ = reason;
  updateButtons();
  // Over the game-over screen nothing on the game screen can be pressed:
  // no button stays lit.
  for (CAppGadgetMyButton* b : {spinButton_, vowelButton_, solveButton_, prizeButton_})
    if (b) {
      b->setEnabled(0);
      b->invalidate();
    }
  if (board_) board_->showSolution();

  // The roadside round is played on the form of a game that has already
  // ended and been counted: giving it up ends nothing more.
  if (roundType_ != kRoadside && statisticsRecorded_ == 0) recordStatistics();
  if (reason == kEndRoadsideGivenUp && userForm_) {
    std::fill(std::begin(userForm_->collectedLetters), std::end(userForm_->collectedLetters), char16_t(0));
  }

  openGameOver(reason < std::size(kEndMessages) ? kEndMessages[reason] : 0);
}

void CAppGameForm::openGameOver(uint16_t message) {
  CKRFFormHandler* forms = formHandler();
  if (!forms) return;
  auto* over = new (std::nothrow) CAppGameOverForm();
  if (!over) return;
  // A failing open deletes the form.
  if (forms->openForm(kGameOverFormId, over, 0) < 0) return;
  over->setMessage(message);
}

void CAppGameForm::recordStatistics() {
  ++statisticsRecorded_;
  CAppGamePlayer* person = player(0);
  if (!userForm_ || !person) return;
  CAppUserForm& u = *userForm_;
  const uint32_t bank = uint32_t(person->bank());
  u.totalWinnings += bank;
  // Which game of the stop ended comes from the round counter (the first
  // game ends at 3 to 7, the second at 9 to 13), not from the first game's
  // winnings, which may well be 0.
  if (!isSecondGameOfStop(u.stopRound)) {
    u.firstGameWinnings = bank;
  } else {
    const uint32_t stop = u.firstGameWinnings + bank;
    if (stop > u.bestStopWinnings) u.bestStopWinnings = stop;
    u.firstGameWinnings = 0;
  }
  u.gameWinnings = bank;
  if (u.gameWinnings > u.bestGameWinnings) u.bestGameWinnings = u.gameWinnings;
  if (playerCount_ == 3) {
    for (int i = 1; i < 3; ++i)
      if (CAppGamePlayer* p = player(i)) u.computerBanks[i - 1] = uint32_t(p->bank());
  }
  u.lettersWon = person->roadsideLettersWon();
}

// ---- The phase machine ---------------------------------------------------------

int CAppGameForm::tick() {
  redrawOverlaysOnChange();
  if (paused_) return 2;

  for (int i = 0; i < playerCount_; ++i)
    if (players_[i]) players_[i]->tick();
  if (CAppAvatar* a = avatarOf(0)) a->tick();
  if (playerCount_ == 3) {
    for (int i = 1; i < 3; ++i)
      if (CAppAvatar* a = avatarOf(i)) a->tick();
  }

  stepSparkle();
  if (overlayState_ != kNoOverlay) animatePrizeOverlay();

  switch (phase_) {
    case kPhaseRoundStart: stepRoundStart(); break;
    case kPhaseTurn: stepTurn(); break;
    case kPhasePower: stepPowerMeter(); break;
    case kPhaseSpin:
      if (isInteractive()) {
        CAppAvatar* a = avatarOf(currentPlayer_);
        if (!a || !a->isSpinning()) launchWheels();
      }
      break;
    case kPhaseWheels: stepWheels(); break;
    case kPhaseReveal: stepReveal(); break;
    case kPhaseSolving: stepSolving(); break;
    case kPhaseTurnPassing:
      if (!anyoneAnnouncing()) phase_ = kPhaseTurn;
      break;
    case kPhaseRoundOver: stepRoundOver(); break;
    case kPhaseBonusWheel:
      if (overlayState_ == 3) wheelStopped();
      break;
    case kPhaseBeforeSolve: stepBeforeSolve(); break;
    default:  // the letter choices wait for callLetter
      break;
  }
  redrawOverlaysOnChange();
  return 2;
}

void CAppGameForm::stepRoundStart() {
  if (titleRunning_) {
    animateRoundTitle();
    return;
  }
  if (board_ && !board_->isIdle()) {
    board_->tick();
    return;
  }
  if (roundType_ == kBonus) {
    if (!isInteractive()) closeFormsAbove();
    openMessageBox(kTextBonusSpin, kMenuBonusSpin);
    startPowerMeter();
  } else if (roundType_ == kRoadside) {
    startPowerMeter();
  } else {
    phase_ = kPhaseTurn;
  }
}

void CAppGameForm::stepTurn() {
  if (!categoryShown_) showCategory(false);
  if (roundType_ != kTossUp || !board_) return;
  board_->tick();
  // Nobody buzzed before the puzzle uncovered itself.
  if (board_->isSolved()) roundOver();
}

void CAppGameForm::stepWheels() {
  if (!isInteractive()) return;
  if (turning(smallWheel_) || turning(bigWheel_)) return;
  if (!wheelSettleStarted_) {
    wheelSettleStarted_ = 1;
    wheelSettleDelay_ = kWheelSettleTicks;
    return;
  }
  wheelSettleDelay_ -= int32_t(frameTicks(0, 20));
  if (wheelSettleDelay_ >= 1) return;
  wheelSettleStarted_ = 0;
  wheelSettleDelay_ = 0;
  if (roundType_ == kBonus) {
    openPrizeOverlay();
    phase_ = kPhaseBonusWheel;
  } else {
    wheelStopped();
  }
}

void CAppGameForm::stepReveal() {
  if (board_) board_->tick();
  resetIdleFrames();
  if (board_ && !board_->isIdle()) return;
  CAppGamePlayer* current = player(currentPlayer_);
  const bool announcing = current && current->isAnnouncing();
  if (!isInteractive() || announcing) {
    // The letters-chosen box need not be closed before the solve.
    if (roundType_ == kBonus && bonusVowelsChosen_ > 0) {
      updateButtons();
      phase_ = kPhaseBeforeSolve;
    }
    return;
  }
  if (board_ && board_->isSolved()) {
    puzzleSolved();
    return;
  }
  if (roundType_ == kBonus) {
    updateButtons();
    phase_ = kPhaseBeforeSolve;
    return;
  }
  if (roundType_ == kRoadside) {
    phase_ = kPhaseBeforeSolve;
    return;
  }
  if (lettersLeftCheckDue_) {
    checkLettersLeft();
    updateButtons();
    return;
  }
  const uint32_t wedge = bigWheel_ ? bigWheel_->wedgeAtPointer() : 0;
  const bool person = current && current->human();
  if (wedge == kWedgeJackpot && !specialOffered_) {
    specialOffered_ = 1;
    if (person)
      openMessageBox(kTextJackpotOffer, kMenuYesNo);
    else
      answerJackpotOffer(false);
    return;
  }
  if (wedge == kWedgeMystery && !specialOffered_) {
    specialOffered_ = 1;
    if (person) {
      openMessageBox(kTextMysteryOffer, kMenuYesNo);
      mysteryBanner_ = 1;
    } else {
      resolveMystery(true);
    }
    return;
  }
  phase_ = kPhaseTurn;
  endAvatarReactions();
}

void CAppGameForm::stepSolving() {
  solveCountdown_ -= int32_t(frameTicks(0, 20));
  redrawRect(0, int16_t(layout(applayout::kWheelWindowY) + 2), layout(applayout::kLogicalWidth),
             layout(applayout::kFontLineHeight));
  resetIdleFrames();
  if (solveCountdown_ >= 1) return;
  if (roundType_ == kBonus) {
    endGame(kEndBonusUnsolved);
    phase_ = kPhaseRoundOver;
    if (userForm_) ++userForm_->stopRound;
  } else if (roundType_ == kRoadside) {
    // Time ran out: the collected letters stay for the next roadside round.
    updateButtons();
    if (board_) board_->showSolution();
    phase_ = kPhaseRoundOver;
    openMessageBox(kTextRoadsideTimeUp, kMenuOk);
  } else {
    if (board_) board_->clearTyped();
    nextTurn(false);
  }
}

void CAppGameForm::stepRoundOver() {
  if (!anyoneAnnouncing() && isInteractive() && (roundType_ != kBonus || overlayState_ == 8)) {
    if (endReason_ == kEndNone) {
      for (int i = 0; i < playerCount_; ++i)
        if (players_[i]) players_[i]->setShowBank(0);
      ++roundNumber_;
      if (userForm_) ++userForm_->stopRound;
      startRound();
    } else {
      endGame(endReason_);
    }
  }
  if (!bestRoundDisplay_) return;
  redrawRect(layout(applayout::kScreenTitleX),
             int16_t(layout(applayout::kScreenTitleY) + layout(applayout::kScreenTitleLine1)),
             layout(applayout::kScreenTitleWidth), layout(applayout::kScreenTitleTextHeight));
  fireworks_.tick();
  fireworkCountdown_ -= int32_t(frameTicks(1, 20));
  if (fireworkCountdown_ < 0) launchFireworks();
}

void CAppGameForm::stepBeforeSolve() {
  if (roundType_ == kBonus && bonusVowelsChosen_ == 0) {
    if (!isInteractive()) return;
    showKeyboard();
    if (keyboard_) {
      keyboard_->reset(true, false, lettersCalled_);
      keyboard_->disableLetter(kDeleteKey);
    }
    phase_ = kPhaseBonusLetters;
    return;
  }
  closeFormsAbove();
  startSolve();
}

// ---- Input -------------------------------------------------------------------------

int CAppGameForm::applySkipRule() {
  // The board's solve entry is no reveal to hurry: finishing it would end
  // the entry, and the next letter typed would fail the solve.
  const bool revealing = board_ && !board_->isIdle() && board_->state() != CAppGameBoard::kSolveEntry;
  if ((phase_ == kPhaseRoundStart || roundType_ != kTossUp) && revealing) {
    skipRoundTitle();
    board_->finishReveals();
    return 1;
  }
  if (phase_ == kPhaseWheels && turning(bigWheel_)) {
    bigWheel_->finishSpin();
    if (smallWheel_) smallWheel_->finishSpin();
    return 1;
  }
  return 2;
}

bool CAppGameForm::buttonEnabled(CAppGadgetMyButton* b) { return b && b->isEnabled(); }

int CAppGameForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!event || event->type != kKRFGadgetEventButton) return 2;
  if (applySkipRule() == 1) return 1;
  const uint16_t id = event->gadgetId;
  if (id != kVowelButton && id != kSpinButton && id != kSolveButton && id != kPrizeButton) return 2;
  skipRoundTitle();
  if (board_) board_->finishReveals();
  switch (id) {
    case kVowelButton: {
      CAppGamePlayer* p = player(currentPlayer_);
      if (phase_ == kPhaseTurn && buttonEnabled(vowelButton_) && p && p->roundScore() >= int32_t(kVowelPrice))
        buyVowel();
      break;
    }
    case kSpinButton:
      if (phase_ == kPhaseTurn && buttonEnabled(spinButton_))
        startPowerMeter();
      else if (phase_ == kPhasePower)
        spinWheel();
      break;
    case kSolveButton:
      if (phase_ == kPhaseTurn && buttonEnabled(solveButton_)) {
        moveHighlightTo(0);
        startSolve();
      }
      break;
    case kPrizeButton:
      if (phase_ == kPhaseTurn && buttonEnabled(prizeButton_)) spendWedgePrize(true);
      break;
  }
  return 1;
}

int CAppGameForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (!event || event->kind != kKRFMenuCommand) return 2;
  int result = 2;
  switch (event->commandId) {
    case kCmdPress: {
      KRFGadgetEvent press;
      press.type = kKRFGadgetEventButton;
      press.gadgetId = gadgetHandler() ? gadgetHandler()->getFocusId() : 0xFFFF;
      handleControlEvent(&press);
      break;
    }
    case kCmdPause: pause(); break;
    case kCmdSkip:
      result = applySkipRule();
      if (phase_ == kPhaseReveal) {
        if (board_) board_->finishReveals();
        if (captionStrip_) captionStrip_->reset();
        if (CAppGamePlayer* p = player(currentPlayer_)) {
          p->stopAnnouncing();
          setMenu(p->human() ? kMenuTurn : kMenuWait);
        }
        result = 1;
      } else if (phase_ == kPhaseSpin) {
        launchWheels();
        if (bigWheel_) bigWheel_->finishSpin();
        if (smallWheel_) smallWheel_->finishSpin();
        result = 1;
      }
      break;
    case kCmdGiveUp:
      if (phase_ == kPhaseSolving) solveFailed();
      break;
    case kCmdDelete:
      if (phase_ == kPhaseSolving && board_ && board_->backspace()) setMenu(kMenuSolveEmpty);
      break;
  }
  if (result == 2 && application_) result = application_->handleCommandEvent(event);
  return result;
}

void CAppGameForm::pause() {
  paused_ = 1;
  if (bigWheel_) bigWheel_->setPaused(1);
  if (smallWheel_) smallWheel_->setPaused(1);
  openPauseMenu();
}

void CAppGameForm::openPauseMenu() {
  CKRFFormHandler* forms = formHandler();
  if (!forms) return;
  auto* menu = new (std::nothrow) CAppAlertForm();
  if (menu) forms->openForm(kPauseFormId, menu, 0);
}

int CAppGameForm::handleKeyEvent(KRFKeyEvent* event) {
  if (!event) return 2;
  if (keyboard_ && keyboard_->isVisible() && keyboard_->handleKey(*event) == 1) return 1;
  return applySkipRule();
}

int CAppGameForm::handlePenEvent(KRFPenEvent* event) {
  if (!event) return 2;
  if (keyboard_ && keyboard_->isVisible() && keyboard_->handlePen(*event) == 1) return 1;
  if (event->kind == 1) {
    penPressed_ = 1;
    return 2;
  }
  if (event->kind == 0 && penPressed_) {
    penPressed_ = 0;
    return applySkipRule();
  }
  return 2;
}

// ---- Shared helpers ------------------------------------------------------------

bool CAppGameForm::appendLetterCalled(char16_t c) {
  if (lettersCalledCount_ >= kLettersCalledMax) return false;
  lettersCalled_[lettersCalledCount_++] = c;
  lettersCalled_[lettersCalledCount_] = 0;
  return true;
}

void CAppGameForm::setLettersCalled(const char16_t* text) {
  lettersCalledCount_ = 0;
  lettersCalled_[0] = 0;
  for (; text && *text && lettersCalledCount_ < kLettersCalledMax; ++text) appendLetterCalled(*text);
}

uint8_t CAppGameForm::buildRoadsideLetters(const char16_t* collected, uint32_t slots, char16_t* out) {
  uint8_t n = 0;
  for (; n < kRoadsideGivenLength; ++n) out[n] = kRoadsideGiven[n];
  const uint32_t most = std::min<uint32_t>(slots, kCollectedMax);
  for (uint32_t k = 0; collected && k < most && collected[k]; ++k) out[n++] = collected[k];
  out[n] = 0;
  return n;
}

CKRFFormHandler* CAppGameForm::formHandler() const {
  CKRFUI* ui = application_ ? application_->userInterface() : nullptr;
  return ui ? ui->formHandler() : nullptr;
}

CAppDinkyForm* CAppGameForm::openMessageBox(uint16_t textId, uint16_t menu) {
  CAppDinkyForm* box = openDinky(menu);
  if (box) box->setTextId(textId);
  return box;
}

CAppDinkyForm* CAppGameForm::openMessageBoxText(const char16_t* text, uint16_t menu) {
  CAppDinkyForm* box = openDinky(menu);
  if (box) box->setText(text);
  return box;
}

CAppDinkyForm* CAppGameForm::openDinky(uint16_t menu) {
  CKRFFormHandler* forms = formHandler();
  if (!forms) return nullptr;
  auto* box = new (std::nothrow) CAppDinkyForm();
  if (!box) return nullptr;
  // A failing open deletes the form.
  if (forms->openForm(kMessageBoxId, box, 0) < 0) return nullptr;
  if (menu != 0xFFFF) box->setMenu(menu);
  return box;
}

void CAppGameForm::closeFormsAbove() {
  if (CKRFFormHandler* forms = formHandler()) forms->closeFormsAbove(kFormId, 0);
}

int16_t CAppGameForm::layoutAt(uint16_t i) {
  constexpr uint16_t kEntries = sizeof(KRFLayoutTable::values) / sizeof(KRFLayoutTable::values[0]);
  return gKRFLayoutTable && i < kEntries ? gKRFLayoutTable->values[i] : 0;
}

uint32_t CAppGameForm::frameTicks(uint32_t min, uint32_t max) const {
  CKRFMetrics* m = application_ ? application_->metrics() : nullptr;
  return m ? m->getFrameTicks(min, max) : min;
}

void CAppGameForm::resetIdleFrames() {
  if (application_) application_->resetIdleFrames();
}

void CAppGameForm::redrawRect(int16_t x, int16_t y, int16_t w, int16_t h) {
  invalidateContentRect(KRRect{x, y, w, h});
}

CAppAvatar* CAppGameForm::avatarOf(int player) const {
  if (!userForm_ || player < 0 || player >= playerCount_) return nullptr;
  return userForm_->contestantAvatar(uint32_t(player));
}

void CAppGameForm::endAvatarReactions() {
  for (int i = 0; i < playerCount_; ++i)
    if (CAppAvatar* a = avatarOf(i)) a->endReaction();
}

void CAppGameForm::playAvatarPose2() {
  for (int i = 0; i < playerCount_; ++i)
    if (CAppAvatar* a = avatarOf(i)) a->playPose2();
}

bool CAppGameForm::anyoneAnnouncing() const {
  for (int i = 0; i < playerCount_; ++i)
    if (players_[i] && players_[i]->isAnnouncing()) return true;
  return false;
}

bool CAppGameForm::isBoardIdle() const { return !board_ || board_->isIdle(); }

uint8_t CAppGameForm::leader() const {
  uint8_t best = 0;
  for (uint8_t i = 1; i < playerCount_; ++i) {
    if (players_[i] && players_[best] && uint32_t(players_[i]->bank()) > uint32_t(players_[best]->bank())) best = i;
  }
  return best;
}

void CAppGameForm::moveHighlightTo(uint8_t player) {
  if (player >= playerCount_) return;
  if (CAppGamePlayer* p = this->player(currentPlayer_)) p->setHighlight(0);
  currentPlayer_ = player;
  if (CAppGamePlayer* p = this->player(currentPlayer_)) p->setHighlight(1);
}

CAppGadgetMyButton* CAppGameForm::button(uint16_t id) const {
  switch (id) {
    case kVowelButton: return vowelButton_;
    case kSpinButton: return spinButton_;
    case kSolveButton: return solveButton_;
    case kPrizeButton: return prizeButton_;
    default: return nullptr;
  }
}
