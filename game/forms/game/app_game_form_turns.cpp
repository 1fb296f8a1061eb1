// The game form's turns: buttons, power meter and spin, the wedge's outcome,
// letters, the specials, solving, paying and passing the turn.
#include <string>

#include "game/avatars/app_avatar.h"
#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "game/wheel/app_wheel_table.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_resource.h"
#include "layout/app_layout_index.h"

namespace {

// Reads 0 when no layout table is loaded or the index is 868 or above, so geometry worked out from
// it collapses to zero instead of reading past the table.
int16_t L(uint16_t i) { return gKRFLayoutTable && i < 868 ? gKRFLayoutTable->values[i] : 0; }

// Texts.
enum : uint16_t {
  kTextComputerName = 2302,
  kTextPersonName = 2303,
  kTextPersonObject = 2315,
  kTextStartsSolving = 2304,
  kTextSolved = 2305,
  kTextBankrupt = 2306,
  kTextLostTurn = 2307,
  kTextPrizeWon = 2308,
  kTextOneTile = 2309,
  kTextTiles = 2310,
  kTextNoConsonant = 2311,
  kTextNoVowel = 2312,
  kTextNotThere = 2313,
  kTextKeepTurnWon = 2314,
  kTextKeepTurnAsk = 2295,
  kTextMysteryWon = 2370,
  kTextMysteryBankrupt = 2371,
  kTextRstlne = 2377,
  kTextBonusLetters = 2378,
  kTextRoadsideLetterWon = 2451,
  kTextRoadsideWedge = 2452,
  kTextRoadsideLetters = 2453,
  kTextRoadsideSolved = 2454,
  kTextRoadsideSpinAgain = 2456,
};

// Sounds.
enum : uint16_t {
  kSoundBankrupt = 4000,
  kSoundNoVowel = 4002,
  kSoundMiss = 4003,
  kSoundLostTurn = 4004,
  kSoundRoundWon = 4008,
};

// Buffers of the texts.
constexpr size_t kCaptionText = 50;
constexpr size_t kCaptionName = 30;
constexpr size_t kBoxName = 100;
constexpr size_t kAppended = 70;
constexpr size_t kMessage = 100;  // as CAppGameForm::kNamedTextSize
// What the caption strip keeps of a category.
constexpr size_t kCategoryCopy = 40;
// A message shorter than this rises into the strip; a longer one scrolls.
constexpr uint16_t kShortMessage = 40;

// Caption strip commands.
enum : uint32_t {
  kStripWait = 0,
  kStripFade = 1,
  kStripSlideLeft = 2,
  kStripSlideUp = 3,
  kStripSlideRight = 4,
  kStripSlideDown = 5,
  kStripReset = 8,
};

constexpr uint32_t kHold = 200;
constexpr uint32_t kPrizeWedge = kAppWedgePrize, kJackpotWedge = kAppWedgeJackpot, kMysteryWedge = kAppWedgeMystery,
                   kKeepTurnWedge = kAppWedgeKeepTurn, kRoadsideWedge = kAppWedgeRoadside;
constexpr uint32_t kJackpotPerTile = 500;
constexpr uint32_t kMysteryPerTile = 1000;
constexpr uint32_t kMysteryPrize = 10000;
constexpr uint32_t kSolveMinimum = 1000;
constexpr uint32_t kTossUpStep = 1000;
constexpr uint32_t kSpecialGrowth = 300, kJackpotGrowth = 500;
constexpr uint16_t kJackpotPlaque = 607;
// The meter rises until it reaches 100 and falls until it is at 4 or below; stepPowerMeter turns
// it round at these two marks.
constexpr int kPowerTop = 100, kPowerTurn = 4;

bool isVowel(char16_t c) { return CAppGameBoard::isVowel(c); }

}  // namespace

// ---- Values ----------------------------------------------------------------------

void CAppGameForm::countdownText(int32_t ticks, char16_t (&out)[8]) {
  // A second is 100 ticks, rounded down: 5999 ticks read "0:59" and 6000 read "0:60", because
  // minutes are not split off. Zero and negative ticks both read "0:00", and the cap at 99 keeps
  // the two digits within '0' to '9'.
  int32_t seconds = ticks > 0 ? ticks / 100 : 0;
  if (seconds > 99) seconds = 99;
  out[0] = u'0';
  out[1] = u':';
  out[2] = char16_t(u'0' + seconds / 10);
  out[3] = char16_t(u'0' + seconds % 10);
  out[4] = 0;
}

// A wedge's value is either one of the special codes listed here or the amount it pays. A new
// special has to be added to this list, or its code would be multiplied and paid out as money by
// consonantAmount.
bool CAppGameForm::wedgePaysAmount(uint32_t v) {
  switch (v) {
    case kAppWedgeLoseTurn:
    case kAppWedgeBankrupt:
    case kAppWedgePrize:
    case kAppWedgeJackpot:
    case kAppWedgeMystery:
    case kAppWedgeKeepTurn:
    case kAppWedgeRoadside: return false;
    default: return true;
  }
}

// What n tiles of a called consonant pay. Three tiles on the jackpot wedge give 3 * 500 = 1500,
// two tiles on a 700 wedge give 1400, and the other specials give 0, since their reward is handed
// out in callLetter or resolveMystery.
uint32_t CAppGameForm::consonantAmount(uint32_t v, uint8_t n) {
  if (v == kJackpotWedge) return n * kJackpotPerTile;
  return wedgePaysAmount(v) ? v * n : 0;
}

// The jackpot after one spin of the jackpot round. From 5000, a 700 wedge makes it 5700, the prize
// or keep-turn wedge 5300 and the jackpot wedge 5500, while losing the turn or going bankrupt
// leaves it at 5000.
uint32_t CAppGameForm::jackpotAfterSpin(uint32_t jackpot, uint32_t v) {
  if (v == kAppWedgeLoseTurn || v == kAppWedgeBankrupt) return jackpot;
  if (v == kPrizeWedge || v == kKeepTurnWedge) return jackpot + kSpecialGrowth;
  if (v == kJackpotWedge) return jackpot + kJackpotGrowth;
  return jackpot + v;
}

// ---- Texts and sounds ----------------------------------------------------------

void CAppGameForm::textOf(uint16_t id, char16_t* out, size_t n) const {
  // The buffer is emptied before the resource manager is looked up, so a caller gets a terminated
  // empty text when there is no manager. n is the buffer's size in characters.
  if (!out || !n) return;
  out[0] = 0;
  CKRFResourceManager* r = application_ ? application_->resourceManager() : nullptr;
  if (r) r->getString(id, out, int(n));
}

// Player 0 is the person and has a text of its own. The others share one text whose "#n" becomes
// the player's index plus one, so player 1 is shown with the number 2.
void CAppGameForm::nameOf(uint8_t player, char16_t* out, size_t n) const {
  if (player == 0) {
    textOf(kTextPersonName, out, n);
    return;
  }
  textOf(kTextComputerName, out, n);
  const std::u16string number = KRFormatWide(u"%d", int(player) + 1);
  KRStrReplace(out, n, u"#n", number.c_str());
}

void CAppGameForm::playSound(uint16_t id, int volume) {
  if (CKRFAudioManager* a = application_ ? application_->audioManager() : nullptr)
    a->playSample(id, 8, 0, volume, 30, false);
}

// The name is that of currentPlayer_ at the moment of the call. Where the turn is about to pass,
// the text must be built before nextTurn, as resolveMystery does, or it would name the next
// contestant.
void CAppGameForm::namedText(uint16_t textId, char16_t (&message)[kNamedTextSize]) const {
  char16_t name[kBoxName];
  char16_t text[kAppended];
  nameOf(currentPlayer_, name, kBoxName);
  textOf(textId, text, kAppended);
  KRStrCopy(message, name);
  KRStrCat(message, text);
}

CAppDinkyForm* CAppGameForm::openNamedBox(uint16_t textId, uint16_t menu) {
  char16_t message[kMessage];
  namedText(textId, message);
  return openMessageBoxText(message, menu);
}

// The singular text carries no count, so only the plural one has "#n" replaced; "#a" is the letter
// in both. The pose is played only when pose is set and the count is not 1.
void CAppGameForm::showCountMessage(uint8_t n, char16_t letter, bool pose) {
  char16_t text[kCaptionText];
  const char16_t shown[2] = {letter, 0};
  if (n == 1) {
    textOf(kTextOneTile, text, kCaptionText);
  } else {
    textOf(kTextTiles, text, kCaptionText);
    KRStrReplace(text, kCaptionText, u"#n", KRFormatWide(u"%d", int(n)).c_str());
    if (pose) playAvatarPose2();
  }
  KRStrReplace(text, kCaptionText, u"#a", shown);
  showMessage(text, kHold);
}

// ---- The caption strip ---------------------------------------------------------

void CAppGameForm::showCategory(bool now) {
  // categoryShown_ keeps the category from being queued again on each call. showMessage and
  // startPowerMeter clear it because they take the category off the strip, and the next call here
  // then brings it back.
  if (categoryShown_) return;
  if (captionStrip_) {
    // With now set the strip is reset at once and drops what it was showing; otherwise the reset
    // joins the queue, so a message queued earlier plays out before the category replaces it.
    if (now)
      captionStrip_->reset();
    else
      captionStrip_->queueCommand(kStripReset);
    char16_t copy[kCategoryCopy];
    KRStrCopy(copy, category_);
    captionStrip_->queueText(copy);
    captionStrip_->queueCommand(kStripSlideDown, 0);
    captionStrip_->queueCommand(kStripFade, 0, 255);
    captionStrip_->queueCommand(kStripSlideUp, 100);
  }
  categoryShown_ = 1;
}

void CAppGameForm::showMessage(const char16_t* text, uint32_t hold) {
  // Cleared even when there is no strip, so that the next showCategory queues the category again
  // once this message has replaced it.
  categoryShown_ = 0;
  if (!captionStrip_) return;
  char16_t copy[kMessage];
  KRStrCopy(copy, text);
  captionStrip_->queueCommand(kStripReset);
  captionStrip_->queueText(copy);
  // Up to 39 characters slide in, wait for hold and slide out. From 40 on the text runs through
  // sideways in two slides of twice the hold, 400 each for the usual 200, so that a long line can
  // be read to its end.
  if (KRStrLen(copy) < kShortMessage) {
    captionStrip_->queueCommand(kStripSlideDown, 0);
    captionStrip_->queueCommand(kStripFade, 0, 255);
    captionStrip_->queueCommand(kStripSlideUp, 80);
    captionStrip_->queueCommand(kStripWait, hold);
    captionStrip_->queueCommand(kStripSlideUp, 80);
  } else {
    captionStrip_->queueCommand(kStripSlideRight, 0);
    captionStrip_->queueCommand(kStripFade, 0, 255);
    captionStrip_->queueCommand(kStripSlideLeft, 2 * hold);
    captionStrip_->queueCommand(kStripSlideLeft, 2 * hold);
  }
}

// ---- Buttons and the keyboard --------------------------------------------------

bool CAppGameForm::prizeButtonShown() const { return prizeButton_ && prizeButton_->isVisible(); }

// Makes room for the prize button by moving the vowel button half a button width to the left. The
// move is relative, so the early return for a button already shown matters: a second pass would
// push the vowel button further out of the row.
void CAppGameForm::bringInPrizeButton() {
  if (!prizeButton_ || prizeButtonShown()) return;
  if (vowelButton_) {
    vowelButton_->invalidate();
    vowelButton_->moveBy(int16_t(-L(applayout::kPushButtonWidth) / 2));
    vowelButton_->invalidate();
  }
  for (CAppGadgetMyButton* b : {solveButton_, spinButton_}) {
    if (!b) continue;
    b->invalidate();
    b->layout();
    b->invalidate();
  }
  prizeButton_->setVisible(1);
  prizeButton_->layout();
  prizeButton_->invalidate();
}

// The reverse of bringInPrizeButton, with the same half width added back. It does nothing while
// the button is hidden, so callers need not check first and the vowel button cannot be moved back
// twice.
void CAppGameForm::takeOutPrizeButton() {
  if (!prizeButtonShown()) return;
  if (vowelButton_) {
    vowelButton_->invalidate();
    vowelButton_->moveBy(int16_t(L(applayout::kPushButtonWidth) / 2));
    vowelButton_->invalidate();
  }
  for (CAppGadgetMyButton* b : {solveButton_, spinButton_}) {
    if (!b) continue;
    b->invalidate();
    b->layout();
    b->invalidate();
  }
  // The area is marked for redrawing while the button is still visible, and only then is it
  // hidden.
  prizeButton_->invalidate();
  prizeButton_->setVisible(0);
}

// Derives buttons, panels, wheels and menu afresh from the round type, current player, letters
// left and tokens. Call it after those have changed. It also undoes showKeyboard: the keyboard is
// hidden and the contestants' panels become active again, except the computers' in the bonus and
// roadside rounds.
void CAppGameForm::updateButtons() {
  if (keyboard_) keyboard_->setVisible(0);
  if (bigWheel_) bigWheel_->setActive(0);
  const bool soloRound = roundType_ == kBonus || roundType_ == kRoadside;
  for (int i = 0; i < playerCount_; ++i)
    if (players_[i]) players_[i]->setActive(!soloRound || i == 0);

  CAppGamePlayer* person = players_[0];
  const bool personCurrent = currentPlayer_ == 0;
  const bool tossUp = roundType_ == kTossUp;
  const uint8_t personTurns = person ? person->turnsLeft() : 0;
  const bool spin = personCurrent && consonantsLeft_ && !tossUp;
  // A vowel is paid from the round score, so the button needs at least kVowelPrice there; money in
  // the bank does not count. buyVowel relies on this check and subtracts the price without one of
  // its own.
  const bool vowel = personCurrent && vowelsLeft_ && !tossUp && person &&
                     person->roundScore() >= int32_t(kVowelPrice);
  // In a toss-up the person may buzz whoever is current, as long as a turn is left. In other
  // rounds solving needs the person's own turn, and in the bonus and roadside rounds the button
  // stays off.
  const bool solve = tossUp ? personTurns != 0 : personCurrent && personTurns != 0 && !soloRound;
  if (spinButton_) spinButton_->setEnabled(spin);
  if (vowelButton_) vowelButton_->setEnabled(vowel);
  if (solveButton_) solveButton_->setEnabled(solve);
  if (gadgetHandler()) gadgetHandler()->setFocus(spin ? kSpinButton : kSolveButton);

  if (person && person->prizeToken() && prizeButton_) {
    if (personCurrent) {
      bringInPrizeButton();
      // The token calls a consonant on the wedge the last spin left under
      // the pointer: only an amount there pays for it.
      const uint32_t v = wedgeUnderPointer();
      prizeButton_->setEnabled(consonantsLeft_ && wedgePaysAmount(v));
    } else {
      prizeButton_->setEnabled(0);
    }
  }

  // Outside the bonus round the small wheel comes back into play with any spin left over brought
  // to its end. It is made active first because an inactive wheel does not move.
  if (roundType_ != kBonus && smallWheel_) {
    smallWheel_->setActive(1);
    smallWheel_->finishSpin();
  }

  // The menu follows the same state as the buttons: the turn menu on the person's turn, the
  // toss-up menu while the person still has a buzz, and the waiting menu otherwise.
  if (personCurrent && !tossUp)
    setMenu(kMenuTurn);
  else if (personCurrent && tossUp && personTurns != 0)
    setMenu(kMenuTossUp);
  else
    setMenu(kMenuWait);
}

// Clears the field for the keyboard by making the panels and both wheels inactive; updateButtons
// reverses this. It does not choose which keys are live, so callers follow it with a keyboard
// reset for the letters they allow.
void CAppGameForm::showKeyboard() {
  for (int i = 0; i < playerCount_; ++i)
    if (players_[i]) players_[i]->setActive(0);
  if (bigWheel_) bigWheel_->setActive(0);
  if (smallWheel_) smallWheel_->setActive(0);
  if (keyboard_) keyboard_->setVisible(1);
  if (!categoryShown_) showCategory(true);
  setMenu(kMenuWait);
}

// Offers only the kinds of letter that still have a hidden tile, unlike the resets in wheelStopped
// and buyVowel, which open one kind regardless of the board. Without a board neither kind is
// offered.
void CAppGameForm::resetKeyboardForHidden() {
  if (!keyboard_) return;
  const bool consonants = board_ && board_->hasHiddenConsonant();
  const bool vowels = board_ && board_->hasHiddenVowel();
  keyboard_->reset(consonants, vowels, lettersCalled_);
}

// ---- Power meter and spin --------------------------------------------------------

void CAppGameForm::startPowerMeter() {
  // The reset wipes the category from the strip, so its flag is cleared with it; launchWheels can
  // then queue the category again.
  if (captionStrip_) captionStrip_->reset();
  categoryShown_ = 0;
  phase_ = kPhasePower;
  power_ = 0;
  powerRising_ = 1;
  // Every choice but the spin button is locked while the meter runs. The spin button stays as it
  // was until spinWheel disables it.
  if (vowelButton_) vowelButton_->setEnabled(0);
  if (solveButton_) solveButton_->setEnabled(0);
  if (prizeButtonShown()) prizeButton_->setEnabled(0);
  if (captionStrip_) captionStrip_->setSpriteAnimating(0);
}

void CAppGameForm::stepPowerMeter() {
  // The bar's width follows power_, so it is redrawn once at the old length and once at the new.
  // With a power of 50 and a layout width of 200 the rectangle is 100 wide.
  auto redrawBar = [this] {
    redrawRect(L(applayout::kScreenPowerX), L(applayout::kScreenPowerY),
               int16_t(int(power_) * L(applayout::kScreenPowerWidth) / 100), L(applayout::kScreenPowerHeight));
  };
  redrawBar();
  const int step = int(2 * frameTicks(0, 10));
  // Each frame moves the meter by twice the ticks passed. The frame that finds it at 4 or below
  // while falling only turns it round. A rising meter may pass 100 by up to step - 1; as power_ is
  // an int8_t, a step above 28 could overflow it (99 + 28 = 127).
  if (powerRising_) {
    power_ = int8_t(power_ + step);
    if (power_ >= kPowerTop) powerRising_ = 0;
  } else if (power_ <= kPowerTurn) {
    powerRising_ = 1;
  } else {
    power_ = int8_t(power_ - step < 0 ? 0 : power_ - step);
  }
  redrawBar();
  resetIdleFrames();
}

// Starts the spin with the avatars' poses and locks the button. The wheels are set going
// separately by spinSmallWheel and launchWheels, and both use power_, so it must keep its value
// until the big wheel has been spun.
void CAppGameForm::spinWheel() {
  phase_ = kPhaseSpin;
  for (int i = 0; i < playerCount_; ++i) {
    CAppAvatar* a = avatarOf(i);
    if (!a) continue;
    if (i == currentPlayer_)
      a->playSpin();
    else
      a->playPose2();
  }
  if (captionStrip_) captionStrip_->setSpriteAnimating(1);
  if (spinButton_) spinButton_->setEnabled(0);
  setMenu(kMenuSkip);
}

void CAppGameForm::spinSmallWheel() {
  if (smallWheel_) smallWheel_->spin(power_);
}

void CAppGameForm::launchWheels() {
  phase_ = kPhaseWheels;
  // The poses started by spinWheel are ended before the big wheel takes over.
  endAvatarReactions();
  spinBigWheel();
  showCategory(false);
  setMenu(kMenuSkip);
}

void CAppGameForm::spinBigWheel() {
  for (int i = 0; i < playerCount_; ++i)
    if (players_[i]) players_[i]->setActive(0);
  if (smallWheel_) {
    // An inactive wheel does not move: the small wheel's spin is brought to
    // its end first, or it would count as turning for ever and the big
    // wheel's outcome would never come.
    if (smallWheel_->isSpinning()) {
      smallWheel_->setActive(1);
      smallWheel_->finishSpin();
      smallWheel_->update();
    }
    smallWheel_->setActive(0);
  }
  if (keyboard_) keyboard_->setVisible(0);
  if (!bigWheel_) return;
  // Player and mode are set before the spin starts. The mode is 4 in the bonus round and otherwise
  // the number of contestants.
  bigWheel_->setActive(1);
  bigWheel_->setCurrentPlayer(currentPlayer_);
  bigWheel_->setMode(roundType_ == kBonus ? 4 : playerCount_);
  bigWheel_->spin(power_);
}

// ---- The wedge under the pointer -----------------------------------------------

uint32_t CAppGameForm::wedgeUnderPointer() const { return bigWheel_ ? bigWheel_->wedgeAtPointer() : 0; }

void CAppGameForm::redrawJackpotPlaque() {
  CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  // The plaque is as high as its picture; without graphics the height of a text line stands in for
  // it.
  const int16_t h = g ? int16_t(g->getImageHeight(kJackpotPlaque)) : L(applayout::kFontLineHeight);
  redrawRect(L(applayout::kScreenJackpotX), L(applayout::kScreenJackpotY), L(applayout::kScreenJackpotWidth), h);
}

// Settles a spin by the wedge under the pointer. Lose a turn and bankrupt are dealt with first,
// then the bonus and roadside rounds, which reveal letters straight away; what remains is a normal
// spin that waits for a consonant.
void CAppGameForm::wheelStopped() {
  const uint32_t v = wedgeUnderPointer();
  CAppGamePlayer* current = player(currentPlayer_);
  const bool person = currentPlayer_ == 0;

  if (v == kAppWedgeLoseTurn || v == kAppWedgeBankrupt) {
    // In the roadside round these two wedges cost nothing: the person is told to spin again, and
    // neither the turn nor any money is lost.
    if (roundType_ == kRoadside) {
      openMessageBox(kTextRoadsideSpinAgain, kMenuOk);
      updateButtons();
      return;
    }
    char16_t text[kCaptionText];
    char16_t name[kCaptionName];
    if (v == kAppWedgeLoseTurn) {
      textOf(kTextLostTurn, text, kCaptionText);
      nameOf(currentPlayer_, name, kCaptionName);
      if (current) current->setLoseTurnFlash(1);
    } else {
      // Only the person has a prize button on screen, so a computer going bankrupt leaves the row
      // of buttons alone.
      if (current) current->goBankrupt();
      if (person) takeOutPrizeButton();
      textOf(kTextBankrupt, text, kCaptionText);
      // The person is named as the sentence's object ("you"), a computer
      // by its name.
      if (person)
        textOf(kTextPersonObject, name, kCaptionName);
      else
        nameOf(currentPlayer_, name, kCaptionName);
    }
    KRStrReplace(text, kCaptionText, u"#a", name);
    showMessage(text, kHold);
    if (CAppAvatar* a = avatarOf(currentPlayer_)) a->playDismay();
    playSound(v == kAppWedgeLoseTurn ? kSoundLostTurn : kSoundBankrupt);
    // This comes last because nextTurn may move currentPlayer_; the name, the flash and the avatar
    // above must belong to the contestant who spun.
    nextTurn(false);
    return;
  }

  if (roundType_ == kBonus) {
    // The six given letters are both revealed and recorded as called. callLetter later skips
    // exactly six entries to find the letters chosen by the person, so the two places must agree
    // on that number.
    if (board_) board_->revealLetters(u"RSTLNE");
    setLettersCalled(u"RSTLNE");
    phase_ = kPhaseReveal;
    openMessageBox(kTextRstlne, kMenuOk);
    return;
  }
  if (roundType_ == kRoadside) {
    char16_t letters[kLettersCalledMax + 1];
    buildRoadsideLetters(userForm_ ? userForm_->collectedLetters : nullptr, appuser::kLetterSlots, letters);
    // The number of tiles lit by the collected letters is kept because puzzleSolved multiplies the
    // roadside prize by it.
    roadsideLettersLit_ = board_ ? board_->revealLetters(letters) : 0;
    setLettersCalled(letters);
    phase_ = kPhaseReveal;
    openMessageBox(kTextRoadsideLetters, kMenuOk);
    showKeyboard();
    resetKeyboardForHidden();
    return;
  }
  // The jackpot grows as soon as the wheel stops, so the spin counts even if the consonant called
  // next is not on the board.
  if (roundType_ == kJackpot) {
    jackpot_ = jackpotAfterSpin(jackpot_, v);
    redrawJackpotPlaque();
  }
  if (person) {
    if (v == kRoadsideWedge) openMessageBox(kTextRoadsideWedge, kMenuOk);
    showKeyboard();
    if (keyboard_) {
      // Only consonants may be called after a spin. The delete key is off because a single call
      // has no typed text to erase.
      keyboard_->reset(true, false, lettersCalled_);
      keyboard_->disableLetter(kDeleteKey);
    }
  } else {
    updateButtons();
  }
  phase_ = kPhaseConsonant;
  // Opens the way for a jackpot or mystery offer after this spin; a vowel sets the flag to 1 again
  // so that none is made for it.
  specialOffered_ = 0;
}

// ---- Letters ---------------------------------------------------------------------

void CAppGameForm::buyVowel() {
  // The price is taken before a letter is chosen and is not given back if the vowel is missing
  // from the board. The caller must make sure the score covers it, as updateButtons does for the
  // person.
  phase_ = kPhaseVowel;
  if (CAppGamePlayer* p = player(currentPlayer_)) {
    p->setRoundScore(p->roundScore() - int32_t(kVowelPrice));
    p->invalidatePanel();
  }
  if (currentPlayer_ == 0) {
    showKeyboard();
    if (keyboard_) {
      keyboard_->reset(false, true, lettersCalled_);
      keyboard_->disableLetter(kDeleteKey);
    }
  }
  if (spinButton_) spinButton_->setEnabled(0);
}

// What a letter means depends on the phase: a vowel or consonant called, a character typed into
// the solution, or one of the bonus round's choices. In any other phase it is ignored.
void CAppGameForm::callLetter(char16_t c) {
  CAppGamePlayer* current = player(currentPlayer_);
  switch (phase_) {
    case kPhaseVowel:
    case kPhaseConsonant: {
      if (c == kDeleteKey) return;
      // Remembered now because phase_ changes further down, through nextTurn or the reveal, while
      // the kind of letter is still needed.
      const bool vowel = phase_ == kPhaseVowel;
      if (current) current->announceLetter(c);
      // Recorded before the board is asked, so a letter that is not there also counts as called.
      appendLetterCalled(c);
      const uint8_t n = board_ ? board_->revealLetter(c, false) : 0;
      if (n == 0) {
        char16_t text[kCaptionText];
        const char16_t shown[2] = {c, 0};
        textOf(kTextNotThere, text, kCaptionText);
        KRStrReplace(text, kCaptionText, u"#a", shown);
        showMessage(text, kHold);
        if (!vowel) playSound(kSoundMiss);
        // Passing false lets a keep-turn token come into play before the turn is lost.
        nextTurn(false);
      } else {
        // The wedge is read once, before any prize is taken off the wheel, and the pay below uses
        // this value. A vowel counts as 0, so it triggers no special.
        const uint32_t v = vowel ? 0 : (wedgeUnderPointer());
        if (!vowel) {
          // Specials are won only by a consonant that is on the board. The prize and keep-turn
          // wedges lose their prize once won, while the roadside wedge keeps its own and adds one
          // more letter for each hit.
          switch (v) {
            case kPrizeWedge:
              if (current) current->setPrizeToken(1);
              if (bigWheel_) bigWheel_->removeWedgePrize(int(kPrizeWedge));
              openNamedBox(kTextPrizeWon);
              prizeBanner_ = 1;
              break;
            case kMysteryWedge: mysteryLetter_ = c; break;
            case kKeepTurnWedge:
              if (current) current->setKeepTurnToken(1);
              if (bigWheel_) bigWheel_->removeWedgePrize(int(kKeepTurnWedge));
              openNamedBox(kTextKeepTurnWon);
              keepTurnBanner_ = 1;
              break;
            case kRoadsideWedge:
              if (current) current->setRoadsideLettersWon(uint8_t(current->roadsideLettersWon() + 1));
              openNamedBox(kTextRoadsideLetterWon);
              if (currentPlayer_ == 0 && userForm_) userForm_->awardBonusLetter();
              break;
            default: break;
          }
        }
        // On the mystery wedge neither message nor money comes yet: the letter waits in
        // mysteryLetter_ until resolveMystery learns whether the contestant takes the risk.
        if (vowel || v != kMysteryWedge) {
          showCountMessage(n, c, !vowel);
          if (current && !vowel) {
            current->setRoundScore(int32_t(uint32_t(current->roundScore()) + consonantAmount(v, n)));
            current->invalidatePanel();
          }
        }
        // This must stand before the check for a solved board: puzzleSolved ends in
        // kPhaseRoundOver, and setting the reveal phase afterwards would bring the finished round
        // back to life.
        phase_ = kPhaseReveal;
        // A vowel never makes the jackpot or mystery offer.
        specialOffered_ = vowel ? 1 : 0;
        setMenu(kMenuSkip);
        if (board_ && board_->isSolved()) puzzleSolved();
      }
      // A letter just called may have been the last vowel or consonant hidden, so checkLettersLeft
      // is asked for; a solved board needs no such check.
      if (board_ && !board_->isSolved()) lettersLeftCheckDue_ = 1;
      if (currentPlayer_ == 0 && phase_ != kPhaseRoundOver) updateButtons();
      return;
    }
    case kPhaseSolving: {
      if (!board_) return;
      if (c == kDeleteKey) {
        if (board_->backspace()) setMenu(kMenuSolveEmpty);
        return;
      }
      setMenu(kMenuSolveTyped);
      // A true result means the entry goes on. Only when it is false is the board checked against
      // the solution.
      if (board_->typeLetter(c)) return;
      if (board_->isSolved()) {
        puzzleSolved();
      } else if (roundType_ == kBonus || roundType_ == kRoadside) {
        // Wrong: the contestant types again while the time runs.
        board_->clearTyped();
        playSound(kSoundMiss);
        board_->beginSolveEntry();
        setMenu(kMenuSolveEmpty);
      } else {
        solveFailed();
      }
      return;
    }
    case kPhaseBonusLetters: {
      if (c == kDeleteKey) return;
      redrawRect(0, int16_t(L(applayout::kWheelWindowY) + 2), L(applayout::kLogicalWidth),
                 L(applayout::kFontLineHeight));
      appendLetterCalled(c);
      const bool prize = players_[0] && players_[0]->prizeToken();
      // With the prize token the person chooses four consonants instead of three, always with one
      // vowel, and in either order.
      const uint8_t consonantsNeeded = prize ? 4 : 3;
      if (isVowel(c)) {
        ++bonusVowelsChosen_;
        if (keyboard_) keyboard_->disableVowels();
      } else {
        ++bonusConsonantsChosen_;
        if (keyboard_) keyboard_->disableLetter(c);
        // Once the consonants are complete only vowels remain open. If the vowel was chosen
        // earlier, the test below ends the choice at once.
        if (bonusConsonantsChosen_ >= consonantsNeeded && keyboard_) keyboard_->reset(false, true, lettersCalled_);
      }
      if (bonusVowelsChosen_ == 1 && bonusConsonantsChosen_ >= consonantsNeeded) {
        // Skips the six given letters and reveals only the chosen ones: three consonants and a
        // vowel make 10 letters called, and with the prize token there are 11.
        if (board_ && lettersCalledCount_ > 6) board_->revealLetters(lettersCalled_ + 6);
        phase_ = kPhaseReveal;
        updateButtons();
        openMessageBox(kTextBonusLetters, kMenuOk);
      }
      return;
    }
    default: return;
  }
}

// ---- The specials ------------------------------------------------------------------

void CAppGameForm::spendWedgePrize(bool yes) {
  // Spends the token on a consonant without a new spin: it is paid by the amount the last spin
  // left under the pointer. Declining, or having no amount there, leaves the token with the
  // contestant.
  if (!yes) return;
  CAppGamePlayer* current = player(currentPlayer_);
  if (!current || !current->prizeToken()) return;
  // No consonant is called on a wedge without an amount: the token stays.
  if (!wedgePaysAmount(wedgeUnderPointer())) return;
  current->setPrizeToken(0);
  current->invalidatePanel();
  if (currentPlayer_ == 0) {
    showKeyboard();
    if (keyboard_) keyboard_->reset(true, false, lettersCalled_);
    takeOutPrizeButton();
  }
  phase_ = kPhaseConsonant;
}

// Answer to the question nextTurn asks. Yes uses up the token and the same contestant goes on. No
// keeps the token and passes the turn, with true so that nextTurn does not ask the same question
// again.
void CAppGameForm::useTurnPrize(bool yes) {
  if (!yes) {
    nextTurn(true);
    return;
  }
  if (CAppGamePlayer* p = player(currentPlayer_)) {
    p->setKeepTurnToken(0);
    p->invalidatePanel();
  }
  phase_ = kPhaseTurn;
}

void CAppGameForm::beginSolving() {
  phase_ = kPhaseSolving;
  if (currentPlayer_ != 0) {
    openNamedBox(kTextStartsSolving, kMenuSkip);
  } else {
    showKeyboard();
    resetKeyboardForHidden();
    setMenu(kMenuSolveEmpty);
  }
  // A board with nothing left to fill in is settled at once as solved; otherwise the typed entry
  // begins.
  if (board_ && board_->isSolved())
    puzzleSolved();
  else if (board_)
    board_->beginSolveEntry();
  if (spinButton_) spinButton_->setEnabled(0);
  if (vowelButton_) vowelButton_->setEnabled(0);
  solveCountdown_ = kSolveTicks;
  countdownSecondShown_ = 0;
}

// Declining keeps the wedge on the wheel and the turn with the contestant. Accepting removes the
// wedge for good, whether or not the solve succeeds.
void CAppGameForm::answerJackpotOffer(bool yes) {
  if (!yes) {
    phase_ = kPhaseTurn;
    return;
  }
  if (bigWheel_) bigWheel_->removeWedgePrize(int(kJackpotWedge));
  // Claimed only once the solve succeeds (puzzleSolved).
  jackpotAttempt_ = 1;
  beginSolving();
}

void CAppGameForm::resolveMystery(bool take) {
  CAppGamePlayer* current = player(currentPlayer_);
  // Declined, the letter pays 1000 a tile, so three tiles add 3000 to the round score, and the
  // wedge stays on the wheel.
  if (!take) {
    const uint8_t n = board_ ? board_->revealLetter(mysteryLetter_, false) : 0;
    showCountMessage(n, mysteryLetter_, true);
    if (current) {
      current->setRoundScore(int32_t(uint32_t(current->roundScore()) + kMysteryPerTile * n));
      current->invalidatePanel();
    }
    phase_ = kPhaseTurn;
    return;
  }
  if (bigWheel_) bigWheel_->removeWedgePrize(int(kMysteryWedge));
  // One draw of two values decides: 0 wins the prize, anything else means bankruptcy.
  if (KRFRandom(2) == 0) {
    if (current) {
      // The prize goes straight to the bank instead of the round score. The person's win is also
      // flagged so that puzzleSolved can add it to the round's statistics.
      current->setBank(int32_t(uint32_t(current->bank()) + kMysteryPrize));
      current->invalidatePanel();
      if (currentPlayer_ == 0) current->setMysteryPrizeWon(1);
    }
    openNamedBox(kTextMysteryWon);
    phase_ = kPhaseTurn;
    return;
  }
  if (current) current->goBankrupt();
  if (currentPlayer_ == 0) takeOutPrizeButton();
  // The name is the one who went bankrupt, before the turn passes.
  char16_t message[kMessage];
  namedText(kTextMysteryBankrupt, message);
  nextTurn(false);
  openMessageBoxText(message);
  playSound(kSoundBankrupt);
}

// ---- Solving -----------------------------------------------------------------------

void CAppGameForm::startSolve() { beginSolving(); }

// A failed solve costs the turn in the ordinary rounds but ends the game in the bonus and roadside
// rounds. callLetter does not come here for those two, since a wrong entry there may be typed
// again.
void CAppGameForm::solveFailed() {
  if (board_) board_->clearTyped();
  playSound(kSoundMiss);
  if (roundType_ == kBonus) {
    endGame(kEndBonusUnsolved);
    phase_ = kPhaseRoundOver;
    if (userForm_) ++userForm_->stopRound;
  } else if (roundType_ == kRoadside) {
    endGame(kEndRoadsideGivenUp);
    phase_ = kPhaseRoundOver;
  } else {
    nextTurn(false);
  }
}

// Works out what the solver earns, records it in the user's statistics, banks it and ends the
// round. The order matters: the score is set before the messages and statistics use it, and
// banking comes after the last read of the round score.
void CAppGameForm::puzzleSolved() {
  if (board_) board_->showSolution();
  updateButtons();
  CAppGamePlayer* current = player(currentPlayer_);
  const uint32_t wedge = wedgeUnderPointer();
  uint32_t score = current ? uint32_t(current->roundScore()) : 0;
  uint32_t roadsidePrize = 0;
  switch (roundType_) {
    // The first toss-up pays 1000 and the second 2000, from the round number.
    case kTossUp: score = roundNumber_ * kTossUpStep + score; break;
    case kBonus: score += wedge; break;
    case kRoadside:
      // Eight tiles lit by the roadside letters on a 700 wedge make 5600.
      roadsidePrize = roadsideLettersLit_ * wedge;
      score += roadsidePrize;
      break;
    default:
      if (roundType_ == kJackpot && jackpotAttempt_) {
        // The contestant who took the offer solved: the jackpot is won.
        score += jackpot_;
        jackpotClaimed_ = 1;
        jackpotAttempt_ = 0;
      } else if (!jackpotClaimed_) {
        // The minimum replaces only a score of zero: nothing earned becomes 1000, but 300 stays
        // 300.
        score = score == 0 ? kSolveMinimum : score;
      }
      // Once the jackpot has been won, a later round pays its round score
      // as it stands.
      break;
  }
  if (current) {
    current->setRoundScore(int32_t(score));
    current->invalidatePanel();
  }
  if (roundType_ == kBonus) revealPrizeOverlay();
  for (int i = 0; i < playerCount_; ++i)
    if (players_[i]) players_[i]->setShowBank(1);

  if (roundType_ == kRoadside) {
    char16_t text[kBoxName];
    textOf(kTextRoadsideSolved, text, kBoxName);
    KRStrCat(text, CAppFormStats::groupThousands(roadsidePrize).c_str());
    if (CAppDinkyForm* box = openMessageBox(kTextRoadsideSolved, kMenuOk)) box->setText(text);
    if (userForm_)
      for (char16_t& l : userForm_->collectedLetters) l = 0;
  } else if (roundType_ != kBonus) {
    if (!isInteractive()) closeFormsAbove();
    openNamedBox(kTextSolved, kMenuSolved);
  }

  if (currentPlayer_ == 0 && userForm_) {
    // The first main round solved always counts as best when it is round 3; rounds 4 and 5 must
    // beat the score held, and an equal one does not. The roadside letter is awarded for each of
    // these rounds solved, best or not.
    auto bestRound = [this, score, current](bool always) {
      if (always || score > bestRoundScore_) {
        bestRoundDisplay_ = 1;
        launchFireworks();
        bestRoundScore_ = score;
      }
      if (current) current->setRoadsideLettersWon(uint8_t(current->roadsideLettersWon() + 1));
      userForm_->awardBonusLetter();
    };
    switch (roundNumber_) {
      case 1:
      case 2: userForm_->tossUpScores[roundNumber_ - 1] = uint16_t(score); break;
      case 3:
        userForm_->normalRoundScore = score;
        bestRound(true);
        break;
      case 4:
        userForm_->jackpotRoundScore = score;
        bestRound(false);
        break;
      case 5:
        userForm_->mysteryRoundScore = score;
        bestRound(false);
        break;
      case 6: userForm_->bonusRoundScore = score; break;
      default: break;
    }
  }
  // Kept outside the test for the current player, so the person's mystery prize is counted even if
  // a computer solves round 5. It must follow the switch, whose case 5 assigns the score and would
  // overwrite the addition. Clearing the flag keeps it from being added twice.
  if (roundNumber_ == 5 && userForm_ && players_[0] && players_[0]->mysteryPrizeWon()) {
    userForm_->mysteryRoundScore += kMysteryPrize;
    players_[0]->setMysteryPrizeWon(0);
  }
  if (roundNumber_ == kRoadsideRound && userForm_ && players_[0])
    userForm_->roadsideRoundScore = uint32_t(players_[0]->roundScore());

  // Only the solver's round score reaches the bank; what the others earned in this round is lost.
  if (current) current->bankRoundScore();
  for (int i = 0; i < playerCount_; ++i)
    if (i != currentPlayer_ && players_[i]) players_[i]->clearRoundScore();
  playAvatarPose2();
  endRound(true);
}

// ---- Turns and the end of a round --------------------------------------------------

void CAppGameForm::nextTurn(bool prizeSettled) {
  // A jackpot solve that passes the turn (wrong, given up, timed out) has
  // lost the jackpot; its wedge stays off the wheel.
  jackpotAttempt_ = 0;
  // Taken before currentPlayer_ moves on: the token, the used turn and the highlight all belong to
  // the contestant whose turn ends.
  CAppGamePlayer* current = player(currentPlayer_);
  // A keep-turn token halts the passing. The person is asked, while a computer always uses its
  // token at once; no turn is counted as used until the question is settled.
  if (!prizeSettled && current && current->keepTurnToken()) {
    updateButtons();
    phase_ = kPhaseTurn;
    if (currentPlayer_ == 0)
      openMessageBox(kTextKeepTurnAsk, kMenuYesNo);
    else
      useTurnPrize(true);
    return;
  }
  if (current) {
    current->useTurn();
    current->setHighlight(0);
  }
  // A toss-up does not advance currentPlayer_; it goes on while any contestant still has a buzz
  // and is over when none has.
  if (roundType_ == kTossUp) {
    bool buzzLeft = false;
    for (int i = 0; i < playerCount_; ++i)
      if (players_[i] && players_[i]->turnsLeft() != 0) buzzLeft = true;
    if (!buzzLeft)
      roundOver();
    else
      phase_ = kPhaseTurnPassing;
  } else if (playerCount_ <= 1) {
    // A lone contestant keeps playing until the turns run out. The reason is stored before the
    // round is ended, because endRound reads it.
    if (current && current->turnsLeft() == 0) {
      endReason_ = kEndOutOfTurns;
      roundOver();
    } else {
      phase_ = kPhaseTurnPassing;
    }
  } else {
    // Goes round the table: with three contestants, 2 is followed by 0.
    currentPlayer_ = uint8_t((currentPlayer_ + 1) % playerCount_);
    phase_ = kPhaseTurnPassing;
  }
  // Done after the branches above, so the highlight lands on whoever is current now; a lone
  // contestant simply gets it back.
  if (CAppGamePlayer* p = player(currentPlayer_)) p->setHighlight(1);
  updateButtons();
}

// Ends a round nobody solved: no score is banked and no fanfare is played.
void CAppGameForm::roundOver() { endRound(false); }

void CAppGameForm::endRound(bool won) {
  phase_ = kPhaseRoundOver;
  if (!sparkleRunning_) startSparkle();
  // The winning fanfare is for a round the person solved.
  if (won && currentPlayer_ == 0 && endReason_ != kEndOutOfTurns) playSound(kSoundRoundWon, 256);
}

// Each kind is tested only while its flag is still set, so its message appears once, when the last
// hidden letter of that kind has gone. updateButtons reads the same flags to lock the vowel, spin
// and prize buttons.
void CAppGameForm::checkLettersLeft() {
  if (vowelsLeft_) {
    vowelsLeft_ = board_ && board_->hasHiddenVowel() ? 1 : 0;
    if (!vowelsLeft_) {
      openMessageBox(kTextNoVowel);
      playSound(kSoundNoVowel);
    }
  }
  if (consonantsLeft_) {
    consonantsLeft_ = board_ && board_->hasHiddenConsonant() ? 1 : 0;
    if (!consonantsLeft_) openMessageBox(kTextNoConsonant);
  }
  lettersLeftCheckDue_ = 0;
}

void CAppGameForm::refreshAvatarGadgets() {
  // Avatars without a gadget on the form are passed over.
  for (uint16_t id : kAvatarGadgets)
    if (CKRFGadget* g = getGadget(id)) g->invalidate();
}

void CAppGameForm::makePlayerCurrent(uint8_t player) { moveHighlightTo(player); }
