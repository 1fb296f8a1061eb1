// The letter board.
#include "game/board/app_game_board.h"

#include <new>

#include "game/effects/app_fireworks_sparks.h"
#include "game/forms/game/app_game_form.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "layout/app_layout_index.h"

namespace {
// Keeps the puzzle's tiles and moves the whole board through its states. setPuzzle copies the text
// and makes the tiles; tick then takes the board from appearing to idle, and after a reveal
// through lighting and turning back to idle. The tiles carry their own timers, and the board reads
// their states to decide when a phase is over. Tiles are stored in cell order without the spaces,
// so code that pairs cells with tiles walks text_ and counts tiles alongside. Solve entry is
// driven by calls instead of ticks and ends through clearTyped or another call that sets the
// state.
constexpr const char* kSource = ".\\app_game_board";
// Where a failing field is reported.
constexpr int kLineState = 61;
constexpr int kLineCount = 62;
constexpr int kLineCursor = 63;
constexpr int kLineRandom = 64;
constexpr int kLineLetters = 65;
constexpr int kLineUnrevealed = 66;
constexpr int kLineText = 67;
constexpr int kLineTooMany = 68;
constexpr int kLineValues = 69;
constexpr int kLineNoMemory = 70;

// How many random picks a toss-up reveal tries before it takes the next
// tile still covered after the last pick.
constexpr int kRandomTries = 64;

// A missing layout table gives 0 for every measure.
int layoutValue(uint16_t index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : 0; }

// Compares through the signed difference, so the order holds across a wrap of the tick counter: a
// = 3 is later than b = 0xFFFFFFFF, by 4 ticks.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

// The length of a layout text, or kAppBoardCells + 1 when it is longer than
// the board (read no further than that).
uint32_t boundedLength(const char16_t* text) {
  // For a text of 60 characters the loop reads indices 0 to 52 and stops with n = 53, which
  // callers see as too long.
  uint32_t n = 0;
  while (n <= kAppBoardCells && text[n]) ++n;
  return n;
}
}  // namespace

CAppGameBoard::CAppGameBoard(CKRFObject* parent) : CKRFObject(parent) {
  setName("brdgame");
  lookUpServices();
}

CAppGameBoard::~CAppGameBoard() {
  // The first tileCount_ entries of tiles_ are the ones the board owns, so the count must match
  // the pointers stored.
  for (uint32_t i = 0; i < tileCount_; ++i) delete tiles_[i];
}

void CAppGameBoard::lookUpServices() {
  application_ = AppFindApplication(this);
  metrics_ = application_ ? application_->metrics() : nullptr;
  graphics_ = application_ ? application_->graphics() : nullptr;
}

uint32_t CAppGameBoard::now() const { return CKRFMetrics::getTicks(); }

void CAppGameBoard::movingNow() {
  if (application_) application_->resetIdleFrames();
}

bool CAppGameBoard::isVowel(char16_t c) { return c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U'; }

// Cell 0 is row 0, grid column 1, so it sits one cell step to the right of the first cell's x;
// cell 12 is row 1, column 0 and sits right on it. A cell past the board gives -1 for both and is
// placed at row 0, column 0.
void CAppGameBoard::cellPosition(uint32_t cell, int16_t& x, int16_t& y) {
  const int row = AppBoardRowOf(cell) < 0 ? 0 : AppBoardRowOf(cell);
  const int column = AppBoardGridColumnOf(cell) < 0 ? 0 : AppBoardGridColumnOf(cell);
  x = int16_t(layoutValue(applayout::kBoardFirstCellX) + column * layoutValue(applayout::kBoardCellStep));
  y = int16_t(layoutValue(applayout::kBoardRow1Y) + row * layoutValue(applayout::kBoardRowStep));
}

bool CAppGameBoard::gamePaused() const {
  const CAppGameForm* form = dynamic_cast<const CAppGameForm*>(parent());
  return form && form->isPaused();
}

void CAppGameBoard::deleteTiles() {
  // Each tile marks its rectangle dirty before it is deleted, as it alone holds the position last
  // drawn. The counters are reset with the tiles, but state_ and text_ are left to the caller.
  for (uint32_t i = 0; i < tileCount_; ++i) {
    // The cell is redrawn without it.
    tiles_[i]->invalidate();
    delete tiles_[i];
    tiles_[i] = nullptr;
  }
  tileCount_ = 0;
  cursor_ = 0;
  letterCount_ = 0;
  unrevealed_ = 0;
}

// The random reveal flag is kept: it belongs to the kind of round and changes only through
// setRandomReveal or a read.
void CAppGameBoard::clear() {
  lookUpServices();
  deleteTiles();
  for (char16_t& c : text_) c = 0;
  nextReveal_ = 0;
  state_ = kIdle;
}

KRStatus CAppGameBoard::setPuzzle(const char16_t* layoutText) {
  lookUpServices();
  // A text the board cannot hold is refused before anything is copied; the
  // previous round's tiles go all the same.
  if (!layoutText || boundedLength(layoutText) > kAppBoardCells) {
    clear();
    return kKRErrGeneral;
  }
  const uint32_t length = boundedLength(layoutText);
  // The rest of the array is filled with 0, so text_ is terminated and nothing of a longer earlier
  // puzzle remains.
  for (uint32_t i = 0; i < kAppBoardTextSize; ++i) text_[i] = i < length ? layoutText[i] : 0;
  state_ = kAppearing;
  deleteTiles();
  uint32_t delay = kAppearStep;
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = text_[i];
    // A space makes no tile and adds no delay. For "AB C" the three tiles get delays of 10, 20 and
    // 30 ticks, and C is tile 2 although it lies in cell 3.
    if (c == u' ') continue;
    CAppGameBoardTile* t = new (std::nothrow) CAppGameBoardTile(this);
    if (!t) {
      // Tiles made so far are already counted, so clear can delete them all.
      clear();
      KRFReportError(this, kSource, kLineNoMemory, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
    int16_t x = 0, y = 0;
    cellPosition(i, x, y);
    t->setup(c, x, y, delay);
    tiles_[tileCount_++] = t;
    delay += kAppearStep;
    if (AppIsBoardLetter(c)) ++letterCount_;
  }
  unrevealed_ = letterCount_;
  return 0;
}

uint8_t CAppGameBoard::revealLetter(char16_t letter, bool startNow) {
  // With now = 1000 and three hidden matches, the tiles light at 1030, 1110 and 1190, and
  // nextReveal_ becomes 1270. A second call at 1100 would start at 1130 by itself, but without
  // startNow it waits for 1270, so the two chains do not overlap.
  uint32_t t = now() + kFirstLight;
  if (!startNow && later(nextReveal_, t)) t = nextReveal_;
  uint8_t count = 0;
  bool lit = false;
  for (uint32_t i = 0; i < tileCount_; ++i) {
    CAppGameBoardTile* tile = tiles_[i];
    if (tile->letter() == letter) lightInChain(tile, t, count, lit);
  }
  nextReveal_ = t;
  startLighting(count, lit);
  return count;
}

uint8_t CAppGameBoard::revealLetters(const char16_t* letters) {
  // The chain starts from the present tick, whatever nextReveal_ holds. A null string matches
  // nothing and returns 0.
  uint32_t t = now() + kFirstLight;
  uint8_t count = 0;
  bool lit = false;
  for (uint32_t i = 0; letters && i < tileCount_; ++i) {
    CAppGameBoardTile* tile = tiles_[i];
    // A tile counts once, however often the string names its letter.
    bool match = false;
    for (uint32_t k = 0; letters[k] && !match; ++k) match = tile->letter() == letters[k];
    if (match) lightInChain(tile, t, count, lit);
  }
  nextReveal_ = t;
  startLighting(count, lit);
  return count;
}

void CAppGameBoard::lightInChain(CAppGameBoardTile* tile, uint32_t& t, uint8_t& count, bool& lit) {
  // t and count move on even for a shown tile, so the chain leaves a gap of one step there; `lit`
  // tells the caller whether anything will really light.
  if (tile->state() != CAppGameBoardTile::kShown) {
    tile->light(t);
    lit = true;
  }
  t += kLightStep;
  ++count;
  if (unrevealed_) --unrevealed_;
}

void CAppGameBoard::startLighting(uint8_t matches, bool lit) {
  if (!matches) return;
  movingNow();
  // Tiles already shown light nothing: a board with nothing to light stays
  // as it was (an idle board keeps taking the buttons).
  if (lit) state_ = kLighting;
}

uint32_t CAppGameBoard::nextHidden(uint32_t from) const {
  for (uint32_t i = from; i < tileCount_; ++i)
    if (tiles_[i]->state() == CAppGameBoardTile::kHidden) return i;
  // The tile count stands for "none", so callers must compare with tileCount_ before they use the
  // index.
  return tileCount_;
}

void CAppGameBoard::beginSolveEntry() {
  state_ = kSolveEntry;
  const uint32_t first = nextHidden(0);
  // With nothing hidden the cursor index rests on the last tile, but no tile enters the cursor
  // state, and typeLetter then refuses letters.
  if (first >= tileCount_) {
    cursor_ = tileCount_ ? uint8_t(tileCount_ - 1) : 0;
    return;
  }
  cursor_ = uint8_t(first);
  tiles_[first]->setCursor(true);
}

bool CAppGameBoard::typeLetter(char16_t letter) {
  if (state_ != kSolveEntry || cursor_ >= tileCount_) return false;
  CAppGameBoardTile* tile = tiles_[cursor_];
  if (tile->state() != CAppGameBoardTile::kCursor) return false;
  tile->setTyped(letter);
  // The search goes past shown tiles and marks, so the player types only the hidden letters. It
  // starts after the cursor, since the cursor tile has just become typed.
  const uint32_t next = nextHidden(uint32_t(cursor_) + 1);
  if (next < tileCount_) {
    cursor_ = uint8_t(next);
    tiles_[next]->setCursor(true);
    return true;
  }
  // The last letter has been taken although the result is false: false means there is no further
  // cell, not only that the letter was refused. The index goes to the last tile, which may be a
  // shown one after the tile just typed.
  cursor_ = uint8_t(tileCount_ - 1);
  return false;
}

// With tiles 0 and 1 typed and the cursor on 2, the first call hides 2, moves the cursor to 1 and
// returns false because 0 is still typed. The second moves the cursor to 0 and returns true.
bool CAppGameBoard::backspace() {
  if (state_ != kSolveEntry || cursor_ >= tileCount_) return true;
  CAppGameBoardTile* tile = tiles_[cursor_];
  // Walks down from end - 1 to 0 and gives the nearest typed tile, or -1. Testing i before
  // lowering it lets the unsigned index stop at 0 without wrapping.
  auto typedBefore = [this](uint32_t end) {
    for (uint32_t i = end; i-- > 0;)
      if (tiles_[i]->state() == CAppGameBoardTile::kTyped) return int(i);
    return -1;
  };
  // A full entry rests on the last tile: the last letter typed goes, and
  // nothing else.
  if (tile->state() == CAppGameBoardTile::kTyped) {
    tile->setCursor(true);
    return typedBefore(cursor_) < 0;
  }
  if (cursor_ == 0) return true;
  if (tile->state() == CAppGameBoardTile::kCursor) tile->setCursor(false);
  const int back = typedBefore(cursor_);
  if (back >= 0) {
    cursor_ = uint8_t(back);
    tiles_[back]->setCursor(true);
  } else if (tile->state() == CAppGameBoardTile::kHidden) {
    // Nothing typed lies before the cursor, so the cursor hidden a few lines above is put back on
    // the same tile.
    tile->setCursor(true);
  }
  return typedBefore(cursor_) < 0;
}

bool CAppGameBoard::isSolved() const {
  // A toss-up is uncovered once its last letter has turned.
  if (randomReveal_ && (state_ == kLighting || state_ == kTurning)) return false;
  // One wrong typed letter is enough to fail. An empty board has no tile that could fail and
  // counts as solved, so callers that need a puzzle must check tileCount_ too.
  for (uint32_t i = 0; i < tileCount_; ++i)
    if (!tiles_[i]->isDone()) return false;
  return true;
}

void CAppGameBoard::clearTyped() {
  for (uint32_t i = 0; i < tileCount_; ++i) {
    const uint32_t s = tiles_[i]->state();
    // Turning the cursor off also blanks the shown letter, so this one call undoes both typed and
    // cursor tiles.
    if (s == CAppGameBoardTile::kTyped || s == CAppGameBoardTile::kCursor) tiles_[i]->setCursor(false);
  }
  state_ = kIdle;
}

bool CAppGameBoard::hasHiddenVowel() const {
  for (uint32_t i = 0; i < tileCount_; ++i)
    if (!tiles_[i]->isDone() && isVowel(tiles_[i]->letter())) return true;
  return false;
}

bool CAppGameBoard::hasHiddenConsonant() const {
  for (uint32_t i = 0; i < tileCount_; ++i)
    if (!tiles_[i]->isDone() && !isVowel(tiles_[i]->letter())) return true;
  return false;
}

uint8_t CAppGameBoard::percentShown() const {
  if (!tileCount_) return 0;
  uint32_t done = 0;
  for (uint32_t i = 0; i < tileCount_; ++i)
    if (tiles_[i]->isDone()) ++done;
  // The division rounds down, so 100 comes only when every tile is done: 13 of 14 tiles give 92.
  return uint8_t(done * 100 / tileCount_);
}

bool CAppGameBoard::containsLetter(char16_t letter) const {
  for (uint32_t i = 0; i < tileCount_; ++i)
    if (tiles_[i]->letter() == letter) return true;
  return false;
}

void CAppGameBoard::finishReveals() {
  for (uint32_t i = 0; i < tileCount_; ++i) tiles_[i]->finishAnimation();
  state_ = kIdle;
}

void CAppGameBoard::showSolution() {
  // Each tile then passes isDone, since its shown letter equals its own. The board state is not
  // changed.
  for (uint32_t i = 0; i < tileCount_; ++i) tiles_[i]->setTyped(tiles_[i]->letter());
}

void CAppGameBoard::layoutTiles() {
  uint32_t k = 0;
  // k counts tiles while i counts cells, so a space moves only i. The walk ends at the terminator
  // or when the tiles run out.
  for (uint32_t i = 0; i < kAppBoardCells && text_[i] && k < tileCount_; ++i) {
    if (text_[i] == u' ') continue;
    int16_t x = 0, y = 0;
    cellPosition(i, x, y);
    tiles_[k++]->setPosition(x, y);
  }
}

int CAppGameBoard::tick() {
  switch (state_) {
    case kAppearing: {
      bool appearing = false;
      for (uint32_t i = 0; i < tileCount_; ++i) {
        tiles_[i]->tick();
        if (tiles_[i]->state() == CAppGameBoardTile::kAppearing) appearing = true;
      }
      if (!appearing) state_ = kIdle;
      break;
    }
    case kIdle: {
      // The empty board is ruled out before the modulo by tileCount_, and isSolved before the
      // search, so at least one covered tile exists.
      if (!randomReveal_ || !tileCount_ || isSolved()) break;
      uint32_t pick = uint32_t(KRFRandom(tileCount_)) % tileCount_;
      // The first pick counts as a try, so at most 64 picks are made. When few tiles are covered
      // they may all miss, and the loop below then steps on with wrap-around: from pick 13 of 14
      // it goes to 0, and within one round it meets the covered tile.
      for (int tries = 1; tries < kRandomTries && tiles_[pick]->isDone(); ++tries)
        pick = uint32_t(KRFRandom(tileCount_)) % tileCount_;
      for (uint32_t n = 0; n < tileCount_ && tiles_[pick]->isDone(); ++n) pick = (pick + 1) % tileCount_;
      tiles_[pick]->light(now() + kLightStep);
      // The test keeps the unsigned counter from wrapping from 0 to 255.
      if (unrevealed_) --unrevealed_;
      state_ = kLighting;
      movingNow();
      break;
    }
    case kLighting: {
      bool pending = false;
      for (uint32_t i = 0; i < tileCount_; ++i) {
        tiles_[i]->tick();
        if (tiles_[i]->state() == CAppGameBoardTile::kLitPending) pending = true;
      }
      // Turning waits until the whole chain is lit. The tiles were ticked just above, so the frame
      // that lights the last one also schedules the turning.
      if (pending) break;
      uint32_t t = now() + kTurnStep;
      state_ = kTurning;
      for (uint32_t i = 0; i < tileCount_; ++i) {
        if (tiles_[i]->state() != CAppGameBoardTile::kLit) continue;
        // The lit tiles turn in cell order, 30 ticks apart: at now + 30, now + 60 and so on.
        tiles_[i]->turnAt(t);
        t += kTurnStep;
      }
      break;
    }
    case kTurning: {
      bool moving = false;
      for (uint32_t i = 0; i < tileCount_; ++i) {
        tiles_[i]->tick();
        const uint32_t s = tiles_[i]->state();
        if (s == CAppGameBoardTile::kLitPending || s == CAppGameBoardTile::kLit || s == CAppGameBoardTile::kTurning)
          moving = true;
      }
      if (!moving) state_ = kIdle;
      break;
    }
    default: break;
  }
  return 2;
}

int CAppGameBoard::draw() {
  drawEmptyCells();
  for (uint32_t i = 0; i < tileCount_; ++i) tiles_[i]->draw();
  return 0;
}

void CAppGameBoard::drawEmptyCells() {
  if (!graphics_) return;
  const bool paused = gamePaused();
  const int width = layoutValue(applayout::kBoardTileWidth);
  const int height = layoutValue(applayout::kBoardTileHeight);
  bool ended = false;
  uint32_t k = 0;
  for (uint32_t i = 0; i < kAppBoardCells; ++i) {
    // Once the terminator is met, the cells after it count as empty, whatever the array holds
    // there.
    if (!text_[i]) ended = true;
    const bool holdsTile = !ended && text_[i] != u' ' && k < tileCount_;
    // k must move on for every cell with a tile, even one that is skipped below, or later cells
    // would be paired with the wrong tile.
    const CAppGameBoardTile* t = holdsTile ? tiles_[k++] : nullptr;
    // A tile that draws itself needs no empty cell under it. While paused, every cell is drawn
    // empty, which hides the puzzle.
    if (t && !paused && t->state() != CAppGameBoardTile::kAppearing) continue;
    int16_t x = 0, y = 0;
    cellPosition(i, x, y);
    if (graphics_->isRectDirty(x, y, width, height)) graphics_->drawImage(kAppBoardCell, x, y, 0, 255);
  }
}

int16_t CAppGameBoard::serialise(KRStream* stream) {
  const bool reading = KRStreamDirection(stream) == 1;
  if (reading) {
    lookUpServices();
    // The old tiles go before the count is read, so tileCount_ is 0 when the new ones are added.
    deleteTiles();
  }
  // The count is read into a local, because tileCount_ may only grow as tiles are really made;
  // otherwise a failed read would make clear delete pointers that were never set.
  uint8_t count = tileCount_;
  KRStatus st = KRStreamSerialiseLong(stream, state_, 1);
  int line = kLineState;
  if (st >= 0) st = KRStreamSerialiseByte(stream, count, 1), line = kLineCount;
  if (st >= 0) st = KRStreamSerialiseByte(stream, cursor_, 1), line = kLineCursor;
  if (st >= 0) st = KRStreamSerialiseByte(stream, randomReveal_, 1), line = kLineRandom;
  if (st >= 0) st = KRStreamSerialiseByte(stream, letterCount_, 1), line = kLineLetters;
  if (st >= 0) st = KRStreamSerialiseByte(stream, unrevealed_, 1), line = kLineUnrevealed;
  if (st >= 0) st = KRStreamSerialiseChars(stream, text_, kAppBoardTextSize, 1), line = kLineText;
  if (st >= 0 && count > kAppBoardCells) st = kKRErrOverrun, line = kLineTooMany;
  // A state of the board's, counts within the tiles, a layout text of
  // letters, marks and empty cells.
  if (st >= 0 && reading) {
    bool textFits = true;
    for (uint32_t i = 0; i < kAppBoardCells && text_[i]; ++i)
      if (text_[i] != u' ' && !AppIsBoardLetter(text_[i]) && !AppIsBoardMark(text_[i])) textFits = false;
    if (state_ > kSolveEntry || randomReveal_ > 1 || letterCount_ > count || unrevealed_ > letterCount_ || !textFits)
      st = kKRErrOverrun, line = kLineValues;
  }
  if (st < 0) {
    // Only a failed read empties the board; a failed write leaves the running game as it was.
    if (reading) clear();
    KRFReportError(this, kSource, line, st);
    return st;
  }
  if (reading) {
    // The check above stops at the first 0 or after 52 cells, so the last element is set here to
    // make sure the text ends.
    text_[kAppBoardCells] = 0;
    for (uint32_t i = 0; i < count; ++i) {
      CAppGameBoardTile* t = new (std::nothrow) CAppGameBoardTile(this);
      if (!t) {
        clear();
        KRFReportError(this, kSource, kLineNoMemory, kKRErrNoMemory);
        return kKRErrNoMemory;
      }
      tiles_[tileCount_++] = t;
    }
  }
  for (uint32_t i = 0; i < tileCount_; ++i) {
    // A tile reports its own failing field.
    st = tiles_[i]->serialise(stream);
    if (st < 0) {
      if (reading) clear();
      return st;
    }
  }
  if (reading) {
    // A cursor past the tiles is moved to the last one, or to 0 on an empty board.
    if (cursor_ >= tileCount_) cursor_ = tileCount_ ? uint8_t(tileCount_ - 1) : 0;
    nextReveal_ = 0;
    // Saved positions may belong to another layout table, so they are worked out again from the
    // text.
    layoutTiles();
  }
  return 0;
}
