// The process shell on the headless back end: start levels, the frame-step
// rule, start-up failures, single instance, the keys that close the program,
// pen coordinates and shutdown.
#include <gtest/gtest.h>

#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_shell_state.h"
#include "support/shell_fixture.h"

namespace {

// The times given to scheduleMessage are milliseconds on the back end's own clock, so the close
// arrives at 100 ms of simulated time.
TEST_F(ShellTest, RunsUntilClosedAndStopsOnce) {
  headless->scheduleMessage(100, wm::CLOSE);
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(log.count("configure"), 1);
  EXPECT_EQ(log.count("start"), 1);
  EXPECT_EQ(log.count("stop"), 1);
  EXPECT_FALSE(headless->windowExists());
  // A second stop does nothing.
  KRStopApplication();
  EXPECT_EQ(log.count("stop"), 1);
  EXPECT_TRUE(headless->messageBoxes().empty());
}

TEST_F(ShellTest, WindowCarriesTheTitlesOfTheRecord) {
  headless->scheduleMessage(10, wm::CLOSE);
  runProgram();
  EXPECT_EQ(headless->windowClass(), u"Vantelo Deluxe");
  EXPECT_EQ(headless->windowTitle(), u"Vantelo");
}

// This run begins with the flag clear: the hook is called once, and by the end the flag is set and
// the wanted orientation is stored.
TEST_F(ShellTest, FirstRunHookRunsOnlyWhileTheFlagIsClear) {
  headless->scheduleMessage(10, wm::CLOSE);
  runProgram();
  EXPECT_EQ(log.count("firstrun"), 1);
  EXPECT_EQ(KRGetFrameworkSettings().firstRunDone, 1);
  EXPECT_EQ(KRGetFrameworkSettings().wantedOrientation, 2u);
}

// Period 2 steps once every 20 ms although the timer fires every 10 ms.
TEST_F(ShellTest, PeriodTwoStepsEveryOtherTimerMessage) {
  log.tickPeriod = 2;
  headless->setRunLimitMs(200);
  runProgram();
  // One tick is 10 ms, so the steps fall on ticks 2, 4 and so on up to 20. Tick 20 is the 200 ms
  // limit itself, and its step still counts.
  ASSERT_EQ(log.timerTicks.size(), 10u);
  for (size_t i = 0; i < log.timerTicks.size(); ++i) EXPECT_EQ(log.timerTicks[i], 2 * (i + 1)) << i;
}

TEST_F(ShellTest, PeriodZeroOrBelowNeverSteps) {
  for (int16_t period : {int16_t(0), int16_t(-1)}) {
    // The log is replaced first because that also clears the tick period set on the next line.
    log = HookLog{};
    log.tickPeriod = period;
    headless->setNowMs(0);
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    // The fixture's pointer has to follow the new back end; the old one is no longer the one the
    // program runs on.
    headless = static_cast<host::HeadlessBackend*>(&host::backend());
    headless->setRunLimitMs(300);
    runProgram();
    EXPECT_TRUE(log.timerTicks.empty()) << "period " << period;
  }
}

// A failed step does not count as the last step. With period 5 the step at tick 5 fails, is due
// again at once and succeeds at tick 6, and the next one falls at 6 + 5 = 11.
TEST_F(ShellTest, FailedStepIsRetriedOnTheNextTimerMessage) {
  log.tickPeriod = 5;
  log.timerResult = [](size_t n) -> KRStatus { return n == 0 ? -1 : 1; };
  headless->setRunLimitMs(120);
  runProgram();
  ASSERT_GE(log.timerTicks.size(), 3u);
  EXPECT_EQ(log.timerTicks[0], 5u);
  EXPECT_EQ(log.timerTicks[1], 6u);  // the very next timer message
  EXPECT_EQ(log.timerTicks[2], 11u);
}

// The "has the period passed" test holds across the wrap of the tick count.
TEST_F(ShellTest, FrameStepIsWrapSafe) {
  log.tickPeriod = 2;
  // The multiplication is done in 64 bits because the milliseconds do not fit in 32. The run
  // starts at tick 0xFFFFFFFB, and the tick count passes through 0 on the way to the tenth step.
  uint64_t start = (uint64_t(0xFFFFFFFFu) - 4) * 10;  // five ticks before the wrap
  headless->setNowMs(start);
  // The run limit is a point on the clock and not a duration, so the start has to be added.
  headless->setRunLimitMs(start + 200);
  runProgram();
  ASSERT_EQ(log.timerTicks.size(), 10u);
  // The difference is cut to 32 bits so that it holds across the wrap: from 0xFFFFFFFF to 1 is 2
  // ticks.
  for (size_t i = 1; i < log.timerTicks.size(); ++i) EXPECT_EQ(uint32_t(log.timerTicks[i] - log.timerTicks[i - 1]), 2u);
}

TEST_F(ShellTest, SecondInstanceEndsWithMinus16AndShowsNothing) {
  // This lock stays held until the test ends, so the program finds the folder's lock taken. The
  // exit status is the status -16 with its sign turned round.
  host::InstanceLock first;
  ASSERT_TRUE(first.acquire(temp.path()));
  EXPECT_EQ(runProgram(), 16);
  EXPECT_FALSE(headless->windowExists());
  EXPECT_TRUE(headless->messageBoxes().empty());
  EXPECT_EQ(log.count("start"), 0);
  EXPECT_EQ(log.count("stop"), 0);
}

TEST_F(ShellTest, InstanceLockIsReleasedAtTheEnd) {
  headless->scheduleMessage(10, wm::CLOSE);
  runProgram();
  // A new lock on the same folder can be taken while this process still runs, so the release
  // belongs to the program's shutdown and does not wait for the process to end.
  host::InstanceLock next;
  EXPECT_TRUE(next.acquire(temp.path()));
}

// One way for the start to fail. firstRun and start are what the two hooks return; 2 and 0 are the
// values that let the start go on. exitStatus is the failing status with its sign turned round, so
// -10 ends the process with 10.
struct StartFailure {
  const char* name;
  bool failWindow;
  KRStatus firstRun;
  KRStatus start;
  int exitStatus;
  // True only if the application was made before the failure, since only then is there something
  // to stop.
  bool stopCalled;
  bool alertShown;
};

class StartFailureTest : public ShellTest, public ::testing::WithParamInterface<StartFailure> {};

// The alert and the stop hook are independent of each other: a failure may show a box without
// stopping anything, or stop the application and show nothing.
TEST_P(StartFailureTest, EndsWithItsStatusAndAlert) {
  const StartFailure& f = GetParam();
  headless->failWindowCreation(f.failWindow);
  log.firstRunResult = f.firstRun;
  log.startResult = f.start;
  EXPECT_EQ(runProgram(), f.exitStatus);
  EXPECT_EQ(log.count("stop"), f.stopCalled ? 1 : 0);
  EXPECT_EQ(headless->messageBoxes().size(), f.alertShown ? 1u : 0u);
  EXPECT_FALSE(headless->windowExists());
}

// The last argument turns the name field into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Levels, StartFailureTest,
    ::testing::Values(
        // No window: -1 before any level, alert 4006; the application was never made.
        StartFailure{"NoWindow", true, 2, 0, 1, false, true},
        // Level 5, first-run hook: the application was never made.
        StartFailure{"FirstRunFails", false, -2, 0, 2, false, true},
        // Level 5, the application's start: it was made, so it is stopped.
        StartFailure{"StartFails", false, 2, -10, 10, true, true},
        // -9 names alert 4007, which has three parts: nothing is shown.
        StartFailure{"OutOfMemory", false, 2, -9, 9, true, false},
        StartFailure{"Quitting", false, 2, -11, 11, true, false}),
    [](const ::testing::TestParamInfo<StartFailure>& i) { return std::string(i.param.name); });

// The result is what KROnError returns, which is 2 for the general application error and 1 for the
// other statuses listed here.
struct AlertCase {
  KRStatus status;
  const char16_t* caption;  // null: nothing shown
  int result;
};

TEST_F(ShellTest, OnErrorChoosesTheAlertOfTheStatus) {
  const AlertCase cases[] = {
      {-17, nullptr, 1},
      {-16, nullptr, 1},
      {-11, nullptr, 1},
      {-10, u"More memory required", 1},
      {-9, nullptr, 1},
      {-7, u"Graphics database failed", 1},
      {-2, u"More memory required", 1},
      {-1, u"Application Error", 2},
      {-5, u"Application Error", 2},
  };
  for (const AlertCase& c : cases) {
    // The boxes pile up over the cases, so each case is measured against the count before its own
    // call.
    size_t before = headless->messageBoxes().size();
    EXPECT_EQ(KROnError(c.status), c.result) << c.status;
    if (c.caption) {
      ASSERT_EQ(headless->messageBoxes().size(), before + 1) << c.status;
      EXPECT_EQ(headless->messageBoxes().back().caption, c.caption) << c.status;
      EXPECT_EQ(headless->messageBoxes().back().flags, mb::SETFOREGROUND | mb::ICONERROR);
    } else {
      EXPECT_EQ(headless->messageBoxes().size(), before) << c.status;
    }
  }
}

// The same status -1 shows a box and returns 2 when the application leaves it alone; here the
// application's own answer of 1 is returned.
TEST_F(ShellTest, OnErrorLeavesTheAlertToAnApplicationThatHandlesIt) {
  log.onErrorAnswer = 1;
  EXPECT_EQ(KROnError(-1), 1);
  EXPECT_TRUE(headless->messageBoxes().empty());
}

// When closes is true the key ends the program and must not reach the application's message hook;
// when it is false the reverse holds.
struct KeyCase {
  uint32_t message;
  uint32_t key;
  bool closes;
};

// A CHAR message carries a character and not a key code, so 27 is still ESC, but the code of HOME
// is there an ordinary typed character and must go through.
TEST_F(ShellTest, EscAndHomeCloseOnThePocketPcFamily) {
  const KeyCase cases[] = {
      {wm::KEYDOWN, vk::ESCAPE, true}, {wm::KEYUP, vk::ESCAPE, true}, {wm::CHAR, 27, true},
      {wm::KEYDOWN, vk::HOME, true},   {wm::KEYUP, vk::HOME, true},   {wm::CHAR, vk::HOME, false},
      {wm::KEYDOWN, 'A', false},
  };
  for (const KeyCase& c : cases) {
    log = HookLog{};
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    headless = static_cast<host::HeadlessBackend*>(&host::backend());
    headless->scheduleMessage(50, c.message, c.key, 0);
    headless->setRunLimitMs(1000);
    runProgram();
    bool sawKey = false;
    for (auto& m : log.messages) sawKey |= m.message == c.message && m.wParam == c.key;
    // A run that nothing closes goes on to the 1000 ms limit, so a clock below that shows that the
    // key ended it.
    EXPECT_EQ(headless->nowMs() < 1000, c.closes) << c.message << " " << c.key;
    EXPECT_EQ(sawKey, !c.closes) << c.message << " " << c.key;
  }
}

// On this device type ESC is an ordinary key: the application sees it and the run lasts to its
// limit.
TEST_F(ShellTest, EscReachesTheApplicationOnTheSmartPhoneFamily) {
  headless->setDeviceType(0x405);
  headless->scheduleMessage(50, wm::KEYDOWN, vk::ESCAPE, 0);
  headless->setRunLimitMs(500);
  runProgram();
  bool sawKey = false;
  for (auto& m : log.messages) sawKey |= m.message == wm::KEYDOWN && m.wParam == vk::ESCAPE;
  EXPECT_TRUE(sawKey);
  EXPECT_GE(headless->nowMs(), 500u);
}

TEST_F(ShellTest, PenMessagesBecomePenEvents) {
  headless->scheduleMessage(20, wm::LBUTTONDOWN, wm::MK_LBUTTON, wm::makeLParam(10, 20));
  headless->scheduleMessage(30, wm::MOUSEMOVE, wm::MK_LBUTTON, wm::makeLParam(11, 21));
  headless->scheduleMessage(35, wm::MOUSEMOVE, 0, wm::makeLParam(12, 22));  // no button: ignored
  headless->scheduleMessage(37, wm::MOUSEMOVE, wm::MK_RBUTTON, wm::makeLParam(13, 23));
  headless->scheduleMessage(40, wm::LBUTTONUP, 0, wm::makeLParam(14, 24));
  headless->scheduleMessage(50, wm::CLOSE);
  runProgram();
  // Five messages give four events, since the move without a button is dropped. The kinds are 1
  // for the press, 2 for a move with the left button, 16 for one with the right and 0 for the
  // release.
  ASSERT_EQ(log.pens.size(), 4u);
  EXPECT_EQ(log.pens[0].kind, 1u);
  EXPECT_EQ(log.pens[1].kind, 2u);
  EXPECT_EQ(log.pens[2].kind, 16u);
  EXPECT_EQ(log.pens[3].kind, 0u);
  EXPECT_EQ(log.pens[3].x, 14);
  EXPECT_EQ(log.pens[3].y, 24);
}

// The origin is added first and the sum is then multiplied by 2048 and divided by the scale, so
// 2048 stands for actual size. A picture that starts 40 pixels into the window has the origin -40:
// pen 50 becomes 10. In the last case -3 * 2048 / 4096 is -1.5 and gives -1, where a right shift
// would give -2.
TEST(PenMapping, AddsTheOriginAndDividesByTheScale) {
  struct Case {
    int16_t ox, oy;
    int32_t scale;
    bool scaled;
    int px, py;
    int16_t x, y;
  } cases[] = {
      {0, 0, 2048, false, 10, 20, 10, 20},
      {-40, -80, 2048, false, 50, 100, 10, 20},    // logical screen centred in a larger one
      {0, 0, 4096, true, 100, 300, 50, 150},       // shown at twice its size
      {-10, 0, 3072, true, 40, 30, 20, 20},        // (40 - 10) * 2048 / 3072
      {0, 0, 4096, true, -3, 0, -1, 0},            // integer division truncates toward zero
  };
  for (const Case& c : cases) {
    KRScreenLayout layout;
    layout.originX = c.ox;
    layout.originY = c.oy;
    layout.scale = c.scale;
    layout.scaled = c.scaled;
    int16_t x, y;
    KRMapPenPoint(layout, wm::makeLParam(c.px, c.py), x, y);
    EXPECT_EQ(x, c.x) << c.px;
    EXPECT_EQ(y, c.y) << c.py;
  }
}

TEST_F(ShellTest, DeactivationStopsTheTimerAndActivationResumesIt) {
  log.tickPeriod = 1;
  headless->scheduleMessage(100, wm::ACTIVATE, wm::WA_INACTIVE, 0);
  headless->scheduleMessage(300, wm::ACTIVATE, wm::WA_ACTIVE, 0);
  headless->setRunLimitMs(400);
  runProgram();
  // The window is inactive from 100 to 300 ms, which is ticks 10 to 30. A step on tick 10 itself
  // is allowed, because the timer message may be handled before the deactivation due at the same
  // moment.
  for (uint32_t t : log.timerTicks) EXPECT_FALSE(t > 10 && t <= 30) << t;
  EXPECT_GT(log.timerTicks.back(), 30u);
  EXPECT_GE(log.count("deactivate"), 1);
}

TEST_F(ShellTest, PowerOnWithoutPowerOffDoesNothing) {
  headless->scheduleMessage(50, wm::POWER, 1, 0);
  headless->scheduleMessage(60, wm::CLOSE);
  runProgram();
  // Only the activation of the window's first show.
  EXPECT_EQ(log.count("activate"), 1);
  EXPECT_EQ(log.count("deactivate"), 0);
}

// The two activations are the window's first show and the power coming back.
TEST_F(ShellTest, PowerOffAndOnDeactivatesAndActivates) {
  headless->scheduleMessage(50, wm::POWER, 0, 0);
  headless->scheduleMessage(60, wm::POWER, 1, 0);
  headless->scheduleMessage(70, wm::CLOSE);
  runProgram();
  EXPECT_EQ(log.count("deactivate"), 1);
  EXPECT_EQ(log.count("activate"), 2);
}

// Window messages that arrive when no application exists, or after shutdown
// has begun, do nothing harmful.
TEST_F(ShellTest, MessagesWithoutApplicationOrAfterShutdownAreHarmless) {
  // Without hooks there is no application to pass anything to, so each of these messages has to be
  // handled by the shell alone.
  KRSetAppHooks(nullptr);
  for (uint32_t m : {wm::PAINT, wm::ACTIVATE, wm::SIZE, wm::TIMER, wm::LBUTTONDOWN, wm::CHAR, wm::SETFOCUS}) {
    KRWndProc(host::kMainWindow, m, 1, 0);
  }
  // The hooks are put back below, so from here on only the stopping flag keeps the messages from
  // the application. An activation or a frame step let through would appear in the log.
  KRShell().stopping = true;
  KRShell().mainWindow = host::kMainWindow;
  KRSetAppHooks(&kRecordingHooks);
  KRWndProc(host::kMainWindow, wm::ACTIVATE, wm::WA_ACTIVE, 0);
  KRWndProc(host::kMainWindow, wm::PAINT, 0, 0);
  KRWndProc(host::kMainWindow, wm::TIMER, 1, 0);
  EXPECT_EQ(log.count("activate"), 0);
  EXPECT_TRUE(log.timerTicks.empty());
}

// The display stands at orientation 1 and cannot turn. Asking for 1 is therefore a success with
// nothing to do, while a change to 2 fails with -1. The shell's state is global, so it is reset
// before and after.
TEST(DisplayOrientation, DesktopAnswers) {
  KRResetShell();
  EXPECT_EQ(KRCanRotateDisplay(), 0);
  EXPECT_EQ(KRGetDisplayOrientation(), 1);
  EXPECT_EQ(KRSetDisplayOrientation(1, 0), 0);
  EXPECT_EQ(KRSetDisplayOrientation(7, 0), 2);
  EXPECT_EQ(KRSetDisplayOrientation(2, 1), -1);
  // Portrait size on an upright display already fits.
  EXPECT_EQ(KRAdjustDisplayOrientation(240, 320), 2);
  EXPECT_EQ(KRAdjustDisplayOrientation(240, 240), 2);
  // Landscape on an upright display: the rotation fails, so the wanted
  // mode becomes the orientation that was asked for.
  KRGetFrameworkSettings().wantedOrientation = 4;
  EXPECT_EQ(KRAdjustDisplayOrientation(320, 240), 1);
  EXPECT_EQ(KRGetLayoutWantedMode(), 4);
  KRResetShell();
}

// The desktop display is upright, and the wanted modes 1, 3 and 5 agree with that while 2 and 4 do
// not.
TEST(DisplayOrientation, CheckMatchesTheWantedMode) {
  KRResetShell();
  for (int mode : {1, 3, 5}) {
    KRSetLayoutWantedMode(mode);
    EXPECT_EQ(KRCheckDisplayOrientation(), 1) << mode;
  }
  for (int mode : {2, 4}) {
    KRSetLayoutWantedMode(mode);
    EXPECT_EQ(KRCheckDisplayOrientation(), 0) << mode;
  }
  KRResetShell();
}

// Request 0 leaves full screen and goes one level deeper, and request 2 comes back one level. Only
// the request 2 that matches the first 0 restores the earlier state.
TEST_F(ShellTest, FullScreenRequestsNestAndRestore) {
  headless->scheduleMessage(10, wm::CLOSE);
  runProgram();
  auto request = KRGetStartupRecord().fullScreenRequest;
  ASSERT_NE(request, nullptr);
  // Full screen is switched on first so that the restored state at the end differs from the one
  // the requests leave in between.
  KRSetFullScreen(1);
  request(0);
  EXPECT_EQ(KRIsFullScreen(), 0);
  request(0);
  request(2);
  EXPECT_EQ(KRIsFullScreen(), 0);  // still one level deep
  request(2);
  EXPECT_EQ(KRIsFullScreen(), 1);
}

}  // namespace
