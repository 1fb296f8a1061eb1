// A game in progress written to a stream and read back: the game form's own
// fields, then the board, the keyboard and every contestant. The same list
// measures, writes and reads. A record read is checked before anything of
// it is used: every index must name something that exists, and a record
// that fails is refused whole.
#include <cstddef>
#include <new>

#include "game/avatars/app_avatar.h"
#include "game/board/app_board_layout.h"
#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "platform/shell/kr_text.h"
#include "layout/app_layout_index.h"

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

// ---- What a record may hold -------------------------------------------------
//
// A record read is checked field by field against the round it belongs to:
// a checksum only says that the bytes are those written, not that a program
// wrote them. Anything a game cannot reach is refused, and the record with
// it.

// The most one round can pay: every tile on the top amount, the solving
// minimum, the largest jackpot and the mystery prize; the bonus wheel's top
// prize. The jackpot starts at 5,000 and a spin adds at most 5,000; a spin
// that adds anything is followed by a consonant called, so there are no
// more of them than letters (26, a margin over the 21 consonants).
constexpr int64_t kTopWedge = 5000;
constexpr uint32_t kJackpotMost = CAppGameForm::kJackpotStart + 26 * uint32_t(kTopWedge);
constexpr int64_t kMainRoundMost = int64_t(kAppBoardCells) * kTopWedge + 1000 + kJackpotMost + 10000;
constexpr int64_t kBonusMost = 100000;

// The most a bank can hold while round n is played: what every round up to
// it can pay.
int64_t bankMost(uint16_t round) {
  int64_t most = 0;
  for (uint16_t n = 1; n <= round && n <= CAppGameForm::kRoadsideRound; ++n) {
    if (n <= 2) most += 1000 * n;
    else if (n <= 5) most += kMainRoundMost;
    else if (n == CAppGameForm::kBonusRound) most += kBonusMost;
    else if (n == CAppGameForm::kRoadsideRound) most += int64_t(kAppBoardCells) * kTopWedge;
  }
  return most;
}

// A character the program's texts can hold: one of Windows-1252's, not a
// control character.
bool printable(uint16_t c) {
  uint8_t byte = 0;
  return KRNarrow1252(char16_t(c), byte) && byte >= 0x20 && byte != 0x7F;
}

// The round type a saved round number goes with. Round 7 is no round: a
// game that reached it has ended after its bonus round, whose type stays.
bool roundFits(uint16_t number, uint32_t type, uint32_t endReason) {
  uint32_t expected = 0;
  int layout = 0;
  if (number == CAppGameForm::kRoundAfterBonus)
    return type == CAppGameForm::kBonus && endReason == CAppGameForm::kEndAfterBonus;
  return CAppGameForm::roundTypeOf(number, &expected, &layout) && expected == type;
}

// The phases a round type passes through.
bool phaseFits(uint32_t phase, uint32_t type) {
  using F = CAppGameForm;
  switch (phase) {
    case F::kPhaseBonusLetters:
    case F::kPhaseBonusWheel: return type == F::kBonus;
    case F::kPhaseBeforeSolve: return type == F::kBonus || type == F::kRoadside;
    case F::kPhaseRoundStart:
    case F::kPhaseTurn:
    case F::kPhaseSolving:
    case F::kPhaseTurnPassing:
    case F::kPhaseRoundOver: return true;
    default: return phase <= F::kPhaseBeforeSolve && type != F::kTossUp;
  }
}

// The form's own fields.
bool plausible(const SavedFields& f) {
  using F = CAppGameForm;
  if (f.phase > F::kPhaseBeforeSolve) return false;
  if (f.playerCount != 1 && f.playerCount != 3) return false;
  if (f.currentPlayer >= f.playerCount) return false;
  if (f.roundType > F::kRoadside) return false;
  if (f.endReason > F::kEndPuzzleMissing) return false;
  if (!roundFits(f.roundNumber, f.roundType, f.endReason)) return false;
  if (!phaseFits(f.phase, f.roundType)) return false;
  const bool tossUp = f.roundType == F::kTossUp, bonus = f.roundType == F::kBonus;
  const bool roadside = f.roundType == F::kRoadside;
  // A lone contestant plays no toss-ups; the bonus and roadside rounds are
  // the person's (a computer leader ends the game at the bonus round).
  if (tossUp && f.playerCount != 3) return false;
  // (A roadside round whose puzzle is missing ends before it is arranged.)
  if (roadside && f.currentPlayer != 0 && f.endReason != F::kEndPuzzleMissing) return false;
  if (bonus && f.currentPlayer != 0 && f.endReason != F::kEndComputerLeads) return false;
  // Letters: a toss-up calls none; those kept are capitals (and the
  // roadside round's given space).
  if (f.letterCount > F::kLettersCalledMax) return false;
  if (tossUp && f.letterCount != 0) return false;
  for (int i = 0; i < f.letterCount && i < F::kSavedLetters; ++i) {
    const uint16_t c = f.letters[i];
    if (!((c >= u'A' && c <= u'Z') || (roadside && c == u' '))) return false;
  }
  if (f.vowelsLeft > 1 || f.consonantsLeft > 1) return false;
  if (f.bonusVowels > 1 || f.bonusConsonants > 4) return false;
  // The bonus letters chosen stay with the form into the roadside round.
  if (!bonus && !roadside && (f.bonusVowels != 0 || f.bonusConsonants != 0)) return false;
  // The countdown starts at a minute and a frame takes at most 20 ticks
  // off it.
  const int32_t countdown = int32_t(f.solveCountdown);
  if (countdown < -20 || countdown > F::kSolveTicks) return false;
  if (f.secondShown > 1) return false;
  // The category: terminated, printable.
  bool ended = false;
  for (uint16_t c : f.category) {
    if (c == 0) {
      ended = true;
      break;
    }
    if (!printable(c)) return false;
  }
  if (!ended) return false;
  // The jackpot lives in the jackpot round (its low 16 bits here).
  if (f.roundType != F::kJackpot && f.jackpot != 0) return false;
  if (f.titleRunning > 1) return false;
  // The bonus prize's overlay.
  if (f.overlayState > F::kNoOverlay) return false;
  if (f.overlayState != F::kNoOverlay && !bonus) return false;
  if (f.overlayPicture < kFirstOverlayPicture || f.overlayPicture > kLastOverlayPicture) return false;
  if (f.overlayTimer > 160 || f.overlayFrame > 8) return false;
  if (int16_t(f.overlayX) < -2048 || int16_t(f.overlayX) > 2048) return false;
  if (int16_t(f.overlayY) < -2048 || int16_t(f.overlayY) > 2048) return false;
  // Roadside tiles lit, the best round of rounds 3 to 5.
  if (f.roadsideLit > kAppBoardCells || (!roadside && f.roadsideLit != 0)) return false;
  if (f.bestRound > 1) return false;
  if (f.roundNumber < F::kFirstMainRound && (f.bestRound != 0 || f.bestScore != 0)) return false;
  if (f.bestScore > uint32_t(kMainRoundMost)) return false;
  return true;
}

// A contestant read back, as contestant i of the record's round.
bool plausible(const CAppGamePlayer& p, int i, const SavedFields& f) {
  using F = CAppGameForm;
  if (p.index() != uint32_t(i) || p.human() != (i == 0)) return false;
  const bool tossUp = f.roundType == F::kTossUp;
  if (p.bank() < 0 || p.bank() > bankMost(f.roundNumber)) return false;
  const int64_t scoreMost = tossUp ? 0 : f.roundType == F::kBonus ? kBonusMost : kMainRoundMost;
  if (p.roundScore() < 0 || p.roundScore() > scoreMost) return false;
  // Turns: a buzz, a lone contestant's five, or unlimited (also before a
  // round could set them).
  const uint8_t turns = p.turnsLeft();
  if (turns > F::kTurnsAlone && turns != F::kTurnsUnlimited) return false;
  if (p.keepTurnToken() > 1 || p.prizeToken() > 1) return false;
  // The tokens are won on the normal round's wheel.
  if (f.roundNumber < F::kFirstMainRound && (p.keepTurnToken() || p.prizeToken())) return false;
  if (p.skill() > 100) return false;
  // A roadside letter for each roadside wedge found (21 consonants in each
  // of three rounds) and each main round solved.
  if (p.roadsideLettersWon() > 3 * 21 + 3) return false;
  if (p.mysteryPrizeWon() > 1 || (p.mysteryPrizeWon() && (i != 0 || f.roundNumber < 5))) return false;
  return true;
}

// What a saved game keeps beyond the original list: the contestant who
// opened round 3 and whether the jackpot was claimed. A record without
// them (written before they were kept) reads as it always did.
constexpr uint8_t kExtraTag = 0xA5;
// The claim byte: the jackpot won in this game, a jackpot solve under way.
// A record written while the claim counted on taking the offer reads its 1
// as won, as it then paid.
constexpr uint8_t kClaimWon = 1, kClaimAttempt = 2;
bool plausibleClaim(uint8_t claimed, const SavedFields& f) {
  if (claimed > (kClaimWon | kClaimAttempt)) return false;
  // Won in the jackpot round (round 4) at the earliest.
  if ((claimed & kClaimWon) && f.roundNumber < 4) return false;
  // A jackpot solve belongs to the jackpot round; it is won at once or lost.
  if ((claimed & kClaimAttempt) &&
      (f.roundType != CAppGameForm::kJackpot || (claimed & kClaimWon) || f.phase != CAppGameForm::kPhaseSolving))
    return false;
  return true;
}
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
    uint8_t tag = kExtraTag, first = firstPlayerOfRound3_;
    uint8_t claimed = uint8_t((jackpotClaimed_ ? kClaimWon : 0) | (jackpotAttempt_ ? kClaimAttempt : 0));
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
    keyboard->create(0, L(applayout::kWheelWindowY));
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
    if (st >= 0 && (tag != kExtraTag || first >= f.playerCount || !plausibleClaim(claimed, f))) st = kKRErrSizeMismatch;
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
    // The whole jackpot: its low 16 bits are the list's, and in the jackpot
    // round it starts at 5,000 and grows by at most 5,000 a spin.
    if (st >= 0 && (uint16_t(jackpot) != f.jackpot ||
                    (f.roundType == kJackpot && (jackpot < kJackpotStart || jackpot > kJackpotMost))))
      st = kKRErrSizeMismatch;
    if (st >= 0 && more) st = KRStreamSerialiseWords(stream, moreLetters, more, kMinVersion);
    // The roadside round's letters past the list's: capitals.
    for (int i = 0; st >= 0 && i < more; ++i)
      if (moreLetters[i] < u'A' || moreLetters[i] > u'Z') st = kKRErrSizeMismatch;
    wide = st >= 0;
  }
  // The contestants against the round, and the tiles the roadside letters
  // lit against the board.
  for (int i = 0; i < f.playerCount && st >= 0; ++i)
    if (!plausible(*players[i], i, f)) st = kKRErrSizeMismatch;
  if (st >= 0 && f.roadsideLit > board->tileCount()) st = kKRErrSizeMismatch;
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
  jackpotClaimed_ = claimed & kClaimWon ? 1 : 0;
  jackpotAttempt_ = claimed & kClaimAttempt ? 1 : 0;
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
    x.position = int16_t(L(applayout::kPlayerPanelX) + L(applayout::kPlayerPanelWidth) + L(applayout::kScreenAvatarX));
    y.position = L(applayout::kScreenAvatarY);
    setGadgetAnchors(kAvatarGadgets[0], x, y);
    hideComputers();
  } else if (roundType_ == kRoadside) {
    hideComputers();
  } else if (players_[0] && players_[0]->prizeToken() && prizeButton_ && vowelButton_) {
    // The gadgets' own state may bring the prize button back shown while
    // the row is still laid out for three; the row makes room as a turn does.
    if (prizeButtonShown() && vowelButton_->xAnchor().position == int16_t(L(applayout::kLogicalWidth) / 2))
      prizeButton_->setVisible(0);
    bringInPrizeButton();
    // As on a turn: the token calls a consonant only on an amount under the
    // pointer (the wheel gadget was read before the form).
    prizeButton_->setEnabled(currentPlayer_ == 0 && consonantsLeft_ && wedgePaysAmount(wedgeUnderPointer()) ? 1 : 0);
    prizeButton_->invalidate();
  }
}
