#include "host/sdl/sdl_backend.h"

#include "host/sdl/sdl_box_watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <dlfcn.h>
#include <thread>

namespace host {

namespace {

// The longest line of a system message box: its font is some 7 pixels
// wide, so a box of such lines fits a 480-pixel screen.
constexpr size_t kMessageBoxColumns = 56;

// Video drivers whose event wait sleeps in the system until input comes.
bool driverWaitsForEvents(const char* driver) {
  if (!driver) return false;
  for (const char* d : {"x11", "wayland", "windows", "cocoa"})
    if (std::strcmp(driver, d) == 0) return true;
  return false;
}

// SDL key codes to the handheld's virtual-key codes; 0 for keys it lacks.
uint16_t virtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return uint16_t('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return uint16_t('0' + (k - SDLK_0));
  // F10 and the Menu key open and close the program's menus.
  if (k == SDLK_F10 || k == SDLK_APPLICATION || k == SDLK_MENU) return vk::MENU_KEY;
  if (k >= SDLK_F1 && k <= SDLK_F12) return uint16_t(vk::F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return vk::BACK;
    case SDLK_TAB: return vk::TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::RETURN;
    case SDLK_ESCAPE: return vk::ESCAPE;
    case SDLK_SPACE: return vk::SPACE;
    case SDLK_PAGEUP: return vk::PRIOR;
    case SDLK_PAGEDOWN: return vk::NEXT;
    case SDLK_END: return vk::END;
    case SDLK_HOME: return vk::HOME;
    case SDLK_LEFT: return vk::LEFT;
    case SDLK_UP: return vk::UP;
    case SDLK_RIGHT: return vk::RIGHT;
    case SDLK_DOWN: return vk::DOWN;
    case SDLK_INSERT: return vk::INSERT;
    case SDLK_DELETE: return vk::DEL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return vk::MENU;
    default: return 0;
  }
}

// Keys whose key-down also types a control character, as the handheld's
// message translation does.
uint16_t controlChar(uint16_t vkey) {
  switch (vkey) {
    case vk::BACK: return 8;
    case vk::TAB: return 9;
    case vk::RETURN: return 13;
    case vk::ESCAPE: return 27;
    default: return 0;
  }
}

// The back end whose X display is watched (there is one SDL video at a
// time).
std::atomic<SdlBackend*> gWatched{nullptr};

// Xlib calls this when the connection to the X server breaks (the server
// ended, the connection was cut); Xlib itself would call exit(), which
// would run exit handlers on a dead connection.
extern "C" int onXIOError(void*) {
  if (SdlBackend* b = gWatched.load()) b->loseDisplay();
  displayLost();
}

// Under the x11 video driver: Xlib's I/O error handler, taken from the
// libX11 SDL has loaded, so the program links no X library itself.
void watchXDisplay() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(&onXIOError);
  dlclose(x11);  // SDL still holds it
}

}  // namespace

void SdlBackend::loseDisplay() {
  lost_ = true;
  videoOk_ = false;
  renderer_ = nullptr;
  texture_ = nullptr;
  sdlWindow_ = nullptr;
}

SdlBackend::SdlBackend(DeviceScreen screen) : screen_(screen), start_(Clock::now()) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  videoOk_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!videoOk_) std::fprintf(stderr, "vantelo: video unavailable: %s\n", SDL_GetError());
  if (videoOk_) {
    wakeEvent_ = SDL_RegisterEvents(1);
    driverWaits_ = driverWaitsForEvents(SDL_GetCurrentVideoDriver());
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
      gWatched = this;
      watchXDisplay();
    }
  }
  setStopWaker([](void* self) { static_cast<SdlBackend*>(self)->wake(); }, this);
}

SdlBackend::~SdlBackend() {
  setStopWaker(nullptr, nullptr);
  SdlBackend* self = this;
  gWatched.compare_exchange_strong(self, nullptr);
  if (lost_) return;  // nothing of the window system answers any more
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  SDL_Quit();
}

uint32_t SdlBackend::ticks() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  return uint32_t(uint64_t(ms) / 10);
}

void SdlBackend::sleepTicks(uint32_t t) { std::this_thread::sleep_for(std::chrono::milliseconds(uint64_t(t) * 10)); }

KRWindow SdlBackend::createWindow(const std::u16string& className, const std::u16string& title, WindowProc proc) {
  (void)title;
  if (!videoOk_ || sdlWindow_) return 0;
  // On a desktop the full title (the window-class name) is the caption.
  std::string caption = toUtf8(className);
  // The window opens at the device screen times the largest whole factor
  // that fits the desktop's usable area.
  int width = screen_.width, height = screen_.height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    openingSize(screen_.width, screen_.height, usable.w, usable.h, 0, 0, width, height);
  }
  sdlWindow_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!sdlWindow_) {
    std::fprintf(stderr, "vantelo: no window: %s\n", SDL_GetError());
    return 0;
  }
  renderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::fprintf(stderr, "vantelo: no renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(sdlWindow_);
    sdlWindow_ = nullptr;
    return 0;
  }
  // Ours again, should the window's making have put SDL's in its place.
  if (gWatched.load() == this) watchXDisplay();
  proc_ = proc;
  window_ = kMainWindow;
  sendMessage(window_, wm::CREATE, 0, 0);
  return window_;
}

void SdlBackend::showWindow(KRWindow window) {
  if (window != window_ || !sdlWindow_ || shown_) return;
  shown_ = true;
  SDL_ShowWindow(sdlWindow_);
  int w, h;
  clientSize(w, h);
  post(wm::SIZE, 0, wm::makeLParam(w, h));
  post(wm::ACTIVATE, wm::WA_ACTIVE, 0);
  post(wm::SETFOCUS, 0, 0);
  post(wm::ENABLE, 1, 0);
  post(wm::PAINT, 0, 0);
}

void SdlBackend::destroyWindow(KRWindow window) {
  if (window != window_ || !sdlWindow_) return;
  sendMessage(window_, wm::DESTROY, 0, 0);
  timers_.clear();
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  SDL_DestroyWindow(sdlWindow_);
  sdlWindow_ = nullptr;
  window_ = 0;
  shown_ = false;
}

void SdlBackend::bringToFront(KRWindow window) {
  if (window == window_ && sdlWindow_) SDL_RaiseWindow(sdlWindow_);
}

// The device screen keeps its size whatever the window's is; the window
// shows it scaled.
void SdlBackend::clientSize(int& width, int& height) const {
  width = screen_.width;
  height = screen_.height;
}

WindowView SdlBackend::windowView() const {
  int w = 0, h = 0;
  if (sdlWindow_) SDL_GetWindowSize(sdlWindow_, &w, &h);
  return fitView(screen_.width, screen_.height, w, h);
}

WindowView SdlBackend::outputView() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
  return fitView(screen_.width, screen_.height, w, h);
}

void SdlBackend::screenSize(int& width, int& height) const {
  SDL_DisplayMode mode;
  int display = sdlWindow_ ? SDL_GetWindowDisplayIndex(sdlWindow_) : 0;
  if (videoOk_ && SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    clientSize(width, height);
  }
}

void SdlBackend::wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_ = true;
  }
  wakeSignal_.notify_one();
  if (!wakeEvent_ || wakeEvent_ == uint32_t(-1)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  SDL_PushEvent(&e);
}

void SdlBackend::waitUntil(Clock::time_point deadline) {
  const bool forever = deadline == Clock::time_point::max();
  if (videoOk_ && driverWaits_) {
    int waitMs = -1;
    if (!forever) {
      auto d = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      waitMs = int(std::max<int64_t>(1, (d + 999) / 1000));
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, waitMs)) translate(e);
    return;
  }
  // SDL would poll this driver every millisecond: sleep to the deadline, or
  // a tenth of a second at most, so that what the driver queues by itself
  // is still seen.
  auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(videoOk_ ? 100 : 1000));
  std::unique_lock<std::mutex> lock(wakeMutex_);
  wakeSignal_.wait_until(lock, until, [this] { return woken_; });
}

void SdlBackend::translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      post(wm::CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The device screen keeps its size; only the view changes.
          showPicture();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          post(wm::ACTIVATE, wm::WA_ACTIVE, 0);
          post(wm::SETFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          post(wm::ACTIVATE, wm::WA_INACTIVE, 0);
          post(wm::KILLFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimising stands for switching the handheld off.
          minimised_ = true;
          post(wm::POWER, 0, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          if (minimised_) {
            minimised_ = false;
            post(wm::POWER, 1, 0);
          }
          post(wm::PAINT, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          post(wm::PAINT, 0, 0);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          post(wm::CLOSE, 0, 0);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      uint16_t key = virtualKey(e.key.keysym.sym);
      if (!key) break;
      // Shift+Tab moves the focus backwards: the framework's reverse Tab,
      // which types no character.
      if (key == vk::TAB && (e.key.keysym.mod & KMOD_SHIFT)) key = vk::REVERSE_TAB;
      bool down = e.type == SDL_KEYDOWN;
      uint32_t repeat = 1, scan = uint32_t(e.key.keysym.scancode) & 0xFF;
      uint32_t lParam = repeat | (scan << 16) | (e.key.repeat ? (1u << 30) : 0) | (down ? 0 : (3u << 30));
      post(down ? wm::KEYDOWN : wm::KEYUP, key, lParam);
      if (down) {
        if (uint16_t c = controlChar(key)) post(wm::CHAR, c, lParam);
      }
      break;
    }
    case SDL_TEXTEDITING: {
      // The input method's text being composed: shown by the focused gadget
      // until it is committed or given up.
      std::u16string text = fromUtf8(e.edit.text);
      if (!text.empty()) {
        composition_ = text;
        composing_ = true;
        post(wm::IME_COMPOSITION, 0, wm::GCS_COMPSTR);
      } else if (composing_) {
        composing_ = false;
        composition_.clear();
        post(wm::IME_ENDCOMPOSITION, 0, 0);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      std::u16string text = fromUtf8(e.text.text);
      if (composing_) {
        // A committed composition: the end of the composition hands a text
        // of several characters over as a whole; one character is typed.
        composing_ = false;
        composition_ = text;
        post(wm::IME_COMPOSITION, 0, wm::GCS_COMPSTR);
        post(wm::IME_ENDCOMPOSITION, 0, 0);
        if (text.size() != 1) break;
      }
      for (char16_t c : text) post(wm::CHAR, c, 1);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      uint32_t bit = e.button.button == SDL_BUTTON_LEFT ? wm::MK_LBUTTON
                     : e.button.button == SDL_BUTTON_RIGHT ? wm::MK_RBUTTON
                                                           : 0;
      int x, y;
      const bool inside = windowView().toDevice(e.button.x, e.button.y, x, y);
      // A press on the black around the picture touches no screen; a
      // release anywhere ends what a press began.
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!inside) break;
        mouseButtons_ |= bit;
      } else {
        if (!(mouseButtons_ & bit)) break;
        mouseButtons_ &= ~bit;
      }
      if (e.button.button == SDL_BUTTON_LEFT) {
        post(e.type == SDL_MOUSEBUTTONDOWN ? wm::LBUTTONDOWN : wm::LBUTTONUP, mouseButtons_, wm::makeLParam(x, y));
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      uint32_t state = mouseButtons_;
      int x, y;
      const bool inside = windowView().toDevice(e.motion.x, e.motion.y, x, y);
      if (!inside && !state) break;  // outside the screen with nothing held
      post(wm::MOUSEMOVE, state, wm::makeLParam(x, y));
      break;
    }
    default:
      break;
  }
}

bool SdlBackend::getMessage(Message& out) {
  for (;;) {
    // A wake-up from here on ends the wait below at once; one before has
    // left its message (or its stop request) to be seen first.
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      woken_ = false;
    }
    if (popPosted(out)) return true;
    if (quitPosted_) {
      quitPosted_ = false;
      return false;
    }
    SDL_Event e;
    if (videoOk_ && SDL_PollEvent(&e)) {
      translate(e);
      continue;
    }
    // Nothing queued: a due timer, else wait for input until the next one.
    auto now = Clock::now();
    auto next = Clock::time_point::max();
    uint32_t nextId = 0;
    for (auto& [id, t] : timers_) {
      if (t.due < next) {
        next = t.due;
        nextId = id;
      }
    }
    if (next <= now) {
      Timer& t = timers_[nextId];
      t.due += std::chrono::milliseconds(t.periodMs);
      if (t.due <= now) t.due = now + std::chrono::milliseconds(t.periodMs);
      out = {window_, wm::TIMER, nextId, 0};
      return true;
    }
    if (!videoOk_ && next == Clock::time_point::max() && posted_.empty()) {
      quitCode_ = -1;
      return false;
    }
    waitUntil(next);
  }
}

void SdlBackend::setTimer(KRWindow window, uint32_t id, uint32_t ms) {
  if (window != window_ || !window_) return;
  if (ms == 0) ms = 1;
  timers_[id] = {ms, Clock::now() + std::chrono::milliseconds(ms)};
}

void SdlBackend::killTimer(KRWindow window, uint32_t id) {
  (void)window;
  timers_.erase(id);
}

void SdlBackend::present(const uint16_t* pixels, int width, int height, int pitchPixels, const KRRect& rect) {
  if (!renderer_ || !pixels || width <= 0 || height <= 0) return;
  if (!texture_ || texW_ != width || texH_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return;
    texW_ = width;
    texH_ = height;
    SDL_Rect all{0, 0, width, height};
    SDL_UpdateTexture(texture_, &all, pixels, pitchPixels * 2);
  } else {
    int x0 = std::max<int>(rect.x, 0), y0 = std::max<int>(rect.y, 0);
    int x1 = std::min<int>(rect.x + rect.width, width), y1 = std::min<int>(rect.y + rect.height, height);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &r, pixels + size_t(y0) * pitchPixels + x0, pitchPixels * 2);
  }
  showPicture();
}

void SdlBackend::showPicture() {
  if (!renderer_ || !texture_) return;
  const WindowView v = outputView();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!v.empty()) {
    SDL_SetTextureScaleMode(texture_, v.factor ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_Rect to{v.x, v.y, v.width, v.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
}

int SdlBackend::messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
  std::string c = toUtf8(caption);
  // Lines a narrow screen still holds.
  std::string t = wrapLines(toUtf8(text), kMessageBoxColumns);
  uint32_t icon = flags & 0xF0;
  uint32_t sdlFlags = icon == mb::ICONERROR     ? SDL_MESSAGEBOX_ERROR
                      : icon == mb::ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
  std::vector<SDL_MessageBoxButtonData> buttons;
  switch (flags & 0xF) {
    case mb::OKCANCEL:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, mb::IDOK, "OK"},
                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IDCANCEL, "Cancel"}};
      break;
    case mb::YESNO:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, mb::IDYES, "Yes"},
                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IDNO, "No"}};
      break;
    default:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, mb::IDOK, "OK"}};
      break;
  }
  SDL_MessageBoxData data{sdlFlags, sdlWindow_, c.c_str(), t.c_str(), int(buttons.size()), buttons.data(), nullptr};
  int answer = 0;
  int shown = -1;
  if (!lost_) {
    // SDL shows the box from a child process on X11: it must not outlive
    // the program.
    BoxWatch watch;
    shown = SDL_ShowMessageBox(&data, &answer);
  }
  if (shown == 0) return answer;
  // No way to show it: say it on standard error and take the first button.
  std::fprintf(stderr, "vantelo: %s: %s\n", c.c_str(), toUtf8(text).c_str());
  return buttons.front().buttonid;
}

std::unique_ptr<Backend> makeSdlBackend(DeviceScreen screen) { return std::make_unique<SdlBackend>(screen); }

}  // namespace host
