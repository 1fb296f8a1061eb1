// A contestant's money, turns and tokens, its skill from the difficulty,
// its blink and announcement timers, what its panel, tokens and bubble draw,
// and its saved state.
#include "players_fixture.h"

namespace {

using namespace playertest;
using P = CAppGamePlayer;

using PlayerState = PlayersTest;

// The skill is a base for the difficulty, less the first draw, plus the second; the rows give
// bases of 15, 40 and 65. Easy with 3 and 7 is 15 - 3 + 7 = 19. Unequal draws show which one is
// subtracted: swapped, that row would give 11.
TEST_F(PlayerState, SkillFromTheDifficultyAndTheFirstDrawSubtracted) {
  struct Case {
    const char* name;
    uint32_t index, difficulty;
    std::vector<int> draws;
    uint8_t skill;
    // Random numbers taken by setup(): two for a known difficulty, none for an unknown one, which
    // leaves the script untouched.
    size_t drawn;
    // Panels begin at x 0 in the test layout and stand 80 apart, so index 2 gives 160.
    int16_t panelX;
  } cases[] = {
      {"easy", 1, 0, {3, 7}, 19, 2, 80},
      {"easy, lowest", 1, 0, {9, 0}, 6, 2, 80},
      {"medium", 2, 1, {9, 0}, 31, 2, 160},
      {"hard, highest", 2, 2, {0, 9}, 74, 2, 160},
      {"hard", 1, 2, {5, 5}, 65, 2, 80},
      {"no such difficulty keeps 30", 0, 3, {9, 9}, 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before setup(), which takes the numbers; it also sets the count of draws back to 0
    // for this row.
    setScript(c.draws);
    P p(app.get());
    p.setup(c.index, 0, c.difficulty);
    EXPECT_EQ(p.skill(), c.skill);
    EXPECT_EQ(draws(), c.drawn);
    EXPECT_EQ(p.panelX(), c.panelX);
    EXPECT_EQ(p.index(), c.index);
    EXPECT_FALSE(p.human());
  }
}

// What a contestant holds before any setup(). The 99 turns mean no limit, and 30 is the skill that
// an unknown difficulty leaves in place.
TEST_F(PlayerState, StartValues) {
  P p(app.get());
  EXPECT_TRUE(p.active());
  EXPECT_TRUE(p.human());
  EXPECT_EQ(p.bank(), 0);
  EXPECT_EQ(p.roundScore(), 0);
  EXPECT_EQ(p.turnsLeft(), 99);
  EXPECT_EQ(p.skill(), 30);
  EXPECT_EQ(p.letter(), u'A');
  EXPECT_FALSE(p.isAnnouncing());
}

TEST_F(PlayerState, TurnsLeft) {
  struct Case {
    // 99 stands for unlimited and is not counted down, 0 must not wrap round to 255 in the
    // unsigned byte, and 200, above the unlimited value, is left alone.
    uint8_t before, after;
  } cases[] = {{99, 99}, {98, 97}, {5, 4}, {1, 0}, {0, 0}, {200, 200}};
  for (const Case& c : cases) {
    P p(app.get());
    p.setTurnsLeft(c.before);
    p.useTurn();
    // The cast prints the turns as a number; a uint8_t would be written as a character.
    EXPECT_EQ(p.turnsLeft(), c.after) << int(c.before);
  }
}

TEST_F(PlayerState, MoneyAndTokens) {
  P p(app.get());
  p.setBank(3000);
  p.setRoundScore(1250);
  // Banking adds and then empties the round: 3000 + 1250 = 4250, and the 0 left behind means the
  // same money cannot be banked twice.
  p.bankRoundScore();
  EXPECT_EQ(p.bank(), 4250);
  EXPECT_EQ(p.roundScore(), 0);

  // A bankrupt takes the round's money and the prize, never the bank or the
  // keep-turn token.
  p.setRoundScore(900);
  p.setPrizeToken(1);
  p.setKeepTurnToken(1);
  p.goBankrupt();
  EXPECT_EQ(p.roundScore(), 0);
  EXPECT_EQ(p.prizeToken(), 0);
  EXPECT_EQ(p.keepTurnToken(), 1);
  EXPECT_EQ(p.bank(), 4250);
  EXPECT_TRUE(p.bankruptFlash());

  p.setRoundScore(700);
  // Unlike bankRoundScore(), this drops the 700 without adding it to the bank.
  p.clearRoundScore();
  EXPECT_EQ(p.roundScore(), 0);
  EXPECT_EQ(p.bank(), 4250);
}

TEST_F(PlayerState, HighlightBlinksAndFlashesEndAfterTwoSeconds) {
  P p(app.get());
  p.setHighlight(1);
  p.goBankrupt();
  // 50 ticks are 500 ms, but tick() adds no more than 10 to the counter, so one slow frame cannot
  // swallow a blink or a flash.
  advance(50);  // a long frame counts 10
  p.tick();
  EXPECT_EQ(p.blinkCounter(), 10u);
  // 10 + 18 * 10 = 190, one step short of the 200 ticks of 10 ms that make two seconds.
  for (int i = 0; i < 18; ++i) {
    advance(10);
    p.tick();
  }
  EXPECT_EQ(p.blinkCounter(), 190u);
  EXPECT_TRUE(p.bankruptFlash());
  advance(10);
  p.tick();
  // The step that would reach 200 sets the counter back to 0 and ends the flash in the same tick.
  EXPECT_EQ(p.blinkCounter(), 0u);
  EXPECT_FALSE(p.bankruptFlash());

  // Neither highlighted nor flashing: the counter stands.
  P q(app.get());
  advance(10);
  q.tick();
  EXPECT_EQ(q.blinkCounter(), 0u);
  // An inactive contestant is not ticked.
  P r(app.get());
  r.setHighlight(1);
  r.setActive(0);
  advance(10);
  r.tick();
  EXPECT_EQ(r.blinkCounter(), 0u);
}

TEST_F(PlayerState, AnnouncementShowsTwoSecondsThenClosesInThreeFrames) {
  P p(app.get());
  p.announceLetter(u'T');
  EXPECT_TRUE(p.isAnnouncing());
  EXPECT_EQ(p.letter(), u'T');
  // Read after announceLetter(), so that only resets made during the ticks are counted.
  const int resets = app->idleResets;
  for (int i = 0; i < 19; ++i) {
    advance(10);
    p.tick();
  }
  EXPECT_EQ(p.announceState(), P::kAnnounceLetter);
  advance(10);
  p.tick();
  // The twentieth step reaches 200 ticks. It only changes the state; the bubble still has frame 0
  // and moves on with the next tick.
  EXPECT_EQ(p.announceState(), P::kAnnounceClosing);
  EXPECT_EQ(p.bubbleFrame(), 0);
  advance(10);
  p.tick();
  EXPECT_EQ(p.bubbleFrame(), 1);
  advance(10);
  p.tick();
  EXPECT_EQ(p.bubbleFrame(), 2);
  advance(10);
  p.tick();
  EXPECT_FALSE(p.isAnnouncing());
  EXPECT_EQ(p.bubbleFrame(), 0);
  // 19 + 1 + 3 = 23 ticks have run since the count was read, and there must be at least one idle
  // reset for each, so the idle timer does not run out during an announcement.
  EXPECT_GE(app->idleResets - resets, 23);

  p.announceLetter(u'E');
  // Stopping by hand ends the announcement at once, without the closing frames.
  p.stopAnnouncing();
  EXPECT_FALSE(p.isAnnouncing());
}

class PlayerDrawing : public PlayersTest {
 protected:
  // Draws one contestant alone on a cleared screen, so a pixel of 0 afterwards means that nothing
  // was drawn there. The whole screen is invalidated first, and the update region is emptied for
  // the next call.
  void drawPlayer(P& p) {
    clearScreen();
    app->graphics()->invalidateAll();
    p.draw();
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
};

TEST_F(PlayerDrawing, PanelHighlightBlinkAndFlashes) {
  P p(app.get());
  p.setup(1, 1, 0);  // panel at (80, 200)
  p.setHighlight(1);
  drawPlayer(p);
  EXPECT_EQ(pixel(85, 201), playerColourOf(kBlink1));  // the blink bar, for the first 0.4 s
  EXPECT_EQ(pixel(85, 215), playerColourOf(kHighlight));
  // Four steps of 10 ticks are 0.4 s. The bar is then off, and the highlight picture shows in the
  // row it covered.
  for (int i = 0; i < 4; ++i) {
    advance(10);
    p.tick();
  }
  drawPlayer(p);
  EXPECT_EQ(pixel(85, 201), playerColourOf(kHighlight));
  p.goBankrupt();
  drawPlayer(p);
  // The highlight is still set, so the bankrupt picture has to win over it.
  EXPECT_EQ(pixel(85, 215), playerColourOf(kBankrupt));
  P q(app.get());
  q.setLoseTurnFlash(1);
  drawPlayer(q);
  // Without a setup() the index is 0 and the panel starts at x 0. The flash needs no highlight to
  // be drawn.
  EXPECT_EQ(pixel(5, 215), playerColourOf(kLoseTurn));
}

TEST_F(PlayerDrawing, MoneyShownOnlyWhenThereIsSome) {
  const KRRect money{10, 206, 60, 10};  // panel 0's money line
  struct Case {
    const char* name;
    int32_t bank, score;
    uint16_t showBank;
    bool drawn;
  } cases[] = {
      {"round score", 0, 500, 0, true},
      {"no round score", 900, 0, 0, false},
      {"the bank once a round is won", 900, 0, 1, true},
      {"bank shown, nothing at all", 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P p(app.get());
    p.setBank(c.bank);
    p.setRoundScore(c.score);
    p.setShowBank(c.showBank);
    drawPlayer(p);
    // Asks only whether any of the 600 pixels differs from the blank screen, so the test does not
    // depend on the shapes of the digits.
    EXPECT_EQ(count(money, 0) < money.width * money.height, c.drawn);
  }
}

TEST_F(PlayerDrawing, TokensBubbleAndTheCentredPanel) {
  P p(app.get());
  p.setup(1, 0, 0);
  p.setKeepTurnToken(1);
  p.setPrizeToken(1);
  drawPlayer(p);
  EXPECT_EQ(pixel(121, 231), playerColourOf(kKeepTurnToken));
  EXPECT_EQ(pixel(121, 241), playerColourOf(kPrizeToken));

  struct Case {
    uint32_t index;
    int x, y;
    // The third contestant's bubble uses its own right-hand pictures, while the first two share
    // one set.
    uint16_t letterImage, closingImage;
  } cases[] = {{0, 20, 150, kBubble, kBubbleFrame1}, {1, 100, 150, kBubble, kBubbleFrame1},
               {2, 200, 150, kBubbleRight, kBubbleRightFrame1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    P b(app.get());
    b.setup(c.index, 1, 9);
    drawPlayer(b);
    EXPECT_EQ(pixel(c.x + 1, c.y + 1), 0);  // no announcement, no bubble
    b.announceLetter(u'S');
    drawPlayer(b);
    EXPECT_EQ(pixel(c.x + 1, c.y + 1), playerColourOf(c.letterImage));
    // 20 steps bring the closing state with frame 0, and the 21st brings frame 1.
    for (int i = 0; i < 21; ++i) {
      advance(10);
      b.tick();
    }
    ASSERT_EQ(b.bubbleFrame(), 1);
    drawPlayer(b);
    EXPECT_EQ(pixel(c.x + 1, c.y + 1), playerColourOf(c.closingImage));
  }

  P centred(app.get());
  centred.setCentred(1);
  EXPECT_EQ(centred.panelX(), 70);  // (240 - 100) / 2
  drawPlayer(centred);
  EXPECT_EQ(pixel(71, 191), playerColourOf(kCentredPanel));
  // Back to the place given by the index, here 0.
  centred.setCentred(0);
  EXPECT_EQ(centred.panelX(), 0);
  // An inactive contestant draws nothing.
  p.setActive(0);
  drawPlayer(p);
  EXPECT_EQ(pixel(121, 231), 0);
}

TEST_F(PlayerState, SavedAndReadBack) {
  P p(app.get());
  // Medium again: 40 - 2 + 8 = 46, the skill byte expected in the record below.
  setScript({2, 8});
  p.setup(2, 0, 1);
  p.setBank(123456);
  p.setRoundScore(-5);
  p.setTurnsLeft(3);
  p.setHighlight(1);
  p.setKeepTurnToken(1);
  p.setPrizeToken(1);
  p.setCentred(1);
  p.setRoadsideLettersWon(4);
  p.setMysteryPrizeWon(1);
  p.setActive(0);
  p.announceLetter(u'Q');
  const Bytes saved = saveObject(p);
  // One byte for active, three numbers of four bytes, then nine single bytes: 22 in all.
  EXPECT_EQ(saved.size(), 1u + 4 + 4 + 4 + 9);
  // active, index, bank, round score, turns, human, highlight, tokens, skill,
  // centred, roadside letters, mystery prize.
  const Bytes want = {0, 0, 0, 0, 2, 0, 1, 0xE2, 0x40, 0xFF, 0xFF, 0xFF, 0xFB, 3, 0, 1, 1, 1, 46, 1, 4, 1};
  // Numbers are stored high byte first: 123456 is 00 01 E2 40, and -5 is FF FF FF FB in two's
  // complement. A change of order or width here makes older saves unreadable.
  EXPECT_EQ(saved, want);

  P q(app.get());
  ASSERT_EQ(loadObject(q, saved), 0);
  EXPECT_FALSE(q.active());
  EXPECT_EQ(q.index(), 2u);
  EXPECT_EQ(q.bank(), 123456);
  EXPECT_EQ(q.roundScore(), -5);
  EXPECT_EQ(q.turnsLeft(), 3);
  EXPECT_FALSE(q.human());
  EXPECT_TRUE(q.highlighted());
  EXPECT_EQ(q.skill(), 46);
  EXPECT_TRUE(q.centred());
  // The panel's x is not in the record, so loading has to work it out again from the centred flag
  // and the index.
  EXPECT_EQ(q.panelX(), 70);
  EXPECT_EQ(q.roadsideLettersWon(), 4);
  EXPECT_EQ(q.mysteryPrizeWon(), 1);
  EXPECT_FALSE(q.isAnnouncing());  // announcements are not saved

  Bytes notCentred = saved;
  // Byte 19 is the centred flag: 13 bytes up to the round score, then six single bytes before it.
  notCentred[19] = 0;
  P r(app.get());
  ASSERT_EQ(loadObject(r, notCentred), 0);
  EXPECT_EQ(r.panelX(), 160);  // from the index
}

TEST_F(PlayerState, DamagedRecordsRefused) {
  P p(app.get());
  p.setup(1, 1, 0);
  const Bytes saved = saveObject(p);
  // Cuts the record at each length from 0 to 21; every cut must give the overrun error.
  for (size_t n = 0; n < saved.size(); ++n) {
    P q(app.get());
    // The application is shared by all the passes, so old reports must go before exactly one can
    // be expected.
    app->reports.clear();
    EXPECT_EQ(loadObject(q, Bytes(saved.begin(), saved.begin() + long(n))), kKRErrOverrun) << n;
    ASSERT_EQ(app->reports.size(), 1u) << n;
    EXPECT_EQ(app->reports[0].rfind("app_game_player:", 0), 0u) << app->reports[0];
  }
  // Whole records with a value no contestant holds: an index past the
  // third, a flag that is neither 0 nor 1, more turns than unlimited, a
  // skill past 100.
  const std::pair<const char*, std::pair<size_t, uint8_t>> wrong[] = {
      {"index 3", {4, 3}},         {"active 2", {0, 2}},      {"turns 100", {13, 100}},
      {"human 2", {14, 2}},        {"highlight 7", {15, 7}},  {"keep-turn token 2", {16, 2}},
      {"prize token 255", {17, 255}}, {"skill 101", {18, 101}}, {"centred 2", {19, 2}},
      {"mystery prize 2", {21, 2}},
  };
  // Each pair is a byte offset and the value put there. The index fills bytes 1 to 4, high byte
  // first, so a 3 at offset 4 makes the index 3.
  for (const auto& [what, at] : wrong) {
    Bytes bad = saved;
    bad[at.first] = at.second;
    P q(app.get());
    EXPECT_LT(loadObject(q, bad), 0) << what;
  }
  // The edges still read.
  Bytes edges = saved;
  // The highest values accepted, each one below a value refused above: 99 turns and a skill of
  // 100.
  edges[13] = 99;
  edges[18] = 100;
  P q(app.get());
  EXPECT_EQ(loadObject(q, edges), 0);
}

}  // namespace
