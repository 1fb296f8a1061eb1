// Runs the process shell on the headless back end with recording hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"
#include "support/exe_strings.h"
#include "support/temp_dir.h"

// What the hooks saw, and how they answer.
struct HookLog {
  std::vector<std::string> calls;
  std::vector<uint32_t> timerTicks;  // KRGetTicks at each frame step
  std::vector<KRFWindowMessage> messages;
  struct Pen {
    uint32_t kind;
    int16_t x, y;
  };
  std::vector<Pen> pens;
  // The start hook hands this to KRStartTicks, so a test that wants another period sets it before
  // runProgram.
  int16_t tickPeriod = 2;
  KRStatus firstRunResult = 2;
  KRStatus startResult = 0;
  // Answer of the n-th frame step (0-based); steps not listed answer 1.
  std::function<KRStatus(size_t)> timerResult;
  int onErrorAnswer = 2;
  int count(const std::string& name) const {
    int n = 0;
    // Each comparison adds 0 or 1: with calls start, stop, start, count("start") gives 2.
    for (auto& c : calls) n += c == name;
    return n;
  }
};

// The hooks are lambdas without captures, so they reach the running test's log through this
// pointer. It is null outside SetUp to TearDown, and the recording hooks use it unchecked.
inline HookLog* gHookLog = nullptr;

// The entries are matched to the members of KRAppHooks by position, so their order must follow
// that struct.
inline const KRAppHooks kRecordingHooks = {
    [](KRStartupRecord* r) {
      gHookLog->calls.push_back("configure");
      KRSetExeStrings(kr_test::kProgramTexts);
      r->classNameStringId = 7421;
      r->titleStringId = 7420;
      r->installKeyStringId = 7423;
      r->creatorCode = KRFourCC("KRZP");
      return 0;
    },
    []() -> KRStatus {
      gHookLog->calls.push_back("start");
      KRStartTicks(gHookLog->tickPeriod);
      return gHookLog->startResult;
    },
    []() -> KRStatus {
      gHookLog->calls.push_back("stop");
      return 0;
    },
    [](KRFWindowMessage* m) {
      // Stores a copy, so the log does not depend on the caller's message staying alive.
      gHookLog->messages.push_back(*m);
      return 2;
    },
    [](KRFWindowMessage*) { return 2; },
    []() -> KRStatus {
      // Taken before the push, so the first step asks timerResult for answer 0, the second for
      // answer 1.
      size_t n = gHookLog->timerTicks.size();
      gHookLog->timerTicks.push_back(KRGetTicks());
      return gHookLog->timerResult ? gHookLog->timerResult(n) : 1;
    },
    [](uint32_t kind, int16_t x, int16_t y) {
      gHookLog->pens.push_back({kind, x, y});
      return 1;
    },
    [](uint16_t, uint16_t, uint16_t) { return 2; },
    [](uint16_t) { return 2; },
    [](int active) {
      gHookLog->calls.push_back(active ? "activate" : "deactivate");
      return 2;
    },
    [](KRStatus) { return gHookLog->onErrorAnswer; },
    []() -> KRStatus {
      gHookLog->calls.push_back("firstrun");
      return gHookLog->firstRunResult;
    },
    []() { return 1; },
    []() { return 0; },
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    // Kept before the move below empties b; the host owns the backend from then on.
    headless = b.get();
    host::setBackend(std::move(b));
    gHookLog = &log;
    KRSetAppHooks(&kRecordingHooks);
    saveDir = std::make_unique<ScopedEnv>("VANTELO_SaveDir", temp.path());
  }
  void TearDown() override {
    // The hooks are detached before gHookLog becomes null, since a recording hook called after
    // that would dereference null.
    KRSetAppHooks(nullptr);
    KRSetExeStrings(nullptr, 0);
    gHookLog = nullptr;
    host::setBackend(nullptr);
    KRResetShell();
  }
  int runProgram() { return WinMain(nullptr, nullptr, "", 1); }

  TempDir temp;
  // Declared after temp and so destroyed before it: the variable gets its old value back while the
  // folder still exists.
  std::unique_ptr<ScopedEnv> saveDir;
  host::HeadlessBackend* headless = nullptr;
  HookLog log;
};
