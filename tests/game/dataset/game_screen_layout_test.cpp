// The game screen as built, in every mode the data set offers: what the
// game form draws itself at run time (the banners' row, "BEST ROUND", the
// power bar and its label, the side sparkle, the lone game's turns, the
// jackpot amount) lies inside the screen and inside its own picture or
// panel, under no message box and over no tile of the board; the stage
// stands right above the wheel window under a sky that reaches it, with
// the tall screen's far scenery behind the podium.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/forms/game/app_game_form.h"
#include "game/forms/title/app_message_form.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "tests/game/dataset/data_set.h"
#include "tests/support/game_driver.h"

namespace {

using F = CAppGameForm;
using D = CAppDinkyForm;

int16_t L(int index) { return F::layoutAt(uint16_t(index)); }

bool overlap(const KRRect& a, const KRRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool inside(const KRRect& in, const KRRect& out) {
  return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
         in.y + in.height <= out.y + out.height;
}
std::string str(const KRRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

class GameScreenLayout : public ::testing::Test {
 protected:
  void TearDown() override { driver.reset(); }

  // The game of a stop open in the mode; false when it did not open.
  bool open(uint16_t mode, int contestants) {
    const datasettest::ModeSize* size = datasettest::modeSize(mode);
    if (!size) return false;
    driver.reset();  // one application at a time
    driver = std::make_unique<gamedriver::GameDriver>();
    dynamic_cast<host::HeadlessBackend&>(host::backend()).setClientSize(size->width, size->height);
    if (!driver->startApp()) return false;
    gamedriver::GameSetup setup;
    setup.contestants = contestants;
    setup.stop = 3;
    setup.stopRound = 1;
    if (!driver->openGame(setup)) return false;
    for (int i = 0; i < 20; ++i) driver->frame();
    screen = {0, 0, int16_t(size->width), int16_t(size->height)};
    return graphics()->getModeCode() == mode;
  }
  F* game() const { return driver->game(); }
  CKRFGraphics* graphics() const { return driver->app()->graphics(); }
  CKRFFontManager* fonts() const { return driver->app()->fontManager(); }
  KRRect image(uint16_t id, int x, int y) const {
    return {int16_t(x), int16_t(y), int16_t(graphics()->getImageWidth(id)), int16_t(graphics()->getImageHeight(id))};
  }
  KRRect text(const char16_t* t, uint16_t font, int x, int y) const {
    return {int16_t(x), int16_t(y), fonts()->getTextWidth(t, font), int16_t(fonts()->getLineHeight(font))};
  }
  // Every cell of the board, whether a tile stands there or not.
  std::vector<KRRect> boardCells() const {
    std::vector<KRRect> cells;
    for (int row = 0; row < 4; ++row)
      for (int cell = 0; cell < 14; ++cell)
        cells.push_back({int16_t(L(781) + cell * L(778)), int16_t(L(782) + row * L(777)), L(780), L(779)});
    return cells;
  }

  std::unique_ptr<gamedriver::GameDriver> driver;
  KRRect screen;
};

TEST_F(GameScreenLayout, NothingTheGameDrawsIsCutHiddenOrOverTheBoard) {
  const datasettest::Catalogue catalogue = datasettest::readCatalogue();
  ASSERT_FALSE(catalogue.modes.empty());
  for (uint16_t mode : catalogue.modes) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    ASSERT_TRUE(open(mode, 3));
    F* g = game();
    const std::vector<KRRect> cells = boardCells();
    for (const KRRect& c : cells) EXPECT_TRUE(inside(c, screen)) << "board cell " << str(c);

    // The banners' row along the wheel window's top, each banner in it.
    const KRRect row = g->bannerRowRect();
    EXPECT_TRUE(inside(row, screen)) << str(row);
    for (uint16_t banner : {616, 617, 618}) {
      const KRRect b = image(banner, (L(864) - graphics()->getImageWidth(banner)) / 2, L(776));
      EXPECT_TRUE(inside(b, row)) << "banner " << banner << " " << str(b);
    }
    // "BEST ROUND" on its plate in that row, clear of the solved tiles.
    const KRRect best = g->bestRoundRect();
    EXPECT_TRUE(inside(best, row)) << str(best);
    EXPECT_LE(fonts()->getTextWidth(u"BEST ROUND", 755), best.width);
    for (const KRRect& c : cells) EXPECT_FALSE(overlap(best, c)) << "best round " << str(best) << " cell " << str(c);
    // The power bar at full power and its label, apart.
    const KRRect bar = {L(755), L(754), L(752), L(753)};
    const KRRect label = g->powerLabelRect();
    EXPECT_TRUE(inside(bar, screen)) << str(bar);
    EXPECT_TRUE(inside(label, screen)) << str(label);
    EXPECT_GE(bar.x - (label.x + label.width), 2) << "label " << str(label) << " bar " << str(bar);
    // The side sparkle beside the board, under the caption strip.
    const KRRect strip = {0, L(757), L(864), L(756)};
    for (uint16_t s = 668; s <= 682; ++s) {
      const int w = graphics()->getImageWidth(s);
      for (const KRRect sparkle : {image(s, L(690), L(689)), image(s, L(864) - w - L(690), L(689))}) {
        EXPECT_TRUE(inside(sparkle, screen)) << "sparkle " << s << " " << str(sparkle);
        EXPECT_FALSE(overlap(sparkle, strip)) << "sparkle " << s << " " << str(sparkle);
        for (const KRRect& c : cells) EXPECT_FALSE(overlap(sparkle, c)) << "sparkle " << s << " cell " << str(c);
      }
    }
    // The largest jackpot fits its plaque.
    EXPECT_LE(fonts()->getTextWidth(u"$99999", 0), L(691));
    // The stage right above the wheel window, the sky down to it.
    EXPECT_LE(L(768) + L(769), L(776));
    EXPECT_LE(L(776) - (L(768) + L(769)), L(861) / 2) << "a band between the panels and the wheel window";
    EXPECT_EQ(L(603), L(776));
    // The tall screen's far scenery across the screen behind the podium.
    if (L(602) > 0) {
      // Its set is held only while the backdrop is built.
      ASSERT_GE(graphics()->loadBlobSet(129), 0);
      KRRect far = image(3355, 0, L(602));
      far.width = int16_t(far.width + graphics()->getImageWidth(3356));
      EXPECT_EQ(far.width, L(864));
      EXPECT_LE(far.y, L(599));
      EXPECT_GE(far.y + far.height, L(599) + L(861));
      EXPECT_TRUE(inside(far, screen)) << str(far);
      graphics()->releaseBlobSet(129);
    }

    // Every message box of the game opens below the banners' row, the
    // power bar and its label, inside the screen.
    const uint16_t texts[] = {D::kSpinPrompt,   D::kJackpotOffer, D::kKeepTurn,       D::kWedgePrize,
                              D::kMysteryOffer, D::kRstlneShown,  D::kBonusLetters,   D::kRoadsideWedge,
                              D::kRoadsideSolved, D::kRoundTitle};
    for (uint16_t t : texts) {
      SCOPED_TRACE("box " + std::to_string(t));
      CAppDinkyForm* box = g->openMessageBox(t, D::kMenuOk);
      ASSERT_NE(box, nullptr);
      const KRRect r = box->frameRect;
      EXPECT_TRUE(inside(r, screen)) << str(r);
      EXPECT_FALSE(overlap(r, row)) << "box " << str(r) << " banners " << str(row);
      EXPECT_FALSE(overlap(r, bar)) << "box " << str(r) << " power bar " << str(bar);
      EXPECT_FALSE(overlap(r, label)) << "box " << str(r) << " power label " << str(label);
      g->closeFormsAbove();
      driver->frame();
    }
  }
}

TEST_F(GameScreenLayout, TheLoneGamesTurnsFitTheMiddlePanel) {
  const datasettest::Catalogue catalogue = datasettest::readCatalogue();
  for (uint16_t mode : catalogue.modes) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    ASSERT_TRUE(open(mode, 1));
    const KRRect panel = {int16_t(L(767) + L(770)), L(768), L(770), L(769)};
    const KRRect turns = text(u"Turns: 5", 0, L(763), L(762));
    KRRect shadowed = turns;
    shadowed.width = int16_t(shadowed.width + L(760));
    shadowed.height = int16_t(shadowed.height + L(760));
    EXPECT_TRUE(inside(shadowed, panel)) << str(shadowed) << " in " << str(panel);
    EXPECT_LE(turns.width, L(761));
  }
}

}  // namespace
