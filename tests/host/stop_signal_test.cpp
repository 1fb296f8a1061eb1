// Stop signals: the first becomes one window close in the back end's
// message queue, a waiting back end wakes for it, and a second signal ends
// the process at once (in a child process).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "support/temp_dir.h"

namespace {

TEST(StopSignals, EachOfTheThreeBecomesOneWindowClose) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    host::installStopSignals();
    host::HeadlessBackend b;
    ASSERT_NE(b.createWindow(u"Vantelo Deluxe", u"Vantelo",
                             [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; }),
              0u);
    b.setRunLimitMs(1000);
    raise(sig);
    host::Message m;
    ASSERT_TRUE(b.getMessage(m)) << sig;
    EXPECT_EQ(m.message, wm::CLOSE) << sig;
    EXPECT_EQ(b.nowMs(), 0u) << "the close comes at once";
    // Only one close: what follows is the run limit's own close, a second later.
    ASSERT_TRUE(b.getMessage(m));
    EXPECT_EQ(b.nowMs(), 1000u);
    EXPECT_FALSE(host::takeStopRequest());
  }
}

TEST(StopSignals, NoWindowKeepsTheRequestForTheWindowToCome) {
  host::installStopSignals();
  raise(SIGTERM);
  host::HeadlessBackend b;
  b.setRunLimitMs(10);
  host::Message m;
  // No window yet: the run limit ends the loop and the request waits.
  EXPECT_FALSE(b.getMessage(m));
  EXPECT_TRUE(host::takeStopRequest());
  EXPECT_FALSE(host::takeStopRequest());
}

// The real back end, waiting with no timer at all, wakes for the signal.
TEST(StopSignals, WakeTheSdlBackendWaitingForEvents) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  host::installStopSignals();
  auto b = host::makeSdlBackend();
  ASSERT_NE(b->createWindow(u"Vantelo Deluxe", u"Vantelo",
                            [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; }),
            0u);
  const pid_t self = getpid();
  std::thread later([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(self, SIGTERM);
  });
  host::Message m;
  ASSERT_TRUE(b->getMessage(m));
  later.join();
  EXPECT_EQ(m.message, wm::CLOSE);
  b->destroyWindow(host::kMainWindow);
}

TEST(StopSignals, ASecondSignalEndsTheProcessAtOnce) {
  for (int second : {SIGTERM, SIGINT}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      host::installStopSignals();
      raise(SIGHUP);  // the first only asks
      if (!host::takeStopRequest()) _exit(3);
      raise(second);
      _exit(4);  // not reached: the second ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), second);
  }
}

}  // namespace
