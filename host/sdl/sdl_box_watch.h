// The system's message box outlives no program. On X11 SDL shows the box
// from a child process of its own and waits for it; should the program end
// meanwhile (killed, or its display gone) nothing would wait for that child
// any more and the box would stay on the screen. While a box waits, a
// watcher process notes the children of the showing thread and, when the
// program ends before the box is done, ends them.
#pragma once

#include <sys/types.h>

namespace host {

class BoxWatch {
 public:
  // Starts the watcher for boxes shown from the calling thread.
  BoxWatch();
  // The box is done: the watcher ends without touching anything.
  ~BoxWatch();
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  // The watcher's process id; 0 when none could be started.
  pid_t watcher() const { return watcher_; }

 private:
  pid_t watcher_ = 0;
  int done_ = -1;  // the write end of the pipe that tells the watcher
};

}  // namespace host
