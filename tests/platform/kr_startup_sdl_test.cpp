// The real back end, started with SDL's dummy video driver: the whole
// process life runs through it, steps frames on its 10 ms timer and ends on
// a window close with exit status 0.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "support/shell_fixture.h"

namespace {

TEST_F(ShellTest, SdlBackendRunsTheProgram) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  host::setBackend(host::makeSdlBackend());
  headless = nullptr;
  log.tickPeriod = 1;
  log.timerResult = [](size_t n) -> KRStatus {
    if (n == 5) KRCloseWindow();
    return 1;
  };
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(log.timerTicks.size(), 6u);
  EXPECT_EQ(log.count("stop"), 1);
  for (size_t i = 1; i < log.timerTicks.size(); ++i) EXPECT_GE(log.timerTicks[i], log.timerTicks[i - 1] + 1);
}

TEST(SdlBackend, PresentsFramesAndShowsMessageBoxesWithoutADisplay) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  auto b = host::makeSdlBackend();
  ASSERT_NE(b->createWindow(u"Vantelo Deluxe", u"Vantelo", [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t {
    return 0;
  }), 0u);
  std::vector<uint16_t> frame(240 * 320, 0x07E0);
  b->present(frame.data(), 240, 320, 240, KRRect{0, 0, 240, 320});
  b->present(frame.data(), 240, 320, 240, KRRect{10, 10, 20, 20});
  // No display to show it on: the first button answers.
  EXPECT_EQ(b->messageBox(u"text", u"caption", mb::YESNO), mb::IDYES);
  b->destroyWindow(host::kMainWindow);
}

// The device screen the user chose is the one the mode choice sees: the
// mode of that size is picked, whatever size the window has.
TEST(SdlBackend, TheChosenDeviceScreenIsTheOneTheModeChoiceFits) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  const KRScreenModeEntry modes[] = {
      {67, 16, 240, 240, 0}, {68, 16, 240, 320, 0}, {69, 16, 320, 240, 0}, {70, 16, 320, 320, 0},
      {74, 16, 480, 640, 0}, {75, 16, 640, 480, 0}, {90, 16, 480, 800, 0}, {91, 16, 800, 480, 0},
  };
  const struct {
    host::DeviceScreen screen;
    int mode;
  } cases[] = {{{240, 320}, 68}, {{480, 640}, 74}, {{480, 800}, 90}};
  KRSetScreenBitsPerPixel(16);
  KRSetModeAvailableFunction([](int16_t) { return 1; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    host::setBackend(host::makeSdlBackend(c.screen));
    ASSERT_NE(host::backend().createWindow(u"Vantelo Deluxe", u"Vantelo",
                                           [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; }),
              0u);
    int w = 0, h = 0;
    host::backend().clientSize(w, h);
    EXPECT_EQ(w, c.screen.width);
    EXPECT_EQ(h, c.screen.height);
    int mode = 0, row = 0;
    EXPECT_EQ(KRChooseScreenMode(int(std::size(modes)), modes, &mode, &row, nullptr, nullptr), 0);
    EXPECT_EQ(mode, c.mode);
    host::backend().destroyWindow(host::kMainWindow);
  }
  KRSetModeAvailableFunction(nullptr);
  host::setBackend(nullptr);
}

}  // namespace
