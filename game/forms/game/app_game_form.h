// The game screen: one game of a stop of the journey. It owns the letter
// board, the letter keyboard and the contestants, places the caption strip,
// the four action buttons, the two wheel gadgets and the contestants' avatar
// gadgets on its gadget handler, and embeds the fireworks of a won round.
//
// A game is up to six rounds (two toss-ups, a normal, a jackpot, a mystery
// and a bonus round) and, after the second game of an odd stop, a roadside
// round started from the game-over screen. Every frame the tick steps the
// game phase (0 to 13); pen, keys, buttons and soft-key commands reach the
// form through its event hooks; the computer contestants read the phase and
// act from their own ticks.
//
// The operations are grouped by concern, each group in its own source:
//   app_game_form.cpp        data, round sequence, phase machine, input, end
//   app_game_form_turns.cpp  turns, spin, letters, solving and scoring
//   app_game_form_draw.cpp   backdrop, round title, overlays and drawing
//   app_game_form_open.cpp   opening, form events, saving and reading a game
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/app_fireworks.h"
#include "krf/forms/krf_form.h"

class CKRFApplication;
class CKRFGadgetMarquee;
class CAppGadgetMyButton;
class CAppGadgetWheel;
class CAppGadgetSmallWheel;
class CAppGameBoard;
class CAppGameKeyboard;
class CAppGamePlayer;
class CAppUserForm;
class CAppLoadingForm;
class CAppDinkyForm;
class CAppAvatar;
class CKRFFormHandler;

class CAppGameForm : public CKRFForm {
 public:
  // ---- Ids -------------------------------------------------------------
  static constexpr uint16_t kFormId = 1010;
  static constexpr const char* kClassName = "frmgame";
  // Forms the game opens or looks for.
  static constexpr uint16_t kUserFormId = 1190;
  static constexpr uint16_t kGameOverFormId = 1295;
  static constexpr uint16_t kPauseFormId = 1296;
  static constexpr uint16_t kMessageBoxId = 1339;
  static constexpr uint16_t kLoadingFormId = 1341;
  // Gadgets.
  static constexpr uint16_t kVowelButton = 1011, kSpinButton = 1012, kSolveButton = 1013, kPrizeButton = 1014;
  static constexpr uint16_t kCaptionStrip = 1290;
  static constexpr uint16_t kBigWheel = 1305, kSmallWheel = 1318;
  static constexpr uint16_t kAvatarGadgets[3] = {3001, 3002, 3003};
  // Soft-key menus the form sets on itself.
  static constexpr uint16_t kMenuTurn = 1, kMenuSkip = 4, kMenuYesNo = 5, kMenuOk = 6, kMenuBonusSpin = 9,
                            kMenuSolved = 11, kMenuTossUp = 12, kMenuSolveEmpty = 13, kMenuSolveTyped = 14,
                            kMenuWait = 17;
  // Commands of those menus.
  static constexpr uint16_t kCmdPress = 1001, kCmdPause = 1003, kCmdSkip = 1004, kCmdGiveUp = 1011,
                            kCmdDelete = 1012;
  // The letter keyboard's delete key.
  static constexpr char16_t kDeleteKey = 91;

  // ---- Game values -------------------------------------------------------
  // Round types.
  enum : uint32_t { kTossUp = 0, kNormal = 1, kJackpot = 2, kMystery = 3, kBonus = 4, kRoadside = 5 };
  // Game phases.
  enum : uint32_t {
    kPhaseRoundStart = 0,
    kPhaseTurn = 1,
    kPhaseVowel = 2,
    kPhasePower = 3,
    kPhaseSpin = 4,
    kPhaseWheels = 5,
    kPhaseConsonant = 6,
    kPhaseReveal = 7,
    kPhaseSolving = 8,
    kPhaseBonusLetters = 9,
    kPhaseTurnPassing = 10,
    kPhaseRoundOver = 11,
    kPhaseBonusWheel = 12,
    kPhaseBeforeSolve = 13,
  };
  // End reasons (0 while the game goes on).
  enum : uint32_t {
    kEndNone = 0,
    kEndOutOfTurns = 1,
    kEndComputerLeads = 2,
    kEndBonusUnsolved = 3,
    kEndAfterBonus = 4,
    kEndRoadsideGivenUp = 5,
    // The round's puzzle is missing from the data set or cannot be laid
    // out: the game ends before the round starts.
    kEndPuzzleMissing = 6,
  };
  // Round numbers.
  static constexpr uint16_t kFirstMainRound = 3, kBonusRound = 6, kRoundAfterBonus = 7, kRoadsideRound = 8;
  static constexpr uint32_t kJackpotStart = 5000;
  // Contestants' turns in a main round: alone, and unlimited.
  static constexpr uint8_t kTurnsAlone = 5, kTurnsUnlimited = 99;
  // Solving: one minute.
  static constexpr int32_t kSolveTicks = 6000;
  static constexpr int32_t kWheelSettleTicks = 100;
  // A wheel gadget counts as turning once this much of its spin has passed.
  static constexpr uint32_t kSpinGraceTicks = 20;
  static constexpr uint32_t kVowelPrice = 250;
  // The letters called of a round. The roadside round gives "RSTLNE " and
  // up to kCollectedMax collected letters, the most a round can hold: the
  // field keeps that many and a terminator. A saved game stores
  // kSavedLetters characters; reading puts the terminator back from the
  // count (bounded by kLettersCalledMax); a roadside round read back can
  // build its letters again from the user form with buildRoadsideLetters.
  static constexpr char16_t kRoadsideGiven[] = u"RSTLNE ";
  static constexpr uint8_t kRoadsideGivenLength = 7;
  static constexpr uint8_t kCollectedMax = 26;
  static constexpr uint8_t kLettersCalledMax = kRoadsideGivenLength + kCollectedMax;  // 33
  static constexpr uint8_t kSavedLetters = 27;
  static constexpr uint8_t kCategoryLength = 100;
  static constexpr uint8_t kTitleLineLength = 10;
  static constexpr int kTitleBulbs = 24;
  static constexpr int kAvatarSetsPerPlayer = 10;
  static constexpr uint32_t kNoOverlay = 9;

  // One bulb of the round title.
  struct TitleBulb {
    uint8_t arrived = 0;
    uint16_t picture = 0;
    int16_t targetX = 0;
    int16_t targetY = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint32_t elapsed = 0;
    int16_t startDelay = 0;
  };

  // ---- Framework operations ----------------------------------------------
  CAppGameForm();
  ~CAppGameForm() override;                                    // _open.cpp
  static CKRFObject* make();
  int16_t serialise(KRStream* stream) override;                // _open.cpp
  KRStatus open(uint16_t id, uint32_t parameter) override;     // _open.cpp
  int handleFormEvent(KRFFormEvent* event) override;           // _open.cpp
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleKeyEvent(KRFKeyEvent* event) override;
  int handlePenEvent(KRFPenEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int tick() override;
  int drawBackground() override;                               // _draw.cpp
  int drawForeground() override;                               // _draw.cpp

  // ---- Rounds and the end of the game (app_game_form.cpp) ---------------
  // A new game at a stop, as the map starts one: the user form (1190, on
  // the stack) set for the stop's first or second game with one contestant
  // or three of that skill (0 to 2), then form 1010 opened on top, which
  // starts its first round when it is activated. Null when it did not open.
  static CAppGameForm* openGame(CKRFFormHandler* forms, uint8_t stop, bool secondGame, int contestants,
                                uint32_t skill);
  // Sets up the round of the round number.
  void startRound();
  // From the game-over screen, on this same form: the roadside round.
  void startRoadsideRound();
  // Reason 1 to 6: the solution shown, the statistics recorded once per
  // game, the game-over form opened on top.
  void endGame(uint32_t reason);
  // Round type and wheel layout of a round number; false for a number that
  // is no round (the game then ends).
  static bool roundTypeOf(uint16_t roundNumber, uint32_t* roundType, int* wheelLayout);
  // The puzzle list, sub-list and entry of a round at a stop: the roadside
  // round's list 10 is shared by a pair of stops; the other rounds use the
  // stop's list, sub-list 1 in the stop's second game.
  struct PuzzlePlace {
    int32_t list = 0;
    int32_t subList = 0;
    int32_t entry = 0;
  };
  static PuzzlePlace puzzlePlaceOf(uint32_t roundType, uint16_t roundNumber, int32_t stopIndex, uint32_t stopRound);
  // A game that ends with the journey's round counter at this value is the
  // second of its stop: the first game ends at 3 to 7 (its round 7 already
  // counted), the second at 9 to 13.
  static bool isSecondGameOfStop(uint32_t stopRound) { return stopRound > 7; }

  // ---- Input (app_game_form.cpp) -------------------------------------------
  // The skip rule shared by buttons, command 1004, keys and the pen: 1 when
  // it acted.
  int applySkipRule();
  // Command 1003 (and the loss of the focus): paused, both wheels paused,
  // the pause menu on top.
  void pause();

  // ---- Turns, spin, letters, solving and scoring (app_game_form_turns.cpp)
  void updateButtons();
  void showKeyboard();
  void showCategory(bool now);
  void showMessage(const char16_t* text, uint32_t hold);
  void startPowerMeter();
  // The power meter's step of phase 3, every frame.
  void stepPowerMeter();
  void spinWheel();
  void launchWheels();
  void spinBigWheel();
  void spinSmallWheel();
  void wheelStopped();
  void buyVowel();
  void callLetter(char16_t c);
  void spendWedgePrize(bool yes);
  void useTurnPrize(bool yes);
  void answerJackpotOffer(bool yes);
  void resolveMystery(bool take);
  void startSolve();
  void solveFailed();
  void puzzleSolved();
  void nextTurn(bool prizeSettled);
  void roundOver();
  void checkLettersLeft();
  void refreshAvatarGadgets();
  void makePlayerCurrent(uint8_t player);

  // ---- Backdrop, round title and overlays (app_game_form_draw.cpp) -------
  KRStatus buildBackdrop();
  void startRoundTitle();
  void animateRoundTitle();
  void drawRoundTitle();
  void skipRoundTitle();
  void openPrizeOverlay();
  void revealPrizeOverlay();
  void animatePrizeOverlay();
  void drawPrizeOverlay();
  // The side sparkle: its start (round start, round over) and its step
  // inside the tick.
  void startSparkle();
  void stepSparkle();
  void launchFireworks();

  // ---- Opening, loading and saving (app_game_form_open.cpp) --------------
  void addAvatarGadget(uint16_t gadgetId, int16_t x, CAppAvatar* avatar);
  void makeAvatarsDistinct();
  KRStatus loadSpriteSets();
  KRStatus loadAvatarSets();

  // ---- Shared helpers (app_game_form.cpp) ----------------------------------
  // Appends a letter to the letters called; false (nothing written) when
  // the field is full.
  bool appendLetterCalled(char16_t c);
  // Replaces the letters called with the text (at most kLettersCalledMax
  // characters are kept).
  void setLettersCalled(const char16_t* text);
  // The roadside round's given letters: "RSTLNE " then the collected
  // letters (up to the first 0, at most `slots` and kCollectedMax of them)
  // into out (kLettersCalledMax + 1 characters); the length.
  static uint8_t buildRoadsideLetters(const char16_t* collected, uint32_t slots, char16_t* out);
  // Opens the message box 1339 with a string id or a built text and, when
  // menu is not 0xFFFF, its soft keys; null when it cannot be opened.
  virtual CAppDinkyForm* openMessageBox(uint16_t textId, uint16_t menu = 0xFFFF);
  virtual CAppDinkyForm* openMessageBoxText(const char16_t* text, uint16_t menu = 0xFFFF);
  // The game-over form 1295 on top with the message; the pause menu 1296.
  virtual void openGameOver(uint16_t message);
  virtual void openPauseMenu();
  // The soft-key menu of the form.
  void setMenu(uint16_t menu) { setMenuId(menu); }
  // Every form above the game form closed.
  void closeFormsAbove();
  CKRFFormHandler* formHandler() const;
  // Entry i of the current layout table; 0 without a table or past its end.
  static int16_t layoutAt(uint16_t i);
  // The metrics' frame ticks clamped to [min, max].
  uint32_t frameTicks(uint32_t min, uint32_t max) const;
  // The application's idle-frame count back to 0.
  void resetIdleFrames();
  // Redraws a rectangle given in content coordinates.
  void redrawRect(int16_t x, int16_t y, int16_t w, int16_t h);
  // The avatar a contestant shows (null when there is none).
  CAppAvatar* avatarOf(int player) const;
  void endAvatarReactions();
  void playAvatarPose2();
  bool anyoneAnnouncing() const;
  bool isBoardIdle() const;
  // The contestant with the largest bank; a tie goes to the lower index.
  uint8_t leader() const;
  // The highlight moves from the current contestant to this one, who
  // becomes current.
  void moveHighlightTo(uint8_t player);

  // ---- State for the other parts of the game and for tests ---------------
  uint32_t phase() const { return phase_; }
  void setPhase(uint32_t phase) { phase_ = phase; }
  uint32_t roundType() const { return roundType_; }
  uint16_t roundNumber() const { return roundNumber_; }
  void setRoundNumber(uint16_t n) { roundNumber_ = n; }
  uint32_t endReason() const { return endReason_; }
  uint8_t playerCount() const { return playerCount_; }
  uint8_t currentPlayer() const { return currentPlayer_; }
  CAppGamePlayer* player(int i) const { return i >= 0 && i < 3 ? players_[i] : nullptr; }
  CAppGameBoard* board() const { return board_; }
  CAppGameKeyboard* keyboard() const { return keyboard_; }
  CKRFGadgetMarquee* captionStrip() const { return captionStrip_; }
  CAppGadgetMyButton* button(uint16_t id) const;
  CAppGadgetWheel* bigWheel() const { return bigWheel_; }
  CAppGadgetSmallWheel* smallWheel() const { return smallWheel_; }
  CAppUserForm* userForm() const { return userForm_; }
  CKRFApplication* app() const { return application_; }
  const char16_t* category() const { return category_; }
  bool categoryShown() const { return categoryShown_ != 0; }
  const char16_t* lettersCalled() const { return lettersCalled_; }
  uint8_t lettersCalledCount() const { return lettersCalledCount_; }
  bool vowelsLeft() const { return vowelsLeft_ != 0; }
  bool consonantsLeft() const { return consonantsLeft_ != 0; }
  uint8_t bonusVowelsChosen() const { return bonusVowelsChosen_; }
  uint8_t bonusConsonantsChosen() const { return bonusConsonantsChosen_; }
  int8_t power() const { return power_; }
  void setPower(int8_t power) { power_ = power; }
  bool powerRising() const { return powerRising_ != 0; }
  int32_t solveCountdown() const { return solveCountdown_; }
  uint32_t jackpot() const { return jackpot_; }
  void setJackpot(uint32_t jackpot) { jackpot_ = jackpot; }
  // The jackpot is claimed when it is won: the contestant who took the
  // offer solved the jackpot round. While that contestant solves, the
  // attempt is open; a failed solve or a passed turn ends it.
  bool jackpotClaimed() const { return jackpotClaimed_ != 0; }
  bool jackpotAttempt() const { return jackpotAttempt_ != 0; }
  char16_t mysteryLetter() const { return mysteryLetter_; }
  bool isFresh() const { return fresh_ != 0; }
  bool isPaused() const { return paused_ != 0; }
  void setPaused(bool on) { paused_ = on ? 1 : 0; }
  bool wheelSettleStarted() const { return wheelSettleStarted_ != 0; }
  int32_t wheelSettleDelay() const { return wheelSettleDelay_; }
  bool penPressed() const { return penPressed_ != 0; }
  bool specialOffered() const { return specialOffered_ != 0; }
  uint8_t firstPlayerOfRound3() const { return firstPlayerOfRound3_; }
  uint8_t roadsideLettersLit() const { return roadsideLettersLit_; }
  bool titleRunning() const { return titleRunning_ != 0; }
  bool sparkleRunning() const { return sparkleRunning_ != 0; }
  uint32_t overlayState() const { return overlayState_; }
  bool keepTurnBanner() const { return keepTurnBanner_ != 0; }
  bool prizeBanner() const { return prizeBanner_ != 0; }
  bool mysteryBanner() const { return mysteryBanner_ != 0; }
  // The message box's commands clear the banners and the best-round
  // display.
  void clearBanners() { keepTurnBanner_ = prizeBanner_ = mysteryBanner_ = bestRoundDisplay_ = 0; }
  bool bestRoundDisplay() const { return bestRoundDisplay_ != 0; }
  uint32_t bestRoundScore() const { return bestRoundScore_; }
  uint16_t avatarSet(int player, int entry) const {
    return player >= 0 && player < 3 && entry >= 0 && entry < kAvatarSetsPerPlayer ? avatarSets_[player][entry] : 0;
  }
  CAppObjectFireworks& fireworks() { return fireworks_; }
  int32_t fireworkCountdown() const { return fireworkCountdown_; }
  // How often the statistics of a game end were recorded on this form.
  uint8_t statisticsRecorded() const { return statisticsRecorded_; }

 protected:
  // ---- The form's data ---------------------------------------------------
  CKRFApplication* application_ = nullptr;
  CAppUserForm* userForm_ = nullptr;
  CKRFGadgetMarquee* captionStrip_ = nullptr;
  CAppGadgetMyButton* spinButton_ = nullptr;
  CAppGadgetMyButton* solveButton_ = nullptr;
  CAppGadgetMyButton* vowelButton_ = nullptr;
  CAppGadgetMyButton* prizeButton_ = nullptr;
  CAppGadgetWheel* bigWheel_ = nullptr;
  CAppGadgetSmallWheel* smallWheel_ = nullptr;
  CAppLoadingForm* loadingPanel_ = nullptr;
  CAppObjectFireworks fireworks_;
  int32_t fireworkCountdown_ = 0;
  uint32_t phase_ = 0;
  CAppGameBoard* board_ = nullptr;
  CAppGameKeyboard* keyboard_ = nullptr;
  CAppGamePlayer* players_[3] = {nullptr, nullptr, nullptr};
  uint8_t playerCount_ = 0;
  uint8_t currentPlayer_ = 0;
  char16_t category_[kCategoryLength] = {};
  uint8_t categoryShown_ = 0;
  char16_t lettersCalled_[kLettersCalledMax + 1] = {};
  uint8_t lettersCalledCount_ = 0;
  uint8_t vowelsLeft_ = 1;
  uint8_t consonantsLeft_ = 1;
  uint8_t bonusVowelsChosen_ = 0;
  uint8_t bonusConsonantsChosen_ = 0;
  uint8_t lettersLeftCheckDue_ = 0;
  uint32_t roundType_ = kNormal;
  uint16_t roundNumber_ = 0;
  uint8_t penPressed_ = 0;
  int8_t power_ = 0;
  uint8_t powerRising_ = 1;
  uint32_t endReason_ = 0;
  int32_t solveCountdown_ = 0;
  uint8_t countdownSecondShown_ = 0;
  uint8_t wheelSettleStarted_ = 0;
  int32_t wheelSettleDelay_ = 0;
  // 32-bit and unsigned: it only grows in the jackpot round.
  uint32_t jackpot_ = 0;
  char16_t mysteryLetter_ = 0;
  uint8_t fresh_ = 0;
  uint8_t paused_ = 0;
  uint8_t jackpotClaimed_ = 0;
  uint8_t jackpotAttempt_ = 0;
  uint8_t sparkleRunning_ = 0;
  uint16_t sparklePicture_ = 668;
  uint32_t sparkleFrameTimer_ = 0;
  uint32_t sparkleRestartDelay_ = 0;
  uint8_t titleRunning_ = 0;
  uint8_t titleBulbFrame_ = 0;
  TitleBulb titleBulbs_[kTitleBulbs];
  uint32_t titleFrameTimer_ = 0;
  uint8_t titleSteps_ = 0;
  uint8_t titleTextShown_ = 0;
  char16_t titleLine1_[kTitleLineLength] = {};
  char16_t titleLine2_[kTitleLineLength] = {};
  uint32_t overlayState_ = kNoOverlay;
  uint32_t overlayTimer_ = 0;
  uint16_t overlayPicture_ = 796;
  uint8_t overlayFrame_ = 0;
  int16_t overlayX_ = 0;
  int16_t overlayY_ = 100;
  uint8_t keepTurnBanner_ = 0;
  uint8_t prizeBanner_ = 0;
  uint8_t mysteryBanner_ = 0;
  uint8_t bestRoundDisplay_ = 0;
  uint32_t bestRoundScore_ = 0;
  uint16_t avatarSets_[3][kAvatarSetsPerPlayer] = {};
  uint8_t specialOffered_ = 0;
  uint8_t firstPlayerOfRound3_ = 0;
  uint8_t roadsideLettersLit_ = 0;
  // A game end's statistics go to the user form once per game: the
  // roadside round that follows on the same form adds nothing again.
  uint8_t statisticsRecorded_ = 0;

  // The round's puzzle into answer (at least 53 characters) and the
  // category; false when the puzzle database has none. Tests stand in
  // their own puzzles.
  virtual bool loadPuzzle(char16_t* answer);

 private:
  // Round start (app_game_form.cpp): the contestants, panels and avatars
  // arranged for the round type.
  void arrangeRound();
  void setTurns(int player, uint8_t turns);
  void hideComputers();
  void anchorPersonAvatar(int16_t x);
  static bool buttonEnabled(CAppGadgetMyButton* button);
  CAppDinkyForm* openDinky(uint16_t menu);
  // Steps of the phase machine (app_game_form.cpp).
  void stepRoundStart();
  void stepTurn();
  void stepWheels();
  void stepReveal();
  void stepSolving();
  void stepRoundOver();
  void stepBeforeSolve();
  void recordStatistics();
  // A round whose puzzle cannot be had: the board emptied, the game ended
  // with its own message and the journey's counter at the game's end, so
  // the journey goes on past it.
  void endForMissingPuzzle();

  // ---- Turn helpers (app_game_form_turns.cpp) ------------------------------
 public:
  // The solving countdown as the screen shows it: "0:" and the whole
  // seconds, with a leading "0" below ten ("0:60", "0:09", "0:00").
  static void countdownText(int32_t ticks, char16_t (&out)[8]);
  // A wedge value that is an amount (no special, no lose a turn, no
  // bankrupt): the only wedges a consonant call pays for by the tile.
  static bool wedgePaysAmount(uint32_t value);
  // What a consonant on wedge v pays for n tiles (v x n for an amount, 500
  // per tile on the jackpot wedge, nothing otherwise).
  static uint32_t consonantAmount(uint32_t v, uint8_t n);
  // The jackpot after a spin that stopped on v.
  static uint32_t jackpotAfterSpin(uint32_t jackpot, uint32_t v);

 protected:
  // A contestant's name: the person's name form, or a computer's numbered
  // name.
  void nameOf(uint8_t player, char16_t* out, size_t n) const;
  // A string into the buffer (left empty when absent).
  void textOf(uint16_t id, char16_t* out, size_t n) const;
  // A sample through the audio manager; tests stand in their own ear.
  virtual void playSound(uint16_t id, int volume = 64);
  // The caption message of a found letter: one tile or several.
  void showCountMessage(uint8_t n, char16_t letter, bool pose);
  // The current contestant's name followed by a text.
  static constexpr size_t kNamedTextSize = 100;
  void namedText(uint16_t textId, char16_t (&message)[kNamedTextSize]) const;
  // A message box of that text.
  CAppDinkyForm* openNamedBox(uint16_t textId, uint16_t menu = 0xFFFF);
  bool prizeButtonShown() const;
  void bringInPrizeButton();
  void takeOutPrizeButton();
  // The person's keyboard for the letters still hidden on the board.
  void resetKeyboardForHidden();
  // Solving starts: entry, buttons and the countdown.
  void beginSolving();
  // Round over; `won`: the current contestant solved it.
  void endRound(bool won);
  void redrawJackpotPlaque();
  // The value of the wedge under the big wheel's pointer (0 without a
  // wheel); tests stand in their own wheel.
  virtual uint32_t wedgeUnderPointer() const;

  // ---- Screen and saving helpers (app_game_form_open/_save/_draw.cpp) -----
 public:
  // Whether this form holds a reference on a sprite set (for tests).
  bool holdsSet(uint16_t set) const;
  // The pictures this form holds: the backdrop plane, the wheels' backdrop.
  enum : uint8_t { kHeldBackdrop = 1, kHeldWheelBackdrop = 2, kBackdropBuilt = 4 };
  uint8_t heldImages() const { return heldImages_; }
  // Places on the screen of what the form draws itself: the banners' row
  // along the top of the wheel window (the message box opens below it),
  // "BEST ROUND" on its plate in that row, and the power bar's label.
  KRRect bannerRowRect() const;
  KRRect bestRoundRect() const;
  KRRect powerLabelRect() const;
  // The banners' row along the wheel window's top redrawn when a banner or
  // the best-round display came or went (every tick).
  void redrawBannerRowOnChange();
  // What the form draws over the wheels' window redrawn where it came,
  // went or changed since the last call: the banners' row, the power bar
  // with its label, and the line under the banners (the countdown or the
  // letters called). At the start and the end of every tick; the wheels
  // mark only their own changes.
  void redrawOverlaysOnChange();
  // The line drawn under the banners, or null: the person's countdown
  // (written into the buffer) or the letters called.
  const char16_t* overlayLine(char16_t (&countdown)[8]) const;
  const TitleBulb& titleBulb(int i) const { return titleBulbs_[i >= 0 && i < kTitleBulbs ? i : 0]; }
  uint8_t titleSteps() const { return titleSteps_; }
  bool titleTextShown() const { return titleTextShown_ != 0; }
  const char16_t* titleLine1() const { return titleLine1_; }
  const char16_t* titleLine2() const { return titleLine2_; }
  uint16_t sparklePicture() const { return sparklePicture_; }
  uint16_t overlayPicture() const { return overlayPicture_; }
  int16_t overlayX() const { return overlayX_; }
  int16_t overlayY() const { return overlayY_; }
  uint32_t overlayTimer() const { return overlayTimer_; }

 private:
  static constexpr uint16_t kHeldSetLimit = 256;
  KRStatus makePlayers();
  KRStatus addScreenGadgets();
  void stepLoading();
  void sceneryBehindWheels();
  void releaseEverything();
  KRStatus holdSet(uint16_t set);
  void releaseSet(uint16_t set);
  void randomiseAvatar(CAppAvatar* avatar);
  // A saved game: the form's own fields (app_game_form_save.cpp), the rest
  // of a record read into new objects, and the screen arranged after it.
 public:
  struct SavedFields;

 private:
  void collect(SavedFields& f) const;
  void commit(const SavedFields& f);
  KRStatus readRest(KRStream* stream, const SavedFields& f);
  void rearrangeAfterRead();
  // Drawing pieces.
  void finishRoundTitle();
  void drawSparkle();
  void drawJackpotPlaque();
  void drawPowerBar();
  void drawCentredText(const char16_t* text, int y, uint16_t font);
  void invalidateSparkle();
  void invalidateOverlay();
  void placeOverlayPicture(uint16_t picture, bool keepBottom);
  uint8_t heldImages_ = 0;
  uint8_t bannerRowShown_ = 0;
  // The power bar and the line under the banners as last marked.
  int16_t powerBarMarked_ = -1;
  char16_t overlayLineMarked_[kLettersCalledMax + 1] = {};
  uint8_t heldSets_[kHeldSetLimit / 8] = {};
};
