// The main window's procedure, the frame timer, activation, power, full
// screen, display orientation and input modes.
#include <cstdio>
#include <cstdlib>

#include "platform/shell/kr_alert.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_device.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_language.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_shell_state.h"
#include "platform/sound/kr_sound.h"
#include "platform/shell/kr_startup.h"

namespace {

// Turns the main window's messages into hook calls, frame steps, sound switching and layout work.
// KRWndProc deals with the closing keys first, then offers the message to onWindowMessage, then
// passes it to handleMessage; a message that runs through to the end is followed by a sound update
// and onMessageHandled. The state lives in KRShell() and the framework settings, where tickPeriod
// both paces the frame step and decides whether the timer is armed again. CREATE has to come
// before the others, since it stores the mainWindow that the timer and foreground calls address.
constexpr uint32_t kFrameTimer = 1;
// The timer beats faster than the frame rate, and _OnTimer does the real pacing. With a tickPeriod
// of 50, messages arrive about every 10 ms but pass without a step until 50 ms have gone by.
constexpr uint32_t kFrameTimerMs = 10;

// The two debug lines of the window procedure go to standard error only
// when VANTELO_DEBUG holds a number other than 0.
void debugLine(const char* format, long a, long b, long c, long d) {
  // Asked once, at the first call, and kept for the rest of the run.
  static const bool on = host::debugLinesWanted();
  if (on) std::fprintf(stderr, format, a, b, c, d);
}

bool isSmartPhone() { return KRIsSmartPhoneFamily(); }

// Does nothing while tickPeriod is 0 or less, so activating or enabling the window cannot revive
// ticks that KRStopTicks ended.
void restartFrameTimer() {
  if (KRGetFrameworkSettings().tickPeriod > 0) host::backend().setTimer(KRShell().mainWindow, kFrameTimer, kFrameTimerMs);
}

// The frame step: runs when the tick period has passed since the last
// successful step; a failed step leaves the last step time, so the next
// timer message tries again.
KRStatus _OnTimer() {
  int16_t period = KRGetFrameworkSettings().tickPeriod;
  if (period <= 0) return 0;
  // Read before the hook runs and stored after it, so the time a step takes counts toward the next
  // period instead of being added to it.
  uint32_t now = KRGetTicks();
  if (!KRTicksElapsed(now, KRShell().lastStep, uint32_t(period))) return 0;
  KRStatus st = KRGetAppHooks().onTimer();
  if (st < 0) return st;
  KRShell().lastStep = now;
  return 0;
}

void _ApplyFullScreen(bool on) {
  KRShellState& s = KRShell();
  // fullScreenApplied guards both directions: KRSetFullScreen(1) sets it before calling here, and
  // leaving full screen clears it, so a second leave changes nothing and computes no layout.
  if (!s.fullScreenApplied) return;
  int w, h;
  host::backend().screenSize(w, h);
  s.screen = {0, 0, int16_t(w), int16_t(h)};
  s.workArea = s.screen;
  // A desktop has no task bar, input panel or start button to hide; the
  // window keeps its place and only the layout is recomputed.
  if (on) {
    s.menuBarHidden = true;
  } else {
    s.fullScreenApplied = false;
    s.menuBarHidden = false;
  }
  KRComputeScreenLayout();
}

void _LeaveFullScreenOnExit() {
  if (KRShell().menuBarHidden) KRSetFullScreen(0);
}

void _RememberInitialOrientation() {
  int o = KRGetDisplayOrientation();
  KRShell().initialOrientation = o;
  if (o == 2 || o == 4) KRSetWantedOrientation(uint32_t(o));
}

void _OnPowerOff() {
  KRPoweredFlag() = false;
  KRSetActive(0);
}

void _OnPowerOn() {
  // A repeated power-on message stops here, so activation and its hook run once for each
  // power-off.
  if (KRPoweredFlag()) return;
  KRPoweredFlag() = true;
  KRSetActive(1);
  KRRestoreFullScreen();
  KRComputeScreenLayout();
}

void _OnPaint(KRWindow window) {
  if (window != KRShell().mainWindow) return;
  KRRedrawScreen();
}

void penEvent(uint32_t kind, uint32_t lParam) {
  int16_t x, y;
  KRMapPenPoint(KRGetScreenLayout(), lParam, x, y);
  KRGetAppHooks().onPenEvent(kind, x, y);
}

// Handles the messages of the table; false sends the message on to the
// default handling.
bool handleMessage(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam, intptr_t& result) {
  KRShellState& s = KRShell();
  const KRAppHooks& hooks = KRGetAppHooks();
  result = 0;
  switch (message) {
    case wm::CREATE:
      s.mainWindow = window;
      // The callback is called only when a menu bar id is set and the bar was really created; a
      // failure is not an error and creation carries on.
      if (KRGetStartupRecord().menuBarId > 0 && KRCreateMenuBar(window, KRGetStartupRecord().menuBarId) == 0 &&
          KRGetStartupRecord().menuBarCallback) {
        KRGetStartupRecord().menuBarCallback(s.menuBar);
      }
      {
        int w, h;
        host::backend().screenSize(w, h);
        s.screen = {0, 0, int16_t(w), int16_t(h)};
        s.workArea = s.screen;
      }
      s.lastInputMode = 0;
      _RememberInitialOrientation();
      return true;
    case wm::DESTROY:
      s.menuBar = 0;
      _LeaveFullScreenOnExit();
      host::backend().postQuitMessage(0);
      return true;
    case wm::SIZE:
      // Sizes that arrive while the window is in the background are ignored; the layout is
      // computed again on activation or focus.
      if (host::backend().isForeground(s.mainWindow)) {
        int w = wm::loWord(lParam), h = wm::hiWord(lParam);
        const KRScreenLayout& layout = KRGetScreenLayout();
        if (w != layout.deviceWidth || h != layout.deviceHeight) {
          KRComputeScreenLayout();
          KRDrawScreenBorders();
        }
        int o = KRGetDisplayOrientation();
        if (o == 2 || o == 4) KRSetWantedOrientation(uint32_t(o));
      }
      return true;
    case wm::ACTIVATE:
      debugLine("WndProc: WM_ACTIVATE: active=%ld, hwnd=%lx, previous=%lx [krwin=%lx]\r\n", long(wParam & 0xFFFF),
                long(window), long(lParam), long(s.mainWindow));
      // Messages for other windows are left alone, as is everything once the program is stopping,
      // so that sound and the frame timer are not started again during shutdown.
      if (s.stopping || window != s.mainWindow) return true;
      if ((wParam & 0xFFFF) == wm::WA_ACTIVE || (wParam & 0xFFFF) == wm::WA_CLICKACTIVE) {
        KRSetActive(1);
        KRRestoreFullScreen();
        KRComputeScreenLayout();
      } else {
        KRSetActive(0);
      }
      return true;
    case wm::SETFOCUS:
      if (s.stopping) return true;
      KRRestoreFullScreen();
      KRComputeScreenLayout();
      KRRestoreInputMode();
      return true;
    case wm::KILLFOCUS:
      KRCloseInputMode();
      return true;
    case wm::ENABLE:
      debugLine("WndProc: WM_ENABLE: enable=%ld, hwnd=%lx [krwin=%lx]\r\n%ld", long(wParam), long(window),
                long(s.mainWindow), 0);
      if (wParam && !s.stopping) {
        restartFrameTimer();
        KREnableSound(1);
      }
      return true;
    case wm::PAINT:
      if (s.stopping) return true;
      // Must come before the paint, because KRRedrawScreen returns at once while the screen is
      // suspended. This also lifts the suspension that INITMENUPOPUP sets, and frame steps resume
      // with it.
      KRSuspendScreen(0);
      _OnPaint(window);
      return true;
    case wm::CLOSE:
      KRRequestAppState(256);
      return true;
    case wm::SETTINGCHANGE:
      if (wParam == 0x3002) {
        if (!KRCheckDisplayOrientation() && KRCanRotateDisplay()) KRSetDisplayOrientation(s.layoutWantedMode, 0);
      } else if (wParam == 0xE0) {
        // There is no input panel on a desktop, so its information is never
        // had; the screen is redrawn all the same.
        KRRedrawScreen();
      }
      return true;
    case wm::CHAR:
    case wm::HOTKEY:
      hooks.onKeyEvent(uint16_t(wParam & 0xFFFF), 0, 0);
      return true;
    case wm::COMMAND:
      // A command the hook does not take counts as unhandled, so KRWndProc skips the sound update
      // and onMessageHandled for it.
      return hooks.onCommand(uint16_t(wParam & 0xFFFF)) != 0;
    case wm::TIMER:
      if (!s.screenSuspended && !s.stopping) {
        KRStatus st = _OnTimer();
        if (st < 0) {
          result = st;
          return false;  // returned at once, without the after-message work
        }
      }
      return true;
    case wm::INITMENUPOPUP:
      KRSuspendScreen(1);
      return true;
    case wm::MOUSEMOVE:
      // Bits 1 and 2 of wParam are the left and right buttons. A move with neither is dropped, one
      // with only the right button is reported as kind 16, and one with the left button, alone or
      // with the right, as kind 2.
      if (wParam & 3) penEvent((wParam & 3) == 2 ? 16 : 2, lParam);
      return true;
    case wm::LBUTTONDOWN:
      penEvent(1, lParam);
      return true;
    case wm::LBUTTONUP:
      penEvent(0, lParam);
      return true;
    case wm::IME_REQUEST:
      if (isSmartPhone() && (KRGetDeviceType() & 0xFF) > 4 && wParam == 0x1000) result = 1;
      return true;
    case wm::POWER:
      if (wParam == 0) _OnPowerOff();
      else if (wParam == 1) _OnPowerOn();
      return true;
    default:
      return false;
  }
}

}  // namespace

// Brings a window point into the program's coordinates: the origin is added first, then the scale
// is divided out, with 2048 standing for 1:1. For x = 100, originX = 20 and scale = 4096 the
// result is 120 * 2048 / 4096 = 60.
void KRMapPenPoint(const KRScreenLayout& layout, uint32_t lParam, int16_t& x, int16_t& y) {
  // The cast keeps the sign: a pointer just left of the window arrives as 0xFFFF and has to count
  // as -1, not 65535.
  int px = int16_t(wm::loWord(lParam)) + layout.originX;
  int py = int16_t(wm::hiWord(lParam)) + layout.originY;
  if (layout.scaled && layout.scale > 0) {
    px = px * 2048 / layout.scale;
    py = py * 2048 / layout.scale;
  }
  x = int16_t(px);
  y = int16_t(py);
}

intptr_t KRWndProc(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  // Outside the SmartPhone family Esc and Home close the program at once.
  if (!isSmartPhone()) {
    bool esc = wParam == vk::ESCAPE && (message == wm::KEYDOWN || message == wm::KEYUP || message == wm::CHAR);
    // CHAR is left out for Home because wParam then holds a character, and the key code of Home,
    // 0x24, is also the character '$'. Escape has the same value, 0x1B, in both roles.
    bool home = wParam == vk::HOME && (message == wm::KEYDOWN || message == wm::KEYUP);
    if (esc || home) {
      KRCloseWindow();
      return 0;
    }
  }
  KRFWindowMessage record{window, message, wParam, lParam};
  // An answer of 1 means the hook consumed the message: neither handleMessage nor the
  // after-message work sees it.
  if (KRGetAppHooks().onWindowMessage(&record) == 1) return 0;

  intptr_t result = 0;
  bool handled = handleMessage(window, message, wParam, lParam, result);
  // A failed frame step hands its negative status straight to the caller, ahead of the general
  // test for unhandled messages, which would turn it into 0.
  if (message == wm::TIMER && result < 0) return result;
  if (message == wm::IME_REQUEST && result == 1) return 1;
  if (!handled) return 0;  // the default handling has nothing to do here
  KRUpdateSound();
  KRGetAppHooks().onMessageHandled(&record);
  return result;
}

void KRCloseWindow() {
  KRWindow w = KRShell().mainWindow;
  if (w) host::backend().sendMessage(w, wm::CLOSE, 0, 0);
  else KRRequestAppState(256);
}

// The period is stored even before a window exists; the timer is then armed by the next
// KRSetActive(1) or ENABLE message.
void KRStartTicks(int16_t period) {
  KRGetFrameworkSettings().tickPeriod = period;
  if (KRShell().mainWindow) host::backend().setTimer(KRShell().mainWindow, kFrameTimer, kFrameTimerMs);
}

void KRStopTicks() {
  // The negative period also makes _OnTimer ignore a timer message that is still waiting when the
  // timer is killed.
  KRGetFrameworkSettings().tickPeriod = -1;
  if (KRShell().mainWindow) host::backend().killTimer(KRShell().mainWindow, kFrameTimer);
}

void KRSetFrameSetting(uint16_t setting) { KRGetFrameworkSettings().frameSetting = setting; }

// Going inactive stops the timer and the sound before the hook hears of it; going active calls the
// hook first, so the program is ready before sound and frame steps return. tickPeriod is left
// untouched, which is how activation knows whether to arm the timer. The hook's answer is
// returned.
int KRSetActive(int active) {
  const KRAppHooks& hooks = KRGetAppHooks();
  if (!active) {
    if (KRGetFrameworkSettings().tickPeriod > 0) host::backend().killTimer(KRShell().mainWindow, kFrameTimer);
    KREnableSound(0);
    return hooks.onActivate(0);
  }
  int answer = hooks.onActivate(1);
  KREnableSound(1);
  restartFrameTimer();
  return answer;
}

KRStatus KREnableSound(int on) { return KRSoundDeviceEnable(on); }

// Records the wish and applies it, returning the previous wish as 0 or 1. fullScreenWanted
// outlives KRSuspendFullScreen, which undoes only the applied state, so KRRestoreFullScreen can
// bring full screen back.
int KRSetFullScreen(int on) {
  KRShellState& s = KRShell();
  int previous = s.fullScreenWanted ? 1 : 0;
  if (on) s.fullScreenApplied = true;
  _ApplyFullScreen(on != 0);
  s.fullScreenWanted = on != 0;
  return previous;
}

int KRIsFullScreen() { return KRShell().fullScreenWanted ? 1 : 0; }
int KRIsMenuBarHidden() { return KRShell().menuBarHidden ? 1 : 0; }

void KRRestoreFullScreen() {
  if (host::backend().isForeground(KRShell().mainWindow)) KRSetFullScreen(KRShell().fullScreenWanted ? 1 : 0);
}

void KRSuspendFullScreen() {
  if (KRShell().fullScreenApplied) _ApplyFullScreen(false);
}

void KRSuspendScreen(int flag) { KRShell().screenSuspended = flag != 0; }
int KRIsScreenSuspended() { return KRShell().screenSuspended ? 1 : 0; }

void KRRedrawScreen() {
  if (KRShell().screenSuspended) return;
  KRComputeScreenLayout();
  KRDrawScreenBorders();
  KRGetAppHooks().onRedraw();
}

void KRClearFirstRunFlag() { KRGetFrameworkSettings().firstRunDone = 0; }
void KRDisplayChanged() { KRGetAppHooks().onDisplayChange(); }

// A desktop display does not rotate: it is always at 0 degrees.
int KRCanRotateDisplay() { return 0; }
int KRGetDisplayOrientation() { return 1; }

// Answers 0 when the display already stands that way, 2 for a value outside 1 to 4, and -1 when
// the change fails. KRAdjustDisplayOrientation relies on the -1.
int KRSetDisplayOrientation(int orientation, int force) {
  if (orientation == KRGetDisplayOrientation()) return 0;
  if (orientation < 1 || orientation > 4) return 2;
  if (!force && !host::backend().isForeground(KRShell().mainWindow)) return -1;
  return -1;  // the change fails: nothing to rotate
}

int KRRestoreDisplayOrientation() {
  int o = KRShell().initialOrientation;
  if (o == 0) return 2;
  KRSetDisplayOrientation(o, 1);
  return 0;
}

int KRGetLayoutWantedMode() { return KRShell().layoutWantedMode; }
void KRSetLayoutWantedMode(int mode) { KRShell().layoutWantedMode = mode; }

// Orientations 1 and 3 form the upright pair, 2 and 4 the sideways pair, and a wanted mode of 5
// fits either. Only the pair has to agree: display 1 with wanted 3 gives 1, display 1 with wanted
// 4 gives 0.
int KRCheckDisplayOrientation() {
  int current = KRGetDisplayOrientation(), wanted = KRShell().layoutWantedMode;
  if (current == 1 || current == 3) return wanted == 1 || wanted == 3 || wanted == 5;
  if (current == 2 || current == 4) return wanted == 2 || wanted == 4 || wanted == 5;
  return 0;
}

// Asks for a rotation when the given shape does not suit the display; 2 means nothing was needed,
// 1 that a change was asked for, whether or not it succeeded. 240 x 320 gives mode 1, which suits
// an upright display, so 2. 320 x 240 with wanted orientation 2 gives mode 2 and a mismatch: 2 is
// asked for.
int KRAdjustDisplayOrientation(int width, int height) {
  KRShellState& s = KRShell();
  int mode = width == height ? 5 : height > width ? 1 : int(KRGetWantedOrientation());
  int display = KRGetDisplayOrientation();
  bool upright = display == 1 || display == 3, sideways = display == 2 || display == 4;
  if (mode == 5) return 2;
  if (((mode == 1 || mode == 3) && upright) || ((mode == 2 || mode == 4) && sideways)) return 2;
  int asked;
  if (upright) {
    s.initialOrientation = display;
    s.layoutWantedMode = 4;
    asked = int(KRGetWantedOrientation());
  } else if (sideways) {
    s.initialOrientation = display;
    s.layoutWantedMode = 1;
    asked = 1;
  } else {
    asked = 1;
  }
  // After a failed change the orientation asked for stays on as the wanted layout mode, replacing
  // the 4 or 1 set above.
  if (KRSetDisplayOrientation(asked, 0) == -1) s.layoutWantedMode = asked;
  return 1;
}

// Input modes apply on the SmartPhone family of the fifth generation on,
// which has an input method to open.
int KRSetInputMode(int mode) {
  // Stored even when the device has no input modes and 2 is returned; KRRestoreInputMode reads it
  // back when focus returns.
  KRShell().lastInputMode = mode;
  if (!isSmartPhone() || (KRGetDeviceType() & 0xFF) < 5) return 2;
  return 1;
}
int KRRestoreInputMode() { return KRSetInputMode(KRShell().lastInputMode); }
int KRCloseInputMode() { return (!isSmartPhone() || (KRGetDeviceType() & 0xFF) < 5) ? 2 : 1; }

// The desktop has no device-model text, so no model matches.
int KRIsDeviceModel(const char16_t* model, int show) {
  (void)model;
  (void)show;
  return 0;
}
int KRIsAxiaA108() { return KRIsDeviceModel(u"AXIA A108", 0); }

int KRCheckDeviceSupported() {
  // The high byte must be 3 and the low byte not 0: 0x305 passes, while 0x300 and 0x205 raise the
  // alert and give -1.
  if ((KRGetDeviceType() >> 8) == 3 && KRGetDeviceType() != 0x300) return 0;
  KRShowAlert(4022);
  return -1;
}

// A desktop window has no shell menu bar; the program goes on without one.
KRStatus KRCreateMenuBar(KRWindow window, int16_t id) {
  (void)window;
  (void)id;
  return -1;
}

int KRGetRememberedOrientation() { return KRShell().initialOrientation; }
