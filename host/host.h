// The host layer: what the handheld's operating system gave the program,
// behind one interface with two back ends. `sdl` is the real program (a
// window, input, audio and message boxes through SDL2); `headless` serves the
// tests (a virtual clock, scripted messages, frames captured in memory,
// message boxes recorded and answered from a script, audio pumped by hand).
#pragma once

#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_audio.h"
#include "host/host_font.h"
#include "host/kr_types.h"
#include "host/win_messages.h"

namespace host {

struct Message {
  KRWindow window = 0;
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
};

using WindowProc = intptr_t (*)(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam);

// The handle of the one main window a back end makes.
constexpr KRWindow kMainWindow = 1;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // Clock: hundredths of a second since the back end started, monotonic and
  // wrapping at 32 bits.
  virtual uint32_t ticks() = 0;
  virtual void sleepTicks(uint32_t ticks) = 0;

  // Device identity: family in the high byte, generation in the low byte.
  virtual uint16_t deviceType() const { return 0x305; }
  // The user's language as a Windows language id (primary | sub << 10).
  virtual uint16_t userLanguageId() const;

  // The main window. Creating it calls the window procedure with
  // WM_CREATE before it returns; 0 when no window can be made.
  virtual KRWindow createWindow(const std::u16string& className, const std::u16string& title,
                                WindowProc proc) = 0;
  // Shows the window; the first show queues the size, activation, focus,
  // enable and paint messages a fresh window gets.
  virtual void showWindow(KRWindow window) = 0;
  // Calls the window procedure with WM_DESTROY, then closes the window.
  virtual void destroyWindow(KRWindow window) = 0;
  virtual bool isForeground(KRWindow window) const = 0;
  virtual void bringToFront(KRWindow window) { (void)window; }
  // Size of the window's client area (the device screen) and of the screen.
  virtual void clientSize(int& width, int& height) const = 0;
  virtual void screenSize(int& width, int& height) const { clientSize(width, height); }

  // Message queue. getMessage waits for the next message (posted ones first,
  // then input, then due timers) and answers false on the quit message.
  virtual bool getMessage(Message& out) = 0;
  void postMessage(const Message& m) { posted_.push_back(m); wake(); }
  void postQuitMessage(int code) { quitPosted_ = true; quitCode_ = code; wake(); }
  int quitCode() const { return quitCode_; }
  // Calls the window procedure at once (the procedure of the main window).
  virtual intptr_t sendMessage(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam);
  intptr_t dispatchMessage(const Message& m) { return sendMessage(m.window, m.message, m.wParam, m.lParam); }
  // Timers post WM_TIMER with the id as first parameter every `ms`; setting
  // an existing id restarts it.
  virtual void setTimer(KRWindow window, uint32_t id, uint32_t ms) = 0;
  virtual void killTimer(KRWindow window, uint32_t id) = 0;

  // Shows a rectangle of an RGB565 frame in the window. The frame is the
  // device screen; when its size differs from the window's it is scaled to
  // fit.
  virtual void present(const uint16_t* pixels, int width, int height, int pitchPixels,
                       const KRRect& rect) = 0;

  // A modal message box (flags and answer as in win_messages.h: mb::).
  virtual int messageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) = 0;
  // The input method's text being composed (what a composition message
  // announces); empty when nothing is being composed.
  virtual std::u16string compositionText() const { return {}; }

  // Audio output; a back end that cannot open a device answers with the
  // null output, never with nothing.
  virtual std::unique_ptr<AudioOutput> openAudio(const AudioFormat& format, AudioCallback callback,
                                                 void* user) = 0;
  // A platform font; null when the back end has no font of any face.
  virtual std::unique_ptr<Font> openFont(const FontRequest& request) = 0;

 protected:
  virtual void wake() {}
  bool popPosted(Message& out);

  WindowProc proc_ = nullptr;
  KRWindow window_ = 0;
  std::deque<Message> posted_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
};

// The current back end; the program sets the `sdl` one at start, tests a
// headless one. Without one set, a headless back end is made on first use.
Backend& backend();
void setBackend(std::unique_ptr<Backend> b);

// The device screen the sdl back end offers the program: one of the sizes
// the data set lays its screens out for. The window shows it scaled.
struct DeviceScreen {
  int width = 480;
  int height = 640;
  bool operator==(const DeviceScreen&) const = default;
};
inline constexpr DeviceScreen kDeviceScreens[] = {{240, 320}, {480, 640}, {480, 800}};
// "WIDTHxHEIGHT" naming one of kDeviceScreens; none for anything else.
std::optional<DeviceScreen> parseDeviceScreen(std::string_view text);

std::unique_ptr<Backend> makeSdlBackend(DeviceScreen screen = {});

// Stop signals. After installStopSignals the first SIGINT, SIGTERM or SIGHUP
// asks for the orderly stop: the back end's message queue hands the main
// window a WM_CLOSE, as the window's close button does, and a back end
// waiting for events is woken. A second one ends the process at once with
// the signal's default action. The handler only counts and writes a pipe;
// a watcher thread turns the pipe into the wake-up.
void installStopSignals();
// True once after the first stop signal (installStopSignals starts over).
bool takeStopRequest();
// The wake-up a back end wants when a stop signal arrives; it runs on the
// watcher thread. Null clears it.
void setStopWaker(void (*waker)(void* user), void* user);

// A lost display. The window system's connection is gone for good: the
// back end stops touching it and calls displayLost(), which runs the
// handler the program set (it writes what it can: the settings, the
// player) and ends the process at once with kLostDisplayStatus, running no
// exit handler. It runs once; a second loss while the handler runs ends
// the process at once.
inline constexpr int kLostDisplayStatus = 1;
void setLostDisplayHandler(void (*handler)());
[[noreturn]] void displayLost();

// Folder settings, read only: VANTELO_<name> from the environment, else
// `name=value` in $XDG_CONFIG_HOME/vantelo/folders.ini. "InstallDir" and
// "SaveDir" have defaults (the data folder built with the program, and
// $XDG_DATA_HOME/vantelo); other names have none.
std::optional<std::string> registryValue(const std::string& name);
// The value of `name` in the text of a folders.ini: the first line
// "name=value" (blanks around both trimmed; lines starting with '#', ';' or
// '[' and lines without '=' passed over); none when absent or when the value
// holds a NUL.
std::optional<std::string> folderSettingFromIni(std::string_view text, std::string_view name);

// Whether VANTELO_DEBUG asks for the debug lines: a number other than 0
// (an empty value, 0 and words that are no number leave them off).
bool debugLinesWanted();

// The font file fontconfig has for a family (bold or regular, upright), or
// an empty text when it has none of that family.
std::string findFontFile(const std::string& family, bool bold = false);

// The Windows language id for a POSIX locale name such as "fr_FR.UTF-8";
// English (United States) for names it does not know.
uint16_t languageIdFromLocale(const std::string& locale);

// An exclusive lock on a file in a folder, held for the lock's life, so that
// only one instance runs per save folder.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Makes the folder when missing; false when another holder has the lock or
  // the folder or its file cannot be made.
  bool acquire(const std::string& folder);
  void release();
  bool held() const { return fd_ >= 0; }
  // After a failed acquire: the system's error number (EWOULDBLOCK when
  // another holder has the lock, else why the folder or the lock file could
  // not be made or opened).
  int error() const { return error_; }
  bool heldElsewhere() const { return error_ == EWOULDBLOCK; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Makes a folder and every missing folder above it; true when it exists.
// On false errno says why (ENOTDIR when the path or a folder above it is a
// file).
bool makeFolders(const std::string& path);

// UTF-8 and UTF-16 conversions for texts that cross into the host. The
// decoder takes well-formed UTF-8 only: each ill-formed piece (surrogates,
// overlong forms, values past U+10FFFF, cut-off sequences) becomes U+FFFD,
// so toUtf8(fromUtf8(s)) == s exactly when s is valid. Lone surrogates
// encode as U+FFFD.
std::string toUtf8(const std::u16string& s);
std::u16string fromUtf8(const std::string& s);

}  // namespace host
