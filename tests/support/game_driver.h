// Whole games without a screen: the game's application started headless
// over the built data set, a game form opened at a stop with one or three
// contestants, frames stepped on the virtual clock, buttons, keys and soft
// keys pressed, the message boxes answered, and the banks, end reason,
// letters called and board read back. Random numbers come from a seeded
// sequence whose state a test can read and put back, so a game saved and
// resumed can be played on exactly as one never saved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/kr_types.h"

template <class App>
class AppStartedWith;
class CAppApplication;
class CAppGameForm;
class CAppGameBoard;
class CAppUserForm;
class CKRFForm;
class CKRFFormHandler;
namespace host {
class HeadlessBackend;
}

namespace gamedriver {

// The random source of a driven game: a 32-bit linear congruential
// sequence (the draw is its top 15 bits).
struct Random {
  static uint32_t state;
  static uint64_t draws;  // numbers drawn since use()
  static int draw();
  // Installs the sequence at that seed as the platform's source.
  static void use(uint32_t seed);
  // The platform's own source again.
  static void release();
};

// Where and how the game is played.
struct GameSetup {
  int contestants = 3;       // 1 (alone) or 3
  uint32_t difficulty = 1;   // the computers' skill level, 0 to 2
  uint8_t stop = 1;          // 0 to 9
  uint8_t stopRound = 0;     // 0 a fresh journey, 1 a new stop, 7 the second game
  uint32_t seed = 1;
};

// How the person answers the game's questions.
struct Answers {
  bool jackpot = false;     // take the jackpot offer
  bool keepTurn = true;     // use the keep-turn token
  bool mystery = false;     // turn the mystery wedge over
  bool wedgePrize = false;  // use the prize now
};

class GameDriver {
 public:
  // The headless screen's size.
  explicit GameDriver(int width = 240, int height = 320);
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // Starts the application over the built data set and lets it create its
  // first user, on the seeded sequence (so the user's avatar, and with it
  // every later draw, is the same each time); false when it did not start.
  bool startApp(uint32_t seed = 1);
  // A new game of the setup's stop, opened over the user form as the
  // journey map opens it; null when it did not open.
  CAppGameForm* openGame(const GameSetup& setup);

  // One frame of the given ticks: the clock, the application's step and
  // its drawing.
  void frame(uint32_t ticks = 2);
  // Frames until done() holds, answering the message boxes between them;
  // false when the limit passed first.
  bool runUntil(const std::function<bool()>& done, int limit = 40000);

  // Input. A button event for the game form's gadget (as its handler sends
  // it); a soft-key command to the top form; a window message as the window
  // procedure hands it to the application (what a back end posts: keys,
  // typed characters); a key (a virtual-key code) pressed and released; a
  // typed character.
  void press(uint16_t buttonId);
  void command(uint16_t commandId);
  int message(uint32_t message, uint32_t wParam, uint32_t lParam);
  void key(uint16_t code);
  void type(char16_t c);
  // The setup screens as the person works them: a button event for a
  // gadget of the top form (true when the form took it).
  bool pressOnTop(uint16_t gadgetId);
  // The application stopped and started again over the same folders, with
  // `between` run once the old one is gone (to change the files it left);
  // its first steps are run. False when it did not start.
  bool restartApp(const std::function<void()>& between = {});
  const std::string& saveFolder() const;
  // The person's solution: the letter of the board's entry cursor typed
  // while the person is solving; the count typed.
  int typeSolution();
  // The person's move when it is its turn in phase 1: buzz or solve at
  // once. True when it acted.
  bool solveNow();

  // The message box on top (form 1339) answered by its menu: a question
  // by the answers below, a notice with OK, the spin prompt with spin, the
  // round title with skip; a computer solving is left to type. True when a
  // box was answered.
  bool answerMessageBox();
  Answers answers;
  // Whether each frame is also drawn (as the program does).
  bool drawFrames = true;
  // Frames a box that waits (a computer solving) may stay before it is
  // skipped.
  int boxPatience = 3000;

  // Reading.
  CAppApplication* app() const;
  host::HeadlessBackend* backend() const;
  CKRFFormHandler* forms() const;
  CAppGameForm* game() const;
  CAppUserForm* user() const;
  CKRFForm* topForm() const;
  uint16_t topFormId() const;
  bool gameOver() const;  // the game-over form is open
  int32_t bank(int player) const;
  uint32_t endReason() const;
  std::u16string lettersCalled() const;
  // The board as shown: a tile's letter when shown or typed, "_" while
  // hidden, a space for an empty cell's place kept out (tiles only).
  std::u16string boardShown() const;
  // The puzzle's letters, tile by tile.
  std::u16string boardAnswer() const;
  // Ids of the message boxes seen, in order (0 for a built text).
  const std::vector<uint16_t>& boxesSeen() const { return boxes_; }
  uint64_t framesRun() const { return frames_; }

  // Saving: the game stored in the user form's saved-game slot, as the
  // pause menu stores it, and the random state with it; resume closes the
  // game and opens a new one that reads it back, as the journey map does,
  // then puts the random state back.
  bool storeGame();
  CAppGameForm* resumeGame();

 private:
  std::unique_ptr<AppStartedWith<CAppApplication>> started_;
  std::vector<uint16_t> boxes_;
  int boxWaited_ = 0;
  uint32_t storedRandom_ = 0;
  uint64_t frames_ = 0;
  uint32_t now_ = 0;
};

}  // namespace gamedriver
