// The system's message box outlives no program: a process started by the
// showing thread while the watch stands (as SDL starts the box on X11)
// ends when the program is killed while it waits; children the thread had
// before are left alone, and a box done in time is not touched.
#include "host/sdl/sdl_box_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Whether the process still runs (a zombie waiting for its reaper counts
// as ended).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (running(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

[[noreturn]] void waitForever() {
  for (;;) pause();
}

struct Started {
  pid_t older = 0, box = 0;
};

// A program that has a child, then shows a box under a watch: the box
// waits for ever (or, when `done`, ends at once and the watch is left).
pid_t startProgram(bool done, Started& started) {
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t program = fork();
  if (program == 0) {
    close(report[0]);
    Started s;
    s.older = fork();
    if (s.older == 0) waitForever();
    {
      host::BoxWatch watch;
      s.box = fork();
      if (s.box == 0) {
        if (done) _exit(0);
        waitForever();
      }
      if (done) waitpid(s.box, nullptr, 0);
      // Long enough for the watcher to have seen the box.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (write(report[1], &s, sizeof s) != sizeof s) _exit(1);
      if (!done) waitForever();
    }
    waitForever();
  }
  close(report[1]);
  ssize_t n = read(report[0], &started, sizeof started);
  close(report[0]);
  return n == sizeof started ? program : -1;
}

void endProgram(pid_t program) {
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
}

TEST(BoxWatch, AWaitingBoxEndsWithTheProgramAndOtherChildrenStay) {
  Started s;
  const pid_t program = startProgram(false, s);
  ASSERT_GT(program, 0);
  ASSERT_TRUE(running(s.box));
  endProgram(program);
  EXPECT_TRUE(endsWithin(s.box, std::chrono::seconds(5)));
  EXPECT_TRUE(running(s.older));
  kill(s.older, SIGKILL);
  if (running(s.box)) kill(s.box, SIGKILL);
}

TEST(BoxWatch, AProgramThatGoesOnAfterItsBoxKeepsItsChildren) {
  Started s;
  const pid_t program = startProgram(true, s);
  ASSERT_GT(program, 0);
  // The box was done; the program goes on, and ends later.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(running(s.older));
  endProgram(program);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(running(s.older));
  kill(s.older, SIGKILL);
}

}  // namespace
