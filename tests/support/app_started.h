// The game's application started headless over the data set the build
// wrote (every .pdb of build/data copied into a fresh InstallDir), with a
// save folder and settings database of its own, on a screen of the given
// size. The application
// class may be a test's own subclass (AppStartedWith<T>).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/app_application.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"

template <class App>
class AppStartedWith {
 public:
  // Copies the data set and prepares the platform; start() makes and starts
  // the application. Failures are test failures.
  explicit AppStartedWith(int width = 240, int height = 320) {
    install_ = folders_.use("InstallDir");
    save_ = folders_.use("SaveDir");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VANTELO_BUILD_DIR) + "/data", ec)) {
      if (e.path().extension() != ".pdb") continue;
      std::filesystem::copy_file(e.path(), install_ + "/" + e.path().filename().string(), ec);
      EXPECT_FALSE(ec) << e.path() << ": " << ec.message();
    }
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(width, height);
    backend_ = b.get();
    host::setBackend(std::move(b));
    resetPlatform();
  }
  ~AppStartedWith() {
    stop();
    KRGetResourceManager().clear();
    KRStopGraphics();
    host::setBackend(nullptr);
    KRResetShell();
    // The settings database while its folder still exists; the settings
    // the application changed go back to the defaults.
    KRClosePreferences();
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    KRGetStartupRecord() = KRStartupRecord{};
  }
  AppStartedWith(const AppStartedWith&) = delete;
  AppStartedWith& operator=(const AppStartedWith&) = delete;

  // A new application over the same folders (the platform started again):
  // the status of its start.
  KRStatus start() {
    stop();
    resetPlatform();
    app_ = std::make_unique<App>();
    return app_->start();
  }
  void stop() {
    if (app_) app_->stop();
    app_.reset();
  }

  App* app() const { return app_.get(); }
  CKRFFormHandler* forms() const { return app_->userInterface()->formHandler(); }
  host::HeadlessBackend* backend() const { return backend_; }
  const std::string& saveFolder() const { return save_; }
  const std::string& installFolder() const { return install_; }

 private:
  void resetPlatform() {
    KRClosePreferences();
    KRGetResourceManager().clear();
    KRStopGraphics();
    KRResetShell();
    AppFillStartupConfig(&KRGetStartupRecord());
    ASSERT_EQ(KROpenPreferences(), 0);
    ASSERT_EQ(KRStartGraphics(), 0);
    ASSERT_EQ(KRGetResourceManager().addSourceDatabases(KRFourCC("KRZP"), KRFourCC("QRES")), 0);
  }

  kr_test::TestFolders folders_;
  std::string install_, save_;
  host::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<App> app_;
};

using AppStarted = AppStartedWith<CAppApplication>;
