// What the benchmarks of whole screens share: the program's data set and a
// save folder of their own for the process, the platform started headless
// at a screen size, and the average time of repeated runs.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/core/app_application.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"

namespace bench {

// InstallDir is the data set the build wrote; SaveDir a fresh folder,
// removed again at the end.
class Folders {
 public:
  Folders() : save_(std::filesystem::temp_directory_path() / ("vantelo-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(save_);
    setenv("VANTELO_InstallDir", VANTELO_DATA_DIR, 1);
    setenv("VANTELO_SaveDir", save_.c_str(), 1);
  }
  ~Folders() {
    std::error_code ec;
    std::filesystem::remove_all(save_, ec);
  }

 private:
  std::string save_;
};

// The headless back end at the size, the shell reset and the platform's
// graphics and data files started; put back on destruction.
class Platform {
 public:
  explicit Platform(int width = 480, int height = 640) {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(width, height);
    backend_ = b.get();
    host::setBackend(std::move(b));
    KRResetShell();
    AppFillStartupConfig(&KRGetStartupRecord());
    // The settings database, open as start level 1 leaves it: the game's
    // preferences and high scores are written there (a fresh one in the
    // fresh save folder).
    ok_ = KROpenPreferences() == 0 && KRStartGraphics() == 0 &&
          KRGetResourceManager().addSourceDatabases(KRFourCC("KRZP"), KRFourCC("QRES")) == 0;
  }
  ~Platform() {
    KRGetResourceManager().clear();
    KRStopGraphics();
    KRClosePreferences();
    host::setBackend(nullptr);
    KRResetShell();
  }
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  bool ok() const { return ok_; }
  host::HeadlessBackend* backend() const { return backend_; }

 private:
  bool ok_ = false;
  host::HeadlessBackend* backend_ = nullptr;
};

// The average milliseconds of `runs` calls of f.
template <class F>
double averageMs(int runs, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace bench
