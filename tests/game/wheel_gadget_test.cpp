// The wheel gadgets: create, spin, rounds and taken specials, saving, draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_models.h"
#include "game/wheel/app_wheel_small.h"
#include "game/wheel/app_wheel_table.h"
#include "krf/core/krf_stream.h"
#include "tests/support/krf_form_fixture.h"

namespace {

class WheelGadgetTest : public krftest::KRFFormFixture {
 protected:
  void SetUp() override {
    krftest::KRFFormFixture::SetUp();
    if (HasFatalFailure()) return;
    // The 240 by 320 mode's wheel entries.
    int16_t* v = app->table.values;
    v[776] = 165, v[864] = 240, v[775] = 104;
    v[751] = 138, v[750] = 864, v[749] = 16;
    v[715] = 224, v[716] = 5, v[717] = 116;
    v[721] = 2, v[722] = 8, v[723] = 9, v[724] = 10;
  }
  void TearDown() override {
    gadgets.clear();
    AppWheelModelsStop(&models);
    krftest::KRFFormFixture::TearDown();
  }
  void startModels() { ASSERT_EQ(AppWheelModelsStart(app.get(), &models), 0); }
  KRFGadgetTemplate wheelTemplate(uint16_t id, int16_t x, uint32_t alignment = 0) {
    KRFGadgetTemplate t;
    t.id = id;
    t.x.position = x;
    t.y.position = 165;
    t.alignment = alignment;
    t.graphic.width = 240;
    t.graphic.height = 104;
    return t;
  }
  template <class G>
  G* make(uint16_t id = 1305, int16_t x = 0, uint32_t alignment = 0) {
    auto g = std::make_unique<G>(form.get());
    KRFGadgetTemplate t = wheelTemplate(id, x, alignment);
    EXPECT_EQ(g->create(&t), 0);
    G* raw = g.get();
    gadgets.push_back(std::move(g));
    return raw;
  }
  // Runs updates until the spin ends.
  void runSpin(CAppGadgetWheel* g) {
    for (int i = 0; i < 2000 && g->isSpinning(); ++i) g->update();
    ASSERT_FALSE(g->isSpinning());
  }

  AppWheelModels models;
  std::vector<std::unique_ptr<CAppGadgetWheel>> gadgets;
};

TEST_F(WheelGadgetTest, CreateWithoutModelsFails) {
  CAppGadgetWheel big(form.get());
  KRFGadgetTemplate t = wheelTemplate(1305, 0);
  EXPECT_EQ(big.create(&t), kKRErrMissingService);
  CAppGadgetSmallWheel small(form.get());
  EXPECT_EQ(small.create(&t), kKRErrMissingService);
  ASSERT_EQ(app->reports.size(), 2u);
  EXPECT_EQ(app->reports[0].rfind("app_gadget_wheel:", 0), 0u) << app->reports[0];
  EXPECT_EQ(app->reports[1].rfind("app_gadget_wheel2:", 0), 0u) << app->reports[1];
}

TEST_F(WheelGadgetTest, CreateTakesTheModelAndClearsTheFlags) {
  startModels();
  auto* g = make<CAppGadgetWheel>(1305, 120, 1);
  EXPECT_EQ(g->model(), models.big);
  EXPECT_EQ(g->rect().x, 0);  // centred on 120
  EXPECT_EQ(g->rect().width, 240);
  EXPECT_EQ(g->rect().height, 104);
  EXPECT_EQ(g->startAngle(), g->currentAngle());
  EXPECT_LT(g->startAngle(), 256);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(g->specialFlag(k), 0);
    EXPECT_EQ(models.big->specialFlag(k), 0);
  }
  auto* right = make<CAppGadgetWheel>(1306, 240, 2);
  EXPECT_EQ(right->rect().x, 0);
  // The small gadget builds its strip and mapping at once.
  auto* s = make<CAppGadgetSmallWheel>(1318);
  EXPECT_EQ(s->model(), models.small);
  EXPECT_TRUE(models.small->mappingDone());
  EXPECT_TRUE(KRGetPlane(kAppSmallWheelPlane) != nullptr);
}

TEST_F(WheelGadgetTest, SpinTurnsByStrength) {
  startModels();
  auto* g = make<CAppGadgetWheel>();
  g->setActive(1);
  for (int strength : {0, 100}) {
    uint16_t from = g->startAngle();
    g->spin(strength);
    EXPECT_TRUE(models.big->mappingDone());
    EXPECT_GE(g->spinState().duration, 400u);
    EXPECT_LT(g->spinState().duration, 600u);
    runSpin(g);
    int turned = strength == 0 ? 191 : 382;
    EXPECT_EQ(g->startAngle(), (from + 512 - turned) % 256) << strength;
    EXPECT_EQ(g->currentAngle(), g->startAngle());
  }
  EXPECT_GT(app->idleResets, 0);
}

TEST_F(WheelGadgetTest, FinishAndPause) {
  startModels();
  auto* g = make<CAppGadgetWheel>();
  g->setActive(1);
  g->spin(50);
  g->setPaused(1);
  g->update();
  EXPECT_EQ(g->spinState().elapsed, 0u);
  g->setPaused(0);
  g->finishSpin();
  g->update();
  EXPECT_FALSE(g->isSpinning());
  // An inactive gadget moves nothing.
  g->setActive(0);
  g->spin(50);
  g->update();
  EXPECT_EQ(g->spinState().elapsed, 0u);
}

TEST_F(WheelGadgetTest, RoundsAndTakenSpecials) {
  startModels();
  auto* g = make<CAppGadgetWheel>();
  g->setRound(kAppWheelLayoutNormal);
  EXPECT_EQ(g->specialFlag(kAppWedgePrize), 1);
  EXPECT_EQ(g->specialFlag(kAppWedgeKeepTurn), 1);
  g->removeWedgePrize(kAppWedgePrize);
  EXPECT_EQ(g->specialFlag(kAppWedgePrize), 0);
  EXPECT_EQ(models.big->specialFlag(kAppWedgePrize), 0);
  EXPECT_EQ(models.big->wedgeValueAt(43, 0), 700u);  // wedge 4, plain again
  // The jackpot round keeps the won prize off and brings the jackpot.
  g->setRound(kAppWheelLayoutJackpot);
  EXPECT_EQ(g->specialFlag(kAppWedgePrize), 0);
  EXPECT_EQ(g->specialFlag(kAppWedgeJackpot), 1);
  EXPECT_EQ(models.big->wedgeValueAt(118, 0), kAppWedgeJackpot);
  g->removeWedgePrize(kAppWedgeJackpot);
  EXPECT_EQ(models.big->wedgeValueAt(118, 0), 500u);
  // The normal round sets the prize again.
  g->setRound(kAppWheelLayoutNormal);
  EXPECT_EQ(g->specialFlag(kAppWedgePrize), 1);
  EXPECT_EQ(models.big->wedgeValueAt(43, 0), kAppWedgePrize);
}

TEST_F(WheelGadgetTest, SavedWheelComesBack) {
  startModels();
  auto* g = make<CAppGadgetWheel>();
  g->setActive(1);
  g->setRound(kAppWheelLayoutBonus);
  g->setMode(4);
  g->setCurrentPlayer(2);
  g->spin(30);
  for (int i = 0; i < 5; ++i) g->update();
  uint8_t buffer[64] = {};
  KRStream w = KRStream::writeMemory(buffer, sizeof buffer, 4);
  ASSERT_EQ(g->serialise(&w), 0);
  EXPECT_EQ(w.position, 2 + 12 + 6 + 2 + 5);

  auto* back = make<CAppGadgetWheel>(1307);
  KRStream r = KRStream::readMemory(buffer, w.position, 4);
  ASSERT_EQ(back->serialise(&r), 0);
  EXPECT_TRUE(back->isActive());
  EXPECT_TRUE(back->isSpinning());
  EXPECT_EQ(back->spinState().duration, g->spinState().duration);
  EXPECT_EQ(back->spinState().elapsed, g->spinState().elapsed);
  EXPECT_EQ(back->spinState().totalTurn, g->spinState().totalTurn);
  EXPECT_EQ(back->startAngle(), g->startAngle());
  EXPECT_EQ(back->currentAngle(), g->currentAngle());
  EXPECT_EQ(back->mode(), 4);
  EXPECT_EQ(back->currentPlayer(), 2);
  // The bonus strip is rebuilt.
  EXPECT_EQ(models.big->layout(), kAppWheelLayoutBonus);
  EXPECT_EQ(models.big->wedgeValueAt(0, 0), 25000u);
  EXPECT_EQ(KRGetPlanePixel(kAppBigWheelPlane, 5, 5), CKRFGraphics::makeColour(66, 207, 224));
  EXPECT_EQ(KRGetPlanePixel(kAppBigWheelPlane, 36 + 5, 5), CKRFGraphics::makeColour(168, 189, 255));

  // Every shorter stream fails, reported and returned.
  for (uint16_t n = 0; n < w.position; ++n) {
    KRStream t = KRStream::readMemory(buffer, n, 4);
    EXPECT_LT(back->serialise(&t), 0) << n;
  }
  EXPECT_FALSE(app->reports.empty());
  EXPECT_EQ(app->reports.back().rfind("app_gadget_wheel:", 0), 0u);
}

TEST_F(WheelGadgetTest, SmallWheelDrawsItsColours) {
  startModels();
  auto* s = make<CAppGadgetSmallWheel>(1318);
  s->setActive(1);
  app->graphics()->invalidateAll();
  s->draw(s->absoluteRect(), 255);
  app->graphics()->flip();
  // The window (rows 165 to 268) shows the ellipse's top (from row 259):
  // 15 rows above the centre the strip's green shows past the 5-row rim;
  // the window's top row, outside the ellipse, is untouched black.
  uint16_t green = CKRFGraphics::makeColour(0, 180, 0);
  EXPECT_EQ(pixel(100, 266), green);
  EXPECT_EQ(pixel(60, 165), 0);
  // The overlay moves only while spinning.
  s->update();
  EXPECT_EQ(s->overlayFrame(), 0);
  s->spin(10);
  s->update();
  s->update();
  EXPECT_EQ(s->overlayFrame(), 2);
  s->update();
  EXPECT_EQ(s->overlayFrame(), 0);
}

TEST_F(WheelGadgetTest, BonusWheelDrawsOverItsColours) {
  startModels();
  auto* g = make<CAppGadgetWheel>();
  g->setRound(kAppWheelLayoutBonus);
  app->graphics()->invalidateAll();
  g->draw(g->absoluteRect(), 255);  // inactive: nothing
  app->graphics()->flip();
  EXPECT_EQ(pixel(130, 200), 0);
  g->setActive(1);
  g->setMode(3);
  g->setCurrentPlayer(1);
  app->graphics()->invalidateAll();
  g->draw(g->absoluteRect(), 255);
  app->graphics()->flip();
  // Inside the disc: the bonus colours (their pictures are not loaded here).
  EXPECT_NE(pixel(130, 200), 0);
  EXPECT_NE(pixel(20, 260), 0);
  // Above the rim the wheel draws nothing.
  EXPECT_EQ(pixel(5, 166), 0);
}

}  // namespace

// A shown wheel keeps the frame rate up every frame, but asks to be drawn
// anew only when its picture changes: a turn, a pointer, the highlight, the
// contestant, a wedge taken off.
TEST_F(WheelGadgetTest, OnlyAChangedPictureMarksTheWheel) {
  startModels();
  CKRFGraphics* graphics = app->graphics();
  auto* big = make<CAppGadgetWheel>();
  auto* small = make<CAppGadgetSmallWheel>(1318);
  big->setRound(kAppWheelLayoutNormal);
  big->setMode(4);  // the bonus wheel: no blinking highlight
  big->setActive(1);
  small->setActive(1);
  auto marked = [&](CAppGadgetWheel* g, const std::function<void()>& change) {
    graphics->clearUpdateRegion();
    const int resets = app->idleResets;
    change();
    EXPECT_GT(app->idleResets, resets);
    return graphics->isRectRecordDirty(g->rect());
  };
  for (CAppGadgetWheel* g : {big, static_cast<CAppGadgetWheel*>(small)}) {
    SCOPED_TRACE(g == big ? "big" : "small");
    g->update();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(marked(g, [&] { g->update(); })) << "still, frame " << i;
    g->spin(100);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(marked(g, [&] { g->update(); })) << "turning, frame " << i;
    runSpin(g);
    EXPECT_FALSE(marked(g, [&] { g->update(); })) << "at rest again";
  }
  // The three contestants' wheel shows the current one's decor.
  big->setMode(3);
  graphics->clearUpdateRegion();
  big->setCurrentPlayer(1);
  EXPECT_TRUE(graphics->isRectRecordDirty(big->rect()));
  graphics->clearUpdateRegion();
  big->setCurrentPlayer(1);
  EXPECT_FALSE(graphics->isRectRecordDirty(big->rect()));
  // A wedge taken off the wheel changes its strip.
  graphics->clearUpdateRegion();
  big->removeWedgePrize(kAppWedgePrize);
  EXPECT_TRUE(graphics->isRectRecordDirty(big->rect()));
}
