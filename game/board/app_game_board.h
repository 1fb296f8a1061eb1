// The letter board: one tile per non-space cell of the round's layout text.
// The board places the tiles, makes them appear one after another, lights
// and turns the tiles of a called letter, uncovers random letters in a
// toss-up, takes a typed solution letter by letter, and answers the game
// form's and the computer contestants' questions about the puzzle.
//
// The board is a plain object owned by the game form, which calls its tick
// and draw every frame and saves it with a game in progress. Tiles belong to
// the board.
#pragma once

#include <cstdint>

#include "game/board/app_board_layout.h"
#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CKRFMetrics;
class CKRFGraphics;

// Pictures and sounds of the board.
enum : uint16_t {
  kAppBoardLitTile = 610,     // a tile lighting up or turning
  kAppBoardCell = 3420,       // an empty cell of the board
  kAppBoardGlyphBase = 85,    // + "A".."Z": the letter pictures 150 to 175
  kAppBoardLetterHeightOf = 150,  // the picture whose height centres a letter
  kAppBoardTextFont = 150,    // a mark's one-character text
  kAppBoardLightSound = 4001,
};

class CAppGameBoardTile : public CKRFObject {
 public:
  enum State : uint32_t {
    kAppearing = 0,
    kHidden = 1,
    kLitPending = 2,
    kLit = 3,
    kTurning = 4,
    kShown = 5,
    kCursor = 6,
    kTyped = 7,
  };

  explicit CAppGameBoardTile(CKRFObject* parent = nullptr);

  // State (u32), x, y (i16), letter, shown letter (u16), the reserved byte
  // and the mark flag (u8), each from version 1. Reading looks the services
  // up again; the timer restarts at 0.
  int16_t serialise(KRStream* stream) override;
  // One frame: counts the appearance down, lights and turns on time. 2.
  virtual int tick();
  // Draws the tile when its rectangle is dirty and the game is not paused. 0.
  virtual int draw();

  // The application, its metrics and graphics facade.
  void lookUpServices();
  // The cell's character at (x, y), appearing after `delay` ticks; a mark
  // (anything but "A" to "Z") shows its own character.
  void setup(char16_t letter, int16_t x, int16_t y, uint32_t delay);
  // On: the entry cursor. Off: hidden, nothing typed.
  void setCursor(bool on);
  void setTyped(char16_t letter);
  // Ends an animation at once: appearing becomes hidden (a mark shown),
  // lighting and turning become shown.
  void finishAnimation();
  // Lighting from `at` on (state lit pending).
  void light(uint32_t at);
  // Turning over at `at` (state turning).
  void turnAt(uint32_t at);
  void setPosition(int16_t x, int16_t y);
  void invalidate();
  bool isDirty() const;

  // Shown, lighting, lit, turning, or typed with its own letter.
  bool isDone() const;
  uint32_t state() const { return state_; }
  int16_t x() const { return x_; }
  int16_t y() const { return y_; }
  char16_t letter() const { return letter_; }
  char16_t shownLetter() const { return shown_; }
  bool isMark() const { return mark_ != 0; }
  uint32_t timer() const { return timer_; }

 private:
  void setState(uint32_t state);
  bool gamePaused() const;
  void drawFace(int width, int height);

  CKRFApplication* application_ = nullptr;
  CKRFMetrics* metrics_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  uint32_t state_ = kAppearing;
  int16_t x_ = 0;
  int16_t y_ = 0;
  char16_t letter_ = u' ';
  char16_t shown_ = u' ';
  uint8_t reserved_ = 0;
  uint8_t mark_ = 0;
  uint32_t timer_ = 0;
};

class CAppGameBoard : public CKRFObject {
 public:
  enum State : uint32_t {
    kAppearing = 0,
    kIdle = 1,
    kLighting = 2,
    kTurning = 3,
    kSolveEntry = 4,
  };
  // Delays of the animations, in ticks.
  static constexpr uint32_t kAppearStep = 10;
  static constexpr uint32_t kFirstLight = 30;
  static constexpr uint32_t kLightStep = 80;
  static constexpr uint32_t kTurnStep = 30;

  explicit CAppGameBoard(CKRFObject* parent = nullptr);
  ~CAppGameBoard() override;

  // Board state, counts, flags and the layout text, then every tile (see
  // the tile). Reading replaces the tiles and lays them out for the current
  // screen mode; a tile count above 52 is refused (-10).
  int16_t serialise(KRStream* stream) override;
  // One frame by board state. 2.
  virtual int tick();
  // The empty cells (those without a tile, or whose tile is not showing
  // yet or is hidden by the pause), then every tile in cell order. 0.
  virtual int draw();

  // A new puzzle: a tile per non-space cell, appearing in cell order. A text
  // longer than the board is refused and leaves the board empty. -1 when
  // refused, -9 when a tile cannot be made (the board is then empty), 0.
  KRStatus setPuzzle(const char16_t* layoutText);
  // No puzzle: every tile removed (their cells redrawn), an idle empty board.
  void clear();
  // Lights every tile of the letter, one after another, queued behind the
  // lightings already scheduled unless startNow; the number of tiles with
  // the letter (shown ones included: they count and take their place in
  // the chain, but light nothing, and a board with nothing to light does
  // not leave its state).
  uint8_t revealLetter(char16_t letter, bool startNow);
  // The same for every tile holding one of the letters, in cell order.
  uint8_t revealLetters(const char16_t* letters);
  // Solve entry: the cursor on the first hidden tile.
  void beginSolveEntry();
  // The cursor tile takes the letter; false when no entry cell is left.
  bool typeLetter(char16_t letter);
  // Takes back the last typed letter; true when nothing typed remains
  // before the cursor.
  bool backspace();
  // Every tile done. While the board uncovers random letters, a tile still
  // lighting or turning is not done yet: the last letter turns before the
  // puzzle counts as uncovered.
  bool isSolved() const;
  // Typed and cursor tiles hidden again; idle.
  void clearTyped();
  bool hasHiddenVowel() const;
  bool hasHiddenConsonant() const;
  // Done tiles x 100 / tiles; 0 for an empty board.
  uint8_t percentShown() const;
  bool containsLetter(char16_t letter) const;
  // Every animation ends at once; idle.
  void finishReveals();
  // Every tile typed with its own letter.
  void showSolution();
  // Every tile's position from the layout text and the current layout table.
  void layoutTiles();

  // The game form's pause: tiles draw nothing while it is set.
  bool gamePaused() const;

  void setRandomReveal(bool on) { randomReveal_ = on ? 1 : 0; }
  bool randomReveal() const { return randomReveal_ != 0; }
  uint32_t state() const { return state_; }
  bool isIdle() const { return state_ == kIdle; }
  uint8_t tileCount() const { return tileCount_; }
  CAppGameBoardTile* tile(uint32_t i) const { return i < tileCount_ ? tiles_[i] : nullptr; }
  uint8_t entryCursor() const { return cursor_; }
  uint8_t letterCount() const { return letterCount_; }
  uint8_t lettersUnrevealed() const { return unrevealed_; }
  uint32_t nextRevealTick() const { return nextReveal_; }
  const char16_t* layoutText() const { return text_; }

  // The screen position of cell i's tile for the current layout table.
  static void cellPosition(uint32_t cell, int16_t& x, int16_t& y);
  static bool isVowel(char16_t c);

 private:
  void lookUpServices();
  void drawEmptyCells();
  void deleteTiles();
  uint32_t now() const;
  void movingNow();
  // A matching tile takes its place in a reveal's chain at tick t: it
  // lights unless shown; t moves on, the count goes up.
  void lightInChain(CAppGameBoardTile* tile, uint32_t& t, uint8_t& count, bool& lit);
  // After a reveal: lighting when a tile was lit.
  void startLighting(uint8_t matches, bool lit);
  // The hidden tile from `from` on, or the tile count.
  uint32_t nextHidden(uint32_t from) const;

  CKRFApplication* application_ = nullptr;
  CKRFMetrics* metrics_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  uint32_t state_ = kIdle;
  CAppGameBoardTile* tiles_[kAppBoardCells] = {};
  uint8_t tileCount_ = 0;
  uint8_t cursor_ = 0;
  uint8_t letterCount_ = 0;
  uint8_t unrevealed_ = 0;
  uint8_t randomReveal_ = 0;
  char16_t text_[kAppBoardTextSize] = {};
  uint32_t nextReveal_ = 0;
};
