// One frame of the title at 480 x 640 over the data set the build wrote:
// the whole screen redrawn (the stage, the logo, the marquee, the seven
// entries and the footlights), as after the title opens or a box above it
// closes, and a quiet frame with nothing dirty. Printed beside the goal of
// 1 ms for the whole redraw.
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
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource.h"

namespace {

constexpr double kGoalMs = 1.0;

// The started program with its title on top.
class TitleScreen {
 public:
  TitleScreen() {
    ok_ = platform_.ok();
    if (!ok_) return;
    app_ = std::make_unique<CAppApplication>();
    ok_ = app_->start() == 0;
    if (!ok_) return;
    // A first run creates its player and switches to it.
    app_->tick();
    app_->tick();
    CKRFFormHandler* forms = app_->userInterface()->formHandler();
    forms->processClosedForms();
    ok_ = forms->getTopFormId() == CAppApplication::kTitleFormId;
    app_->drawFrame();
  }
  ~TitleScreen() {
    if (app_) app_->stop();
    app_.reset();
  }
  bool ok() const { return ok_; }
  void redrawAll() {
    app_->graphics()->invalidateAll();
    app_->drawFrame();
  }
  void quietFrame() { app_->drawFrame(); }

 private:
  bench::Platform platform_;
  bool ok_ = false;
  std::unique_ptr<CAppApplication> app_;
};

TitleScreen* screen = nullptr;

void BM_TitleWholeRedraw(benchmark::State& state) {
  if (!screen->ok()) state.SkipWithError("the title did not open");
  for (auto _ : state) screen->redrawAll();
}
BENCHMARK(BM_TitleWholeRedraw)->Unit(benchmark::kMicrosecond);

void BM_TitleQuietFrame(benchmark::State& state) {
  if (!screen->ok()) state.SkipWithError("the title did not open");
  for (auto _ : state) screen->quietFrame();
}
BENCHMARK(BM_TitleQuietFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::Folders folders;
  {
    TitleScreen title;
    screen = &title;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    constexpr int kRuns = 200;
    double ms = 0;
    if (title.ok()) {
      ms = bench::averageMs(kRuns, [&] { title.redrawAll(); });
    }
    std::printf("one whole frame of the title at 480 x 640: %.3f ms (goal: under %.0f ms) %s\n", ms, kGoalMs,
                !title.ok() ? "TITLE NOT OPENED" : ms < kGoalMs ? "met" : "NOT MET");
    screen = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
