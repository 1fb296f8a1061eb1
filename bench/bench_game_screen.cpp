// One frame of the game screen at 480 x 640 over the data set the build
// wrote: while the playing wheel spins (its disc rendered anew every frame,
// with the pointers, the decor and everything its rectangle touches), while
// nothing moves, and while the wheel stands shown (its highlight blinking,
// the frame timer at its quick rhythm): the CPU time of a frame, the least
// of five runs. Printed beside the goals of 0.6 ms and 0.1 ms.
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
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource.h"

namespace {

constexpr double kSpinGoalMs = 0.6, kQuietGoalMs = 0.1;

// The started program with a lone game of stop 3 on top, its round title
// over and the person's turn waiting.
class GameScreen {
 public:
  GameScreen() {
    ok_ = platform_.ok();
    backend_ = platform_.backend();
    if (!ok_) return;
    app_ = std::make_unique<CAppApplication>();
    ok_ = app_->start() == 0;
    if (!ok_) return;
    app_->tick();
    app_->tick();
    CKRFFormHandler* forms = app_->userInterface()->formHandler();
    auto* user = dynamic_cast<CAppUserForm*>(forms->findForm(1190));
    ok_ = user != nullptr;
    if (!ok_) return;
    user->stopIndex = 3;
    user->stopRound = 3;
    user->journeyMode = 3;
    user->resumeSavedGame = 0;
    forms->closeFormsAbove(1190, 0);
    forms->processClosedForms();
    auto* form = dynamic_cast<CKRFForm*>(app_->createByName(CAppGameForm::kClassName));
    ok_ = form && forms->openForm(CAppGameForm::kFormId, form, 0) == 0;
    if (!ok_) return;
    game_ = dynamic_cast<CAppGameForm*>(forms->findForm(CAppGameForm::kFormId));
    ok_ = game_ != nullptr;
    for (int i = 0; ok_ && i < 400; ++i) frame(2);
    if (!ok_) return;
    game_->skipRoundTitle();
    frame(2);
  }
  ~GameScreen() {
    if (app_) app_->stop();
    app_.reset();
  }
  bool ok() const { return ok_; }

  // A frame of the clock moved on by some ticks: the step and the drawing.
  void frame(uint32_t ticks) {
    backend_->advanceMs(uint64_t(ticks) * 10);
    app_->step();
    app_->drawFrame();
  }
  // The wheel turning: a new spin whenever the last has ended.
  void spinFrame() {
    CAppGadgetWheel* wheel = game_->bigWheel();
    if (!wheel) return;
    if (!wheel->isActive()) wheel->setActive(1);
    if (!wheel->isSpinning()) wheel->spin(100);
    frame(2);
  }
  // Nothing moving: the wheels at rest and out of the way, no highlight
  // blinking; what is left is the frame's own work.
  void settle() {
    if (CAppGadgetWheel* w = game_->bigWheel()) {
      w->finishSpin();
      frame(2);
      w->setActive(0);
    }
    if (CAppGadgetSmallWheel* s = game_->smallWheel()) s->setActive(0);
    for (int i = 0; i < 3; ++i)
      if (CAppGamePlayer* p = game_->player(i)) p->setHighlight(0);
    for (int i = 0; i < 200; ++i) frame(10);
  }
  void quietFrame() { frame(10); }
  // The playing wheel shown at rest, the small one put away, as while the
  // person chooses a letter.
  void stand() {
    if (CAppGadgetWheel* w = game_->bigWheel()) {
      w->setActive(1);
      w->finishSpin();
      frame(2);
    }
    if (CAppGadgetSmallWheel* s = game_->smallWheel()) s->setActive(0);
    for (int i = 0; i < 200; ++i) frame(2);
  }
  void standingFrame() { frame(2); }

 private:
  bench::Platform platform_;
  bool ok_ = false;
  host::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<CAppApplication> app_;
  CAppGameForm* game_ = nullptr;
};

GameScreen* screen = nullptr;

void BM_GameFrameWhileTheWheelSpins(benchmark::State& state) {
  if (!screen->ok()) state.SkipWithError("the game did not open");
  for (auto _ : state) screen->spinFrame();
}
BENCHMARK(BM_GameFrameWhileTheWheelSpins)->Unit(benchmark::kMicrosecond);

void BM_GameFrameWhileNothingMoves(benchmark::State& state) {
  if (!screen->ok()) state.SkipWithError("the game did not open");
  screen->settle();
  for (auto _ : state) screen->quietFrame();
}
BENCHMARK(BM_GameFrameWhileNothingMoves)->Unit(benchmark::kMicrosecond);

void BM_GameFrameWhileTheWheelStands(benchmark::State& state) {
  if (!screen->ok()) state.SkipWithError("the game did not open");
  screen->stand();
  for (auto _ : state) screen->standingFrame();
}
BENCHMARK(BM_GameFrameWhileTheWheelStands)->Unit(benchmark::kMicrosecond);

// The least of five averages over `runs` frames each: what other programs
// on the machine take from the caches and the core counts least in it.
double timed(int runs, void (GameScreen::*step)()) {
  double best = 0;
  for (int pass = 0; pass < 5; ++pass) {
    const double ms = bench::averageCpuMs(runs, [&] { (screen->*step)(); });
    if (pass == 0 || ms < best) best = ms;
  }
  return best;
}

void report(const char* what, double ms, double goal, bool ok) {
  std::printf("one frame of the game screen at 480 x 640 %s: %.3f ms of CPU (goal: under %.1f ms) %s\n", what, ms, goal,
              !ok ? "GAME NOT OPENED" : ms < goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  bench::Folders folders;
  {
    GameScreen game;
    screen = &game;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double spin = 0, quiet = 0, standing = 0;
    if (game.ok()) {
      spin = timed(500, &GameScreen::spinFrame);
      game.settle();
      quiet = timed(2000, &GameScreen::quietFrame);
      game.stand();
      standing = timed(2000, &GameScreen::standingFrame);
    }
    report("while the wheel spins", spin, kSpinGoalMs, game.ok());
    report("while nothing moves", quiet, kQuietGoalMs, game.ok());
    report("while the wheel stands shown", standing, kQuietGoalMs, game.ok());
    screen = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
