// A game in progress written to a stream and read back: the game form's own
// fields, then the board, the keyboard and every contestant. The same list
// measures, writes and reads. A record read is checked before anything of
// it is used: every index must name something that exists, and a record
// that fails is refused whole.
#include <cstddef>
#include <new>

#include "game/avatars/app_avatar.h"
#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_template.h"

namespace {

constexpr const char* kSource = "app_form_game";
constexpr uint16_t kMinVersion = 1;

// Entry n of the current layout table (0 outside it).
int16_t L(int index) { return CAppGameForm::layoutAt(uint16_t(index)); }

// The overlay's pictures run from 796 to 823.
constexpr uint16_t kFirstOverlayPicture = 796, kLastOverlayPicture = 823;

}  // namespace

// The game form's own fields of a saved game, in their order.
struct CAppGameForm::SavedFields {
  uint32_t phase = 0;
  uint8_t playerCount = 0;
  uint8_t currentPlayer = 0;
  uint16_t letters[CAppGameForm::kSavedLetters] = {};
  uint8_t letterCount = 0;
  uint32_t roundType = 0;
  uint16_t roundNumber = 0;
  uint8_t vowelsLeft = 0;
  uint8_t consonantsLeft = 0;
  uint8_t bonusVowels = 0;
  uint8_t bonusConsonants = 0;
  uint32_t endReason = 0;
  uint32_t solveCountdown = 0;
  uint8_t secondShown = 0;
  uint16_t category[CAppGameForm::kCategoryLength] = {};
  uint16_t jackpot = 0;
  uint8_t titleRunning = 0;
  uint32_t overlayState = 0;
  uint32_t overlayTimer = 0;
  uint16_t overlayPicture = 0;
  uint8_t overlayFrame = 0;
  uint16_t overlayX = 0;
  uint16_t overlayY = 0;
  uint8_t roadsideLit = 0;
  uint8_t bestRound = 0;
  uint32_t bestScore = 0;
};

namespace {

using SavedFields = CAppGameForm::SavedFields;

// The fields one after the other; the first failing one is the status.
KRStatus transfer(KRStream* s, SavedFields& f) {
  KRStatus st = 0;
  auto step = [&](KRStatus r) {
    if (st >= 0 && r < 0) st = r;
    return st >= 0;
  };
  step(KRStreamSerialiseLong(s, f.phase, kMinVersion)) && step(KRStreamSerialiseByte(s, f.playerCount, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.currentPlayer, kMinVersion)) &&
      step(KRStreamSerialiseWords(s, f.letters, CAppGameForm::kSavedLetters, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.letterCount, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.roundType, kMinVersion)) &&
      step(KRStreamSerialiseWord(s, f.roundNumber, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.vowelsLeft, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.consonantsLeft, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.bonusVowels, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.bonusConsonants, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.endReason, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.solveCountdown, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.secondShown, kMinVersion)) &&
      step(KRStreamSerialiseWords(s, f.category, CAppGameForm::kCategoryLength, kMinVersion)) &&
      step(KRStreamSerialiseWord(s, f.jackpot, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.titleRunning, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.overlayState, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.overlayTimer, kMinVersion)) &&
      step(KRStreamSerialiseWord(s, f.overlayPicture, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.overlayFrame, kMinVersion)) &&
      step(KRStreamSerialiseWord(s, f.overlayX, kMinVersion)) &&
      step(KRStreamSerialiseWord(s, f.overlayY, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.roadsideLit, kMinVersion)) &&
      step(KRStreamSerialiseByte(s, f.bestRound, kMinVersion)) &&
      step(KRStreamSerialiseLong(s, f.bestScore, kMinVersion));
  return st;
}

// Whether a record's fields name things that exist: a phase, a round, an
// end reason and an overlay state of the game, one or three contestants
// with the current one among them, letters called within the field, an
// overlay picture of the overlay's run.
bool plausible(const SavedFields& f) {
  if (f.phase > CAppGameForm::kPhaseBeforeSolve) return false;
  if (f.playerCount != 1 && f.playerCount != 3) return false;
  if (f.currentPlayer >= f.playerCount) return false;
  if (f.letterCount > CAppGameForm::kLettersCalledMax) return false;
  if (f.roundType > CAppGameForm::kRoadside) return false;
  if (f.roundNumber < 1 || f.roundNumber > CAppGameForm::kRoadsideRound) return false;
  if (f.endReason > CAppGameForm::kEndRoadsideGivenUp) return false;
  if (f.overlayState > CAppGameForm::kNoOverlay) return false;
  if (f.overlayPicture < kFirstOverlayPicture || f.overlayPicture > kLastOverlayPicture) return false;
  return true;
}

// What a saved game keeps beyond the original list: the contestant who
// opened round 3 and whether the jackpot was claimed. A record without
// them (written before they were kept) reads as it always did.
constexpr uint8_t kExtraTag = 0xA5;
// Then the jackpot as the 32 bits it is (the list keeps its low 16) and the
// letters called past the list's 27 (a roadside round with many collected
// letters), with their count.
constexpr uint8_t kWideTag = 0xA6;
constexpr int kMoreLetters = CAppGameForm::kLettersCalledMax - CAppGameForm::kSavedLetters;

}  // namespace

int16_t CAppGameForm::serialise(KRStream* stream) {
  if (!stream) return kKRErrGeneral;
  const bool reading = KRStreamDirection(stream) == 1;
  SavedFields f;
  if (!reading) collect(f);
  KRStatus st = transfer(stream, f);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return int16_t(st);
  }
  if (reading && !plausible(f)) {
    KRFReportError(this, kSource, __LINE__, kKRErrSizeMismatch);
    return kKRErrSizeMismatch;
  }
  if (!reading) {
    // The board, the keyboard, every contestant, then the kept extras.
    st = board_ ? KRStatus(board_->serialise(stream)) : KRStatus(kKROk);
    if (st >= 0 && keyboard_) st = keyboard_->serialise(stream);
    for (int i = 0; i < playerCount_ && st >= 0; ++i)
      if (players_[i]) st = players_[i]->serialise(stream);
    uint8_t tag = kExtraTag, first = firstPlayerOfRound3_, claimed = jackpotClaimed_;
    if (st >= 0) st = KRStreamSerialiseByte(stream, tag, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, first, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, claimed, kMinVersion);
    // The whole jackpot and the letters called past the list's own.
    uint8_t wideTag = kWideTag;
    uint32_t jackpot = jackpot_;
    uint8_t more = lettersCalledCount_ > kSavedLetters ? uint8_t(lettersCalledCount_ - kSavedLetters) : 0;
    uint16_t letters[kMoreLetters] = {};
    for (int i = 0; i < more; ++i) letters[i] = lettersCalled_[kSavedLetters + i];
    if (st >= 0) st = KRStreamSerialiseByte(stream, wideTag, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseLong(stream, jackpot, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, more, kMinVersion);
    if (st >= 0 && more) st = KRStreamSerialiseWords(stream, letters, more, kMinVersion);
    if (st < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return int16_t(st);
    }
  } else {
    st = readRest(stream, f);
    if (st < 0) return int16_t(st);
    if (titleRunning_) startRoundTitle();
    rearrangeAfterRead();
  }
  if (phase_ != kPhaseRoundOver) endAvatarReactions();
  if (captionStrip_) {
    captionStrip_->setSpriteShown(1);
    captionStrip_->setSpriteAnimating(1);
  }
  return 0;
}

KRStatus CAppGameForm::readRest(KRStream* stream, const SavedFields& f) {
  // Everything is read into new objects first; the form takes them only
  // when the whole record was read and found sound.
  CAppGameBoard* board = new (std::nothrow) CAppGameBoard(this);
  CAppGameKeyboard* keyboard = new (std::nothrow) CAppGameKeyboard(this);
  CAppGamePlayer* players[3] = {nullptr, nullptr, nullptr};
  KRStatus st = board && keyboard ? KRStatus(kKROk) : kKRErrNoMemory;
  if (st >= 0) {
    keyboard->create(0, L(776));
    st = board->serialise(stream);
  }
  if (st >= 0) st = keyboard->serialise(stream);
  for (int i = 0; i < f.playerCount && st >= 0; ++i) {
    players[i] = new (std::nothrow) CAppGamePlayer(this);
    st = players[i] ? KRStatus(players[i]->serialise(stream)) : kKRErrNoMemory;
  }
  uint8_t first = 0, claimed = 0;
  if (st >= 0 && uint32_t(stream->position) < stream->size) {
    uint8_t tag = 0;
    st = KRStreamSerialiseByte(stream, tag, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, first, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, claimed, kMinVersion);
    if (st >= 0 && (tag != kExtraTag || first >= f.playerCount || claimed > 1)) st = kKRErrSizeMismatch;
  }
  bool wide = false;
  uint32_t jackpot = 0;
  uint8_t more = 0;
  uint16_t moreLetters[kMoreLetters] = {};
  if (st >= 0 && uint32_t(stream->position) < stream->size) {
    uint8_t tag = 0;
    st = KRStreamSerialiseByte(stream, tag, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseLong(stream, jackpot, kMinVersion);
    if (st >= 0) st = KRStreamSerialiseByte(stream, more, kMinVersion);
    // The letters past the list's own are those its count says are there.
    const int expected = f.letterCount > kSavedLetters ? f.letterCount - kSavedLetters : 0;
    if (st >= 0 && (tag != kWideTag || more > kMoreLetters || more != expected)) st = kKRErrSizeMismatch;
    if (st >= 0 && more) st = KRStreamSerialiseWords(stream, moreLetters, more, kMinVersion);
    wide = st >= 0;
  }
  if (st < 0) {
    delete board;
    delete keyboard;
    for (CAppGamePlayer* p : players) delete p;
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  delete board_;
  board_ = board;
  delete keyboard_;
  keyboard_ = keyboard;
  for (int i = 0; i < 3; ++i) {
    delete players_[i];
    players_[i] = players[i];
  }
  commit(f);
  firstPlayerOfRound3_ = first;
  jackpotClaimed_ = claimed;
  if (wide) {
    jackpot_ = jackpot;
    for (int i = 0; i < more; ++i) lettersCalled_[kSavedLetters + i] = char16_t(moreLetters[i]);
    if (more) {
      lettersCalledCount_ = uint8_t(kSavedLetters + more);
      lettersCalled_[lettersCalledCount_] = u'\0';
    }
  }
  return kKROk;
}

void CAppGameForm::collect(SavedFields& f) const {
  f.phase = phase_;
  f.playerCount = playerCount_;
  f.currentPlayer = currentPlayer_;
  for (int i = 0; i < kSavedLetters; ++i) f.letters[i] = lettersCalled_[i];
  f.letterCount = lettersCalledCount_;
  f.roundType = roundType_;
  f.roundNumber = roundNumber_;
  f.vowelsLeft = vowelsLeft_;
  f.consonantsLeft = consonantsLeft_;
  f.bonusVowels = bonusVowelsChosen_;
  f.bonusConsonants = bonusConsonantsChosen_;
  f.endReason = endReason_;
  f.solveCountdown = uint32_t(solveCountdown_);
  f.secondShown = countdownSecondShown_;
  for (int i = 0; i < kCategoryLength; ++i) f.category[i] = category_[i];
  f.jackpot = uint16_t(jackpot_);
  f.titleRunning = titleRunning_;
  f.overlayState = overlayState_;
  f.overlayTimer = overlayTimer_;
  f.overlayPicture = overlayPicture_;
  f.overlayFrame = overlayFrame_;
  f.overlayX = uint16_t(overlayX_);
  f.overlayY = uint16_t(overlayY_);
  f.roadsideLit = roadsideLettersLit_;
  f.bestRound = bestRoundDisplay_;
  f.bestScore = bestRoundScore_;
}

void CAppGameForm::commit(const SavedFields& f) {
  phase_ = f.phase;
  playerCount_ = f.playerCount;
  currentPlayer_ = f.currentPlayer;
  // The letters up to the count, terminated.
  for (int i = 0; i <= kLettersCalledMax; ++i)
    lettersCalled_[i] = i < f.letterCount && i < kSavedLetters ? char16_t(f.letters[i]) : u'\0';
  // A record keeps kSavedLetters of them; the count follows what was kept.
  lettersCalledCount_ = f.letterCount < kSavedLetters ? f.letterCount : kSavedLetters;
  roundType_ = f.roundType;
  roundNumber_ = f.roundNumber;
  vowelsLeft_ = f.vowelsLeft ? 1 : 0;
  consonantsLeft_ = f.consonantsLeft ? 1 : 0;
  bonusVowelsChosen_ = f.bonusVowels;
  bonusConsonantsChosen_ = f.bonusConsonants;
  endReason_ = f.endReason;
  solveCountdown_ = int32_t(f.solveCountdown);
  countdownSecondShown_ = f.secondShown;
  for (int i = 0; i < kCategoryLength; ++i) category_[i] = char16_t(f.category[i]);
  category_[kCategoryLength - 1] = 0;
  jackpot_ = f.jackpot;
  titleRunning_ = f.titleRunning ? 1 : 0;
  overlayState_ = f.overlayState;
  overlayTimer_ = f.overlayTimer;
  overlayPicture_ = f.overlayPicture;
  overlayFrame_ = f.overlayFrame;
  overlayX_ = int16_t(f.overlayX);
  overlayY_ = int16_t(f.overlayY);
  roadsideLettersLit_ = f.roadsideLit;
  bestRoundDisplay_ = f.bestRound ? 1 : 0;
  bestRoundScore_ = f.bestScore;
}

void CAppGameForm::rearrangeAfterRead() {
  const bool three = playerCount_ == 3;
  auto hideComputers = [&]() {
    if (!three) return;
    for (int i = 1; i <= 2; ++i) {
      showGadget(kAvatarGadgets[i], 0);
      if (players_[i]) players_[i]->setActive(0);
    }
  };
  if (roundType_ == kBonus) {
    KRFAnchor x, y;
    x.position = int16_t(L(767) + L(770) + L(610));
    y.position = L(609);
    setGadgetAnchors(kAvatarGadgets[0], x, y);
    hideComputers();
  } else if (roundType_ == kRoadside) {
    hideComputers();
  } else if (players_[0] && players_[0]->prizeToken() && prizeButton_ && vowelButton_) {
    // The gadgets' own state may bring the prize button back shown while
    // the row is still laid out for three; the row makes room as a turn does.
    if (prizeButtonShown() && vowelButton_->xAnchor().position == int16_t(L(864) / 2)) prizeButton_->setVisible(0);
    bringInPrizeButton();
    prizeButton_->setEnabled(currentPlayer_ == 0 && consonantsLeft_ ? 1 : 0);
    prizeButton_->invalidate();
  }
}
