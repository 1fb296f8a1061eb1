// The program as it runs on a display, driven from inside: the real back
// end with its window, frame timer and presents, and the game's own start.
// Once the first user is made a lone game opens at the first stop, its
// round title is skipped, the person presses Solve and then types a letter
// of the solution every one and a half seconds. The process's CPU time
// (every thread) is measured over the seconds the person types, and
// printed beside the goal of at most a quarter of a core.
//
//   DISPLAY=:19 bench_typing_display [SECONDS]
//
// bench/typing_cpu.sh runs it on a virtual X server of its own.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <SDL.h>

#include "game/board/app_game_board.h"
#include "game/core/app_application.h"
#include "game/core/app_controls.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "host/host.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_startup.h"

namespace {

using Clock = std::chrono::steady_clock;
using F = CAppGameForm;

constexpr double kGoalShare = 0.25;
constexpr auto kLetterEvery = std::chrono::milliseconds(1500);
// Steps for the game's pictures to load before the round title is skipped.
constexpr int kLoadingSteps = 400;
// How long the script waits for the person's turn to solve.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

double seconds = 10.0;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class TypingApplication : public CAppApplication {
 public:
  int tick() override {
    const int answer = CAppApplication::tick();
    if (answer >= 0 && answer != 1) script();
    return answer;
  }

 private:
  CKRFFormHandler* handler() const { return userInterface() ? userInterface()->formHandler() : nullptr; }
  CAppGameForm* game() const {
    CKRFFormHandler* h = handler();
    return h ? dynamic_cast<CAppGameForm*>(h->findForm(F::kFormId)) : nullptr;
  }

  void openGame() {
    CKRFFormHandler* h = handler();
    auto* user = h ? dynamic_cast<CAppUserForm*>(h->findForm(kUserFormId)) : nullptr;
    if (!user) return;
    user->stopIndex = 1;
    user->stopRound = 0;
    user->journeyMode = 3;
    user->resumeSavedGame = 0;
    h->closeFormsAbove(kUserFormId, 0);
    h->processClosedForms();
    auto* form = dynamic_cast<CKRFForm*>(createByName(F::kClassName));
    if (form && h->openForm(F::kFormId, form, 0) == 0) stage_ = kLoading;
  }

  void script() {
    CAppGameForm* g = game();
    if (stage_ < kTyping && Clock::now() - launched_ > kGiveUpAfter) {
      std::printf("the person never came to type a solution (the game stopped at stage %d)\n", int(stage_));
      std::fflush(stdout);
      stage_ = kDone;
      requestQuit();
      return;
    }
    switch (stage_) {
      case kStarting:
        // Once the first user is made (the step after the start).
        if (pendingOperation() == kOpNone && ++steps_ >= 2) {
          steps_ = 0;
          openGame();
        }
        break;
      case kLoading:
        if (g && ++steps_ >= kLoadingSteps) {
          g->skipRoundTitle();
          stage_ = kWaitingForTurn;
        }
        break;
      case kWaitingForTurn:
        if (g && handler()->getTopForm() == g && g->phase() == F::kPhaseTurn) {
          KRFGadgetEvent e;
          e.gadgetId = F::kSolveButton;
          e.type = 1;
          g->handleControlEvent(&e);
          if (g->phase() == F::kPhaseSolving) {
            stage_ = kTyping;
            start_ = Clock::now();
            nextLetter_ = start_ + kLetterEvery;
            cpuStart_ = cpuSeconds();
          }
        }
        break;
      case kTyping: {
        const auto now = Clock::now();
        const double wall = std::chrono::duration<double>(now - start_).count();
        if (!g || g->phase() != F::kPhaseSolving || wall >= seconds) {
          report(wall, g && g->phase() == F::kPhaseSolving);
          stage_ = kDone;
          requestQuit();
          break;
        }
        if (now >= nextLetter_) {
          const CAppGameBoard* board = g->board();
          const CAppGameBoardTile* tile = board ? board->tile(board->entryCursor()) : nullptr;
          if (tile) handleKey(tile->letter(), 0);
          ++letters_;
          nextLetter_ += kLetterEvery;
        }
        break;
      }
      case kDone:
        break;
    }
  }

  void report(double wall, bool stillSolving) {
    const double share = wall > 0 ? (cpuSeconds() - cpuStart_) / wall : 0;
    std::printf("while the person types a solution (%d letters over %.1f s%s) on the '%s' video driver: "
                "%.1f%% of a core (goal: at most %.0f%%) %s\n",
                letters_, wall, stillSolving ? "" : ", the solving ended early", SDL_GetCurrentVideoDriver(),
                share * 100, kGoalShare * 100, share <= kGoalShare ? "met" : "NOT MET");
    std::fflush(stdout);
  }

  enum Stage { kStarting, kLoading, kWaitingForTurn, kTyping, kDone };
  Stage stage_ = kStarting;
  int steps_ = 0;
  int letters_ = 0;
  const Clock::time_point launched_ = Clock::now();
  Clock::time_point start_, nextLetter_;
  double cpuStart_ = 0;
};

CKRFApplication* createTypingApplication() { return new (std::nothrow) TypingApplication; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) seconds = std::atof(argv[1]);
  if (seconds <= 0) seconds = 10.0;
  host::installStopSignals();
  host::setBackend(host::makeSdlBackend());
  KRFSetProgram({&AppFillStartupConfig, &createTypingApplication});
  KRFInstallHooks();
  KRSetDefaultControlMapping(&AppDefaultControlMapping);
  const int status = WinMain(nullptr, nullptr, "", 1);
  host::setBackend(nullptr);
  return status;
}
