// The application object: its start and stop sequences, the frame step and
// drawing, system events and the hooks that reach it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_hooks.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"

namespace {

// Set only while the fixture is up. The overrides below push through it without a null check, so a
// TestApp may be stepped or drawn only between SetUp and TearDown.
std::vector<std::string>* gOrder = nullptr;

// Stands in for the real user interface and writes its calls into the same list as the ticks,
// which makes their order comparable. The overrides do not call the base, so no form is processed
// or drawn.
class RecordingUI : public CKRFUI {
 public:
  explicit RecordingUI(CKRFObject* parent) : CKRFUI(parent) {}
  void processClosedForms() override { gOrder->push_back("forms"); }
  void drawForms() override { gOrder->push_back("draw"); }
  int handleSystemEvent(KRFWindowMessage*) override {
    gOrder->push_back("ui-event");
    return 2;
  }
  void setActiveAll(int active) override { gOrder->push_back(active ? "ui-active" : "ui-inactive"); }
};

const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};
KRFLayoutTable gTable;

class TestApp : public CKRFApplication {
 public:
  int getScreenModes(const KRScreenModeEntry** table) override {
    *table = kModes;
    return 1;
  }
  // A null table is how the tests make start() fail after a mode has been found; any code but 68
  // gives null too.
  const KRFLayoutTable* selectScreenMode(uint16_t code) override { return code == 68 && haveTable ? &gTable : nullptr; }
  // The base start makes ui_, so the exchange can come only after it has succeeded. The old object
  // is shut down before it is deleted, and the recorder is given this application as its parent.
  KRStatus start() override {
    KRStatus st = CKRFApplication::start();
    if (st == 0) {
      ui_->shutdown();
      delete ui_;
      ui_ = new RecordingUI(this);
    }
    return st;
  }
  int tick() override {
    gOrder->push_back("tick");
    return tickAnswer;
  }
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  bool haveTable = true;
  int tickAnswer = 0;
  std::vector<std::string> reports;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    // The pointer is taken before the move, as the back end then belongs to the host. It must not
    // be used after TearDown sets the back end to null.
    headless = b.get();
    host::setBackend(std::move(b));
    KRResetShell();
    // Every mode is said to have resources, so the choice rests on kModes; a test that wants the
    // opposite installs its own function before start().
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    ASSERT_EQ(KRStartGraphics(), 0);
    gOrder = &order;
  }
  // Graphics stops while the back end is still installed, the reverse of SetUp.
  void TearDown() override {
    gOrder = nullptr;
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }
  host::HeadlessBackend* headless = nullptr;
  std::vector<std::string> order;
};

TEST_F(ApplicationTest, StartMakesEveryServiceAndStopRemovesThem) {
  TestApp app;
  EXPECT_FALSE(app.initialised());
  ASSERT_EQ(app.start(), 0);
  EXPECT_TRUE(app.initialised());
  EXPECT_NE(app.graphics(), nullptr);
  EXPECT_NE(app.audioManager(), nullptr);
  EXPECT_NE(app.metrics(), nullptr);
  EXPECT_NE(app.resourceManager(), nullptr);
  EXPECT_NE(app.userInterface(), nullptr);
  EXPECT_EQ(gKRFLayoutTable, &gTable);
  EXPECT_EQ(app.classRegistry().count(), 14u);
  EXPECT_NE(app.classRegistry().find("gdtDvdr"), nullptr);
  // Services find the application above them.
  EXPECT_EQ(app.graphics()->findAncestor(kKRFTypeApplication), &app);
  EXPECT_EQ(app.stop(), 0);
  EXPECT_EQ(app.graphics(), nullptr);
  EXPECT_EQ(app.userInterface(), nullptr);
  EXPECT_EQ(app.stop(), 0);  // a second stop is harmless
}

TEST_F(ApplicationTest, StartChoosesTheScreenModeOfTheWindow) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  EXPECT_EQ(app.graphics()->getModeCode(), 68);
  EXPECT_EQ(KRGetScreenPlane()->width, 240);
  EXPECT_EQ(KRGetScreenPlane()->height, 320);
}

TEST_F(ApplicationTest, NoScreenModeWithResourcesFailsStart) {
  KRSetModeAvailableFunction([](int16_t) { return 0; });
  TestApp app;
  EXPECT_EQ(app.start(), kKRErrQuitting);
  // The graphics service reports the failure where it happens, then start.
  ASSERT_EQ(app.reports.size(), 2u);
  // rfind with position 0 is a starts-with test; it leaves the place within the graphics service
  // open, while the status and the application's own report are fixed.
  EXPECT_EQ(app.reports[0].rfind(".\\krf_graphics:", 0), 0u) << app.reports[0];
  EXPECT_TRUE(app.reports[0].ends_with(":-11")) << app.reports[0];
  EXPECT_EQ(app.reports[1], ".\\krf_application:128:-11");
}

TEST_F(ApplicationTest, MissingLayoutTableFailsStartAtItsLine) {
  TestApp app;
  app.haveTable = false;
  EXPECT_EQ(app.start(), -1);
  EXPECT_FALSE(app.initialised());
  ASSERT_EQ(app.reports.size(), 1u);
  // The report names a later place than the one for a missing mode: the mode was accepted and only
  // its table was missing.
  EXPECT_EQ(app.reports[0], ".\\krf_application:133:-1");
}

TEST_F(ApplicationTest, StepBeforeStartDoesNothing) {
  TestApp app;
  EXPECT_EQ(app.step(), 1);
  app.drawFrame();
  EXPECT_TRUE(order.empty());
}

TEST_F(ApplicationTest, FrameIsTickThenFormsThenDraw) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  EXPECT_EQ(app.step(), 1);
  app.drawFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "forms", "draw"}));
}

// A frame that changed nothing presents nothing; a window that asks for
// its picture again (the redraw of a paint) is shown all of it all the same.
TEST_F(ApplicationTest, UnchangedFramesAreNotPresentedButARedrawIs) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  app.drawFrame();  // the first frame: shown whole
  const int shown = headless->presentCount();
  EXPECT_GT(shown, 0);
  app.graphics()->invalidateAll();
  app.drawFrame();
  app.graphics()->invalidateRect(10, 10, 50, 50);
  app.drawFrame();
  EXPECT_EQ(headless->presentCount(), shown);
  // redraw() raises both counters by one: the picture equals the last one shown, yet it is
  // presented.
  const int unchanged = headless->unchangedPresentCount();
  app.redraw();
  EXPECT_EQ(headless->presentCount(), shown + 1);
  EXPECT_EQ(headless->unchangedPresentCount(), unchanged + 1);
  app.drawFrame();  // the redraw left a full redraw behind: unchanged, not shown
  EXPECT_EQ(headless->presentCount(), shown + 1);
}

TEST_F(ApplicationTest, TickAnsweringOneSkipsTheFormsButStillDraws) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  app.tickAnswer = 1;
  EXPECT_EQ(app.step(), 1);
  app.drawFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "draw"}));
}

TEST_F(ApplicationTest, QuitRequestClosesTheWindowAndDrawsNothing) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  app.requestQuit();
  EXPECT_TRUE(app.isQuitting());
  // The step ends before the tick, as the empty list shows, and drawFrame() then draws nothing.
  EXPECT_EQ(app.step(), kKRErrQuitting);
  app.drawFrame();
  EXPECT_TRUE(order.empty());
}

TEST_F(ApplicationTest, FocusGainedCancelsAPendingQuit) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  app.requestQuit();
  KRFWindowMessage focus{host::kMainWindow, wm::SETFOCUS, 0, 0};
  // A quit is only a request until a step acts on it, so the focus message still has time to
  // withdraw it and the step goes on with 1.
  EXPECT_EQ(app.handleSystemEvent(&focus), 2);
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(app.step(), 1);
}

TEST_F(ApplicationTest, SizeChangingOneDimensionNeverRequestsARestart) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  KRSetFullScreen(1);
  // 240 by 400 differs from the 240 by 320 mode in height alone; the 0 by 0 size after it asks for
  // no restart either.
  KRFWindowMessage size{host::kMainWindow, wm::SIZE, 0, wm::makeLParam(240, 400)};
  app.handleSystemEvent(&size);
  EXPECT_FALSE(app.restartRequested());
  KRFWindowMessage none{host::kMainWindow, wm::SIZE, 0, wm::makeLParam(0, 0)};
  app.handleSystemEvent(&none);
  EXPECT_FALSE(app.restartRequested());
}

TEST_F(ApplicationTest, RestartRebuildsTheServices) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  app.requestRestart();
  EXPECT_EQ(app.step(), 1);
  EXPECT_FALSE(app.restartRequested());
  EXPECT_TRUE(app.initialised());
}

TEST_F(ApplicationTest, DeactivationReachesEveryForm) {
  TestApp app;
  ASSERT_EQ(app.start(), 0);
  EXPECT_EQ(app.setActive(0), 2);
  EXPECT_EQ(app.setActive(1), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"ui-inactive", "ui-active"}));
}

TEST(KRFScale, DivisionRoundsByTheRuleOfN) {
  EXPECT_EQ(KRFScaleFromUnits(128)(-1), -1);  // a shift rounds down
  EXPECT_EQ(KRFScaleFromUnits(117)(-1), 0);   // a division truncates
  // -65 >> 6 is -2, where a division by 64 would give -1; the next line divides, so -87 / 86 gives
  // -1.
  EXPECT_EQ(KRFScaleFromUnits(64)(-65), -2);
  EXPECT_EQ(KRFScaleFromUnits(86)(-87), -1);
  EXPECT_EQ(KRFScaleToUnits(86)(240), 20640);
  EXPECT_EQ(KRFScaleFromUnits(26)(20800), 800);
  EXPECT_EQ(KRFScaleToUnits(100), nullptr);
  for (int n : {128, 117, 99, 94, 86, 64, 59, 45, 43, 35, 32, 26, 20}) {
    ASSERT_NE(KRFScaleToUnits(n), nullptr) << n;
    // 123 * n divides by n without a remainder, so both rounding rules must give 123 back.
    EXPECT_EQ(KRFScaleFromUnits(n)(KRFScaleToUnits(n)(123)), 123) << n;
  }
}

// The hooks with the framework installed: the platform's timer reaches the
// application's step and drawing.
TestApp* gMade = nullptr;
// The framework asks for the object through this function and deletes it at the stop; gMade is
// good for comparing only until then.
CKRFApplication* makeTestApp() { return gMade = new TestApp; }

TEST_F(ApplicationTest, HooksMakeStepAndDeleteTheApplication) {
  KRFSetProgram({nullptr, &makeTestApp});
  EXPECT_EQ(AppOnTimer(), 1);  // no application yet
  EXPECT_EQ(AppOnWindowMessage(nullptr), 2);
  ASSERT_EQ(AppOnStart(), 0);
  ASSERT_EQ(KRFGetApplication(), gMade);
  EXPECT_EQ(KRIsFullScreen(), 1);
  EXPECT_EQ(AppOnTimer(), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "forms", "draw"}));
  EXPECT_EQ(AppOnStop(), 0);
  EXPECT_EQ(KRFGetApplication(), nullptr);
  EXPECT_EQ(KRIsFullScreen(), 0);
  EXPECT_EQ(AppOnStop(), 0);
  KRFSetProgram({nullptr, nullptr});
  // With no function to make an application, the start reports it as a lack of memory.
  EXPECT_EQ(AppOnStart(), kKRErrNoMemory);
}

}  // namespace
