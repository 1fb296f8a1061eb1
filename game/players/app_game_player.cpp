/*
 * Runs one contestant: it keeps the score, times the panel's blinking and the letter bubble, plays
 * for a computer contestant and draws what has changed. Each tick() advances the timers, then for
 * a computer gathers a Situation from the game form, lets decide() pick a Move and carries it out
 * through the form. State changes do not draw; they mark rectangles dirty, and draw() or
 * drawHeld() later paints the parts whose rectangles are marked. One blink counter is shared by
 * the highlight and both flashes, so starting one of them restarts it for all.
 */
#include "game/players/app_game_player.h"

#include "game/board/app_game_board.h"
#include "game/effects/app_fireworks_sparks.h"
#include "game/forms/game/app_game_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_resource.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = "app_game_player";

// Pictures, fonts and texts.
enum : uint16_t {
  kImageHighlightBlink = 559,  // + 2 x index
  kImageHighlight = 564,
  kImageBubble = 579,
  kImageBubbleRight = 583,
  kImageCentredPanel = 611,
  kImagePrizeToken = 614,
  kImageKeepTurnToken = 615,
  kImageLoseTurn = 619,
  kImageBankrupt = 620,
  kFontMoney = 300,
  kFontBubble = 150,
  kFontTurnsShadow = 150,
  kFontTurns = 0,
  kTextTurns = 2273,
};

constexpr char16_t kVowels[] = u"AEIOU";
constexpr char16_t kConsonants[] = u"BCDFGHJKLMNPQRSTVWXYZ";
// Draws after which a letter choice stops asking the random source and
// takes the next qualifying letter in order.
constexpr int kChoiceRetries = 1000;

int16_t L(uint16_t index) { return KRFLayoutValue(index); }

uint32_t clampTicks(uint32_t ticks, uint32_t max) { return ticks > max ? max : ticks; }

// A null list counts as empty, so before the form can supply its called letters every letter is
// still free.
bool called(const char16_t* letters, char16_t c) {
  for (const char16_t* p = letters; p && *p; ++p)
    if (*p == c) return true;
  return false;
}

// A gives 1, C gives 4 and E gives 16; a character outside A to Z gives 0 and so never matches a
// mask. The shift stays within 25, inside the 32 bits.
uint32_t letterBit(char16_t c) { return c >= u'A' && c <= u'Z' ? 1u << (c - u'A') : 0; }

}  // namespace

CAppGamePlayer::CAppGamePlayer(CKRFObject* parent) : CKRFObject(parent) {
  setName("plyr");
  lookUpServices();
  panelX_ = normalPanelX();
}

CAppGamePlayer::~CAppGamePlayer() = default;

void CAppGamePlayer::lookUpServices() {
  application_ = AppFindApplication(this);
  graphics_ = application_ ? application_->graphics() : nullptr;
}

// The parent is the only link to the game. The cast gives null for a bare contestant or another
// kind of parent, so callers test the result before using it.
CAppGameForm* CAppGamePlayer::gameForm() const { return dynamic_cast<CAppGameForm*>(parent()); }

// Panels stand side by side, one panel width apart: with a first panel at 10 and a width of 200,
// index 2 stands at 410. It reads index_, so it has to run again after index_ changes.
int16_t CAppGamePlayer::normalPanelX() const {
  return int16_t(L(applayout::kPlayerPanelX) + L(applayout::kPlayerPanelWidth) * int32_t(index_));
}

// ---- Money, turns and the panel's state -----------------------------------

void CAppGamePlayer::setup(uint32_t index, uint8_t human, uint32_t difficulty) {
  index_ = index;
  human_ = human;
  panelX_ = normalPanelX();
  // Two draws of 0 to 9 move the base by at most 9 either way: 15 becomes 6 to 24, 40 becomes 31
  // to 49 and 65 becomes 56 to 74. The sum therefore stays positive and fits the byte. Money,
  // turns and tokens are left as they were.
  if (difficulty < 3) {
    const int32_t less = KRFRandom(10);
    const int32_t more = KRFRandom(10);
    skill_ = uint8_t(kSkillBase[difficulty] + more - less);
  } else {
    skill_ = kDefaultSkill;
  }
}

// Only 1 to 98 count down. 0 stays 0 instead of wrapping to 255, and 99, which means unlimited, is
// never used up.
void CAppGamePlayer::useTurn() {
  if (turnsLeft_ >= 1 && turnsLeft_ <= 98) --turnsLeft_;
}

void CAppGamePlayer::bankRoundScore() {
  bank_ += roundScore_;
  roundScore_ = 0;
}

// Only the round's money and the prize token go; the bank and the keep-turn token stay. The
// counter restarts so that the flash lasts its full 200 ticks however far a highlight blink had
// run.
void CAppGamePlayer::goBankrupt() {
  roundScore_ = 0;
  prizeToken_ = 0;
  bankruptFlash_ = 1;
  blinkCounter_ = 0;
  invalidatePanel();
}

void CAppGamePlayer::clearRoundScore() {
  roundScore_ = 0;
  invalidatePanel();
}

// Switching the flash on does not clear a bankrupt flash, which takes precedence in drawPanel()
// until both end together in tickTimers().
void CAppGamePlayer::setLoseTurnFlash(uint8_t on) {
  loseTurnFlash_ = on ? 1 : 0;
  blinkCounter_ = 0;
  invalidatePanel();
}

// Pass 0 or 1: the value is stored as given, and serialise() accepts no other when reading. A
// counter of 0 starts the blink in its lit part.
void CAppGamePlayer::setHighlight(uint8_t on) {
  highlight_ = on;
  invalidatePanel();
  blinkCounter_ = 0;
}

// Starting again during an announcement or its closing replaces the letter and restarts the full
// time, since state, timer and frame are all reset.
void CAppGamePlayer::announceLetter(uint16_t letter) {
  announceState_ = kAnnounceLetter;
  announceTimer_ = 0;
  bubbleFrame_ = 0;
  letter_ = letter;
  invalidateBubble();
}

void CAppGamePlayer::setCentred(uint8_t on) {
  // panelRect() depends on centred_ and panelX_, so the old place has to be marked before they
  // change and the new one afterwards. With only the second mark the panel would stay visible
  // where it used to stand.
  invalidatePanel();
  centred_ = on ? 1 : 0;
  if (centred_) {
    const int width = graphics_ ? graphics_->getImageWidth(kImageCentredPanel) : 0;
    // Centres the picture on the logical width: 640 wide with a 400 wide picture gives 120.
    // Without graphics the width counts as 0 and the left edge falls on the middle.
    panelX_ = int16_t((L(applayout::kLogicalWidth) - width) / 2);
  } else {
    panelX_ = L(applayout::kPlayerPanelX);
  }
  invalidatePanel();
}

// ---- Rectangles -------------------------------------------------------------

KRRect CAppGamePlayer::panelRect() const {
  if (centred_ && graphics_) {
    // The large panel of the bonus and roadside rounds is its picture.
    return {panelX_, L(applayout::kPlayerCentredPanelY), int16_t(graphics_->getImageWidth(kImageCentredPanel)),
            int16_t(graphics_->getImageHeight(kImageCentredPanel))};
  }
  return {panelX_, L(applayout::kPlayerPanelY), L(applayout::kPlayerPanelWidth), L(applayout::kPlayerPanelHeight)};
}

// The shadow is drawn to the right and below by kPlayerTurnsShadow, so both sizes grow by that
// amount; otherwise its edge would fall outside the marked area.
KRRect CAppGamePlayer::turnsRect() const {
  return {L(applayout::kPlayerTurnsX), L(applayout::kPlayerTurnsY),
          int16_t(L(applayout::kPlayerTurnsWidth) + L(applayout::kPlayerTurnsShadow)),
          int16_t(L(applayout::kFontLineHeight) + L(applayout::kPlayerTurnsShadow))};
}

// The size comes from the first, open picture and serves the closing frames too. The third
// contestant has its own picture series, and drawBubble() has to choose the same one.
KRRect CAppGamePlayer::bubbleRect() const {
  const uint16_t image = index_ == 2 ? kImageBubbleRight : kImageBubble;
  int16_t x = L(applayout::kPlayerBubble0X), y = L(applayout::kPlayerBubble0Y);
  if (index_ == 1) {
    x = L(applayout::kPlayerBubble1X);
    y = L(applayout::kPlayerBubble1Y);
  } else if (index_ == 2) {
    x = L(applayout::kPlayerBubble2X);
    y = L(applayout::kPlayerBubble2Y);
  }
  const int w = graphics_ ? graphics_->getImageWidth(image) : 0;
  const int h = graphics_ ? graphics_->getImageHeight(image) : 0;
  return {x, y, int16_t(w), int16_t(h)};
}

void CAppGamePlayer::invalidatePanel() {
  if (graphics_) graphics_->invalidateRectRecord(panelRect());
}
bool CAppGamePlayer::isPanelDirty() const { return graphics_ && graphics_->isRectRecordDirty(panelRect()); }
void CAppGamePlayer::invalidateTurns() {
  if (graphics_) graphics_->invalidateRectRecord(turnsRect());
}
bool CAppGamePlayer::isTurnsDirty() const { return graphics_ && graphics_->isRectRecordDirty(turnsRect()); }
void CAppGamePlayer::invalidateBubble() {
  if (graphics_) graphics_->invalidateRectRecord(bubbleRect());
}
bool CAppGamePlayer::isBubbleDirty() const { return graphics_ && graphics_->isRectRecordDirty(bubbleRect()); }

// ---- The frame ----------------------------------------------------------------

int CAppGamePlayer::tick() {
  // An inactive contestant stands still entirely: its blink, its bubble and its computer moves
  // resume where they stopped once it is active again.
  if (!active_) return 2;
  const CKRFMetrics* metrics = application_ ? application_->metrics() : nullptr;
  // Without metrics the frame counts as 0 ticks, so timers stand still while a computer's untimed
  // decisions still run.
  const uint32_t ticks = metrics ? metrics->getFrameTicks(0, 50) : 0;
  tickTimers(ticks);
  if (!human_) tickComputer(ticks);
  return 2;
}

void CAppGamePlayer::tickTimers(uint32_t frameTicks) {
  // At most 10 ticks count per frame, so a slow frame stretches a blink or announcement instead of
  // jumping over part of it.
  const uint32_t step = clampTicks(frameTicks, 10);
  if (highlight_ || bankruptFlash_ || loseTurnFlash_) {
    blinkCounter_ += step;
    // The end of a period finishes both flashes but not the highlight, which goes on blinking from
    // 0 until setHighlight(0).
    if (blinkCounter_ >= kBlinkPeriod) {
      blinkCounter_ = 0;
      bankruptFlash_ = 0;
      loseTurnFlash_ = 0;
    }
    invalidatePanel();
  }
  // The bubble shows its letter for 200 ticks, then closes through frames 0, 1 and 2 at 10 ticks
  // each, 30 in all. isAnnouncing() stays true until the last of these has passed.
  if (announceState_ == kAnnounceLetter) {
    announceTimer_ += step;
    if (announceTimer_ >= kAnnounceTicks) {
      announceState_ = kAnnounceClosing;
      announceTimer_ = 0;
      invalidateBubble();
    }
    if (application_) application_->resetIdleFrames();
  } else if (announceState_ == kAnnounceClosing) {
    announceTimer_ += step;
    while (announceTimer_ >= kBubbleFrameTicks && announceState_ == kAnnounceClosing) {
      announceTimer_ -= kBubbleFrameTicks;
      ++bubbleFrame_;
      // Marked before the state can fall back to kAnnounceNone, so the last frame's area is
      // painted over even though drawParts() then draws no bubble.
      invalidateBubble();
      if (bubbleFrame_ >= kBubbleFrames) {
        bubbleFrame_ = 0;
        announceState_ = kAnnounceNone;
        announceTimer_ = 0;
      }
    }
    if (application_) application_->resetIdleFrames();
  }
}

CAppGamePlayer::Situation CAppGamePlayer::situation() const {
  Situation s;
  s.roundScore = roundScore_;
  s.skill = skill_;
  const CAppGameForm* form = gameForm();
  // Without a form the defaults of Situation stand, with only the round score and skill filled in.
  if (!form) return s;
  s.roundType = form->roundType();
  s.phase = form->phase();
  s.current = form->player(form->currentPlayer()) == this;
  s.interactive = form->isInteractive();
  const CKRFGadgetMarquee* strip = form->captionStrip();
  s.captionBusy = strip && strip->queueCount() > 0;
  s.vowelsAllowed = form->vowelsLeft();
  s.spinAllowed = form->consonantsLeft();
  s.percentShown = form->board() ? form->board()->percentShown() : 0;
  return s;
}

// Works from the Situation alone and touches no contestant, so the same input and the same random
// draws give the same move. A test that fails early in a condition also saves its draw, so
// reordering the tests changes the random sequence.
CAppGamePlayer::Move CAppGamePlayer::decide(const Situation& s) {
  // Skill is compared with the share of the puzzle still hidden: at skill 40 a solution is
  // considered from 61 percent shown, where 39 is hidden, but not at 60.
  const int32_t hidden = 100 - int32_t(s.percentShown);
  if (s.roundType == CAppGameForm::kTossUp) {
    if (s.phase == CAppGameForm::kPhaseTurn) {
      // Needs a due buzz check, so the chance is taken once per check interval and not on every
      // frame; otherwise a faster frame rate would make the computer buzz sooner.
      return s.buzzCheckDue && hidden < s.skill && KRFRandom(10) >= 6 ? kMoveBuzz : kMoveNone;
    }
    if (s.phase == CAppGameForm::kPhaseSolving && s.current) return kMoveType;
    return kMoveNone;
  }
  if (!s.current) return kMoveNone;
  switch (s.phase) {
    case CAppGameForm::kPhaseTurn:
      if (!s.interactive || s.captionBusy) return kMoveNone;
      // The score has to exceed the price; an equal amount is not enough. A contestant of skill 60
      // or more never buys here and goes on to solving or spinning.
      if (s.roundScore > int32_t(CAppGameForm::kVowelPrice) && s.skill < 60 && KRFRandom(10) < 5 && s.vowelsAllowed)
        return kMoveBuyVowel;
      if (hidden < s.skill && KRFRandom(10) > 5) return kMoveSolve;
      if (s.spinAllowed) return kMoveSpin;
      // Reached when no consonant is left to spin for: the computer then solves whatever its skill
      // and however much is hidden.
      return kMoveSolve;
    case CAppGameForm::kPhaseVowel:
      return s.captionBusy ? kMoveNone : kMoveCallVowel;
    case CAppGameForm::kPhaseConsonant:
      return s.captionBusy ? kMoveNone : kMoveCallConsonant;
    case CAppGameForm::kPhaseSolving:
      return kMoveType;
    default:
      return kMoveNone;
  }
}

bool CAppGamePlayer::advanceTyping(uint32_t frameTicks) {
  typingTimer_ += clampTicks(frameTicks, 50);
  if (typingTimer_ < kTypingTicks) return false;
  // Restarts from 0 and drops the excess: three frames of 10 reach 30, pass the 21 and type one
  // letter, and the 9 over are not carried on. One call can thus release one letter at most.
  typingTimer_ = 0;
  return true;
}

bool CAppGamePlayer::advanceBuzzCheck(uint32_t frameTicks, bool waitingForBuzz) {
  if (!waitingForBuzz) {
    buzzTimer_ = 0;
    return false;
  }
  buzzTimer_ += clampTicks(frameTicks, 50);
  if (buzzTimer_ < kBuzzCheckTicks) return false;
  // Subtracts the interval, unlike advanceTyping(), so the excess counts toward the next check and
  // the average rate stays even. Leaving the toss-up wait clears the timer, so each wait starts
  // with a full interval.
  buzzTimer_ -= kBuzzCheckTicks;
  return true;
}

void CAppGamePlayer::tickComputer(uint32_t frameTicks) {
  CAppGameForm* form = gameForm();
  if (!form) return;
  CAppGameBoard* board = form->board();
  Situation s = situation();
  // Advanced on every frame, whatever the move turns out to be, because the call also clears the
  // timer outside a toss-up's waiting phase.
  s.buzzCheckDue =
      advanceBuzzCheck(frameTicks, s.roundType == CAppGameForm::kTossUp && s.phase == CAppGameForm::kPhaseTurn);
  switch (decide(s)) {
    case kMoveBuyVowel:
      form->buyVowel();
      break;
    case kMoveSolve:
      form->startSolve();
      break;
    case kMoveSpin:
      form->setPower(int8_t(KRFRandom(100)));
      form->spinWheel();
      break;
    case kMoveCallVowel:
      form->callLetter(chooseVowel());
      break;
    case kMoveCallConsonant:
      form->callLetter(chooseConsonant());
      break;
    case kMoveBuzz:
      // The reveals are finished and this contestant made current before the solution starts,
      // since decide() lets only the current contestant type. The cleared timer puts a full typing
      // interval before the first letter.
      if (board) board->finishReveals();
      form->makePlayerCurrent(uint8_t(index_));
      form->startSolve();
      typingTimer_ = 0;
      break;
    case kMoveType:
      if (advanceTyping(frameTicks) && board) {
        // The computer reads the answer from the tile under the entry cursor, so what it types
        // matches the board. Its skill decides when it solves, not whether it spells correctly.
        const CAppGameBoardTile* tile = board->tile(board->entryCursor());
        if (tile) form->callLetter(tile->letter());
      }
      break;
    case kMoveNone:
      break;
  }
}

// ---- Letter choice ------------------------------------------------------------

uint16_t CAppGamePlayer::chooseLetter(const char16_t* letters, int count, const char16_t* calledLetters,
                                      uint32_t inPuzzle, uint8_t skill) {
  if (!letters || count <= 0) return u'A';
  // The three arrays below hold 26 entries, one for each letter of the alphabet; further
  // candidates are ignored.
  if (count > 26) count = 26;
  bool free[26], hit[26];
  bool anyHit = false, anyOutside = false, anyFree = false;
  // Sorts the candidates: for AEIOU with E called and A and E in the puzzle (mask 17), A is a hit,
  // I, O and U are free but outside, and E is neither.
  for (int i = 0; i < count; ++i) {
    free[i] = !called(calledLetters, letters[i]);
    hit[i] = free[i] && (inPuzzle & letterBit(letters[i])) != 0;
    anyFree = anyFree || free[i];
    anyHit = anyHit || hit[i];
    anyOutside = anyOutside || (free[i] && !hit[i]);
  }
  int k = KRFRandom(count);
  // In that example skill 30 picks A in about 30 of 100 cases and one of I, O and U in the rest.
  // When each free letter is in the puzzle a hit is wanted regardless of skill, so a miss is
  // wanted only while one exists.
  const bool wantHit = KRFRandom(100) < skill || !anyOutside;
  // The letters that may be chosen: the wanted kind while one is left, else
  // any letter not yet called, else any letter at all.
  bool target[26];
  const bool anyTarget = wantHit ? anyHit : anyOutside;
  for (int i = 0; i < count; ++i) {
    if (anyTarget) target[i] = wantHit ? hit[i] : (free[i] && !hit[i]);
    else target[i] = anyFree ? free[i] : true;
  }
  // Redrawing keeps the choice even among the qualifying letters. If the draws run out, the next
  // loop steps on with wrap-around, and as at least one target is always set it ends within count
  // steps.
  for (int tries = 0; !target[k] && tries < kChoiceRetries; ++tries) k = KRFRandom(count);
  for (int n = 0; !target[k] && n < count; ++n) k = (k + 1) % count;
  return letters[k];
}

uint16_t CAppGamePlayer::chooseFrom(const char16_t* letters, int count) {
  const CAppGameForm* form = gameForm();
  const CAppGameBoard* board = form ? form->board() : nullptr;
  uint32_t inPuzzle = 0;
  if (board)
    for (int i = 0; i < count; ++i)
      if (board->containsLetter(letters[i])) inPuzzle |= letterBit(letters[i]);
  letter_ = chooseLetter(letters, count, form ? form->lettersCalled() : nullptr, inPuzzle, skill_);
  return letter_;
}

uint16_t CAppGamePlayer::chooseVowel() { return chooseFrom(kVowels, 5); }
uint16_t CAppGamePlayer::chooseConsonant() { return chooseFrom(kConsonants, 21); }

// ---- Drawing --------------------------------------------------------------------

int CAppGamePlayer::draw() {
  if (!active_) return 0;
  drawParts(true);
  return 0;
}

// Complements draw(): that one paints only active contestants and this one only inactive ones, so
// calling both on a frame paints nothing twice.
void CAppGamePlayer::drawHeld() {
  if (!active_) drawParts(false);
}

void CAppGamePlayer::drawParts(bool bubble) {
  // The single guard for the drawing helpers below, which use graphics_ without testing it.
  if (!graphics_) return;
  // Back to front: the panel first, tokens after it and the bubble last, so that it covers
  // whatever it overlaps. Each part tests its own rectangle, so a changed bubble alone does not
  // repaint the panel.
  if (isPanelDirty()) drawPanel();
  const CAppGameForm* form = gameForm();
  if (form && form->playerCount() == 1 && turnsLeft_ < kUnlimitedTurns && isTurnsDirty()) drawTurns();
  drawTokens();
  if (bubble && announceState_ != kAnnounceNone && isBubbleDirty()) drawBubble();
}

void CAppGamePlayer::drawPanel() {
  if (centred_) {
    graphics_->drawImage(kImageCentredPanel, panelX_, L(applayout::kPlayerCentredPanelY));
    return;
  }
  const int16_t y = L(applayout::kPlayerPanelY);
  // The steady highlight lies under a second picture shown for the first 40 of every 200 ticks:
  // 559, 561 or 563 for contestants 0, 1 and 2.
  if (highlight_) {
    graphics_->drawImage(kImageHighlight, panelX_, y);
    if (blinkCounter_ < kHighlightOnTicks) graphics_->drawImage(int(kImageHighlightBlink + 2 * index_), panelX_, y);
  }
  if (bankruptFlash_) {
    graphics_->drawImage(kImageBankrupt, panelX_, y);
  } else if (loseTurnFlash_) {
    graphics_->drawImage(kImageLoseTurn, panelX_, y);
  } else {
    const int32_t money = showBank_ ? bank_ : roundScore_;
    const bool none = showBank_ ? (bank_ == 0 && roundScore_ == 0) : roundScore_ == 0;
    CKRFFontManager* fonts = application_ ? application_->fontManager() : nullptr;
    if (!none && fonts) {
      // The longest amount, a dollar sign with -2147483648, takes 12 characters and the
      // terminator, so 16 are enough.
      char16_t text[16];
      KRStrPrintf(text, u"$%ld", long(money));
      fonts->drawTextLine(text, panelX_ + L(applayout::kPlayerMoneyX), y + L(applayout::kPlayerMoneyY),
                          L(applayout::kPlayerMoneyWidth), 1, kFontMoney, 255);
    }
  }
}

void CAppGamePlayer::drawTurns() {
  CKRFFontManager* fonts = application_ ? application_->fontManager() : nullptr;
  CKRFResourceManager* resources = application_ ? application_->resourceManager() : nullptr;
  if (!fonts) return;
  char16_t label[11] = {};
  if (resources) resources->getString(kTextTurns, label, 11);
  char16_t number[8];
  KRIntToStr(turnsLeft_, number, 8);
  // At most 10 label characters, 3 digits and the terminator make 14, well within 24.
  char16_t text[24] = {};
  KRStrCopy(text, label);
  KRStrCat(text, number);
  const int16_t x = L(applayout::kPlayerTurnsX), y = L(applayout::kPlayerTurnsY),
                shadow = L(applayout::kPlayerTurnsShadow);
  // The shadow's font is bolder and wider than the text's: each shadow
  // glyph goes under its own character, centred on the text's glyph, so
  // the two never drift apart into a doubled last digit.
  int offset = 0;
  for (const char16_t* p = text; *p && offset < L(applayout::kPlayerTurnsWidth); ++p) {
    // With a text glyph 8 wide and a shadow glyph 12 wide the shadow starts 2 further left, which
    // centres the two. The pen then moves by the text font's width, so the difference does not add
    // up along the line.
    const int below = fonts->getCharWidth(*p, kFontTurns), over = fonts->getCharWidth(*p, kFontTurnsShadow);
    if (*p != u' ') fonts->drawChar(*p, x + shadow + offset + (below - over) / 2, y + shadow, false, kFontTurnsShadow, 255);
    offset += below + (fonts->hasGlyph(*p, kFontTurns) ? fonts->getCharSpacing(kFontTurns) : 0);
  }
  // Drawn after the shadow so that the text lies on top of it.
  fonts->drawTextLine(text, x, y, L(applayout::kPlayerTurnsWidth), 0, kFontTurns, 255);
}

void CAppGamePlayer::drawTokens() {
  const uint16_t xs[3] = {applayout::kPlayerTokenX0, applayout::kPlayerTokenX1, applayout::kPlayerTokenX2};
  // An index above 2 takes the first contestant's column instead of reading past the table.
  const int16_t x = L(xs[index_ < 3 ? index_ : 0]);
  struct Token {
    uint8_t held;
    uint16_t image;
    uint16_t y;
  };
  const Token tokens[2] = {{keepTurnToken_, kImageKeepTurnToken, applayout::kPlayerKeepTurnTokenY},
                           {prizeToken_, kImagePrizeToken, applayout::kPlayerPrizeTokenY}};
  for (const Token& t : tokens) {
    if (!t.held) continue;
    const int16_t y = L(t.y);
    // Tokens are tested by their own picture area, so they are repainted after anything behind
    // them was, whether or not the panel itself changed.
    if (graphics_->isRectDirty(x, y, graphics_->getImageWidth(t.image), graphics_->getImageHeight(t.image)))
      graphics_->drawImage(t.image, x, y);
  }
}

void CAppGamePlayer::drawBubble() {
  const KRRect r = bubbleRect();
  const uint16_t image = index_ == 2 ? kImageBubbleRight : kImageBubble;
  // Closing frames carry no letter: the picture moves on from the first of the series, 579, 580,
  // 581 or 583, 584, 585 for the third contestant.
  if (announceState_ == kAnnounceClosing) {
    graphics_->drawImage(image + bubbleFrame_, r.x, r.y);
    return;
  }
  graphics_->drawImage(image, r.x, r.y);
  CKRFFontManager* fonts = application_ ? application_->fontManager() : nullptr;
  if (!fonts) return;
  const char16_t text[2] = {char16_t(letter_), 0};
  const int16_t inset = L(applayout::kPlayerBubbleTextX);
  // The text area loses the inset on the left for the first two contestants and on the right for
  // the third, whose bubble is a different picture.
  const int x = index_ == 2 ? r.x : r.x + inset;
  fonts->drawTextLine(text, x, r.y + L(applayout::kPlayerBubbleTextY), r.width - inset, 1, kFontBubble, 255);
}

// ---- Saving -------------------------------------------------------------------------

int16_t CAppGamePlayer::serialise(KRStream* stream) {
  // The money passes through unsigned copies and is cast back afterwards; when writing, that
  // returns the same values, negative ones included.
  uint32_t bank = uint32_t(bank_), score = uint32_t(roundScore_);
  uint8_t* bytesBefore[] = {&active_};
  uint8_t* bytesAfter[] = {&turnsLeft_,    &human_,  &highlight_, &keepTurnToken_,      &prizeToken_,
                           &skill_,        &centred_, &roadsideLettersWon_, &mysteryPrizeWon_};
  KRStatus st = 0;
  for (uint8_t* b : bytesBefore)
    if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseByte(stream, *b, 1))) < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, index_, 1))) < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, bank, 1))) < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, score, 1))) < 0) return st;
  bank_ = int32_t(bank);
  roundScore_ = int32_t(score);
  for (uint8_t* b : bytesAfter)
    if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseByte(stream, *b, 1))) < 0) return st;
  if (KRStreamDirection(stream) == 1) {
    // Looked up before the panel is placed, because centring needs the graphics for the picture's
    // width.
    lookUpServices();
    // Three contestants at most: a larger index is a damaged record, and so
    // is a flag that is neither 0 nor 1, more turns than unlimited or a
    // skill past 100. (The money is checked by the game against its round.)
    if (index_ > 2) return KRFReported(this, kSource, __LINE__, kKRErrOverrun);
    for (const uint8_t flag : {active_, human_, highlight_, keepTurnToken_, prizeToken_, centred_, mysteryPrizeWon_})
      if (flag > 1) return KRFReported(this, kSource, __LINE__, kKRErrOverrun);
    if (turnsLeft_ > kUnlimitedTurns || skill_ > 100) return KRFReported(this, kSource, __LINE__, kKRErrOverrun);
    // The panel's place is not in the record. It is worked out again from centred_ and index_,
    // which is why the index is checked first.
    if (centred_) setCentred(1);
    else panelX_ = normalPanelX();
  }
  return 0;
}
