// A scripted minute of play, headless at 480 x 640 on the virtual clock:
// a game of three with the person playing along (spinning, calling
// consonants, typing a solution a letter every quarter second), stepped in
// the frame timer's own rhythm (2 ticks while something moves, 10 once
// quiet). Counts the presents after which the window showed what it showed
// before them, beside the goal of none, and the CPU time of the frames
// while the person types.
//
//   bench_scripted_play [--seed N] [--alone] [--minutes N] [--screen WxH]
//                       [--hashes FILE] [--picture TICKS FILE.ppm]
//
// --minutes plays on for that many minutes (the rounds after the first);
// --screen plays at another of the program's screen sizes.
//
// With --hashes each frame's step writes a line with a hash of the window's
// picture, so that two builds can be compared frame by frame; --picture
// writes the picture at that time.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/board/app_game_board.h"
#include "game/core/app_application.h"
#include "game/forms/game/app_game_form.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "host/headless/headless_backend.h"
#include "platform/storage/kr_preferences.h"
#include "tests/support/game_driver.h"

namespace {

using F = CAppGameForm;

constexpr uint32_t kMinuteTicks = 6000;
constexpr uint32_t kTicksPerLetter = 25;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

uint64_t pictureHash(const host::HeadlessBackend& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : b.frame().pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

// The window's picture as a binary PPM.
void writePicture(const host::HeadlessBackend& b, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  const auto& frame = b.frame();
  std::fprintf(f, "P6\n%d %d\n255\n", frame.width, frame.height);
  for (uint16_t p : frame.pixels) {
    const unsigned char rgb[3] = {uint8_t((p >> 11) << 3), uint8_t(((p >> 5) & 63) << 2), uint8_t((p & 31) << 3)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

class Player {
 public:
  explicit Player(gamedriver::GameDriver& d) : d_(d) {}

  // The person's move this frame, at `now` ticks.
  void act(uint32_t now) {
    CAppGameForm* g = d_.game();
    if (!g || d_.topForm() != g) return;
    typing_ = false;
    if (g->currentPlayer() != 0 && g->roundType() != F::kTossUp) return;
    const int shown = g->board() ? g->board()->percentShown() : 0;
    switch (g->phase()) {
      case F::kPhaseTurn:
        if (shown >= 40 || !enabled(g, F::kSpinButton)) {
          d_.press(F::kSolveButton);
          nextLetter_ = now + kTicksPerLetter;
        } else {
          d_.press(F::kSpinButton);
        }
        break;
      case F::kPhasePower:
        if (g->power() >= 40) d_.press(F::kSpinButton);
        break;
      case F::kPhaseConsonant:
        if (char16_t c = firstFree(u"TNSRLHDCMPBGFYWKVXZJQ")) d_.type(c);
        break;
      case F::kPhaseVowel:
        if (char16_t v = firstFree(u"EAIOU")) d_.type(v);
        break;
      case F::kPhaseSolving: {
        if (g->currentPlayer() != 0) break;
        typing_ = true;
        if (now < nextLetter_) break;
        const CAppGameBoard* board = g->board();
        const CAppGameBoardTile* tile = board ? board->tile(board->entryCursor()) : nullptr;
        if (tile) d_.key(tile->letter());
        nextLetter_ = now + kTicksPerLetter;
        break;
      }
      default:
        break;
    }
  }
  bool typing() const { return typing_; }

 private:
  static bool enabled(CAppGameForm* g, uint16_t button) {
    CAppGadgetMyButton* b = g->button(button);
    return b && b->isEnabled();
  }
  char16_t firstFree(const char16_t* order) const {
    const std::u16string called = d_.lettersCalled();
    for (const char16_t* p = order; *p; ++p)
      if (called.find(*p) == std::u16string::npos) return *p;
    return 0;
  }

  gamedriver::GameDriver& d_;
  uint32_t nextLetter_ = 0;
  bool typing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  FILE* hashes = nullptr;
  uint32_t pictureAt = 0, seed = 7, minutes = 1;
  int contestants = 3, width = 480, height = 640;
  const char* picturePath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--alone") {
      contestants = 1;
    } else if (option == "--seed" && i + 1 < argc) {
      seed = uint32_t(std::atoi(argv[++i]));
    } else if (option == "--minutes" && i + 1 < argc) {
      minutes = uint32_t(std::atoi(argv[++i]));
    } else if (option == "--screen" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
      ++i;
    } else if (option == "--hashes" && i + 1 < argc) {
      hashes = std::fopen(argv[++i], "w");
    } else if (option == "--picture" && i + 2 < argc) {
      pictureAt = uint32_t(std::atoi(argv[i + 1]));
      picturePath = argv[i + 2];
      i += 2;
    } else {
      std::fprintf(stderr, "usage: bench_scripted_play [--seed N] [--alone] [--minutes N] [--screen WxH] [--hashes FILE] "
                   "[--picture TICKS FILE]\n");
      return 2;
    }
  }

  gamedriver::GameDriver driver(width, height);
  gamedriver::GameSetup setup;
  setup.contestants = contestants;
  setup.stop = 2;
  setup.seed = seed;
  if (!driver.startApp() || !driver.openGame(setup)) {
    std::printf("scripted minute of play: the game did not open\n");
    return 1;
  }
  host::HeadlessBackend* backend = driver.backend();
  Player person(driver);
  const int presentsBefore = backend->presentCount();
  const int unchangedBefore = backend->unchangedPresentCount();
  uint32_t now = 0, frames = 0, typingFrames = 0;
  double typingCpuMs = 0;
  while (now < kMinuteTicks * minutes) {
    driver.answerMessageBox();
    person.act(now);
    const bool typing = person.typing();
    // The frame timer's period as the step before left it.
    const int16_t period = KRGetFrameworkSettings().tickPeriod;
    const uint32_t ticks = period > 0 ? uint32_t(period) : 2;
    const double cpu = threadCpuMs();
    driver.frame(ticks);
    if (typing) {
      typingCpuMs += threadCpuMs() - cpu;
      ++typingFrames;
    }
    now += ticks;
    ++frames;
    if (hashes) std::fprintf(hashes, "%u %016llx\n", now, static_cast<unsigned long long>(pictureHash(*backend)));
    if (picturePath && now == pictureAt) writePicture(*backend, picturePath);
  }
  if (hashes) std::fclose(hashes);
  const int presents = backend->presentCount() - presentsBefore;
  const int unchanged = backend->unchangedPresentCount() - unchangedBefore;
  std::printf("scripted minute%s of play at %d x %d: %u frames stepped, %d presents\n", minutes == 1 ? "" : "s", width,
              height, frames, presents);
  std::printf("presents that showed the picture before them: %d (goal: none) %s\n", unchanged,
              unchanged == 0 ? "met" : "NOT MET");
  if (typingFrames)
    std::printf("a frame while the person types a solution: %.3f ms of CPU over %u frames\n",
                typingCpuMs / typingFrames, typingFrames);
  else
    std::printf("the person typed no solution in the minute\n");
  return 0;
}
