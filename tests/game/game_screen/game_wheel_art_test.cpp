// The pictures the wheel gadgets draw on the game screen: in every mode the
// data set offers, each one is loaded while the screen shows, a pointer's
// four frames share one size (they are drawn at one corner), the large
// modes get them at twice the size, and each lies inside the wheel window
// at its place. With VANTELO_SCREEN_SHOTS naming a folder, the wheel window
// of each contestant's turn and of the bonus round is written there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "tests/game/dataset/data_set.h"
#include "tests/support/screen_shot.h"
#include "tests/support/app_started.h"

namespace {

using F = CAppGameForm;
constexpr uint16_t kUserForm = 1190;

struct Placed {
  int image;
  int xIndex, yIndex;
};

// Every picture the two gadgets draw, at the layout pair it is drawn at.
std::vector<Placed> wheelPictures() {
  std::vector<Placed> p = {
      {570, 740, 739}, {576, 738, 737}, {578, 736, 735}, {568, 742, 741}, {572, 740, 739}, {577, 738, 737},
      {567, 744, 743}, {569, 742, 741}, {574, 740, 739}, {571, 740, 739}, {573, 740, 739}, {575, 740, 739},
      {613, 719, 718}, {612, 719, 718}};
  const int pointers[5][3] = {{587, 734, 733}, {591, 732, 731}, {595, 730, 729}, {599, 728, 727}, {603, 726, 725}};
  for (const auto& q : pointers)
    for (int state = 0; state < 4; ++state) p.push_back({q[0] + state, q[1], q[2]});
  for (int frame = 0; frame < 3; ++frame) p.push_back({3324 + frame, 746, 745});
  return p;
}

int16_t L(int index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : int16_t(0); }

class GameWheelArt : public ::testing::Test {
 protected:
  void TearDown() override { started.reset(); }
  CKRFFormHandler* forms() const { return started->forms(); }
  CKRFGraphics* graphics() const { return started->app()->graphics(); }

  F* open() {
    auto* user = dynamic_cast<CAppUserForm*>(forms()->findForm(kUserForm));
    if (!user) return nullptr;
    user->stopIndex = 4;
    user->stopRound = 4;  // a normal round: the first turn is the user's
    user->journeyMode = 1;  // three contestants
    user->resumeSavedGame = 0;
    forms()->closeFormsAbove(kUserForm, 0);
    forms()->processClosedForms();
    auto* form = dynamic_cast<CKRFForm*>(started->app()->createByName(F::kClassName));
    if (!form || forms()->openForm(F::kFormId, form, 0) < 0) return nullptr;
    for (int i = 0; i < 370; ++i) frame();
    return dynamic_cast<F*>(forms()->findForm(F::kFormId));
  }
  void frame() {
    started->backend()->advanceMs(20);
    started->app()->step();
    started->app()->drawFrame();
  }
  // The wheel window of the frame on screen as a PNG picture.
  void shot(const std::string& name, const KRRect& window) {
    const char* folder = std::getenv("VANTELO_SCREEN_SHOTS");
    if (!folder || !*folder) return;
    const std::string path = std::string(folder) + "/wheel-" + name + ".png";
    EXPECT_TRUE(screenshot::writePng(path, started->backend()->frame(), window)) << path;
  }

  std::unique_ptr<AppStarted> started;
};

TEST_F(GameWheelArt, EveryPictureTheWheelsDrawIsLoadedAtItsPlaceInEveryMode) {
  const datasettest::Catalogue catalogue = datasettest::readCatalogue();
  ASSERT_FALSE(catalogue.modes.empty());
  std::map<int, std::pair<int, int>> small;  // picture -> its size in the 240-pixel modes
  for (uint16_t mode : catalogue.modes) {
    const datasettest::ModeSize* size = datasettest::modeSize(mode);
    ASSERT_NE(size, nullptr) << mode;
    started = std::make_unique<AppStarted>(size->width, size->height);
    ASSERT_EQ(started->start(), 0);
    started->app()->tick();
    started->app()->tick();
    F* g = open();
    ASSERT_NE(g, nullptr) << mode;
    ASSERT_EQ(graphics()->getModeCode(), mode);
    KRRect window;
    ASSERT_TRUE(g->getGadgetRect(F::kBigWheel, &window));
    const bool large = size->width >= 480;
    for (const Placed& p : wheelPictures()) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", picture " + std::to_string(p.image));
      ASSERT_NE(graphics()->getImage(p.image), nullptr);
      const int w = graphics()->getImageWidth(p.image), h = graphics()->getImageHeight(p.image);
      EXPECT_GT(w, 0);
      EXPECT_GT(h, 0);
      // Inside the wheel window, which both gadgets redraw whole.
      EXPECT_GE(L(p.xIndex), window.x);
      EXPECT_GE(L(p.yIndex), window.y);
      EXPECT_LE(L(p.xIndex) + w, window.x + window.width);
      EXPECT_LE(L(p.yIndex) + h, window.y + window.height);
      const int first = p.image >= 587 && p.image <= 606 ? p.image - (p.image - 587) % 4 : p.image;
      EXPECT_EQ(w, graphics()->getImageWidth(first));
      EXPECT_EQ(h, graphics()->getImageHeight(first));
      if (!large) {
        small[p.image] = {w, h};
      } else if (small.count(p.image)) {
        EXPECT_EQ(w, 2 * small[p.image].first);
        EXPECT_EQ(h, 2 * small[p.image].second);
      }
    }
    // The peg thresholds rise, and scale with the strip.
    EXPECT_LT(L(721), L(722));
    EXPECT_LT(L(722), L(723));
    EXPECT_LT(L(723), L(724));
    EXPECT_EQ(L(724), large ? 20 : 10);

    CAppGadgetWheel* wheel = g->bigWheel();
    ASSERT_NE(wheel, nullptr);
    wheel->setActive(1);
    const std::string name = std::to_string(size->width) + "x" + std::to_string(size->height);
    // Each contestant's turn with the wheel at rest, its end while the
    // pointers settle, the bonus round.
    for (int player = 0; player < 3; ++player) {
      wheel->setMode(3);
      wheel->setCurrentPlayer(uint8_t(player));
      for (int i = 0; i < 3; ++i) frame();
      shot(name + "-player" + std::to_string(player), window);
    }
    wheel->setMode(3);
    wheel->setCurrentPlayer(1);
    wheel->spin(40);
    for (int i = 0; i < 10; ++i) frame();
    shot(name + "-spinning", window);
    for (int i = 0; i < 400 && wheel->isSpinning(); ++i) {
      frame();
      const AppWheelSpin& spin = wheel->spinState();
      if (spin.elapsed + 120 >= spin.duration)
        shot(name + "-settle" + std::to_string(i) + "-state" + std::to_string(wheel->pointerState(2)), window);
    }
    wheel->setMode(4);
    for (int i = 0; i < 3; ++i) frame();
    shot(name + "-bonus", window);
    wheel->setActive(0);
    g->smallWheel()->setActive(1);
    g->smallWheel()->spin(50);
    for (int i = 0; i < 10; ++i) frame();
    shot(name + "-small", window);
    started.reset();
  }
}

}  // namespace
