/*
 * Runs the program's window, messages, timers and picture without a display, on a virtual clock.
 * When no message is posted, getMessage moves the clock straight to the next scripted message or
 * timer, up to a run limit. Sent messages, presented frames and message boxes are recorded, and
 * answers to the boxes can be queued beforehand. Timers and most messages depend on the one window
 * that createWindow makes.
 */
#include "host/headless/headless_backend.h"

#include <algorithm>

namespace host {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() {
  // Outputs belong to their callers and may live longer than the back end; detaching keeps their
  // destructors from calling back into it.
  for (HeadlessAudioOutput* o : outputs_) o->detach();
}

void HeadlessBackend::forgetAudio(HeadlessAudioOutput* a) {
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), a), outputs_.end());
  // The latest of the remaining outputs becomes the current one.
  if (audio_ == a) audio_ = outputs_.empty() ? nullptr : outputs_.back();
}

KRWindow HeadlessBackend::createWindow(const std::u16string& className, const std::u16string& title,
                                       WindowProc proc) {
  if (failWindow_) return 0;
  className_ = className;
  title_ = title;
  proc_ = proc;
  window_ = kMainWindow;
  // Sent after the handle and procedure are stored, so the handler can already use the window, for
  // example to set a timer.
  sendMessage(window_, wm::CREATE, 0, 0);
  return window_;
}

void HeadlessBackend::showWindow(KRWindow window) {
  if (window != window_ || !window_ || shown_) return;
  shown_ = true;
  // These are posted, not sent, so they reach the program through getMessage in this order; shown_
  // keeps a second call from repeating them.
  postMessage({window_, wm::SIZE, 0, wm::makeLParam(width_, height_)});
  postMessage({window_, wm::ACTIVATE, wm::WA_ACTIVE, 0});
  postMessage({window_, wm::SETFOCUS, 0, 0});
  postMessage({window_, wm::ENABLE, 1, 0});
  postMessage({window_, wm::PAINT, 0, 0});
}

void HeadlessBackend::destroyWindow(KRWindow window) {
  if (window != window_ || !window_) return;
  // Sent while the window is still valid. The timers are cleared afterwards, which also drops one
  // set by the handler.
  sendMessage(window_, wm::DESTROY, 0, 0);
  timers_.clear();
  window_ = 0;
  shown_ = false;
}

void HeadlessBackend::bringToFront(KRWindow window) {
  if (window == window_) foreground_ = true;
}

intptr_t HeadlessBackend::sendMessage(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  delivered_.push_back({window, message, wParam, lParam});
  return Backend::sendMessage(window, message, wParam, lParam);
}

void HeadlessBackend::scheduleMessage(uint64_t atMs, uint32_t message, uint32_t wParam, uint32_t lParam) {
  // The sequence number keeps messages for the same moment in the order they were scheduled.
  scheduled_.push_back({atMs, seq_++, {kMainWindow, message, wParam, lParam}});
  std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.atMs != b.atMs ? a.atMs < b.atMs : a.seq < b.seq;
  });
}

bool HeadlessBackend::getMessage(Message& out) {
  for (;;) {
    if (popPosted(out)) return true;
    // Tested after the posted queue, so messages already waiting are delivered before the quit.
    if (quitPosted_) {
      quitPosted_ = false;
      return false;
    }
    // The next event in virtual time: a scripted message or a due timer.
    uint64_t next = UINT64_MAX;
    const Timer* timer = nullptr;
    uint32_t timerId = 0;
    for (auto& [id, t] : timers_) {
      if (t.dueMs < next) {
        next = t.dueMs;
        timer = &t;
        timerId = id;
      }
    }
    // At equal times the scripted message goes before the timer, which stays due for the next
    // call.
    bool scripted = !scheduled_.empty() && scheduled_.front().atMs <= next;
    if (scripted) next = scheduled_.front().atMs;

    if (next == UINT64_MAX || next > runLimitMs_) {
      // Nothing more will happen before the run limit: close the window,
      // then give up with the quit message.
      if (nowMs_ < runLimitMs_) nowMs_ = runLimitMs_;
      // The close message is given once, so the program can shut down in its usual way; if the
      // limit is met again, the loop ends with code -1.
      if (!limitClosed_ && window_) {
        limitClosed_ = true;
        out = {window_, wm::CLOSE, 0, 0};
        return true;
      }
      quitCode_ = -1;
      return false;
    }
    // An event that is already late leaves the clock alone, so time does not run backward.
    if (next > nowMs_) nowMs_ = next;
    if (scripted) {
      out = scheduled_.front().m;
      out.window = window_ ? window_ : kMainWindow;
      scheduled_.erase(scheduled_.begin());
      return true;
    }
    // The next due time is at least 1 ms past now, so a timer cannot hold the clock at one moment:
    // due at 100 with period 10 and met on time, it is next due at 110.
    Timer& t = timers_[timerId];
    (void)timer;
    // Like a real timer, a late timer fires once and then keeps its period
    // from now.
    t.dueMs = std::max(t.dueMs + t.periodMs, nowMs_ + 1);
    out = {window_, wm::TIMER, timerId, 0};
    return true;
  }
}

void HeadlessBackend::setTimer(KRWindow window, uint32_t id, uint32_t ms) {
  if (window != window_ || !window_) return;
  // A zero period becomes 1 ms. Setting an id again replaces its period and due time.
  if (ms == 0) ms = 1;
  timers_[id] = {ms, nowMs_ + ms};
}

void HeadlessBackend::killTimer(KRWindow window, uint32_t id) {
  (void)window;
  timers_.erase(id);
}

uint32_t HeadlessBackend::timerPeriodMs(uint32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second.periodMs;
}

void HeadlessBackend::present(const uint16_t* pixels, int width, int height, int pitchPixels,
                              const KRRect& rect) {
  if (!pixels || width <= 0 || height <= 0) return;
  // A new size starts from an all-zero frame, so the parts outside the rectangle hold nothing from
  // the old picture.
  if (frame_.width != width || frame_.height != height) {
    frame_.width = width;
    frame_.height = height;
    frame_.pixels.assign(size_t(width) * height, 0);
  }
  // The rectangle is clipped to the picture: x -5 with width 20 copies columns 0 to 14.
  int x0 = std::max<int>(rect.x, 0), y0 = std::max<int>(rect.y, 0);
  int x1 = std::min<int>(rect.x + rect.width, width), y1 = std::min<int>(rect.y + rect.height, height);
  bool changed = false;
  for (int y = y0; y < y1; ++y) {
    const uint16_t* from = pixels + size_t(y) * pitchPixels;
    auto to = frame_.pixels.begin() + size_t(y) * width;
    // Rows are compared only until the first difference; from there on they are copied without a
    // test, since the frame already counts as changed.
    if (!changed && std::equal(from + x0, from + x1, to + x0)) continue;
    changed = true;
    std::copy(from + x0, from + x1, to + x0);
  }
  ++presents_;
  if (!changed) ++unchangedPresents_;
}

int HeadlessBackend::messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
  boxes_.push_back({text, caption, flags});
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  // With no answer queued, the low four bits of the flags pick the reply: yes for a yes/no box, OK
  // otherwise.
  return (flags & 0xF) == mb::YESNO ? mb::IDYES : mb::IDOK;
}

}  // namespace host
