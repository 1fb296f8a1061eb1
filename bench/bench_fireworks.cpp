// A full fireworks frame at 480 x 640: 1000 live sparks (discs, the large
// mode's burst shape) moved, faded and marked dirty, then added into the
// screen's back buffer, plus a shell rising with its trail. The time of one
// frame is printed beside its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "game/effects/app_fireworks.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

constexpr double kGoalMs = 1.0;
const KRScreenModeEntry kModes[] = {{74, 16, 480, 640, 0}};

// The application at the large portrait mode with its units.
class BenchApp : public CKRFApplication {
 public:
  BenchApp() {
    table.values[862] = 240;
    table.values[863] = 640;
    table.values[864] = 480;
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = kModes;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t code) override {
    if (code != 74) return nullptr;
    xToUnits = KRFScaleToUnits(43);
    xFromUnits = KRFScaleFromUnits(43);
    yToUnits = KRFScaleToUnits(32);
    yFromUnits = KRFScaleFromUnits(32);
    return &table;
  }
  KRFLayoutTable table{};
};

struct Scene {
  Scene() {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(480, 640);
    host::setBackend(std::move(b));
    KRResetShell();
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    KRStartGraphics();
    app = std::make_unique<BenchApp>();
    started = app->start() == 0;
    if (!started) return;
    fireworks = std::make_unique<CAppObjectFireworks>(app.get());
    fireworks->init();
    KRDrawToScreen();
  }
  ~Scene() {
    fireworks.reset();
    if (app) app->stop();
    app.reset();
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }
  // Fills the pool with sparks spread over the screen's upper half, flying
  // every way, that neither fade nor run out of life while measured.
  void fill() {
    for (int i = 0; i < CAppObjectSparks::kPoolSize; ++i) {
      int32_t x = app->xToUnits(40 + (i * 37) % 400), y = app->yToUnits(40 + (i * 53) % 280);
      fireworks->sparks().addSpark(x, y, (i % 200) - 100, -((i * 7) % 300), 30000, 0x8410 | uint16_t(i % 31), 0,
                                   CAppObjectSparks::kLarge);
    }
    fireworks->launch(app->xToUnits(240), app->yToUnits(600));
  }
  std::unique_ptr<BenchApp> app;
  std::unique_ptr<CAppObjectFireworks> fireworks;
  bool started = false;
};

void BM_FireworksFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.started) {
    state.SkipWithError("the application did not start");
    return;
  }
  scene.fill();
  CKRFGraphics* g = scene.app->graphics();
  for (auto _ : state) {
    scene.fireworks->tick();
    scene.fireworks->draw();
    benchmark::ClobberMemory();
    if (scene.fireworks->sparks().liveCount() < CAppObjectSparks::kPoolSize) {
      state.PauseTiming();
      scene.fireworks->sparks().init();
      scene.fill();
      g->clearUpdateRegion();
      state.ResumeTiming();
    }
  }
  state.counters["sparks"] = CAppObjectSparks::kPoolSize;
}
BENCHMARK(BM_FireworksFrame)->Unit(benchmark::kMicrosecond);

// Console output as usual, keeping the frame's real time per iteration.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  double frameMs = -1;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations)
        frameMs = r.GetAdjustedRealTime() / 1000.0;  // the run's unit is microseconds
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.frameMs >= 0)
    std::printf("fireworks frame, 1000 sparks at 480x640: %.3f ms (goal: under %.0f ms) %s\n", reporter.frameMs,
                kGoalMs, reporter.frameMs < kGoalMs ? "met" : "NOT MET");
  benchmark::Shutdown();
  return 0;
}
