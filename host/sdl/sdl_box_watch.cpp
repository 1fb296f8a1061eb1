#include "host/sdl/sdl_box_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

constexpr int kMostChildren = 16;
constexpr int kLookEveryMs = 20;

volatile sig_atomic_t gProgramEnded = 0;
extern "C" void onProgramEnded(int) { gProgramEnded = 1; }

// Appends a decimal number to a path being built; only what a child of a
// forked process may use.
char* appendNumber(char* out, long n) {
  char digits[24];
  int k = 0;
  do {
    digits[k++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 24);
  while (k > 0) *out++ = digits[--k];
  return out;
}

char* appendText(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// Builds "/proc/<program>/task/<thread>/children".
void childrenPath(char* path, pid_t program, long thread) {
  char* p = appendText(path, "/proc/");
  p = appendNumber(p, program);
  p = appendText(p, "/task/");
  p = appendNumber(p, thread);
  p = appendText(p, "/children");
  *p = 0;
}

// Adds the children the file names to the list (none twice, not `self`).
void readChildren(const char* path, pid_t self, pid_t* list, int& count) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  long value = 0;
  bool inNumber = false;
  for (ssize_t i = 0; i <= n; ++i) {
    const bool digit = i < n && buffer[i] >= '0' && buffer[i] <= '9';
    if (digit) {
      value = value * 10 + (buffer[i] - '0');
      inNumber = true;
      continue;
    }
    if (inNumber && pid_t(value) != self) {
      bool known = false;
      for (int k = 0; k < count; ++k) known = known || list[k] == pid_t(value);
      if (!known && count < kMostChildren) list[count++] = pid_t(value);
    }
    value = 0;
    inNumber = false;
  }
}

// The watcher's life: it runs in a child of the forking process, so it
// uses system calls only. The children the thread had before the box are
// not the box's.
[[noreturn]] void watch(pid_t program, long thread, int done, const pid_t* before, int beforeCount) {
  // The terminal's signals are the program's to handle.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  struct sigaction ended {};
  ended.sa_handler = onProgramEnded;
  sigaction(SIGUSR1, &ended, nullptr);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGUSR1);
  if (getppid() != program) gProgramEnded = 1;

  char path[96];
  childrenPath(path, program, thread);
  pid_t seen[kMostChildren];
  int count = 0;
  for (int k = 0; k < beforeCount; ++k) seen[count++] = before[k];
  const pid_t self = getpid();
  while (!gProgramEnded) {
    // The showing thread's children: the box (and this watcher).
    readChildren(path, self, seen, count);
    pollfd wait{done, POLLIN, 0};
    const int ready = poll(&wait, 1, kLookEveryMs);
    if (ready > 0) {
      char byte = 0;
      // The box is done: nothing to end. Without word from the program
      // (the pipe closed), it is gone.
      const ssize_t got = read(done, &byte, 1);
      if (got == 1) _exit(0);
      if (got == 0) gProgramEnded = 1;
    }
  }
  // The program ended while the box waited: its box goes with it.
  for (int k = beforeCount; k < count; ++k) kill(seen[k], SIGKILL);
  _exit(0);
}

}  // namespace

BoxWatch::BoxWatch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t program = getpid();
  const long thread = syscall(SYS_gettid);
  char path[96];
  childrenPath(path, program, thread);
  pid_t before[kMostChildren];
  int beforeCount = 0;
  readChildren(path, program, before, beforeCount);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[1]);
    watch(program, thread, fds[0], before, beforeCount);
  }
  close(fds[0]);
  if (child < 0) {
    close(fds[1]);
    return;
  }
  watcher_ = child;
  done_ = fds[1];
}

BoxWatch::~BoxWatch() {
  if (!watcher_) return;
  const char byte = 'd';
  ssize_t written;
  do written = write(done_, &byte, 1);
  while (written < 0 && errno == EINTR);
  close(done_);
  if (written != 1) kill(watcher_, SIGKILL);
  while (waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace host
