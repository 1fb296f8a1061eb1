// One frame of the journey map at 480 x 640 over the data set the build
// wrote, while the travel glide runs: the map's tick (the view moved, the
// leg's next segments painted into the map pictures, the marker blinking)
// and the frame drawn (the view copied from the quadrants, the marker, the
// labels). Printed beside the goal of 1 ms a frame.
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
#include "game/forms/journey/app_map_form.h"
#include "game/forms/user/app_user_form.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource.h"

namespace {

constexpr double kGoalMs = 1.0;

// The game's application with the framework's start and the journey's
// pieces: the map needs no more.
class MapApp : public CAppApplication {
 public:
  KRStatus start() override {
    KRStatus st = CKRFApplication::start();
    return st < 0 ? st : graphics()->loadBlobSet(124);
  }
  KRStatus stop() override { return CKRFApplication::stop(); }
};

// The journey map travelling from stop 4 to stop 5 over a user form.
class Travel {
 public:
  Travel() {
    ok_ = platform_.ok();
    backend_ = platform_.backend();
    if (!ok_) return;
    app_ = std::make_unique<MapApp>();
    ok_ = app_->start() == 0;
    if (!ok_) return;
    CKRFFormHandler* forms = app_->userInterface()->formHandler();
    auto* user = new CAppUserForm;
    ok_ = forms->openForm(1190, user, 0) == 0;
    if (!ok_) return;
    user->stopIndex = 4;
    user->stopRound = 13;
    user->freeSavedForm(0);
    map_ = CAppFormMap::startPlay(forms, user);
    forms->processClosedForms();
    ok_ = map_ != nullptr && map_->travelling();
    app_->drawFrame();
  }
  ~Travel() {
    if (app_) app_->stop();
    app_.reset();
  }
  bool ok() const { return ok_; }
  // One frame of 20 ms; a finished glide starts again.
  void frame() {
    if (!map_->scrolling()) map_->startTravel(1);
    backend_->advanceMs(20);
    app_->metrics()->step();
    map_->tick();
    app_->drawFrame();
  }

 private:
  bench::Platform platform_;
  bool ok_ = false;
  host::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<MapApp> app_;
  CAppFormMap* map_ = nullptr;
};

Travel* travel = nullptr;

void BM_JourneyMapTravelFrame(benchmark::State& state) {
  if (!travel->ok()) state.SkipWithError("the map did not open");
  for (auto _ : state) travel->frame();
}
BENCHMARK(BM_JourneyMapTravelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::Folders folders;
  {
    Travel t;
    travel = &t;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    constexpr int kRuns = 600;
    double ms = 0;
    if (t.ok()) {
      ms = bench::averageMs(kRuns, [&] { t.frame(); });
    }
    std::printf("one frame of the journey map at 480 x 640 while travelling: %.3f ms (goal: under %.0f ms) %s\n",
                ms, kGoalMs, !t.ok() ? "MAP NOT OPENED" : ms < kGoalMs ? "met" : "NOT MET");
    travel = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
