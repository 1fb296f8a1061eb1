// A stop signal ends the program through its orderly stop: the window
// closes as with Esc, the application stops once and the settings are
// written.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "support/shell_fixture.h"

namespace {

TEST_F(ShellTest, StopSignalClosesTheWindowAndStopsInOrder) {
  host::installStopSignals();
  log.tickPeriod = 1;
  log.timerResult = [](size_t n) -> KRStatus {
    if (n == 3) raise(SIGTERM);
    return 1;
  };
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(log.timerTicks.size(), 4u) << "no frame steps after the signal";
  EXPECT_EQ(log.count("stop"), 1);
  EXPECT_FALSE(headless->windowExists());
  EXPECT_LT(headless->nowMs(), 1000u) << "closed by the signal, not by the run limit";
  bool written = false;
  for (const auto& e : std::filesystem::directory_iterator(temp.path())) written |= e.path().extension() == ".pdb";
  EXPECT_TRUE(written) << "the settings database is written at the stop";
  EXPECT_TRUE(headless->messageBoxes().empty());
}

}  // namespace
