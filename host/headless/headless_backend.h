// The headless back end: the same interface as the real one, driven by tests.
// Time is a virtual clock that only moves when the test (or the message loop
// waiting for its next timer) moves it; messages are scripted at virtual
// times; presented frames are kept in memory; message boxes are recorded and
// answered from a script; audio is pumped by hand.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "host/host.h"
#include "host/headless/headless_audio.h"

namespace host {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;
  const char* name() const override { return "headless"; }

  uint32_t ticks() override { return uint32_t(nowMs_ / 10); }
  void sleepTicks(uint32_t t) override { nowMs_ += uint64_t(t) * 10; }

  uint16_t deviceType() const override { return deviceType_; }
  uint16_t userLanguageId() const override { return language_; }

  KRWindow createWindow(const std::u16string& className, const std::u16string& title,
                        WindowProc proc) override;
  void showWindow(KRWindow window) override;
  void destroyWindow(KRWindow window) override;
  bool isForeground(KRWindow window) const override { return window == window_ && window_ && foreground_; }
  void bringToFront(KRWindow window) override;
  void clientSize(int& width, int& height) const override {
    width = width_;
    height = height_;
  }

  bool getMessage(Message& out) override;
  intptr_t sendMessage(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam) override;
  void setTimer(KRWindow window, uint32_t id, uint32_t ms) override;
  void killTimer(KRWindow window, uint32_t id) override;

  void present(const uint16_t* pixels, int width, int height, int pitchPixels, const KRRect& rect) override;
  int messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) override;
  std::unique_ptr<AudioOutput> openAudio(const AudioFormat& format, AudioCallback callback, void* user) override;
  std::unique_ptr<Font> openFont(const FontRequest& request) override;

  // --- What tests set and read ---

  // Virtual clock in milliseconds.
  uint64_t nowMs() const { return nowMs_; }
  void setNowMs(uint64_t ms) { nowMs_ = ms; }
  void advanceMs(uint64_t ms) { nowMs_ += ms; }

  void setDeviceType(uint16_t t) { deviceType_ = t; }
  void setLanguageId(uint16_t id) { language_ = id; }
  void setClientSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void setForeground(bool f) { foreground_ = f; }
  // When set, createWindow fails.
  void failWindowCreation(bool fail) { failWindow_ = fail; }

  // Delivers a message to the main window once the clock reaches atMs
  // (scripted messages come in time order, before a timer due at the same
  // time).
  void scheduleMessage(uint64_t atMs, uint32_t message, uint32_t wParam = 0, uint32_t lParam = 0);
  // The message loop posts WM_CLOSE once the clock passes this time, and ends
  // with the quit message when the program still runs a second later, so a
  // test run always ends. Default 60 s.
  void setRunLimitMs(uint64_t ms) { runLimitMs_ = ms; }

  // Messages the window procedure saw, in order (message numbers).
  const std::vector<Message>& delivered() const { return delivered_; }
  bool windowExists() const { return window_ != 0; }
  bool windowShown() const { return shown_; }
  const std::u16string& windowTitle() const { return title_; }
  const std::u16string& windowClass() const { return className_; }
  bool timerActive(uint32_t id) const { return timers_.count(id) != 0; }
  uint32_t timerPeriodMs(uint32_t id) const;

  // The last presented frame (device-sized RGB565, tightly packed).
  struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  };
  const Frame& frame() const { return frame_; }
  int presentCount() const { return presents_; }
  // Presents after which the frame was the same as before them.
  int unchangedPresentCount() const { return unchangedPresents_; }

  struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    uint32_t flags;
  };
  const std::vector<RecordedBox>& messageBoxes() const { return boxes_; }
  // Answers given to the next message boxes, in order; when the script is
  // empty a box answers OK (or Yes for a Yes/No box).
  void scriptMessageBoxAnswer(int answer) { answers_.push_back(answer); }

  // The audio output opened last, pumped by tests.
  HeadlessAudioOutput* audio() const { return audio_; }
  void forgetAudio(HeadlessAudioOutput* a);
  // When set, openAudio answers with the null output, as on a machine
  // without a sound device.
  void setAudioUnavailable(bool u) { audioUnavailable_ = u; }

 private:
  struct Timer {
    uint32_t periodMs;
    uint64_t dueMs;
  };
  struct Scheduled {
    uint64_t atMs;
    uint64_t seq;
    Message m;
  };

  uint64_t nowMs_ = 0;
  uint16_t deviceType_ = 0x305;
  uint16_t language_ = 0x0409;
  int width_ = 240;
  int height_ = 320;
  bool foreground_ = true;
  bool failWindow_ = false;
  bool shown_ = false;
  std::u16string className_, title_;
  std::map<uint32_t, Timer> timers_;
  std::vector<Scheduled> scheduled_;
  uint64_t seq_ = 0;
  uint64_t runLimitMs_ = 60000;
  bool limitClosed_ = false;
  std::vector<Message> delivered_;
  Frame frame_;
  int presents_ = 0;
  int unchangedPresents_ = 0;
  std::vector<RecordedBox> boxes_;
  std::deque<int> answers_;
  HeadlessAudioOutput* audio_ = nullptr;
  std::vector<HeadlessAudioOutput*> outputs_;  // every output still open
  bool audioUnavailable_ = false;

};

}  // namespace host
