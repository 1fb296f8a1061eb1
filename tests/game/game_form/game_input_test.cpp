// How pen, keys, buttons and soft-key commands reach the game form: the
// skip rule, the buttons' conditions, the commands and the keyboard first.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/game_form/game_form_rig.h"

namespace {

using namespace gameformtest;
using GameInput = GameFormTest;
using F = CAppGameForm;

// The type is a parameter so that a test can send a known button's id with an event that is not a
// press; see the slider case below.
KRFGadgetEvent buttonEvent(uint16_t id, uint32_t type = kKRFGadgetEventButton) {
  KRFGadgetEvent e;
  e.gadgetId = id;
  e.type = type;
  return e;
}
KRFMenuCommandEvent command(uint16_t id, uint32_t kind = kKRFMenuCommand) {
  KRFMenuCommandEvent e;
  e.kind = kind;
  e.commandId = id;
  return e;
}
// Kind 1 is pen down, 0 pen up and 2 a move. The default point (5, 5) lies above the strip at y
// 140 and the keyboard at y 165, so a tap there presses no button or key of the rig.
KRFPenEvent pen(uint32_t kind, int16_t x = 5, int16_t y = 5) {
  KRFPenEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}
KRFKeyEvent key(uint16_t code, uint8_t navigation = 0) {
  KRFKeyEvent e;
  e.key = code;
  e.navigation = navigation;
  return e;
}

// While the tiles appear at a round's start any key, a tap, a button or
// the skip command ends their appearing and the title at once.
TEST_F(GameInput, EveryInputSkipsTheRoundStart) {
  struct Case {
    const char* name;
    // Returns the form's answer to the input: 1 when the form took it, 2 when it is passed on.
    std::function<int(RiggedGameForm*)> act;
  } cases[] = {
      {"key", [](RiggedGameForm* g) { KRFKeyEvent k = key(u'X'); return g->handleKeyEvent(&k); }},
      {"tap",
       [](RiggedGameForm* g) {
         // The pen-down just marks the pen as pressed; the skip comes with the pen-up, so a tap
         // needs both events in this order.
         KRFPenEvent down = pen(1), up = pen(0);
         EXPECT_EQ(g->handlePenEvent(&down), 2);  // the gadgets still get it
         EXPECT_TRUE(g->penPressed());
         return g->handlePenEvent(&up);
       }},
      {"button", [](RiggedGameForm* g) { KRFGadgetEvent b = buttonEvent(F::kSpinButton); return g->handleControlEvent(&b); }},
      {"skip command", [](RiggedGameForm* g) { KRFMenuCommandEvent c = command(F::kCmdSkip); return g->handleCommandEvent(&c); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(3);
    // The round is started by hand because the fixture's startRound() also ends the title and
    // finishes the reveals, which would leave nothing to skip.
    game->setRoundNumber(3);
    game->startRound();
    ASSERT_FALSE(game->board()->isIdle());
    EXPECT_EQ(c.act(game.get()), 1);
    EXPECT_TRUE(game->board()->isIdle());
    EXPECT_FALSE(game->titleRunning());
    EXPECT_EQ(game->phase(), F::kPhaseRoundStart);  // the button's own action did not run
    EXPECT_FALSE(game->penPressed());
  }
}

// In a toss-up's turn the random reveals cannot be hurried.
TEST_F(GameInput, ATossUpsRandomRevealsCannotBeHurried) {
  start(3);
  startRound(1);
  game->setPhase(F::kPhaseTurn);
  // G occurs in the rig's puzzle "GOOD LUCK", so this leaves a tile still being revealed and the
  // board busy. In round 3's start the same input would end that; in the turn of a toss-up it must
  // not.
  game->board()->revealLetter(u'G', true);
  ASSERT_FALSE(game->board()->isIdle());
  EXPECT_EQ(game->applySkipRule(), 2);
  KRFKeyEvent k = key(u'X');
  EXPECT_EQ(game->handleKeyEvent(&k), 2);
  EXPECT_FALSE(game->board()->isIdle());
}

TEST_F(GameInput, SkippingTheWheelsOnlyOnceTheyTurn) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseWheels);
  game->bigWheel()->spin(80);
  game->smallWheel()->spin(80);
  EXPECT_EQ(game->applySkipRule(), 2);  // the first 20 ticks
  // Time is run on for the big wheel alone. The small wheel is never updated here, yet the tap
  // below must bring both to their end.
  runSpinPast(game->bigWheel(), F::kSpinGraceTicks);
  // The move is sent between down and up to show that it neither skips by itself nor spoils the
  // tap.
  KRFPenEvent down = pen(1), up = pen(0), move = pen(2);
  EXPECT_EQ(game->handlePenEvent(&down), 2);
  EXPECT_EQ(game->handlePenEvent(&move), 2);
  EXPECT_EQ(game->handlePenEvent(&up), 1);
  // A skipped spin is not cancelled but moved to its last tick, so elapsed equals duration.
  const AppWheelSpin& big = game->bigWheel()->spinState();
  EXPECT_EQ(big.elapsed, big.duration);
  EXPECT_EQ(game->smallWheel()->spinState().elapsed, game->smallWheel()->spinState().duration);
  // A pen-up without its pen-down does nothing.
  EXPECT_EQ(game->handlePenEvent(&up), 2);
}

TEST_F(GameInput, OnlyButtonEventsOfTheFourButtonsAreTaken) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseTurn);
  // The spin button's id in the turn phase would start the power meter if this were a button
  // event, so the type alone must turn it away.
  KRFGadgetEvent slider = buttonEvent(F::kSpinButton, kKRFGadgetEventSlider);
  EXPECT_EQ(game->handleControlEvent(&slider), 2);
  KRFGadgetEvent other = buttonEvent(3001);
  EXPECT_EQ(game->handleControlEvent(&other), 2);
  KRFGadgetEvent none = buttonEvent(0xFFFF);
  EXPECT_EQ(game->handleControlEvent(&none), 2);
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

// Each button acts only in its phase and while enabled, and answers 1 even
// when it does nothing.
TEST_F(GameInput, TheButtonsActInTheirPhaseWhenEnabled) {
  // Each row that must do nothing breaks one condition. A vowel needs a round score of 250, so 250
  // moves on and 249 stays; the disabled vowel row has 1000 so that money cannot be the reason.
  // The spin button is the exception to the enabled rule: in the power phase it stops the meter
  // even when disabled.
  struct Case {
    const char* name;
    uint16_t id;
    uint32_t phase;
    bool enabled;
    int32_t roundScore;
    uint32_t wantPhase;
  } cases[] = {
      {"vowel bought", F::kVowelButton, F::kPhaseTurn, true, 250, F::kPhaseVowel},
      {"vowel: 249 is not enough", F::kVowelButton, F::kPhaseTurn, true, 249, F::kPhaseTurn},
      {"vowel disabled", F::kVowelButton, F::kPhaseTurn, false, 1000, F::kPhaseTurn},
      {"spin: the power meter starts", F::kSpinButton, F::kPhaseTurn, true, 0, F::kPhasePower},
      {"spin disabled", F::kSpinButton, F::kPhaseTurn, false, 0, F::kPhaseTurn},
      {"spin stops the meter", F::kSpinButton, F::kPhasePower, false, 0, F::kPhaseSpin},
      {"spin in another phase", F::kSpinButton, F::kPhaseReveal, true, 0, F::kPhaseReveal},
      {"solve", F::kSolveButton, F::kPhaseTurn, true, 0, F::kPhaseSolving},
      {"solve disabled", F::kSolveButton, F::kPhaseTurn, false, 0, F::kPhaseTurn},
      {"solve outside the turn", F::kSolveButton, F::kPhaseVowel, true, 0, F::kPhaseVowel},
      {"prize disabled", F::kPrizeButton, F::kPhaseTurn, false, 0, F::kPhaseTurn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(3);
    startRound(3);
    game->setPhase(c.phase);
    player(0)->setRoundScore(c.roundScore);
    CAppGadgetMyButton* b = game->button(c.id);
    ASSERT_NE(b, nullptr);
    // Set after the phase and the score, so that the case's own value holds whatever those calls
    // do to the button.
    b->setEnabled(c.enabled ? 1 : 0);
    KRFGadgetEvent e = buttonEvent(c.id);
    EXPECT_EQ(game->handleControlEvent(&e), 1);
    EXPECT_EQ(game->phase(), c.wantPhase);
  }
}

// In a toss-up the solve button is the person's buzz, so it must take the turn from whoever is
// current: contestant 2 gives way to contestant 0 before solving begins.
TEST_F(GameInput, TheSolveButtonMakesThePersonCurrent) {
  start(3);
  startRound(1);
  game->setPhase(F::kPhaseTurn);
  game->setCurrent(2);
  game->button(F::kSolveButton)->setEnabled(1);
  KRFGadgetEvent e = buttonEvent(F::kSolveButton);
  EXPECT_EQ(game->handleControlEvent(&e), 1);
  EXPECT_EQ(game->currentPlayer(), 0);
  EXPECT_TRUE(player(0)->highlighted());
  EXPECT_EQ(game->phase(), F::kPhaseSolving);
}

// Command 1001 presses the focused button, which acts when it is enabled.
TEST_F(GameInput, ThePressCommandPressesTheFocusedButton) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseTurn);
  game->gadgetHandler()->setFocus(F::kSpinButton);
  game->button(F::kSpinButton)->setEnabled(0);
  KRFMenuCommandEvent press = command(F::kCmdPress);
  game->handleCommandEvent(&press);
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
  game->button(F::kSpinButton)->setEnabled(1);
  // The focus is set again so that the second press does not depend on it surviving the first, and
  // the assertion stops the test if the handler did not accept it.
  game->gadgetHandler()->setFocus(F::kSpinButton);
  ASSERT_EQ(game->gadgetHandler()->getFocusId(), F::kSpinButton);
  game->handleCommandEvent(&press);
  EXPECT_EQ(game->phase(), F::kPhasePower);
}

TEST_F(GameInput, SkipInTheRevealEndsTheLightingAndTheAnnouncement) {
  // Contestant 0 is the person and 1 a computer. The skip does the same for both except for the
  // menu it leaves: the turn menu for the person, the waiting menu for a computer.
  for (int current : {0, 1}) {
    SCOPED_TRACE(current);
    start(3);
    startRound(3);
    game->setCurrent(uint8_t(current));
    game->setPhase(F::kPhaseReveal);
    // The announcement and the tile's lighting run separately, and the reveal waits for both, so
    // both are started to prove that one skip ends them together.
    player(current)->announceLetter(u'D');
    game->board()->revealLetter(u'D', true);
    KRFMenuCommandEvent skip = command(F::kCmdSkip);
    EXPECT_EQ(game->handleCommandEvent(&skip), 1);
    EXPECT_TRUE(game->board()->isIdle());
    EXPECT_FALSE(player(current)->isAnnouncing());
    EXPECT_EQ(game->menuId(), current == 0 ? F::kMenuTurn : F::kMenuWait);
    EXPECT_EQ(game->captionStrip()->queueCount(), 0);
  }
}

// Normally a tick of the active form launches the wheels. Here no frame runs: the command itself
// launches them and puts the spin at its last tick, so the wheels phase begins with nothing left
// to watch.
TEST_F(GameInput, SkipInTheSpinLaunchesTheWheelsAtTheirEnd) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseSpin);
  KRFMenuCommandEvent skip = command(F::kCmdSkip);
  EXPECT_EQ(game->handleCommandEvent(&skip), 1);
  EXPECT_EQ(game->phase(), F::kPhaseWheels);
  const AppWheelSpin& big = game->bigWheel()->spinState();
  EXPECT_EQ(big.elapsed, big.duration);
}

TEST_F(GameInput, CommandsOnlyOfTheirKind) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseSpin);
  // The id is the one that skips in the test above; with the kind for an opened menu it must be
  // passed on and leave the spin phase alone.
  KRFMenuCommandEvent opened = command(F::kCmdSkip, kKRFMenuOpened);
  EXPECT_EQ(game->handleCommandEvent(&opened), 2);
  EXPECT_EQ(game->phase(), F::kPhaseSpin);
  // Outside solving, give-up and delete do nothing.
  game->setPhase(F::kPhaseTurn);
  KRFMenuCommandEvent giveUp = command(F::kCmdGiveUp);
  game->handleCommandEvent(&giveUp);
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
  EXPECT_EQ(game->endReason(), F::kEndNone);
}

TEST_F(GameInput, TheDeleteCommandTakesBackATypedLetter) {
  start(3);
  // The puzzle must be set before the round starts, because the answer is copied from it then.
  // With two letters, typing A leaves the entry unfinished.
  game->puzzle = laidOut(u"AB");
  startRound(3);
  game->setPhase(F::kPhaseSolving);
  game->board()->beginSolveEntry();
  ASSERT_TRUE(game->board()->typeLetter(u'A'));
  // The letter was typed straight into the board, past the form, so the menu that goes with a
  // typed letter is set by hand.
  game->setMenu(F::kMenuSolveTyped);
  KRFMenuCommandEvent del = command(F::kCmdDelete);
  game->handleCommandEvent(&del);
  EXPECT_EQ(game->menuId(), F::kMenuSolveEmpty);
  // The cursor goes back to the tile whose letter was removed, ready for another letter.
  EXPECT_EQ(game->board()->tile(0)->state(), CAppGameBoardTile::kCursor);
}

// A visible keyboard takes its keys and taps first; what it leaves falls
// to the skip rule.
TEST_F(GameInput, TheVisibleKeyboardTakesKeysAndTapsFirst) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseVowel);
  game->keyboard()->reset(false, true, u"");
  game->keyboard()->setVisible(1);
  player(0)->setRoundScore(0);
  KRFKeyEvent a = key(u'A');
  // The answer 1 alone could also come from a skip; the recorded letter proves that the keyboard
  // took the key.
  EXPECT_EQ(game->handleKeyEvent(&a), 1);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"A");
  // Taken by no key: the skip rule, which finds nothing to skip.
  KRFKeyEvent f5 = key(0x74);
  EXPECT_EQ(game->handleKeyEvent(&f5), 2);
  // A tap on a key is the keyboard's; a tap beside it is the form's.
  KRFPenEvent down = pen(1, 300, 5);
  EXPECT_EQ(game->handlePenEvent(&down), 2);
  EXPECT_TRUE(game->penPressed());
  // Once hidden, the keyboard must leave letters alone: B reaches the skip rule, which has nothing
  // to skip because the reveals are finished, and the letters called stay at A.
  game->keyboard()->setVisible(0);
  KRFKeyEvent b = key(u'B');
  EXPECT_EQ(game->handleKeyEvent(&b), 2);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"A");
}

}  // namespace
