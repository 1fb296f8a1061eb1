// The load screen: what begin loads and end releases, the progress bar
// drawn to the steps done and shown in the window at once, a failed load,
// and drawing before begin or after end.
#include "game/core/app_load_screen.h"

#include <memory>

#include "krf/services/krf_resource.h"
#include "platform/graphics/kr_image_format.h"
#include "support/game_art_fixture.h"

namespace {

using namespace gametest;
using L = CAppLoadScreen;

// The pieces: sizes, and the sprite set each comes in.
constexpr Art kSet8[] = {{L::kTitleLeft, 20, 10}, {L::kTitleRight, 20, 10}, {L::kEmptyBar, 100, 8}};
constexpr Art kSet9[] = {{L::kFullBar, 100, 8}, {L::kOrnamentA, 8, 8}, {L::kOrnamentB, 8, 8}};
constexpr uint16_t kBackdropColour = 0x18E3;
// Where the layout puts them.
constexpr int kTitleY = 30, kTitleLeftWidth = 20, kOrnamentAX = 40, kOrnamentAY = 200, kOrnamentBX = 180,
              kOrnamentBY = 210, kBarY = 250;
constexpr int kBarX = 120 - 100 / 2;

uint16_t pieceColour(uint16_t id) { return uint16_t(0x1000 + id); }

class LoadScreenTest : public GameArtTest {
 protected:
  void SetUp() override {
    GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    const struct {
      uint16_t index;
      int16_t value;
    } layout[] = {{822, kOrnamentBY}, {823, kOrnamentBX}, {824, kOrnamentAY}, {825, kOrnamentAX},
                  {826, kTitleLeftWidth}, {828, kTitleY}, {829, kBarY}};
    for (const auto& v : layout) app->table.values[v.index] = v.value;
    Bytes backdrop;
    for (int i = 0; i < 240 * 320; ++i) {
      backdrop.push_back(uint8_t(kBackdropColour));
      backdrop.push_back(uint8_t(kBackdropColour >> 8));
    }
    source->put(kKRTypePln, L::kBackdrop, krtest::pln(240, 320, kKRPlnKindRaw, backdrop));
    putSet(8, kSet8, std::size(kSet8));
  }
  void putSet(uint16_t id, const Art* art, size_t n) {
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < n; ++i) colours.push_back(pieceColour(art[i].id));
    source->put(kKRTypeBst, id, plainSet(art, n, colours));
  }
  int uses(uint32_t type, uint16_t id) const { return app->resourceManager()->useCount(type, id); }
  bool nothingLoaded() const {
    return !app->graphics()->isBlobSetLoaded(8) && !app->graphics()->isBlobSetLoaded(9) &&
           !app->graphics()->isPlaneLoaded(L::kBackdrop) && uses(kKRTypePln, L::kBackdrop) == 0 &&
           uses(kKRTypeBst, 8) == 0 && uses(kKRTypeBst, 9) == 0;
  }
};

TEST_F(LoadScreenTest, DrawsTheBarToTheStepsDoneAndShowsItAtOnce) {
  putSet(9, kSet9, std::size(kSet9));
  L screen(app.get());
  screen.addTotal(4);
  const int presents = headless->presentCount();
  screen.step();  // before begin: counted, nothing drawn
  EXPECT_EQ(screen.current(), 1);
  EXPECT_EQ(headless->presentCount(), presents);

  ASSERT_EQ(screen.begin(), 0);
  EXPECT_TRUE(screen.begun());
  EXPECT_TRUE(app->graphics()->isFullRedraw());
  EXPECT_TRUE(app->graphics()->isBlobSetLoaded(8));
  EXPECT_TRUE(app->graphics()->isBlobSetLoaded(9));
  EXPECT_TRUE(app->graphics()->isPlaneLoaded(L::kBackdrop));

  struct Case {
    int steps;     // more steps before the drawing looked at
    int fullWidth;  // of the bar's 100 pixels
  } cases[] = {{0, 25}, {1, 50}, {2, 100}, {5, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullWidth);
    for (int i = 0; i < c.steps; ++i) screen.step();
    if (c.steps == 0) screen.draw();
    EXPECT_GT(headless->presentCount(), presents);
    EXPECT_EQ(pixel(0, 0), kBackdropColour);
    EXPECT_EQ(pixel(120 - kTitleLeftWidth, kTitleY), pieceColour(L::kTitleLeft));
    EXPECT_EQ(pixel(120, kTitleY), pieceColour(L::kTitleRight));
    EXPECT_EQ(pixel(kOrnamentAX, kOrnamentAY), pieceColour(L::kOrnamentA));
    EXPECT_EQ(pixel(kOrnamentBX + 7, kOrnamentBY + 7), pieceColour(L::kOrnamentB));
    EXPECT_EQ(pixel(kBarX - 1, kBarY), kBackdropColour);
    EXPECT_EQ(count({int16_t(kBarX), int16_t(kBarY), 100, 8}, pieceColour(L::kFullBar)), c.fullWidth * 8);
    EXPECT_EQ(count({int16_t(kBarX), int16_t(kBarY), 100, 8}, pieceColour(L::kEmptyBar)), (100 - c.fullWidth) * 8);
    // The window shows the same.
    EXPECT_EQ(headless->frame().at(kBarX, kBarY), pieceColour(L::kFullBar));
  }

  screen.end();
  EXPECT_FALSE(screen.begun());
  EXPECT_TRUE(nothingLoaded());
  const int after = headless->presentCount();
  screen.step();
  screen.draw();
  EXPECT_EQ(headless->presentCount(), after);
}

TEST_F(LoadScreenTest, AFailedLoadIsReportedAndLeavesNothingLoaded) {
  // Sprite set 9 is missing.
  L screen(app.get());
  screen.addTotal(2);
  EXPECT_LT(screen.begin(), 0);
  EXPECT_FALSE(screen.begun());
  EXPECT_TRUE(nothingLoaded());
  ASSERT_FALSE(app->reports.empty());
  EXPECT_NE(app->reports.back().find("app_load_screen"), std::string::npos);
  const int presents = headless->presentCount();
  screen.step();
  EXPECT_EQ(headless->presentCount(), presents);
}

TEST_F(LoadScreenTest, BeginNeedsTheApplication) {
  L orphan;
  EXPECT_EQ(orphan.begin(), kKRErrMissingService);
  EXPECT_FALSE(orphan.begun());
  orphan.draw();
  orphan.end();
}

// Loads and releases are counted: the application's own uses of the
// backdrop and set 8 stay when the load screen ends.
TEST_F(LoadScreenTest, EndReleasesOnlyItsOwnUses) {
  putSet(9, kSet9, std::size(kSet9));
  ASSERT_EQ(app->graphics()->loadImage(L::kBackdrop), 0);
  ASSERT_EQ(app->graphics()->loadBlobSet(8), 0);
  {
    L screen(app.get());
    ASSERT_EQ(screen.begin(), 0);
    EXPECT_EQ(uses(kKRTypeBst, 8), 2);
  }  // deleted without end: released all the same
  EXPECT_EQ(uses(kKRTypeBst, 8), 1);
  EXPECT_EQ(uses(kKRTypePln, L::kBackdrop), 1);
  EXPECT_EQ(uses(kKRTypeBst, 9), 0);
  EXPECT_TRUE(app->graphics()->isBlobSetLoaded(8));
  app->graphics()->releaseBlobSet(8);
  app->graphics()->releaseImage(L::kBackdrop);
}

}  // namespace
