// The real back end, started with SDL's dummy video driver: the whole
// process life runs through it, steps frames on its 10 ms timer and ends on
// a window close with exit status 0.
#include <gtest/gtest.h>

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

}  // namespace
