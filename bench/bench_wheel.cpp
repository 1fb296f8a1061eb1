// One frame of the playing wheel drawn at 480 x 640: the 480 x 208 window
// sampled from a 1728-pixel strip through the mapping table into the
// drawing plane, at a new angle each frame. Printed beside the goal of 1 ms
// a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "game/wheel/app_wheel_big.h"
#include "platform/graphics/kr_plane.h"

namespace {

constexpr int kTarget = 10;
constexpr double kGoalMs = 1.0;

AppWheelGeometry geometry480() {
  AppWheelGeometry g;
  g.windowY = 330;
  g.windowWidth = 480;
  g.windowHeight = 208;
  g.radius = 276;
  g.stripWidth = 1728;
  g.centreY = 638;
  return g;
}

struct Scene {
  CAppBigWheel wheel{nullptr, nullptr, geometry480()};
  Scene() {
    KRSetScreenBitsPerPixel(16);
    KRCreatePlaneTable(16);
    KRCreatePlane(kTarget, 480, 640, 0);
    KRCreatePlane(kAppBigWheelPlane, wheel.stripWidth(), wheel.stripHeight(), 0);
    // Wedges of 72 pixels in alternating colours with a picture-like
    // pattern inside, so both the equal-pixel shortcut and the mixes run.
    KRPlane* strip = KRGetPlane(kAppBigWheelPlane);
    for (int y = 0; y < strip->height; ++y)
      for (int x = 0; x < strip->width; ++x) {
        uint16_t base = (x / 72) % 2 ? 0xF800 : 0x07E0;
        strip->pixels16()[y * strip->pitch + x] = ((x / 8 + y / 8) % 5 == 0) ? uint16_t(base ^ 0x001F) : base;
      }
    KRDrawToPlane(kTarget);
    wheel.prepareMapping(1);
  }
  ~Scene() {
    KRResetDrawingState();
    KRFreePlaneTable();
  }
};

void BM_BigWheelFrame480(benchmark::State& state) {
  Scene scene;
  int angle = 0;
  for (auto _ : state) {
    scene.wheel.render(0, KRRect{0, 330, 480, 208}, angle);
    angle = (angle + 3) & 255;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BigWheelFrame480);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  {
    Scene scene;
    constexpr int kFrames = 500;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) scene.wheel.render(0, KRRect{0, 330, 480, 208}, (i * 3) & 255);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
    std::printf("big wheel frame at 480 x 640: %.3f ms (goal: at most %.1f ms) %s\n", ms, kGoalMs,
                ms <= kGoalMs ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
