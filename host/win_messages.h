// The program's internal event vocabulary: window-message numbers and
// virtual-key codes keep the values of the handheld's window system. Each
// back end translates its own events into these.
#pragma once

#include <cstdint>

namespace wm {
constexpr uint32_t CREATE = 0x0001;
constexpr uint32_t DESTROY = 0x0002;
constexpr uint32_t SIZE = 0x0005;
constexpr uint32_t ACTIVATE = 0x0006;
constexpr uint32_t SETFOCUS = 0x0007;
constexpr uint32_t KILLFOCUS = 0x0008;
constexpr uint32_t ENABLE = 0x000A;
constexpr uint32_t PAINT = 0x000F;
constexpr uint32_t CLOSE = 0x0010;
constexpr uint32_t QUIT = 0x0012;
constexpr uint32_t SETTINGCHANGE = 0x001A;
constexpr uint32_t KEYDOWN = 0x0100;
constexpr uint32_t KEYUP = 0x0101;
constexpr uint32_t CHAR = 0x0102;
constexpr uint32_t COMMAND = 0x0111;
constexpr uint32_t TIMER = 0x0113;
constexpr uint32_t INITMENUPOPUP = 0x0117;
constexpr uint32_t MOUSEMOVE = 0x0200;
constexpr uint32_t LBUTTONDOWN = 0x0201;
constexpr uint32_t LBUTTONUP = 0x0202;
constexpr uint32_t IME_REQUEST = 0x0288;
constexpr uint32_t IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t IME_COMPOSITION = 0x010F;
// Second parameter of a composition message: the composition text changed.
constexpr uint32_t GCS_COMPSTR = 0x0008;
constexpr uint32_t HOTKEY = 0x0312;
constexpr uint32_t POWER = 0x8001;  // private: first parameter 1 power on, 0 off

constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;

constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

inline uint32_t makeLParam(int lo, int hi) { return (uint32_t(uint16_t(lo))) | (uint32_t(uint16_t(hi)) << 16); }
inline uint16_t loWord(uint32_t v) { return uint16_t(v & 0xFFFF); }
inline uint16_t hiWord(uint32_t v) { return uint16_t(v >> 16); }
}  // namespace wm

namespace vk {
constexpr uint16_t BACK = 0x08;
constexpr uint16_t TAB = 0x09;
constexpr uint16_t RETURN = 0x0D;
constexpr uint16_t SHIFT = 0x10;
constexpr uint16_t CONTROL = 0x11;
constexpr uint16_t MENU = 0x12;
constexpr uint16_t ESCAPE = 0x1B;
constexpr uint16_t SPACE = 0x20;
constexpr uint16_t PRIOR = 0x21;
constexpr uint16_t NEXT = 0x22;
constexpr uint16_t END = 0x23;
constexpr uint16_t HOME = 0x24;
constexpr uint16_t LEFT = 0x25;
constexpr uint16_t UP = 0x26;
constexpr uint16_t RIGHT = 0x27;
constexpr uint16_t DOWN = 0x28;
constexpr uint16_t INSERT = 0x2D;
constexpr uint16_t DEL = 0x2E;
constexpr uint16_t F1 = 0x70;
constexpr uint16_t F2 = 0x71;
constexpr uint16_t F3 = 0x72;
constexpr uint16_t F4 = 0x73;
constexpr uint16_t F5 = 0x74;
constexpr uint16_t F6 = 0x75;
constexpr uint16_t F7 = 0x76;
constexpr uint16_t F8 = 0x77;
// The framework's own key codes beyond the virtual keys: reverse Tab (the
// desktop's Shift+Tab) and the menus' open and close key (the desktop's Menu
// key and F10).
constexpr uint16_t REVERSE_TAB = 0xA003;
constexpr uint16_t MENU_KEY = 261;
}  // namespace vk

// Message-box flags and answers, as the handheld's window system numbers them.
namespace mb {
constexpr uint32_t OK = 0x0;
constexpr uint32_t OKCANCEL = 0x1;
constexpr uint32_t YESNO = 0x4;
constexpr uint32_t ICONERROR = 0x10;
constexpr uint32_t ICONQUESTION = 0x20;
constexpr uint32_t ICONWARNING = 0x30;
constexpr uint32_t ICONINFORMATION = 0x40;
constexpr uint32_t SETFOREGROUND = 0x10000;
constexpr uint32_t TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace mb
