// The wheel models: strips, mapping tables and the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_models.h"
#include "game/wheel/app_wheel_small.h"
#include "game/wheel/app_wheel_table.h"
#include "tests/support/krf_form_fixture.h"

namespace {

using krftest::KRFFormFixture;

constexpr int kTarget = 10;        // the plane the tests render into
constexpr uint16_t kBack = 0x1234;  // its background

// The 240 by 320 mode's wheels.
AppWheelGeometry window240() {
  AppWheelGeometry g;
  g.windowY = 165;
  g.windowWidth = 240;
  g.windowHeight = 104;
  return g;
}

AppWheelGeometry bigGeometry() {
  AppWheelGeometry g = window240();
  g.radius = 138;
  g.stripWidth = 864;
  g.centreY = 319;
  return g;
}

AppWheelGeometry smallGeometry(int16_t rimRows) {
  AppWheelGeometry g = window240();
  g.radius = 112;
  g.verticalRadius = 22;
  g.rimRows = rimRows;
  g.centreY = 281;
  return g;
}

uint16_t plainColour(int k) {
  const AppWedge& w = AppWedgeAt(0, k);
  return CKRFGraphics::makeColour(uint8_t(w.red), uint8_t(w.green), uint8_t(w.third));
}

class WheelRenderTest : public KRFFormFixture {
 protected:
  void makeTarget(int width, int height) {
    ASSERT_EQ(KRCreatePlane(kTarget, width, height, 0), 0);
    KRPlane* p = KRGetPlane(kTarget);
    for (int i = 0; i < p->pitch * p->height; ++i) p->pixels16()[i] = kBack;
    ASSERT_EQ(app->graphics()->drawToPlane(kTarget), 0);
  }
  uint16_t at(int x, int y) const {
    const KRPlane* p = KRGetPlane(kTarget);
    return p->pixels16()[size_t(y) * p->pitch + x];
  }
  void TearDown() override {
    app->graphics()->drawToScreen();
    if (KRGetPlane(kTarget)) KRDeletePlane(kTarget);
    KRFFormFixture::TearDown();
  }
};

// Largest channel difference of two RGB565 colours, in 565 steps.
int channelDistance(uint16_t a, uint16_t b) {
  int dr = std::abs((a >> 11) - (b >> 11)), dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
      db = std::abs((a & 31) - (b & 31));
  return std::max(dr, std::max(dg, db));
}

TEST_F(WheelRenderTest, ModelsStartFromTheLayoutTableAndStop) {
  AppWheelModels models;
  ASSERT_EQ(AppWheelModelsStart(app.get(), &models), 0);
  ASSERT_NE(models.big, nullptr);
  ASSERT_NE(models.small, nullptr);
  EXPECT_EQ(AppCurrentWheelModels(), &models);
  // The fixture's table holds 2 x i at entry i.
  EXPECT_EQ(models.big->windowY(), 2 * 776);
  EXPECT_EQ(models.big->centreY(), 2 * 749 + 2 * 776 + 2 * 751);
  EXPECT_EQ(models.big->stripWidth(), 2 * 750);
  EXPECT_EQ(models.small->verticalRadius16(), 2 * 715 / 10 * 16);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(models.big->specialFlag(i + 1), 1);
  AppWheelModelsTick(&models);
  EXPECT_EQ(models.big->rowsDone(), 1);
  EXPECT_EQ(models.small->rowsDone(), 1);
  AppWheelModelsStop(&models);
  EXPECT_EQ(models.big, nullptr);
  EXPECT_EQ(AppCurrentWheelModels(), nullptr);
  EXPECT_EQ(AppWheelModelsStart(nullptr, &models), kKRErrMissingService);
}

TEST_F(WheelRenderTest, StripSizes) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  CAppSmallWheel small(app.get(), app->graphics(), smallGeometry(5));
  // 138 - 319 + 104 + 165 + 1 rows show of the big wheel; 11 of the small.
  EXPECT_EQ(big.stripHeight(), 89);
  EXPECT_EQ(small.stripHeight(), 11);
  EXPECT_EQ(small.stripWidth16(), 2208);  // 22 x 2 pi, whole pixels, x 16
  small.buildStrip(0, 1);
  const KRPlane* strip = KRGetPlane(kAppSmallWheelPlane);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->width, 138);
  EXPECT_EQ(strip->height, 11);
  // Bands of the plain wheel's colours over the rim, green below.
  EXPECT_EQ(KRGetPlanePixel(kAppSmallWheelPlane, 2, 0), plainColour(0));
  EXPECT_EQ(KRGetPlanePixel(kAppSmallWheelPlane, 137, 4), plainColour(23));
  EXPECT_EQ(KRGetPlanePixel(kAppSmallWheelPlane, 70, 5), CKRFGraphics::makeColour(0, 180, 0));
  EXPECT_EQ(small.layout(), 1);
}

TEST_F(WheelRenderTest, MappingFillsARowAtATime) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  ASSERT_EQ(big.status(), 0);
  big.prepareMapping(0);
  EXPECT_EQ(big.rowsDone(), 1);
  big.prepareMapping(1);
  EXPECT_TRUE(big.mappingDone());
  EXPECT_EQ(big.rowsDone(), 104);
  big.prepareMapping(1);
  EXPECT_EQ(big.rowsDone(), 104);
  // The top row at the far left: 154 pixels above the centre and 120 to
  // the left, at 360 x atan2(120, 154) / 2 pi degrees before the top.
  const int32_t* left = big.mappingAt(0, 0);
  double angle = std::atan2(120.0, 154.0) / (2 * M_PI);
  EXPECT_NEAR(left[0] / 16.0, 864 * (1 - angle), 0.5);  // angles are kept in 1/2048 turn
  EXPECT_NEAR(left[1] / 16.0, 138 - std::hypot(120.0, 154.0), 0.1);
  // Its mirror on the right lies as far past the top.
  const int32_t* right = big.mappingAt(239, 0);
  EXPECT_NEAR(right[0] / 16.0, 864 * angle, 0.5);
  EXPECT_EQ(right[1], left[1]);
  EXPECT_EQ(big.mappingAt(240, 0), nullptr);
}

// The small wheel rendered over a plane, against a picture worked out from
// the ellipse itself: a pixel s pixels right of the axis and t below the
// centre sees the strip at the turn atan2(s x 22 / 112, -t) clockwise from
// the top (strip x) and at 22 - hypot(s x 22 / 112, t) from the rim (strip
// y). Where that point lies well inside a band, the rendered pixel is the
// band's colour; outside the disc the plane keeps its background.
TEST_F(WheelRenderTest, SmallWheelMatchesTheEllipse) {
  const int rim = 5;
  CAppSmallWheel small(app.get(), app->graphics(), smallGeometry(rim));
  small.buildStrip(0, 0);
  small.prepareMapping(1);
  makeTarget(240, 104);
  const double width = 2208 / 16.0;  // the strip's circumference in whole pixels
  const uint16_t green = CKRFGraphics::makeColour(0, 180, 0);
  for (int angle : {0, 64, 200}) {
    for (int i = 0; i < 240 * 104; ++i) KRGetPlane(kTarget)->pixels16()[i] = kBack;
    ASSERT_EQ(small.render(0, KRRect{0, 0, 240, 104}, angle), 0);
    int checkedBands = 0, checkedGreen = 0, checkedOutside = 0;
    for (int y = 0; y < 104; ++y)
      for (int x = 0; x < 240; ++x) {
        double s = x < 120 ? x - 120 : x - 119;  // the axis lies between columns 119 and 120
        double t = 165 + y - 281;
        double sx = s * 22.0 / 112.0;
        double turn = std::atan2(sx, -t) / (2 * M_PI);
        if (turn < 0) turn += 1;
        double stripX = std::fmod(turn * width + angle * width / 256.0, width);
        double stripY = 22.0 - std::hypot(sx, t);
        uint16_t got = at(x, y);
        if (stripY < -1.5) {
          EXPECT_EQ(got, kBack) << x << "," << y;
          ++checkedOutside;
          continue;
        }
        if (stripY > 1.5 && stripY < rim - 1.5) {
          // Band k covers k x 138 / 24 up to (k + 1) x 138 / 24.
          int k = 0;
          while (k < 23 && (k + 1) * 138 / 24 <= stripX) ++k;
          double left = k * 138 / 24, right = (k + 1) * 138 / 24;
          if (stripX - left < 1.5 || right - stripX < 1.5) continue;
          EXPECT_LE(channelDistance(got, plainColour(k)), 1) << x << "," << y << " angle " << angle;
          ++checkedBands;
        } else if (stripY > rim + 1.5 && stripY < 9.5) {
          EXPECT_LE(channelDistance(got, green), 1) << x << "," << y;
          ++checkedGreen;
        }
      }
    EXPECT_GT(checkedBands, 100);
    EXPECT_GT(checkedGreen, 100);
    EXPECT_GT(checkedOutside, 1000);
  }
}

// Two bands, hand-worked: a strip whose left half is red and right half
// blue, seen at angles 0 and 64 (a quarter turn).
TEST_F(WheelRenderTest, QuarterTurnMovesTheBands) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.prepareMapping(1);
  ASSERT_EQ(KRCreatePlane(kAppBigWheelPlane, 864, 89, 0), 0);
  const uint16_t red = 0xF800, blue = 0x001F;
  KRPlane* strip = KRGetPlane(kAppBigWheelPlane);
  for (int y = 0; y < 89; ++y)
    for (int x = 0; x < 864; ++x) strip->pixels16()[y * strip->pitch + x] = x < 432 ? red : blue;
  makeTarget(240, 104);
  // Column 60, 80 rows above the centre (row 239 - 165 = 74): 60 to the
  // left, so an eighth of a turn (less a little) before the top: strip x
  // near 7/8 of 864, in the blue half. A quarter turn on it lies past
  // the end, at about 1/8: red.
  ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 0), 0);
  EXPECT_EQ(at(60, 74), blue);
  EXPECT_EQ(at(180, 74), red);  // its mirror, an eighth after the top
  ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 64), 0);
  EXPECT_EQ(at(60, 74), red);
  EXPECT_EQ(at(180, 74), red);  // 1/8 + 1/4: still the red half
  ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 128), 0);
  EXPECT_EQ(at(180, 74), blue);  // 1/8 + 1/2
}

TEST(WheelMix, HalfwayMixes) {
  // Worked by hand in the spread form (weights out of 32).
  EXPECT_EQ(AppWheelMix(0xF800, 0x001F, 0), 0xF800);
  EXPECT_EQ(AppWheelMix(0xF800, 0x001F, 16), 0x780F);  // red 15, blue 15
  EXPECT_EQ(AppWheelMix(0x0000, 0xFFFF, 16), 0x7BEF);
  EXPECT_EQ(AppWheelMix(0xFFFF, 0x0000, 16), 0x7BEF);
}

TEST_F(WheelRenderTest, MissingPlanesAnswerMinusOne) {
  CAppSmallWheel small(app.get(), app->graphics(), smallGeometry(5));
  small.prepareMapping(1);
  makeTarget(240, 104);
  EXPECT_EQ(small.render(0, KRRect{0, 0, 240, 104}, 0), -1);  // no strip yet
  small.buildStrip(0, 0);
  ASSERT_EQ(app->graphics()->drawToPlane(kTarget), 0);
  EXPECT_EQ(small.render(0, KRRect{0, 0, 240, 104}, 0), 0);
}

// Rendering with the wheel hanging over each edge of a small plane writes
// only inside it (the sanitiser build catches any write past the buffer).
TEST_F(WheelRenderTest, RenderingAtThePlaneEdgesStaysInside) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.prepareMapping(1);
  ASSERT_EQ(KRCreatePlane(kAppBigWheelPlane, 864, 89, 0), 0);
  KRPlane* strip = KRGetPlane(kAppBigWheelPlane);
  for (int i = 0; i < strip->pitch * strip->height; ++i) strip->pixels16()[i] = uint16_t(i * 2654435761u >> 16);
  makeTarget(50, 30);
  const KRRect places[] = {{-230, -100, 240, 104}, {-120, 0, 240, 104}, {0, -90, 240, 104}, {40, 20, 240, 104},
                           {49, 29, 240, 104},     {50, 30, 240, 104},  {-240, 0, 240, 104}, {0, -104, 240, 104},
                           {-100, -50, 240, 104},  {-5, -5, 240, 104},  {10, 5, 500, 500},   {-30000, -30000, 240, 104}};
  for (const KRRect& r : places)
    for (int angle : {0, 255}) EXPECT_EQ(big.render(0, r, angle), 0);
  // A wheel of no size at all: nothing to map, divide by or draw.
  CAppBigWheel none(app.get(), app->graphics(), AppWheelGeometry{});
  EXPECT_EQ(none.status(), 0);
  none.prepareMapping(1);
  EXPECT_EQ(none.render(0, KRRect{0, 0, 50, 30}, 3), 0);
  EXPECT_EQ(none.wedgeValueAt(200, 1), AppWedgeAt(0, 0).value);
  EXPECT_EQ(none.stripHeight(), 0);
}

// Only the parts of the window that land on the plane are drawn, in the
// right place: the wheel drawn at (-120, -50) is the same as the one drawn
// at (0, 0) shifted.
TEST_F(WheelRenderTest, ClippedRenderMatchesShiftedRender) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.prepareMapping(1);
  ASSERT_EQ(KRCreatePlane(kAppBigWheelPlane, 864, 89, 0), 0);
  KRPlane* strip = KRGetPlane(kAppBigWheelPlane);
  for (int i = 0; i < strip->pitch * strip->height; ++i) strip->pixels16()[i] = uint16_t(i * 40503u);
  makeTarget(240, 104);
  ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 17), 0);
  std::vector<uint16_t> whole(KRGetPlane(kTarget)->pixels16(), KRGetPlane(kTarget)->pixels16() + 240 * 104);
  for (int i = 0; i < 240 * 104; ++i) KRGetPlane(kTarget)->pixels16()[i] = kBack;
  ASSERT_EQ(big.render(0, KRRect{-120, -50, 240, 104}, 17), 0);
  for (int y = 0; y < 104; ++y)
    for (int x = 0; x < 240; ++x) {
      uint16_t expect = x < 120 && y < 54 ? whole[size_t(y + 50) * 240 + x + 120] : kBack;
      ASSERT_EQ(at(x, y), expect) << x << "," << y;
    }
}

// A wheel rendered again at the same angle puts down the picture it kept,
// which is exactly what sampling the strip anew gives: the same opaque
// pixels and the rim blended over whatever lies below now, also when the
// window hangs over the plane's edge. A changed strip, angle or place is
// sampled anew.
TEST_F(WheelRenderTest, AWheelThatDoesNotTurnPutsDownTheSamePicture) {
  CAppSmallWheel small(app.get(), app->graphics(), smallGeometry(5));
  small.buildStrip(0, 0);
  small.prepareMapping(1);
  makeTarget(240, 104);
  KRPlane* target = KRGetPlane(kTarget);
  auto fill = [&](uint32_t seed) {
    for (int i = 0; i < target->pitch * target->height; ++i) target->pixels16()[i] = uint16_t((i + seed) * 2654435761u >> 16);
  };
  auto picture = [&] { return std::vector<uint16_t>(target->pixels16(), target->pixels16() + 240 * 104); };
  for (const KRRect& place : {KRRect{0, 0, 240, 104}, KRRect{-30, -60, 240, 104}, KRRect{25, 40, 240, 104}}) {
    SCOPED_TRACE(place.x);
    // What sampling gives over two different backgrounds.
    std::vector<uint16_t> sampled[2];
    for (int b = 0; b < 2; ++b) {
      fill(b);
      ASSERT_EQ(small.render(0, place, 100), 0);  // far from 40 first: 40 is sampled anew below
      fill(b);
      ASSERT_EQ(small.render(0, place, 40), 0);
      EXPECT_FALSE(small.lastRenderReused());
      sampled[b] = picture();
    }
    ASSERT_NE(sampled[0], sampled[1]);
    // The same again (kept), then put down over each background.
    fill(0);
    ASSERT_EQ(small.render(0, place, 40), 0);
    EXPECT_FALSE(small.lastRenderReused());
    EXPECT_EQ(picture(), sampled[0]);
    for (int b : {1, 0, 1}) {
      fill(b);
      ASSERT_EQ(small.render(0, place, 40), 0);
      EXPECT_TRUE(small.lastRenderReused());
      EXPECT_EQ(picture(), sampled[b]);
    }
  }
  // A new strip is sampled anew.
  const uint32_t version = small.stripVersion();
  small.buildStrip(0, 0);
  EXPECT_NE(small.stripVersion(), version);
  ASSERT_EQ(app->graphics()->drawToPlane(kTarget), 0);
  ASSERT_EQ(small.render(0, KRRect{25, 40, 240, 104}, 40), 0);
  EXPECT_FALSE(small.lastRenderReused());
  // A wheel slowing down keeps the render a step from the one before; one
  // turning fast keeps none.
  const KRRect at{25, 40, 240, 104};
  for (int angle : {60, 41, 40}) ASSERT_EQ(small.render(0, at, angle), 0);
  EXPECT_FALSE(small.lastRenderReused());
  ASSERT_EQ(small.render(0, at, 40), 0);
  EXPECT_TRUE(small.lastRenderReused());
  for (int angle : {70, 90, 70}) ASSERT_EQ(small.render(0, at, angle), 0);
  EXPECT_FALSE(small.lastRenderReused());
  // So is a strip with a wedge painted over.
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.prepareMapping(1);
  big.buildStrip(0, kAppWheelLayoutNormal);
  ASSERT_EQ(app->graphics()->drawToPlane(kTarget), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 9), 0);
  EXPECT_TRUE(big.lastRenderReused());
  const uint32_t bigVersion = big.stripVersion();
  big.replaceWedge(4);
  EXPECT_NE(big.stripVersion(), bigVersion);
  ASSERT_EQ(app->graphics()->drawToPlane(kTarget), 0);
  ASSERT_EQ(big.render(0, KRRect{0, 0, 240, 104}, 9), 0);
  EXPECT_FALSE(big.lastRenderReused());
}

TEST_F(WheelRenderTest, WedgeUnderThePointer) {
  app->table.values[722] = 8;  // the 240-pixel modes' threshold
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.buildStrip(0, 1);
  // Angle a puts the pointer at a x 864 / 256 (a wedge is 36 pixels).
  struct Case {
    int angle, nudge;
    uint32_t value;
  };
  const Case cases[] = {
      {0, 0, kAppWedgeLoseTurn},   // wedge 0
      {10, 0, kAppWedgeLoseTurn},  // 33: still wedge 0
      {10, 1, 800},                // 33 > 36 - 8: bent toward wedge 1
      {9, 1, 800},                 // 30 > 28
      {8, 1, kAppWedgeLoseTurn},   // 27: not past 28
      {11, 0, 800},                // 37: wedge 1
      {255, 0, 300},               // 860: wedge 23
      {255, 1, kAppWedgeLoseTurn},  // wraps to wedge 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(big.wedgeValueAt(c.angle, c.nudge), c.value) << c.angle << " " << c.nudge;
  // Wedge 4 (the prize, 144..179) and wedge 8 (the roadside letter).
  EXPECT_EQ(big.wedgeValueAt(43, 0), kAppWedgePrize);      // 145
  EXPECT_EQ(big.wedgeValueAt(86, 0), kAppWedgeRoadside);   // 290
  EXPECT_EQ(big.wedgeValueAt(42, 0), 450u);                // 141: wedge 3
}

TEST_F(WheelRenderTest, TakenSpecialsAnswerThePlainValue) {
  CAppBigWheel big(app.get(), app->graphics(), bigGeometry());
  big.buildStrip(0, 2);
  // Wedge 11 (396..431) at angle 118 (398).
  EXPECT_EQ(big.wedgeValueAt(118, 0), kAppWedgeJackpot);
  big.setSpecialFlag(kAppWedgeJackpot, 0);
  EXPECT_EQ(big.wedgeValueAt(118, 0), 500u);
  // The mystery round clears the jackpot; a taken mystery is worth 1000.
  big.buildStrip(0, 3);
  EXPECT_EQ(big.specialFlag(kAppWedgeJackpot), 0);
  EXPECT_EQ(big.wedgeValueAt(118, 0), kAppWedgeMystery);
  big.setSpecialFlag(kAppWedgeMystery, 0);
  EXPECT_EQ(big.wedgeValueAt(118, 0), 1000u);
  // The roadside letter has no flag: always there.
  for (int code = 1; code <= 5; ++code) big.setSpecialFlag(code, 0);
  EXPECT_EQ(big.wedgeValueAt(86, 0), kAppWedgeRoadside);
  // The normal round brings the prize and keep-turn wedges back.
  big.buildStrip(0, 1);
  EXPECT_EQ(big.specialFlag(kAppWedgePrize), 1);
  EXPECT_EQ(big.specialFlag(kAppWedgeKeepTurn), 1);
  EXPECT_EQ(big.wedgeValueAt(43, 0), kAppWedgePrize);
}

}  // namespace
