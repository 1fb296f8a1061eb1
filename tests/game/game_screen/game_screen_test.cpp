// The game screen's animations: the round title's steps and bulbs, the bonus
// prize overlay's states, the side sparkle, and the small wheel's strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/wheel/app_wheel_small.h"
#include "game/wheel/app_wheel_table.h"
#include "tests/game/game_form/game_form_rig.h"

namespace {

using namespace gameformtest;
using F = CAppGameForm;

// Stand-ins of the overlay's pictures with sizes of their own (a centred
// picture, a left half and its right half, the plaque's pieces), loaded as
// one plain set.
std::vector<gametest::Art> overlayArt() {
  std::vector<gametest::Art> art;
  for (uint16_t id = 796; id <= 823; ++id) art.push_back({id, 20 + (id - 796), 10 + (id - 796)});
  for (uint16_t id = 668; id <= 682; ++id) art.push_back({id, 6, 30});
  art.push_back({608, 100, 10});  // the empty power bar
  art.push_back({609, 100, 10});  // the full one
  art.push_back({565, 12, 20});   // the panels' side pieces
  art.push_back({566, 12, 20});
  return art;
}
// The colour the stand-in set gives a picture.
uint16_t standInColour(uint16_t id) {
  const auto art = overlayArt();
  for (size_t i = 0; i < art.size(); ++i)
    if (art[i].id == id) return gametest::colourAt(i);
  return 0;
}
constexpr uint16_t kOverlaySet = 40;

class GameScreen : public GameFormTest {
 protected:
  void SetUp() override {
    GameFormTest::SetUp();
    if (HasFatalFailure()) return;
    const auto art = overlayArt();
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < art.size(); ++i) colours.push_back(gametest::colourAt(i));
    source->put(kKRTypeBst, kOverlaySet, gametest::plainSet(art.data(), art.size(), colours));
    ASSERT_EQ(app->graphics()->loadBlobSet(kOverlaySet), 0);
    // The overlay's entries: plaque pieces 6 apart, steps of 4 up, start y 50.
    app->table.values[697] = 6;
    app->table.values[712] = -4;
    app->table.values[714] = 50;
    start(3);
    startRound(3);
  }
  void TearDown() override {
    if (app) app->graphics()->releaseBlobSet(kOverlaySet);
    GameFormTest::TearDown();
  }
  // The clock and the metrics move on by some ticks (the form's own tick
  // is left out: each test drives one animation).
  void advance(uint32_t ticks) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
  }
  int width(uint16_t id) const { return app->graphics()->getImageWidth(id); }
  int height(uint16_t id) const { return app->graphics()->getImageHeight(id); }
};

// ---------------------------------------------------------------------------
// The round title.

TEST_F(GameScreen, TheRoundTitleShowsItsTextAfterSevenStepsAndEndsAtTheTwentyFifth) {
  game->setRoundNumber(4);
  game->startRoundTitle();
  EXPECT_TRUE(game->titleRunning());
  EXPECT_EQ(game->menuId(), F::kMenuSkip);
  EXPECT_EQ(std::u16string(game->titleLine1()), u"JACKPOT");
  EXPECT_EQ(std::u16string(game->titleLine2()), u"ROUND");
  // Five ticks a frame: a step every third frame (the timer passes 14).
  int ticks = 0;
  while (game->titleRunning() && ticks < 1000) {
    advance(5);
    ticks += 5;
    game->animateRoundTitle();
    if (game->titleRunning()) EXPECT_EQ(game->titleTextShown(), game->titleSteps() >= 7) << ticks;
  }
  EXPECT_EQ(ticks, 375);
  EXPECT_FALSE(game->titleRunning());
  EXPECT_EQ(game->menuId(), F::kMenuTurn);  // the person's turn
  EXPECT_TRUE(game->captionStrip()->spriteShown());
}

TEST_F(GameScreen, EachRoundHasItsTitleAndOthersKeepTheLast) {
  const struct {
    uint16_t round;
    const char16_t *first, *second;
  } cases[] = {{1, u"TOSS-UP", u"$1000"}, {2, u"TOSS-UP", u"$2000"}, {3, u"ROUND", u"1"},
               {4, u"JACKPOT", u"ROUND"}, {5, u"MYSTERY", u"ROUND"}, {6, u"BONUS", u"ROUND"},
               {7, u"BONUS", u"ROUND"},   {8, u"ROADSIDE", u"ROUND"}, {0, u"ROADSIDE", u"ROUND"}};
  for (const auto& c : cases) {
    game->setRoundNumber(c.round);
    game->startRoundTitle();
    EXPECT_EQ(std::u16string(game->titleLine1()), c.first) << c.round;
    EXPECT_EQ(std::u16string(game->titleLine2()), c.second) << c.round;
  }
}

TEST_F(GameScreen, ABulbWaitsItsDelayThenFliesInSeventyTicks) {
  // Bulb 0 waits 99 ticks, bulb 1 none; the rest 50.
  std::vector<int> delays(24, 50);
  delays[0] = 99;
  delays[1] = 0;
  RandomScript::set(delays);
  game->setRoundNumber(3);
  game->startRoundTitle();
  const F::TitleBulb& slow = game->titleBulb(0);
  const F::TitleBulb& quick = game->titleBulb(1);
  EXPECT_EQ(slow.targetX, app->table.values[687] + app->table.values[682]);
  EXPECT_EQ(slow.targetY, app->table.values[686] + app->table.values[681]);
  int ticks = 0, slowArrived = -1, quickArrived = -1;
  while (ticks < 300) {
    advance(5);
    ticks += 5;
    game->animateRoundTitle();
    if (slow.arrived && slowArrived < 0) slowArrived = ticks;
    if (quick.arrived && quickArrived < 0) quickArrived = ticks;
    if (!slow.arrived) EXPECT_TRUE(slow.x <= slow.targetX && slow.y <= slow.targetY);
  }
  // The frame after its wait the bulb starts; 70 ticks later it sits on
  // its place.
  EXPECT_EQ(quickArrived, 70);
  EXPECT_EQ(slowArrived, 170);
  EXPECT_EQ(slow.x, slow.targetX);
  EXPECT_EQ(slow.y, slow.targetY);
}

TEST_F(GameScreen, SkippingTheTitleEndsItAtOnce) {
  game->setRound(1, F::kTossUp);
  game->startRoundTitle();
  game->skipRoundTitle();
  EXPECT_FALSE(game->titleRunning());
  EXPECT_EQ(game->menuId(), F::kMenuTossUp);
  // A title that does not run is not skipped again.
  game->setMenu(F::kMenuWait);
  game->skipRoundTitle();
  EXPECT_EQ(game->menuId(), F::kMenuWait);
  // A computer's round: its menu.
  game->setRound(3, F::kNormal);
  game->setCurrent(1);
  game->startRoundTitle();
  game->skipRoundTitle();
  EXPECT_EQ(game->menuId(), F::kMenuWait);
}

// ---------------------------------------------------------------------------
// The bonus prize overlay.

TEST_F(GameScreen, ThePrizeOverlayOpensDescendsWaitsRisesAndReveals) {
  const int screen = app->table.values[864], step = app->table.values[712];
  game->openPrizeOverlay();
  EXPECT_EQ(game->overlayState(), 0u);
  EXPECT_EQ(game->overlayPicture(), 796);
  EXPECT_EQ(game->overlayX(), (screen - width(796)) / 2);
  EXPECT_EQ(game->overlayY(), 50);
  EXPECT_EQ(game->menuId(), F::kMenuWait);

  struct Step {
    uint32_t ticksBefore;  // frames of 10 ticks until this step shows
    uint32_t state;
    uint16_t picture;
    bool half;
    int dy;  // the move since the last step
  };
  const Step opening[] = {{1, 0, 797, false, 0}, {1, 0, 798, false, 0}, {1, 0, 799, false, 0},
                          {1, 0, 800, false, 0}, {1, 0, 801, false, 0}, {1, 0, 802, true, 0},
                          {1, 0, 804, true, 0},  {1, 1, 806, true, 0}};
  const Step descending[] = {{8, 2, 806, true, 0},    {1, 2, 808, true, step},  {1, 2, 810, false, step},
                             {1, 2, 811, false, step}, {1, 2, 812, false, step}, {1, 3, 813, false, step}};
  auto run = [&](const Step* steps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const int y = game->overlayY();
      for (uint32_t f = 0; f < steps[i].ticksBefore; ++f) {
        advance(10);
        game->animatePrizeOverlay();
      }
      SCOPED_TRACE(steps[i].picture);
      EXPECT_EQ(game->overlayState(), steps[i].state);
      EXPECT_EQ(game->overlayPicture(), steps[i].picture);
      const int w = width(steps[i].picture);
      EXPECT_EQ(game->overlayX(), steps[i].half ? screen / 2 - w : (screen - w) / 2);
      EXPECT_EQ(game->overlayY() - y, steps[i].dy);
    }
  };
  run(opening, std::size(opening));
  run(descending, std::size(descending));
  // Waiting: nothing moves until the puzzle is solved.
  for (int f = 0; f < 50; ++f) {
    advance(10);
    game->animatePrizeOverlay();
  }
  EXPECT_EQ(game->overlayState(), 3u);
  EXPECT_EQ(game->overlayPicture(), 813);

  game->revealPrizeOverlay();
  EXPECT_EQ(game->overlayState(), 4u);
  const Step rising[] = {{1, 4, 810, false, -step}, {1, 4, 808, true, -step}, {1, 5, 806, true, -step}};
  run(rising, std::size(rising));
  // The hold of 80 ticks, then the opened pictures keep their bottom edge.
  int bottom = game->overlayY() + height(806);
  for (uint16_t picture : {814, 816, 818, 820}) {
    for (int f = 0; f < (picture == 814 ? 8 : 1); ++f) {
      advance(10);
      game->animatePrizeOverlay();
    }
    EXPECT_EQ(game->overlayPicture(), picture);
    EXPECT_EQ(game->overlayY() + height(picture), bottom) << picture;
  }
  // The plaque's first piece lies two widths left of the centre.
  EXPECT_EQ(game->overlayX(), screen / 2 - 2 * width(820));
  EXPECT_EQ(game->overlayState(), 7u);
  for (int f = 0; f < 14; ++f) {
    advance(10);
    game->animatePrizeOverlay();
  }
  EXPECT_EQ(game->overlayState(), 7u);
  advance(10);
  game->animatePrizeOverlay();
  EXPECT_EQ(game->overlayState(), 8u);
  // Shown from then on.
  for (int f = 0; f < 30; ++f) {
    advance(10);
    game->animatePrizeOverlay();
  }
  EXPECT_EQ(game->overlayState(), 8u);
  EXPECT_EQ(game->overlayPicture(), 820);
}

TEST_F(GameScreen, NoOverlayMovesNothing) {
  ASSERT_EQ(game->overlayState(), F::kNoOverlay);
  const int16_t y = game->overlayY();
  advance(10);
  game->animatePrizeOverlay();
  EXPECT_EQ(game->overlayState(), F::kNoOverlay);
  EXPECT_EQ(game->overlayY(), y);
}

// ---------------------------------------------------------------------------
// The side sparkle.

TEST_F(GameScreen, TheSparkleRunsOnceAtARoundsStartAndLoopsInRoundOver) {
  game->setPhase(F::kPhaseTurn);
  game->startSparkle();
  ASSERT_TRUE(game->sparkleRunning());
  int ticks = 0;
  std::vector<uint16_t> seen;
  while (game->sparkleRunning() && ticks < 1000) {
    advance(2);
    ticks += 2;
    game->stepSparkle();
    if (seen.empty() || seen.back() != game->sparklePicture()) seen.push_back(game->sparklePicture());
  }
  // 668 to 682, 12 ticks each.
  EXPECT_EQ(ticks, 15 * 12);
  EXPECT_EQ(seen.front(), 668);
  EXPECT_EQ(seen.size(), 16u);  // 668..682 and back to 668
  // Outside round over it stays stopped.
  for (int f = 0; f < 100; ++f) {
    advance(10);
    game->stepSparkle();
  }
  EXPECT_FALSE(game->sparkleRunning());
  // In round over it starts after 100 ticks, and a run that ends there
  // starts again on the next frame.
  game->setPhase(F::kPhaseRoundOver);
  for (int f = 0; f < 9; ++f) {
    advance(10);
    game->stepSparkle();
  }
  EXPECT_FALSE(game->sparkleRunning());
  advance(10);
  game->stepSparkle();
  EXPECT_TRUE(game->sparkleRunning());
  while (game->sparkleRunning()) {
    advance(10);
    game->stepSparkle();
  }
  advance(10);
  game->stepSparkle();
  EXPECT_TRUE(game->sparkleRunning());
}

// ---------------------------------------------------------------------------
// The power bar and the panels' side pieces.

TEST_F(GameScreen, ThePowerBarNeverDrawsWiderThanTheFullPicture) {
  int16_t* v = app->table.values;
  v[752] = 100, v[753] = 10, v[754] = 200, v[755] = 60;
  game->setPhase(F::kPhasePower);
  const KRRect bar{60, 200, 180, 10};
  for (int power : {0, 50, 100, 119}) {
    clearScreen();
    game->setPower(int8_t(power));
    app->graphics()->invalidateAll();
    game->drawForeground();
    app->graphics()->flip();
    // The full picture is 100 wide: 119 percent of 100 shows all of it.
    EXPECT_EQ(count(bar, standInColour(609)), std::min(power, 100) * 10) << power;
    EXPECT_EQ(count(bar, standInColour(608)), (100 - std::min(power, 100)) * 10) << power;
  }
}

TEST_F(GameScreen, TheSidePiecesShowOnlyWhereThePanelsLeaveRoom) {
  int16_t* v = app->table.values;
  v[768] = 150, v[770] = 60;
  const KRRect left{0, 150, 40, 20}, right{190, 150, 50, 20};
  for (int16_t start : {int16_t(0), int16_t(20)}) {
    v[767] = start;
    clearScreen();
    app->graphics()->invalidateAll();
    game->drawBackground();
    app->graphics()->flip();
    const int expected = start > 0 ? 12 * 20 : 0;
    EXPECT_EQ(count(left, standInColour(565)), expected) << start;
    EXPECT_EQ(count(right, standInColour(566)), expected) << start;
  }
}

// ---------------------------------------------------------------------------
// The small wheel's strip.

TEST_F(GameScreen, TheSmallWheelsStripIsWholePixelsWideAndEveryColumnPainted) {
  CAppSmallWheel* small = models.small;
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->stripWidth16() % 16, 0);
  small->buildStrip(0, 0);
  const KRPlane* strip = KRGetPlane(kAppSmallWheelPlane);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->width, small->stripWidth());
  // Every column of the rim row carries its band's colour.
  const int w = strip->width;
  for (int x = 0; x < w; ++x) {
    int k = 0;
    while ((k + 1) * w / 24 <= x) ++k;
    const AppWedge& wedge = AppWedgeAt(kAppWheelLayoutPlain, k);
    EXPECT_EQ(KRGetPlanePixel(kAppSmallWheelPlane, x, 0),
              CKRFGraphics::makeColour(uint8_t(wedge.red), uint8_t(wedge.green), uint8_t(wedge.third)))
        << x;
  }
}

}  // namespace
