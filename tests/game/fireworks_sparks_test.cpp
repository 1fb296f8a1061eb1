// The sparks: the saturating colour add and the fade, each spark shape as a
// small picture, sparks at and past every edge of the plane, the ring of
// 1000 and its dirty boxes, and what a frame does to a spark.
#include "game/effects/app_fireworks_sparks.h"

#include <memory>
#include <vector>

#include "krf/core/krf_application.h"
#include "platform/graphics/kr_plane.h"
#include "support/game_art_fixture.h"

namespace {

using namespace gametest;
using S = CAppObjectSparks;

TEST(SparkColours, AddSaturatesEachChannelAlone) {
  struct Case {
    const char* name;
    uint16_t pixel, colour, want;
  } cases[] = {
      {"onto black", 0x0000, 0x1234, 0x1234},
      {"below full", 0x4208, 0x4208, 0x8410},
      {"blue reaches full", 0x000F, 0x0010, 0x001F},
      {"blue saturates", 0x0010, 0x0010, 0x001F},
      {"blue saturates, green untouched", 0x001F, 0x0001, 0x001F},
      {"green carries inside itself", 0x03E0, 0x0020, 0x0400},
      {"green saturates", 0x0400, 0x0400, 0x07E0},
      {"green saturates, red untouched", 0x07E0, 0x0020, 0x07E0},
      {"red saturates", 0x8000, 0x8000, 0xF800},
      {"red saturates, the others add", 0xF801, 0x0801, 0xF802},
      {"all three saturate", 0x8410, 0x8410, 0xFFFF},
      {"white stays white", 0xFFFF, 0x0841, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppAddColourSaturated(c.pixel, c.colour), c.want);
    EXPECT_EQ(AppAddColourSaturated(c.colour, c.pixel), c.want);
  }
}

TEST(SparkColours, FadeMovesEachChannelWithinItsRange) {
  struct Case {
    const char* name;
    uint16_t colour;
    int fade;
    uint16_t want;
  } cases[] = {
      {"white, a trail's step", 0xFFFF, -3, (28 << 11) | (57 << 5) | 28},
      {"to black", 0x0841, -1, 0x0000},
      {"never below black", 0x0000, -2, 0x0000},
      {"up, kept at full", 0xF800, 5, 0xF800 | (10 << 5) | 5},
      {"no fade", 0x1234, 0, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppFadeColour(c.colour, c.fade), c.want);
  }
}

// A plane of 9 x 9 pixels inside a buffer with a guard band of 8 columns
// right of every row and 8 rows below the last (a pixel left of a row lands
// in the guard of the row above; above the first row is outside the buffer,
// which the sanitizer build watches).
class GuardedPlane {
 public:
  static constexpr int kSize = 9, kGuard = 8, kPitch = kSize + kGuard;
  static constexpr uint16_t kGuardValue = 0xA5A5;
  GuardedPlane() {
    plane.image.allocate(uint32_t(kPitch) * (kSize + kGuard) * 2);
    plane.loaded = 1;
    plane.width = kSize;
    plane.height = kSize;
    plane.pitch = kPitch;
    plane.bitsPerPixel = 16;
    for (int i = 0; i < kPitch * (kSize + kGuard); ++i) plane.pixels16()[i] = kGuardValue;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) at(x, y) = 0;
  }
  uint16_t& at(int x, int y) { return plane.pixels16()[y * kPitch + x]; }
  bool guardIntact() {
    for (int y = 0; y < kSize + kGuard; ++y)
      for (int x = 0; x < kPitch; ++x)
        if ((x >= kSize || y >= kSize) && at(x, y) != kGuardValue) return false;
    return true;
  }
  std::vector<uint16_t> picture() {
    std::vector<uint16_t> p;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) p.push_back(at(x, y));
    return p;
  }
  KRPlane plane;
};

class SparksTest : public GameArtTest {
 protected:
  void SetUp() override {
    GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    sparks = std::make_unique<S>(app.get());
    sparks->init();
  }
  void TearDown() override {
    KRDrawToScreen();
    sparks.reset();
    app->xToUnits = app->xFromUnits = app->yToUnits = app->yFromUnits = nullptr;
    GameArtTest::TearDown();
  }
  // The units of the 240 x 320 mode.
  void useModeUnits() {
    app->xToUnits = KRFScaleToUnits(86);
    app->xFromUnits = KRFScaleFromUnits(86);
    app->yToUnits = KRFScaleToUnits(64);
    app->yFromUnits = KRFScaleFromUnits(64);
  }
  // The sparks drawn into the plane (positions in pixels: the fixture's
  // application converts nothing unless useModeUnits was called).
  void drawInto(GuardedPlane& p) {
    ASSERT_EQ(KRDrawToPlanePtr(&p.plane), 0);
    sparks->draw();
    KRDrawToScreen();
  }
  void sparkAt(int x, int y, uint16_t colour, uint8_t shape = S::kLarge) {
    sparks->addSpark(x, y, 0, 0, 100, colour, -1, shape);
  }
  void step(uint32_t ticks = 2) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
  }

  std::unique_ptr<S> sparks;
};

// White's levels: 1 dim, 2 half, 3 full.
constexpr uint16_t A = 0x73CE, B = 0x7BEF, C = 0xFFFF;

const std::vector<uint16_t> kDiamondPicture = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, A, 0, 0, 0, 0,
    0, 0, 0, B, C, B, 0, 0, 0,
    0, 0, A, C, C, C, A, 0, 0,
    0, 0, 0, B, C, B, 0, 0, 0,
    0, 0, 0, 0, A, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0,
};

TEST_F(SparksTest, EachShapeAsAPicture) {
  struct Case {
    const char* name;
    uint16_t mode;
    uint8_t shape;
    std::vector<uint16_t> want;
  } cases[] = {
      {"single pixel (shapes off)", 66, S::kLarge,
       {0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, C, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"plus (small, 240 and 320 modes)", 68, S::kSmall,
       {0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, B, 0, 0, 0, 0,
        0, 0, 0, B, C, B, 0, 0, 0,
        0, 0, 0, 0, B, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"diamond (large, 240 and 320 modes)", 70, S::kLarge, kDiamondPicture},
      {"diamond (small, 480 and 800 modes)", 90, S::kSmall, kDiamondPicture},
      {"disc (large, 480 and 800 modes)", 74, S::kLarge,
       {0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, A, A, A, 0, 0, 0,
        0, 0, A, B, C, B, A, 0, 0,
        0, A, B, C, C, C, B, A, 0,
        0, A, C, C, C, C, C, A, 0,
        0, A, B, C, C, C, B, A, 0,
        0, 0, A, B, C, B, A, 0, 0,
        0, 0, 0, A, A, A, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sparks->init();
    sparks->chooseShapes(c.mode);
    sparkAt(4, 4, 0xFFFF, c.shape);
    GuardedPlane p;
    drawInto(p);
    EXPECT_EQ(p.picture(), c.want);
    EXPECT_TRUE(p.guardIntact());
  }
}

// Two sparks on the same pixel add up, each channel stopping at its full
// value; a level whose colour halves to black draws nothing.
TEST_F(SparksTest, OverlappingSparksSaturate) {
  sparks->chooseShapes(68);
  sparkAt(4, 4, 0xFFFF, S::kSmall);
  sparkAt(4, 4, 0xFFFF, S::kSmall);
  sparkAt(1, 1, 0x0821, S::kSmall);  // its half level is 0
  GuardedPlane p;
  p.at(8, 8) = 0x1234;
  drawInto(p);
  const uint16_t D = 0xF7DE;  // half of white, twice
  const uint16_t E = 0x0821;
  const std::vector<uint16_t> want = {
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, E, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, D, 0, 0, 0, 0,
      0, 0, 0, D, C, D, 0, 0, 0,
      0, 0, 0, 0, D, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0x1234,
  };
  EXPECT_EQ(p.picture(), want);
}

// Sparks at and past every edge and corner of the plane write only the part
// of their shape that lies on it.
TEST_F(SparksTest, SparksAtAndPastTheEdgesWriteNothingOutsideThePlane) {
  sparks->chooseShapes(74);  // the disc: three pixels each way
  const int places[] = {-10, -4, -3, -2, -1, 0, 1, 4, 7, 8, 9, 10, 11, 12, 20};
  int n = 0;
  for (int y : places)
    for (int x : places) {
      sparkAt(x, y, 0x0841, n % 2 ? S::kLarge : S::kSmall);
      ++n;
    }
  GuardedPlane p;
  drawInto(p);
  EXPECT_TRUE(p.guardIntact());
  int lit = 0;
  for (uint16_t v : p.picture()) lit += v != 0;
  EXPECT_EQ(lit, 81);  // every pixel has some spark over it

  // One disc at the top left corner: its lower right quarter.
  sparks->init();
  sparks->chooseShapes(74);
  sparkAt(0, 0, 0xFFFF);
  GuardedPlane corner;
  drawInto(corner);
  EXPECT_TRUE(corner.guardIntact());
  const std::vector<uint16_t> want = {
      C, C, C, A, 0, 0, 0, 0, 0,
      C, C, B, A, 0, 0, 0, 0, 0,
      C, B, A, 0, 0, 0, 0, 0, 0,
      A, A, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(corner.picture(), want);

  // The bottom right corner: the upper left quarter.
  sparks->init();
  sparks->chooseShapes(74);
  sparkAt(8, 8, 0xFFFF);
  GuardedPlane far;
  drawInto(far);
  EXPECT_TRUE(far.guardIntact());
  EXPECT_EQ(far.at(8, 8), C);
  EXPECT_EQ(far.at(5, 8), A);
  EXPECT_EQ(far.at(8, 5), A);
  EXPECT_EQ(far.at(5, 5), 0);
}

// More plots than the queue holds are written in several passes.
TEST_F(SparksTest, AFullPoolOfDiscsDrawsThroughTheQueue) {
  sparks->chooseShapes(74);
  for (int i = 0; i < S::kPoolSize; ++i) sparkAt(4, 4, 0x0020, S::kLarge);  // 13 full-level pixels each
  GuardedPlane p;
  drawInto(p);
  EXPECT_TRUE(p.guardIntact());
  // 1000 sparks of green 1 (its dimmer levels are black): green saturates
  // at 63.
  EXPECT_EQ(p.at(4, 4), 0x07E0);
  EXPECT_EQ(p.at(0, 0), 0);
}

TEST_F(SparksTest, InitEmptiesThePoolAndPicksShapesByMode) {
  struct Case {
    uint16_t mode;
    bool shapes;
    const S::Shape* small;
    const S::Shape* large;
  } cases[] = {
      {0, false, nullptr, nullptr},          {66, false, nullptr, nullptr},
      {67, true, &S::kPlus, &S::kDiamond},   {70, true, &S::kPlus, &S::kDiamond},
      {74, true, &S::kDiamond, &S::kDisc},   {91, true, &S::kDiamond, &S::kDisc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sparks->chooseShapes(c.mode);
    EXPECT_EQ(sparks->shapesEnabled(), c.shapes);
    EXPECT_EQ(sparks->smallShape(), c.small);
    EXPECT_EQ(sparks->largeShape(), c.large);
  }
  sparkAt(10, 10, 0xFFFF);
  sparks->init();  // the fixture's mode 68
  EXPECT_EQ(sparks->ringIndex(), 0);
  EXPECT_EQ(sparks->liveCount(), 0);
  EXPECT_EQ(sparks->smallShape(), &S::kPlus);
}

// The ring: every spark goes to the next slot, alive or not; the 1001st
// replaces the first, whose box is redrawn.
TEST_F(SparksTest, TheRingReplacesTheOldestAndRedrawsItsBox) {
  for (int i = 0; i < S::kPoolSize; ++i) sparks->addSpark(20, 20, 0, 0, int16_t(i == 0 ? 50 : 0), 0xFFFF, -1, 0);
  EXPECT_EQ(sparks->ringIndex(), 0);
  EXPECT_EQ(sparks->liveCount(), 1);
  app->graphics()->clearUpdateRegion();
  sparks->addSpark(200, 300, 0, 0, 40, 0x07E0, -1, 0);
  EXPECT_EQ(sparks->ringIndex(), 1);
  EXPECT_EQ(sparks->spark(0).x, 200);
  EXPECT_EQ(sparks->spark(0).colour, 0x07E0);
  // The old spark's 8 x 8 box and the new one's.
  EXPECT_TRUE(app->graphics()->isRectDirty(16, 16, 8, 8));
  EXPECT_TRUE(app->graphics()->isRectDirty(196, 296, 8, 8));
  EXPECT_FALSE(app->graphics()->isRectDirty(100, 150, 8, 8));
  // Replacing a dead spark leaves its place alone.
  app->graphics()->clearUpdateRegion();
  sparks->addSpark(200, 300, 0, 0, 40, 0x07E0, -1, 0);
  EXPECT_FALSE(app->graphics()->isRectDirty(16, 16, 8, 8));

  // A burst of 99 from slot 995 fills 995..999 and 0..93.
  sparks->init();
  for (int i = 0; i < 995; ++i) sparks->addSpark(50, 50, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < 99; ++i) sparks->addSpark(60, 60, 0, 0, 10, 0x001F, -1, 1);
  EXPECT_EQ(sparks->ringIndex(), 94);
  EXPECT_EQ(sparks->spark(995).x, 60);
  EXPECT_EQ(sparks->spark(93).x, 60);
  EXPECT_EQ(sparks->spark(94).x, 50);
  EXPECT_EQ(sparks->liveCount(), 99);
}

TEST_F(SparksTest, AFrameAgesSlowsDropsAndFadesASpark) {
  useModeUnits();
  sparks->addSpark(10000, 10000, 3, -20, 100, 0xFFFF, -1, 0);
  sparks->addSpark(10000, 10000, -3, 0, 100, 0xFFFF, -1, 0);
  step(10);
  ASSERT_EQ(sparks->tick(), 2);
  const S::Spark& a = sparks->spark(0);
  EXPECT_EQ(a.life, 90);
  EXPECT_EQ(a.vx, 1);
  EXPECT_EQ(a.vy, -4);
  EXPECT_EQ(a.x, 10001);
  EXPECT_EQ(a.y, 9996);
  EXPECT_EQ(a.colour, (30 << 11) | (61 << 5) | 30);
  EXPECT_EQ(sparks->spark(1).vx, -1);
  step(100);  // a long frame counts as 20 ticks
  sparks->tick();
  EXPECT_EQ(a.life, 70);
  EXPECT_EQ(a.vx, 0);  // slowed to a stop, not past it
  EXPECT_EQ(sparks->spark(1).vx, 0);
  EXPECT_EQ(a.vy, 12);
  EXPECT_EQ(a.y, 10008);
  step(0);  // no time at all counts as one tick
  sparks->tick();
  EXPECT_EQ(a.life, 69);
  EXPECT_EQ(a.vx, 0);
  // Its life used up, a spark dies where it is.
  sparks->addSpark(10000, 10000, 0, 0, 5, 0xFFFF, 0, 0);
  step(10);
  sparks->tick();
  EXPECT_FALSE(sparks->spark(2).alive());
  EXPECT_EQ(sparks->spark(2).y, 10000);
}

// A trail spark, white with fade -3, goes black and dies on its 11th frame.
TEST_F(SparksTest, ATrailSparkDiesWhenItFadesToBlack) {
  useModeUnits();
  sparks->addSpark(120 * 86, 100 * 64, 0, 0, 150, 0xFFFF, -3, 0);
  for (int frame = 1; frame <= 10; ++frame) {
    step();
    sparks->tick();
    ASSERT_TRUE(sparks->spark(0).alive()) << frame;
  }
  EXPECT_EQ(sparks->spark(0).colour, (1 << 11) | (3 << 5) | 1);
  step();
  EXPECT_EQ(sparks->tick(), 0);
  EXPECT_FALSE(sparks->spark(0).alive());
}

// Sparks stay four pixels inside the screen (240 x 320 here).
TEST_F(SparksTest, ASparkLeavingTheScreenDies) {
  useModeUnits();
  struct Case {
    const char* name;
    int32_t x, y, vx, vy;
    bool alive;
  } cases[] = {
      {"inside", 120 * 86, 100 * 64, 0, 0, true},
      {"past the left limit", 4 * 86, 100 * 64, -10, 0, false},
      {"on the left limit", 4 * 86 + 8, 100 * 64, -10, 0, true},
      {"at the right limit", 236 * 86 - 100, 100 * 64, 102, 0, false},
      {"short of the right limit", 236 * 86 - 100, 100 * 64, 100, 0, true},
      {"past the top", 120 * 86, 4 * 64, 0, -17, false},
      {"at the bottom limit", 120 * 86, 316 * 64 - 16, 0, 0, false},
      {"short of the bottom", 120 * 86, 316 * 64 - 17, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sparks->init();
    sparks->addSpark(c.x, c.y, c.vx, c.vy, 100, 0xFFFF, 0, 0);
    step();
    sparks->tick();
    EXPECT_EQ(sparks->spark(0).alive(), c.alive);
  }
}

// A frame redraws the box a spark left and the one it moved to.
TEST_F(SparksTest, AFrameRedrawsTheBoxesASparkLeavesAndReaches) {
  sparks->addSpark(50, 60, -40, 0, 100, 0xFFFF, 0, 0);  // 40 pixels right a frame (less drag)
  app->graphics()->clearUpdateRegion();
  step();
  sparks->tick();
  EXPECT_EQ(sparks->spark(0).x, 50 - 38);
  EXPECT_EQ(sparks->spark(0).y, 60 + 16);
  EXPECT_TRUE(app->graphics()->isRectDirty(46, 56, 8, 8));
  EXPECT_TRUE(app->graphics()->isRectDirty(8, 72, 8, 8));
  EXPECT_FALSE(app->graphics()->isRectDirty(150, 200, 8, 8));
}

}  // namespace
