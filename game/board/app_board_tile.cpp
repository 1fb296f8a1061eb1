// One tile of the letter board.
#include <cstdint>

#include "game/board/app_game_board.h"
#include "game/effects/app_fireworks_sparks.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "layout/app_layout_index.h"

namespace {
// Runs a single tile as a small state machine that the board drives. The board sets a tile up,
// calls its tick and draw, and asks for changes through light, turnAt, setCursor and setTyped;
// these go through setState, which also marks the tile's rectangle dirty so that draw repaints it.
// A tile moves by itself from appearing to hidden or shown, from lit pending to lit and from
// turning to shown, but it stays lit until turnAt is called. The timer depends on the state: ticks
// left while appearing, an absolute tick while lit pending or turning.
constexpr const char* kSource = ".\\app_game_board_tile";
// Where a failing field is reported.
constexpr int kLineState = 41;
constexpr int kLineX = 42;
constexpr int kLineY = 43;
constexpr int kLineLetter = 44;
constexpr int kLineShown = 45;
constexpr int kLineReserved = 46;
constexpr int kLineMark = 47;
constexpr int kLineValues = 48;

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint8_t kCursorRed = 0, kCursorGreen = 200, kCursorBlue = 0;
constexpr int kCursorAlpha = 200;

// Without a layout table every measure is 0, so no caller has to test the pointer itself.
int layoutValue(uint16_t index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : 0; }

// The signed difference keeps the order right when the tick counter wraps. With at = 5 and now =
// 0xFFFFFFFE the difference is -7, so the time has not come, where a plain now >= at would say it
// had. The two ticks must lie less than 2^31 apart.
bool reached(uint32_t now, uint32_t at) { return int32_t(now - at) >= 0; }
}  // namespace

CAppGameBoardTile::CAppGameBoardTile(CKRFObject* parent) : CKRFObject(parent) {
  setName("brdtile");
  lookUpServices();
}

void CAppGameBoardTile::lookUpServices() {
  application_ = AppFindApplication(this);
  metrics_ = application_ ? application_->metrics() : nullptr;
  graphics_ = application_ ? application_->graphics() : nullptr;
}

// Reading and writing share one field order, so a field added here changes both. The comma keeps
// `line` under the same condition as the call before it, so it names the last field tried: if y
// fails, line is 43 and the letter is not attempted.
int16_t CAppGameBoardTile::serialise(KRStream* stream) {
  const bool reading = KRStreamDirection(stream) == 1;
  if (reading) lookUpServices();
  KRStatus st = KRStreamSerialiseLong(stream, state_, 1);
  int line = kLineState;
  if (st >= 0) st = KRStreamSerialiseWord(stream, x_, 1), line = kLineX;
  if (st >= 0) st = KRStreamSerialiseWord(stream, y_, 1), line = kLineY;
  if (st >= 0) st = KRStreamSerialiseWords(stream, reinterpret_cast<uint16_t*>(&letter_), 1, 1), line = kLineLetter;
  if (st >= 0) st = KRStreamSerialiseWords(stream, reinterpret_cast<uint16_t*>(&shown_), 1, 1), line = kLineShown;
  if (st >= 0) st = KRStreamSerialiseByte(stream, reserved_, 1), line = kLineReserved;
  if (st >= 0) st = KRStreamSerialiseByte(stream, mark_, 1), line = kLineMark;
  // A tile read back is a letter tile or a mark, in a state of its own,
  // showing nothing, a space, a letter or its mark.
  if (st >= 0 && reading) {
    // The flag must agree with the character: "A" needs mark_ 0, a mark needs 1, and a character
    // that is neither is refused.
    const bool letter = AppIsBoardLetter(letter_), mark = AppIsBoardMark(letter_);
    const bool shownFits = shown_ == 0 || shown_ == u' ' || AppIsBoardLetter(shown_) || shown_ == letter_;
    if (state_ > kTyped || mark_ > 1 || (!letter && !mark) || mark_ != (letter ? 0 : 1) || !shownFits)
      st = kKRErrOverrun, line = kLineValues;
  }
  if (st < 0) {
    KRFReportError(this, kSource, line, st);
    return st;
  }
  if (reading) timer_ = 0;
  return 0;
}

void CAppGameBoardTile::setup(char16_t letter, int16_t x, int16_t y, uint32_t delay) {
  letter_ = letter;
  x_ = x;
  y_ = y;
  timer_ = delay;
  if (!AppIsBoardLetter(letter)) {
    mark_ = 1;
    shown_ = letter;
  }
}

void CAppGameBoardTile::setState(uint32_t state) {
  state_ = state;
  invalidate();
}

void CAppGameBoardTile::setCursor(bool on) {
  // A mark never takes a typed letter: it goes back to showing its
  // character.
  shown_ = mark_ ? letter_ : u' ';
  if (on && !mark_)
    setState(kCursor);
  else
    setState(mark_ ? kShown : kHidden);
}

// The letter is not compared with the answer here; letter_ keeps the right one, and isDone
// compares the two.
void CAppGameBoardTile::setTyped(char16_t letter) {
  shown_ = letter;
  setState(kTyped);
}

void CAppGameBoardTile::finishAnimation() {
  switch (state_) {
    case kAppearing: setState(mark_ ? kShown : kHidden); break;
    case kLitPending:
    case kLit:
    case kTurning: setState(kShown); break;
    default: break;
  }
}

void CAppGameBoardTile::light(uint32_t at) {
  timer_ = at;
  setState(kLitPending);
}

void CAppGameBoardTile::turnAt(uint32_t at) {
  timer_ = at;
  setState(kTurning);
}

void CAppGameBoardTile::setPosition(int16_t x, int16_t y) {
  if (x == x_ && y == y_) return;
  // Both rectangles must be marked: this one so the old place is repainted, the one below so the
  // tile appears at its new place.
  invalidate();
  x_ = x;
  y_ = y;
  invalidate();
}

void CAppGameBoardTile::invalidate() {
  if (graphics_)
    graphics_->invalidateRect(x_, y_, layoutValue(applayout::kBoardTileWidth),
                              layoutValue(applayout::kBoardTileHeight));
}

bool CAppGameBoardTile::isDirty() const {
  return graphics_ && graphics_->isRectDirty(x_, y_, layoutValue(applayout::kBoardTileWidth),
                                             layoutValue(applayout::kBoardTileHeight));
}

bool CAppGameBoardTile::isDone() const {
  switch (state_) {
    case kShown:
    // A tile counts as done as soon as its lighting is scheduled, so a toss-up does not pick it
    // again while it waits.
    case kLitPending:
    case kLit:
    case kTurning: return true;
    case kTyped: return shown_ == letter_;
    default: return false;
  }
}

int CAppGameBoardTile::tick() {
  const uint32_t now = CKRFMetrics::getTicks();
  switch (state_) {
    case kAppearing: {
      const uint32_t dt = metrics_ ? metrics_->getFrameTicks(0, 10) : 0;
      // The subtraction stops at 0, because an unsigned timer of 5 less a frame of 8 would wrap to
      // a huge delay.
      timer_ = timer_ > dt ? timer_ - dt : 0;
      if (timer_ < 1) setState(mark_ ? kShown : kHidden);
      break;
    }
    case kLitPending:
      if (reached(now, timer_)) {
        if (application_ && application_->audioManager())
          application_->audioManager()->playSample(kAppBoardLightSound, 8, 0, 64, 30, false);
        // Lit has no time limit of its own: the board waits for the whole chain to light, then
        // calls turnAt.
        setState(kLit);
      }
      break;
    case kTurning:
      if (reached(now, timer_)) setState(kShown);
      break;
    // Leaving here skips the idle reset below, so only appearing, lit pending and turning tiles
    // keep resetting the idle count.
    default: return 2;
  }
  if (application_) application_->resetIdleFrames();
  return 2;
}

bool CAppGameBoardTile::gamePaused() const {
  const CAppGameBoard* board = dynamic_cast<const CAppGameBoard*>(parent());
  return board && board->gamePaused();
}

int CAppGameBoardTile::draw() {
  // An appearing tile draws nothing, since the board draws the empty cell in its place.
  if (!graphics_ || state_ == kAppearing || !isDirty() || gamePaused()) return 0;
  const int width = layoutValue(applayout::kBoardTileWidth);
  const int height = layoutValue(applayout::kBoardTileHeight);
  if (state_ == kLit || state_ == kTurning) {
    graphics_->drawImage(kAppBoardLitTile, x_, y_, 0, 255);
    return 0;
  }
  graphics_->fillRect(x_, y_, width, height, kWhite);
  drawFace(width, height);
  return 0;
}

void CAppGameBoardTile::drawFace(int width, int height) {
  // Letters and marks share one origin: the tile's corner, centred on the
  // height of the letter pictures.
  const int top = y_ + (height - graphics_->getImageHeight(kAppBoardLetterHeightOf)) / 2;
  if (mark_) {
    CKRFFontManager* fonts = application_ ? application_->fontManager() : nullptr;
    const char16_t text[2] = {shown_, 0};
    if (fonts && shown_ != u' ') fonts->drawTextLine(text, x_, top, width, 1, kAppBoardTextFont, 255);
    return;
  }
  char16_t face = 0;
  // Hidden, lit pending and cursor tiles leave face at 0, which is no letter, so the tile stays
  // blank and the answer does not show before the tile has turned.
  if (state_ == kShown) face = letter_;
  if (state_ == kTyped) face = shown_;
  if (AppIsBoardLetter(face)) {
    const int image = kAppBoardGlyphBase + face;
    graphics_->drawImage(image, x_ + (width - graphics_->getImageWidth(image)) / 2, top, 0, 255);
  }
  if (state_ == kCursor)
    graphics_->frameRect(x_, y_, width, height, 1, kCursorAlpha,
                         CKRFGraphics::makeColour(kCursorRed, kCursorGreen, kCursorBlue));
}
