// The sdl back end's view of the device screen in its window: where a
// device pixel lands for a table of window sizes, where a pointer maps
// back, the size a window opens at, and the back end turning real mouse
// events into device positions (SDL's dummy video driver).
#include <gtest/gtest.h>

#include <sstream>

#include <SDL.h>

#include "host/sdl/sdl_backend.h"
#include "host/sdl/sdl_view.h"
#include "support/temp_dir.h"

namespace {

struct ViewCase {
  int windowWidth, windowHeight;
  int x, y, width, height, factor;
};

// A 480 x 640 device screen in windows of many shapes.
const ViewCase kViews[] = {
    {480, 640, 0, 0, 480, 640, 1},        // the device size
    {960, 1280, 0, 0, 960, 1280, 2},      // twice, sharp
    {1440, 1920, 0, 0, 1440, 1920, 3},    // three times, sharp
    {1000, 700, 237, 0, 525, 700, 0},     // wide: bound by the height
    {1000, 1280, 20, 0, 960, 1280, 2},    // wider than twice: bars left and right
    {960, 1500, 0, 110, 960, 1280, 2},    // taller than twice: bars above and below
    {1280, 1024, 256, 0, 768, 1024, 0},   // 1.6
    {1920, 1080, 555, 0, 810, 1080, 0},   // 1.6875
    {500, 700, 0, 17, 500, 666, 0},       // a little larger, not whole
    {240, 320, 0, 0, 240, 320, 0},        // half: reduced
};

TEST(WindowView, FillsTheWindowWithTheAspectKept) {
  for (const ViewCase& c : kViews) {
    const host::WindowView v = host::fitView(480, 640, c.windowWidth, c.windowHeight);
    SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_EQ(v.factor, c.factor);
    // One side fills the window and the picture lies inside it, centred.
    EXPECT_TRUE(v.width == c.windowWidth || v.height == c.windowHeight);
    EXPECT_LE(v.x + v.width, c.windowWidth);
    EXPECT_LE(v.y + v.height, c.windowHeight);
    EXPECT_LE(std::abs((c.windowWidth - v.width - v.x) - v.x), 1);
    EXPECT_LE(std::abs((c.windowHeight - v.height - v.y) - v.y), 1);
  }
}

// Every device pixel of an enlarged view lands on its own window pixels,
// and a pointer on any of them maps back to that device pixel exactly.
TEST(WindowView, PixelsLandAndPointersMapBackExactly) {
  for (const ViewCase& c : kViews) {
    const host::WindowView v = host::fitView(480, 640, c.windowWidth, c.windowHeight);
    if (v.width < 480) continue;  // a reduced view drops pixels
    SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight);
    for (int dx = 0; dx < 480; ++dx) {
      const int from = v.windowX(dx), to = dx + 1 < 480 ? v.windowX(dx + 1) : v.x + v.width;
      ASSERT_LT(from, to) << "column " << dx;
      if (v.factor) {
        ASSERT_EQ(from, v.x + dx * v.factor);
      }
      for (int wx = from; wx < to; ++wx) {
        int mx, my;
        ASSERT_TRUE(v.toDevice(wx, v.y, mx, my));
        ASSERT_EQ(mx, dx) << "window column " << wx;
      }
    }
    for (int dy = 0; dy < 640; ++dy) {
      const int from = v.windowY(dy), to = dy + 1 < 640 ? v.windowY(dy + 1) : v.y + v.height;
      ASSERT_LT(from, to) << "row " << dy;
      for (int wy = from; wy < to; ++wy) {
        int mx, my;
        ASSERT_TRUE(v.toDevice(v.x, wy, mx, my));
        ASSERT_EQ(my, dy) << "window row " << wy;
      }
    }
  }
}

TEST(WindowView, PointersOutsideThePictureAreClampedAndSaidToBeOutside) {
  const host::WindowView v = host::fitView(480, 640, 1000, 700);  // picture at x 237..761
  const struct {
    int wx, wy;
    bool inside;
    int dx, dy;
  } cases[] = {
      {237, 0, true, 0, 0},     {761, 699, true, 479, 639}, {236, 10, false, 0, 9},
      {762, 10, false, 479, 9}, {-5, -5, false, 0, 0},       {5000, 5000, false, 479, 639},
      {499, 350, true, 239, 320},
  };
  for (const auto& c : cases) {
    int dx, dy;
    EXPECT_EQ(v.toDevice(c.wx, c.wy, dx, dy), c.inside) << c.wx << "," << c.wy;
    EXPECT_EQ(dx, c.dx) << c.wx << "," << c.wy;
    EXPECT_EQ(dy, c.dy) << c.wx << "," << c.wy;
  }
  int dx = -1, dy = -1;
  EXPECT_FALSE(host::fitView(480, 640, 0, 0).toDevice(3, 3, dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST(WindowView, OpensAtTheLargestWholeFactorThatFitsTheDesktop) {
  const struct {
    int usableWidth, usableHeight, frameWidth, frameHeight;
    int width, height;
  } cases[] = {
      {1920, 1080, 0, 0, 480, 640},     {1920, 1280, 0, 0, 960, 1280},  {1920, 1280, 0, 30, 480, 640},
      {2560, 1400, 0, 0, 960, 1280},    {3840, 2100, 0, 0, 1440, 1920}, {1024, 600, 0, 0, 450, 600},
      {800, 480, 0, 0, 360, 480},       {0, 0, 0, 0, 480, 640},
  };
  for (const auto& c : cases) {
    int w, h;
    host::openingSize(480, 640, c.usableWidth, c.usableHeight, c.frameWidth, c.frameHeight, w, h);
    EXPECT_EQ(w, c.width) << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(h, c.height) << c.usableWidth << "x" << c.usableHeight;
  }
}

// The real back end keeps the device screen's size whatever the window's,
// and hands the window procedure device positions for mouse events.
// The system's message box grows as wide as its longest line: a text is
// broken so that no line is longer than the box may be.
TEST(MessageBoxText, LinesAreBrokenToFitTheScreen) {
  const struct {
    const char* text;
    size_t columns;
    const char* lines;
  } cases[] = {
      {"short", 20, "short"},
      {"one two three four five six", 10, "one two\nthree four\nfive six"},
      {"kept\nline ends", 20, "kept\nline ends"},
      {"a /very/long/path/to/the/data.pdb here", 16, "a /very/long/\npath/to/the/\ndata.pdb here"},
      {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
      {"caf\xC3\xA9 caf\xC3\xA9", 9, "caf\xC3\xA9 caf\xC3\xA9"},  // characters, not bytes
      {"  blanks   between  ", 40, "blanks between"},
      {"", 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::wrapLines(c.text, c.columns), c.lines) << c.text;
  // A long word with no place to break is cut at the width.
  std::istringstream lines(host::wrapLines(std::string(400, 'w') + " and more", 56));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 56u) << line;
  EXPECT_EQ(count, 8);
}

TEST(SdlBackendView, MouseEventsArriveInDevicePixels) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  auto backend = host::makeSdlBackend();
  ASSERT_NE(backend->createWindow(u"Vantelo Deluxe", u"Vantelo",
                                  [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; }),
            0u);
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; !window && id < 64; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 1000, 700);  // picture at x 237, 525 x 700
  int w = 0, h = 0;
  backend->clientSize(w, h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 640);
  std::vector<uint16_t> frame(480 * 640, 0x001F);
  backend->present(frame.data(), 480, 640, 480, KRRect{0, 0, 480, 640});  // draws at the new size

  auto push = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window);
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  push(SDL_MOUSEBUTTONDOWN, 100, 100);      // on the black bar: no press
  push(SDL_MOUSEBUTTONDOWN, 761, 699);      // the picture's far corner
  push(SDL_MOUSEMOTION, 900, 350);          // dragged off the picture: clamped
  push(SDL_MOUSEBUTTONUP, 499, 350);        // released in the middle
  push(SDL_MOUSEBUTTONUP, 499, 350);        // a release without a press
  backend->postMessage({host::kMainWindow, wm::CLOSE, 0, 0});
  backend->setTimer(host::kMainWindow, 7, 10);  // so that the loop below always ends

  std::vector<host::Message> got;
  host::Message m;
  // Posted messages come first; the mouse events follow as SDL delivers them.
  for (int i = 0; i < 50 && got.size() < 4 && backend->getMessage(m); ++i) {
    if (m.message != wm::TIMER) got.push_back(m);
  }
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, wm::CLOSE);
  EXPECT_EQ(got[1].message, wm::LBUTTONDOWN);
  EXPECT_EQ(got[1].lParam, wm::makeLParam(479, 639));
  EXPECT_EQ(got[2].message, wm::MOUSEMOVE);
  EXPECT_EQ(got[2].wParam & wm::MK_LBUTTON, wm::MK_LBUTTON);
  EXPECT_EQ(got[2].lParam, wm::makeLParam(479, 320));
  EXPECT_EQ(got[3].message, wm::LBUTTONUP);
  EXPECT_EQ(got[3].lParam, wm::makeLParam(239, 320));
  backend->destroyWindow(host::kMainWindow);
}

// Desktop keys become the framework's: Shift+Tab the reverse Tab, F10 and
// the Menu key the menus' key; text being composed is announced and handed
// over when committed, a single committed character is typed.
TEST(SdlBackendKeys, DesktopKeysAndComposedText) {
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  auto backend = host::makeSdlBackend();
  ASSERT_NE(backend->createWindow(u"Vantelo Deluxe", u"Vantelo",
                                  [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; }),
            0u);
  auto key = [](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  auto editing = [](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
    SDL_PushEvent(&e);
  };
  auto input = [](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  };
  key(SDLK_TAB, KMOD_LSHIFT);
  key(SDLK_F10, KMOD_NONE);
  key(SDLK_APPLICATION, KMOD_NONE);
  editing("ka");
  input("\xE3\x81\x8B\xE3\x81\x82");  // two characters committed as a whole
  editing("e");
  input("\xC3\xA9");                      // one character: typed
  backend->setTimer(host::kMainWindow, 7, 10);  // so that the loop below always ends

  std::vector<host::Message> got;
  host::Message m;
  for (int i = 0; i < 60 && got.size() < 10 && backend->getMessage(m); ++i) {
    if (m.message == wm::TIMER) continue;
    got.push_back(m);
    if (m.message == wm::IME_COMPOSITION && got.size() == 4) {
      EXPECT_EQ(backend->compositionText(), u"ka");
    }
  }
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0].message, wm::KEYDOWN);
  EXPECT_EQ(got[0].wParam, vk::REVERSE_TAB);  // and no Tab character
  EXPECT_EQ(got[1].wParam, vk::MENU_KEY);
  EXPECT_EQ(got[2].wParam, vk::MENU_KEY);
  EXPECT_EQ(got[3].message, wm::IME_COMPOSITION);
  EXPECT_EQ(got[3].lParam, wm::GCS_COMPSTR);
  EXPECT_EQ(got[4].message, wm::IME_COMPOSITION);  // the committed text
  EXPECT_EQ(got[5].message, wm::IME_ENDCOMPOSITION);
  EXPECT_EQ(got[6].message, wm::IME_COMPOSITION);
  EXPECT_EQ(got[7].message, wm::IME_COMPOSITION);
  EXPECT_EQ(got[8].message, wm::IME_ENDCOMPOSITION);
  EXPECT_EQ(got[9].message, wm::CHAR);
  EXPECT_EQ(got[9].wParam, 0xE9u);
  EXPECT_EQ(backend->compositionText(), u"\u00E9");
  backend->destroyWindow(host::kMainWindow);
}

}  // namespace
