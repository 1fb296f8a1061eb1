// Shells and the fireworks object: the launch speeds toward the screen's
// middle, a particle's frame, the trail of a rising shell, its burst, and the
// fireworks' list of shells. Random numbers come from a scripted source.
#include "game/effects/app_fireworks.h"

#include <memory>
#include <vector>

#include "krf/core/krf_application.h"
#include "platform/shell/kr_device.h"
#include "support/game_art_fixture.h"

namespace {

using namespace gametest;

// The scripted random numbers: each draw takes the next (KRRandom(n) is the
// source modulo n); 0 once the script has run out.
std::vector<int> gScript;
size_t gNext = 0;
int scripted() { return gNext < gScript.size() ? gScript[gNext++] : 0; }

class FireworksTest : public GameArtTest {
 protected:
  void SetUp() override {
    GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    // The 240 x 320 mode's units: 86 a pixel across, 64 down.
    app->xToUnits = KRFScaleToUnits(86);
    app->xFromUnits = KRFScaleFromUnits(86);
    app->yToUnits = KRFScaleToUnits(64);
    app->yFromUnits = KRFScaleFromUnits(64);
    KRSetRandomSource(&scripted);
    script({});
    fireworks = std::make_unique<CAppObjectFireworks>(app.get());
    fireworks->init();
  }
  void TearDown() override {
    fireworks.reset();
    KRSetRandomSource(nullptr);
    app->xToUnits = app->xFromUnits = app->yToUnits = app->yFromUnits = nullptr;
    GameArtTest::TearDown();
  }
  void script(std::vector<int> numbers) {
    gScript = std::move(numbers);
    gNext = 0;
  }
  void step() {
    headless->advanceMs(20);
    app->metrics()->step();
  }

  static constexpr int32_t kMiddle = 120 * 86;  // half the logical width
  std::unique_ptr<CAppObjectFireworks> fireworks;
};

TEST_F(FireworksTest, LaunchSpeedsCarryTowardTheMiddle) {
  struct Case {
    const char* name;
    int32_t x;
    std::vector<int> draws;  // sideways, rising
    int32_t vx, vy;
  } cases[] = {
      // x goes down by vx: a positive speed moves left.
      {"right of the middle", kMiddle + 1, {0, 0}, 150, 456},
      {"right, fastest", kMiddle + 1, {249, 326}, 399, 782},
      {"left of the middle", kMiddle - 1, {0, 0}, -150, 456},
      {"left, fastest", kMiddle - 1, {249, 326}, -399, 782},
      {"at the middle: slow, to the left", kMiddle, {149, 0}, 149, 456},
      {"at the middle, still", kMiddle, {150, 0}, 0, 456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(c.draws);
    CAppObjectFirework f(fireworks.get(), c.x, 500);
    EXPECT_EQ(f.typeId(), kAppTypeFirework);
    EXPECT_EQ(f.vx(), c.vx);
    EXPECT_EQ(f.vy(), c.vy);
  }
}

TEST_F(FireworksTest, AParticleRisesSlowingUnderGravity) {
  script({10, 44});  // vx 160, vy 500
  CAppObjectFirework f(fireworks.get(), kMiddle + 100, 20000);
  ASSERT_EQ(f.vx(), 160);
  ASSERT_EQ(f.vy(), 500);
  EXPECT_EQ(f.tick(), 1);
  EXPECT_EQ(f.x(), kMiddle + 100 - 160);
  EXPECT_EQ(f.y(), 20000 - 500);
  EXPECT_EQ(f.vx(), 158);
  EXPECT_EQ(f.vy(), 484);
  script({0, 0});  // vx -150
  CAppObjectFirework g(fireworks.get(), 100, 20000);
  g.tick();
  EXPECT_EQ(g.vx(), -148);
  EXPECT_EQ(g.x(), 250);
}

// The shell's colour and spark count; while it rises each frame leaves six
// white trail sparks, two at its place and two at each of the next two
// steps, each pair with its own random speeds.
TEST_F(FireworksTest, ARisingShellLeavesAWhiteTrail) {
  struct Colour {
    int draw;
    uint16_t want;
  } colours[] = {{0, 0xF800}, {1, 0x07E0}, {2, 0x001F}, {3, 0xFFE0}, {4, 0xF81F}};
  for (const Colour& c : colours) {
    script({0, 0, c.draw, 49});
    CAppObjectFireworkShell s(fireworks.get(), kMiddle + 1, 20000);
    EXPECT_EQ(s.colour(), c.want);
    EXPECT_EQ(s.sparkCount(), 99);
  }

  script({0, 44, 0, 0});  // vx 150, vy 500, red, 50 sparks
  ASSERT_EQ(fireworks->launch(kMiddle + 1, 20000), 0);
  ASSERT_EQ(fireworks->shellCount(), 1);
  // The trail's draws: each spark's y speed, then its x speed.
  script({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  step();
  fireworks->tick();
  ASSERT_EQ(fireworks->shellCount(), 1);
  const CAppObjectFireworkShell* s = fireworks->firstShell();
  const int32_t x = kMiddle + 1 - 150, y = 20000 - 500;
  ASSERT_EQ(s->x(), x);
  ASSERT_EQ(s->y(), y);
  const int32_t a = 148 / 3, b = 484 / 3;
  const CAppObjectSparks& sparks = fireworks->sparks();
  EXPECT_EQ(sparks.ringIndex(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CAppObjectSparks::Spark& t = sparks.spark(i);
    EXPECT_EQ(t.x, x + (i / 2) * a);
    EXPECT_EQ(t.y, y + (i / 2) * b);
    EXPECT_EQ(t.vx, 2 * i + 2 + a);
    EXPECT_EQ(t.vy, 2 * i + 1 + b);
    EXPECT_EQ(t.life, 150);
    EXPECT_EQ(t.fade, -3);
    EXPECT_EQ(t.colour, 0xFFFF);
    EXPECT_EQ(t.shape, CAppObjectSparks::kSmall);
  }
}

// At the top the shell bursts into its sparks and leaves the list.
TEST_F(FireworksTest, AShellBurstsAtTheTopAndIsRemoved) {
  script({0, 0, 4, 0});  // vx 150, vy 456, magenta, 50 sparks
  ASSERT_EQ(fireworks->launch(kMiddle + 1, 25000), 0);
  ASSERT_EQ(fireworks->launch(kMiddle - 1, 25000), 0);
  EXPECT_EQ(fireworks->shellCount(), 2);
  int frames = 0;
  while (fireworks->shellCount() == 2 && frames < 100) {
    step();
    fireworks->tick();
    ++frames;
  }
  // After 28 frames the speed is 456 - 16 x 28 = 8, still rising; the 29th
  // takes it below 0 and both shells burst together.
  EXPECT_EQ(frames, 29);
  EXPECT_EQ(fireworks->shellCount(), 0);
  // 28 frames of trails, then the bursts: 50 sparks each, with every
  // random number 0: speed (0 - shell speed - 0) / 2, life 300, fade -1.
  const CAppObjectSparks& sparks = fireworks->sparks();
  EXPECT_EQ(sparks.ringIndex(), (28 * 6 * 2 + 100) % 1000);
  const CAppObjectSparks::Spark& last = sparks.spark(sparks.ringIndex() - 1);
  EXPECT_EQ(last.colour, 0xF800);  // the second shell's, drawn after the script ran out
  EXPECT_EQ(last.shape, CAppObjectSparks::kLarge);
  EXPECT_EQ(last.life, 300);
  EXPECT_EQ(last.fade, -1);
  EXPECT_EQ(last.vy, (0 - (456 - 16 * 29) - 0) / 2);
  // The second shell started left of the middle (vx -150, slowing by 2 a
  // frame to -92 after 29 frames): its sparks fly at 92 / 2 the other way.
  EXPECT_EQ(last.vx, 46);
}

TEST_F(FireworksTest, BurstSpeedsTakeTheirRandomsInOrder) {
  script({0, 100, 0, 0});  // vx 150, vy 556, red, 50 sparks
  CAppObjectFireworkShell s(fireworks.get(), kMiddle + 1, 25000);
  int frames = 0;
  script({});
  while (s.vy() - 16 > 0 && frames < 100) {
    s.tick();
    ++frames;
  }
  const int32_t svx = s.vx() >= 1 ? s.vx() - 2 : s.vx() + 2, svy = s.vy() - 16;
  const uint16_t before = fireworks->sparks().ringIndex();
  // Per spark: two for vx, two for vy, life, fade.
  std::vector<int> draws;
  for (int i = 0; i < 50; ++i) draws.insert(draws.end(), {200, 10, 7, 250, 599, 1});
  script(draws);
  EXPECT_EQ(s.tick(), 0);
  const CAppObjectSparks::Spark& p = fireworks->sparks().spark(before);
  EXPECT_EQ(p.vx, (200 - svx - 10) / 2);
  EXPECT_EQ(p.vy, (7 - svy - 250) / 2);
  EXPECT_EQ(p.life, 899);
  EXPECT_EQ(p.fade, -2);
  EXPECT_EQ(p.colour, 0xF800);
  EXPECT_EQ(p.x, s.x());
  EXPECT_EQ(p.y, s.y());
  EXPECT_EQ(fireworks->sparks().ringIndex(), before + 50);
}

// While anything flies the frames stay fast; deleting the fireworks deletes
// the shells still in the air.
TEST_F(FireworksTest, FlyingFireworksKeepTheFramesComingAndDieWithTheObject) {
  step();
  int resets = app->idleResets;
  fireworks->tick();
  EXPECT_EQ(app->idleResets, resets);  // nothing in the air
  ASSERT_EQ(fireworks->launch(kMiddle, 15000), 0);
  ASSERT_EQ(fireworks->launch(kMiddle, 15000), 0);
  step();
  fireworks->tick();
  EXPECT_GT(app->idleResets, resets);
  EXPECT_GT(fireworks->sparks().liveCount(), 0);
  // Sparks drawn land on the screen.
  app->graphics()->fillRect(0, 0, 240, 320, 0);
  fireworks->draw();
  EXPECT_GT(count({0, 0, 240, 320}, 0xFFFF) + count({0, 0, 240, 320}, 0x7BEF), 0);
  fireworks.reset();  // the sanitizer build sees a shell left behind
}

}  // namespace
