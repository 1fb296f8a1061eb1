// From nothing to an interactive title at 480 x 640: the platform's
// graphics and data files, then the application's start over the data set
// the build wrote, with a save folder of its own (a first run the first
// time, a returning player every time after). Printed beside the goal of
// 300 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/bench_program.h"
#include "game/core/app_application.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource.h"

namespace {

constexpr double kGoalMs = 300.0;

// One start to the title and its stop; false when the title did not open.
bool startToTitle() {
  bench::Platform platform;
  if (!platform.ok()) return false;
  CAppApplication app;
  const bool ok = app.start() == 0 && app.userInterface() &&
                  app.userInterface()->formHandler()->findForm(CAppApplication::kTitleFormId) != nullptr;
  app.tick();  // a first run creates its player here
  app.stop();
  return ok;
}

void BM_StartToTitle(benchmark::State& state) {
  for (auto _ : state)
    if (!startToTitle()) state.SkipWithError("the title did not open");
}
BENCHMARK(BM_StartToTitle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::Folders folders;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  {
    constexpr int kRuns = 10;
    bool ok = true;
    const double ms = bench::averageMs(kRuns, [&] { ok = startToTitle() && ok; });
    std::printf("start-up to the title at 480 x 640: %.1f ms (goal: under %.0f ms) %s\n", ms, kGoalMs,
                !ok ? "TITLE NOT OPENED" : ms < kGoalMs ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
