// A contestant of the game: its money, turns and wedge tokens, its score
// panel and called-letter bubble, and, for a computer contestant, its
// decisions on every frame (buy a vowel, spin or solve, which letter to
// call, when to buzz in a toss-up, how fast to type a solution).
//
// A contestant is a plain object owned by the game form, which ticks and
// draws it, saves it with a game in progress and receives its moves.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CKRFGraphics;
class CAppGameForm;
class CAppGameBoard;

class CAppGamePlayer : public CKRFObject {
 public:
  // Computer skill bases of the three difficulties; any other difficulty
  // keeps the default skill.
  static constexpr uint8_t kSkillBase[3] = {15, 40, 65};
  static constexpr uint8_t kDefaultSkill = 30;
  // Unlimited turns.
  static constexpr uint8_t kUnlimitedTurns = 99;
  // Ticks between two typed letters of a computer's solution.
  static constexpr uint32_t kTypingTicks = 21;
  // Blink and announcement lengths, in ticks.
  static constexpr uint32_t kBlinkPeriod = 200, kHighlightOnTicks = 40, kAnnounceTicks = 200;
  static constexpr uint32_t kBubbleFrameTicks = 10;
  static constexpr uint8_t kBubbleFrames = 3;
  // Announcement states.
  enum : uint8_t { kAnnounceNone = 0, kAnnounceLetter = 1, kAnnounceClosing = 2 };

  // What a computer contestant does on a frame.
  enum Move : uint8_t {
    kMoveNone = 0,
    kMoveBuyVowel,
    kMoveSpin,
    kMoveSolve,
    kMoveCallVowel,
    kMoveCallConsonant,
    kMoveBuzz,
    kMoveType,
  };
  // What the contestant sees of the game on a frame.
  struct Situation {
    uint32_t roundType = 1;
    uint32_t phase = 0;
    bool current = false;       // the highlighted contestant
    bool interactive = true;    // the game form takes input
    bool captionBusy = false;   // the caption strip has queued commands
    bool vowelsAllowed = true;  // a vowel is still hidden
    bool spinAllowed = true;    // a consonant is still hidden
    uint32_t percentShown = 0;
    int32_t roundScore = 0;
    uint8_t skill = kDefaultSkill;
  };

  // The parent is the game form (or null in a bare contestant).
  explicit CAppGamePlayer(CKRFObject* parent = nullptr);
  ~CAppGamePlayer() override;

  // Every saved field; reading computes the panel's place again.
  int16_t serialise(KRStream* stream) override;
  // The timers, then a computer's move; 2.
  virtual int tick();
  // The panel, turns, tokens and bubble where they need drawing; 0.
  virtual int draw();
  // The panel, turns and tokens of a contestant held still while it is
  // inactive in play (the wheel turning), drawn as draw() shows them; a
  // contestant that is active draws itself.
  void drawHeld();

  void setup(uint32_t index, uint8_t human, uint32_t difficulty);
  void useTurn();
  void bankRoundScore();
  void goBankrupt();
  void clearRoundScore();
  void setHighlight(uint8_t on);
  void announceLetter(uint16_t letter);
  bool isAnnouncing() const { return announceState_ != kAnnounceNone; }
  void stopAnnouncing() { announceState_ = kAnnounceNone; }
  void setCentred(uint8_t on);
  // The computer's letter from the game form's board and called letters.
  uint16_t chooseVowel();
  uint16_t chooseConsonant();

  // The computer's move for the situation; draws the random numbers the
  // rules ask for (none when nothing is to be decided).
  static Move decide(const Situation& s);
  // One of `count` letters: with probability skill / 100 (or when no free
  // letter is left outside the puzzle) one that is in the puzzle, else one
  // that is not. A letter in `called` is never chosen. inPuzzle has bit
  // (letter - 'A') set for each letter the board holds. When no letter
  // qualifies, any letter not yet called, and failing that letters[0].
  static uint16_t chooseLetter(const char16_t* letters, int count, const char16_t* called, uint32_t inPuzzle,
                               uint8_t skill);
  // Adds a frame's ticks (clamped 0..50) to the typing timer; true (and the
  // timer restarts) once it reaches kTypingTicks.
  bool advanceTyping(uint32_t frameTicks);

  // Rectangles the panel parts occupy.
  KRRect panelRect() const;
  KRRect turnsRect() const;
  KRRect bubbleRect() const;
  void invalidatePanel();
  bool isPanelDirty() const;
  void invalidateTurns();
  bool isTurnsDirty() const;
  void invalidateBubble();
  bool isBubbleDirty() const;

  // Fields.
  bool active() const { return active_ != 0; }
  void setActive(uint8_t on) { active_ = on ? 1 : 0; }
  bool human() const { return human_ != 0; }
  uint32_t index() const { return index_; }
  int16_t panelX() const { return panelX_; }
  int32_t bank() const { return bank_; }
  void setBank(int32_t bank) { bank_ = bank; }
  int32_t roundScore() const { return roundScore_; }
  void setRoundScore(int32_t score) { roundScore_ = score; }
  uint8_t turnsLeft() const { return turnsLeft_; }
  void setTurnsLeft(uint8_t turns) { turnsLeft_ = turns; }
  bool highlighted() const { return highlight_ != 0; }
  uint8_t keepTurnToken() const { return keepTurnToken_; }
  void setKeepTurnToken(uint8_t on) { keepTurnToken_ = on; }
  uint8_t prizeToken() const { return prizeToken_; }
  void setPrizeToken(uint8_t on) { prizeToken_ = on; }
  uint8_t skill() const { return skill_; }
  void setSkill(uint8_t skill) { skill_ = skill; }
  uint32_t typingTimer() const { return typingTimer_; }
  void setTypingTimer(uint32_t ticks) { typingTimer_ = ticks; }
  uint32_t blinkCounter() const { return blinkCounter_; }
  uint16_t showBank() const { return showBank_; }
  void setShowBank(uint16_t on) { showBank_ = on; }
  uint16_t letter() const { return letter_; }
  uint8_t announceState() const { return announceState_; }
  uint8_t bubbleFrame() const { return bubbleFrame_; }
  bool centred() const { return centred_ != 0; }
  bool bankruptFlash() const { return bankruptFlash_ != 0; }
  bool loseTurnFlash() const { return loseTurnFlash_ != 0; }
  void setLoseTurnFlash(uint8_t on);
  uint8_t roadsideLettersWon() const { return roadsideLettersWon_; }
  void setRoadsideLettersWon(uint8_t n) { roadsideLettersWon_ = n; }
  uint8_t mysteryPrizeWon() const { return mysteryPrizeWon_; }
  void setMysteryPrizeWon(uint8_t on) { mysteryPrizeWon_ = on; }

 private:
  void lookUpServices();
  CAppGameForm* gameForm() const;
  void tickTimers(uint32_t frameTicks);
  void tickComputer(uint32_t frameTicks);
  Situation situation() const;
  uint16_t chooseFrom(const char16_t* letters, int count);
  void drawParts(bool bubble);
  void drawPanel();
  void drawTurns();
  void drawTokens();
  void drawBubble();
  int16_t normalPanelX() const;

  CKRFApplication* application_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  uint8_t active_ = 1;
  uint8_t human_ = 1;
  int16_t panelX_ = 0;
  uint32_t index_ = 0;
  int32_t bank_ = 0;
  int32_t roundScore_ = 0;
  uint8_t turnsLeft_ = kUnlimitedTurns;
  uint8_t highlight_ = 0;
  uint8_t keepTurnToken_ = 0;
  uint8_t prizeToken_ = 0;
  uint8_t skill_ = kDefaultSkill;
  uint32_t typingTimer_ = 0;
  uint32_t blinkCounter_ = 0;
  uint16_t showBank_ = 0;
  uint16_t letter_ = u'A';
  uint32_t announceTimer_ = 0;
  uint8_t bubbleFrame_ = 0;
  uint8_t announceState_ = kAnnounceNone;
  uint8_t centred_ = 0;
  uint8_t bankruptFlash_ = 0;
  uint8_t loseTurnFlash_ = 0;
  uint8_t roadsideLettersWon_ = 0;
  uint8_t mysteryPrizeWon_ = 0;
};
