// The real back end: one SDL2 window that shows the device screen, enlarged
// to fill it (sdl_view.h).
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdl_view.h"

namespace host {

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(DeviceScreen screen = {});
  ~SdlBackend() override;
  const char* name() const override { return "sdl"; }
  // False when SDL's video could not start.
  bool ok() const { return videoOk_; }
  // The window system's connection is gone: from here on nothing of the
  // window, its renderer or its events is touched again.
  void loseDisplay();

  uint32_t ticks() override;
  void sleepTicks(uint32_t t) override;

  KRWindow createWindow(const std::u16string& className, const std::u16string& title,
                        WindowProc proc) override;
  void showWindow(KRWindow window) override;
  void destroyWindow(KRWindow window) override;
  bool isForeground(KRWindow window) const override { return window == window_ && window_ && focused_; }
  void bringToFront(KRWindow window) override;
  void clientSize(int& width, int& height) const override;
  void screenSize(int& width, int& height) const override;

  bool getMessage(Message& out) override;
  void setTimer(KRWindow window, uint32_t id, uint32_t ms) override;
  void killTimer(KRWindow window, uint32_t id) override;

  void present(const uint16_t* pixels, int width, int height, int pitchPixels, const KRRect& rect) override;
  int messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) override;
  std::u16string compositionText() const override { return composition_; }
  std::unique_ptr<AudioOutput> openAudio(const AudioFormat& format, AudioCallback callback, void* user) override;
  std::unique_ptr<Font> openFont(const FontRequest& request) override;

 protected:
  void wake() override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    uint32_t periodMs;
    Clock::time_point due;
  };
  void translate(const SDL_Event& e);
  void post(uint32_t message, uint32_t wParam, uint32_t lParam) { posted_.push_back({window_, message, wParam, lParam}); }
  // The view of the device screen in the window as it is now, in window
  // coordinates (for the pointer) or in the renderer's pixels (for drawing).
  WindowView windowView() const;
  WindowView outputView() const;
  // Draws the device screen's texture into the window and shows it.
  void showPicture();
  // Waits until the deadline (or for good when it is max) or until an event
  // or a wake-up comes.
  void waitUntil(Clock::time_point deadline);

  // The device screen, whatever size the window has.
  DeviceScreen screen_;
  bool videoOk_ = false;
  std::atomic<bool> lost_{false};
  Clock::time_point start_;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  bool shown_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  std::u16string composition_;  // the input method's text being composed
  bool composing_ = false;
  uint32_t mouseButtons_ = 0;
  std::map<uint32_t, Timer> timers_;
  uint32_t wakeEvent_ = 0;
  // Whether the video driver's event wait sleeps until an event comes; SDL
  // polls every millisecond for the others, so the back end then sleeps to
  // the next deadline itself.
  bool driverWaits_ = false;
  std::mutex wakeMutex_;
  std::condition_variable wakeSignal_;
  bool woken_ = false;
};

}  // namespace host
