// Screen modes, the layout for a window size, the scaled flip and the pen
// mapping that the shell derives from the layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/headless/headless_backend.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

host::HeadlessBackend* useWindow(int w, int h) {
  auto b = std::make_unique<host::HeadlessBackend>();
  b->setClientSize(w, h);
  host::HeadlessBackend* raw = b.get();
  host::setBackend(std::move(b));
  return raw;
}

// The game's table of modes.
const KRScreenModeEntry kModes[] = {
    {67, 16, 240, 240, 0}, {68, 16, 240, 320, 0}, {69, 16, 320, 240, 0}, {70, 16, 320, 320, 0},
    {74, 16, 480, 640, 0}, {75, 16, 640, 480, 0}, {90, 16, 480, 800, 0}, {91, 16, 800, 480, 0},
};
constexpr int kModeCount = 8;

int allAvailable(int16_t) { return 1; }
int only68(int16_t mode) { return mode == 68; }
int noneAvailable(int16_t) { return 0; }

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KRSetScreenBitsPerPixel(16);
    KRResetDrawingState();
    KRSetModeAvailableFunction(allAvailable);
  }
  void TearDown() override {
    KRSetModeAvailableFunction(nullptr);
    KRDeleteScreenBitmap();
    KRClearScreenMode();
    KRDeleteScaledScreenBitmap();
    useWindow(240, 320);
  }
};

TEST_F(ScreenTest, ModeChoiceForWindowSizes) {
  struct Case {
    int w, h, mode;
  };
  const Case cases[] = {
      {240, 320, 68},   // exact
      {320, 240, 69},   // exact landscape
      {480, 640, 74},   {640, 480, 75}, {480, 800, 90}, {800, 480, 91}, {320, 320, 70},
      {240, 268, 67},   // the square mode fits the width; 240 x 320 would shrink
      {480, 536, 74},   // nearest scale
      {1024, 768, 90},  // the scale closest to 1.0
  };
  for (const Case& k : cases) {
    useWindow(k.w, k.h);
    int mode = 0, row = 0, depthRow = 0, availableRow = 0;
    EXPECT_EQ(KRChooseScreenMode(kModeCount, kModes, &mode, &row, &depthRow, &availableRow), 0) << k.w << "x" << k.h;
    EXPECT_EQ(mode, k.mode) << k.w << "x" << k.h;
    EXPECT_EQ(kModes[row].modeCode, mode);
    EXPECT_EQ(depthRow, 7);
    EXPECT_EQ(availableRow, 7);
  }
}

TEST_F(ScreenTest, ModeChoiceFailures) {
  useWindow(240, 320);
  int mode = 0, row = 0, depthRow = 0, availableRow = 0;
  KRSetModeAvailableFunction(only68);
  EXPECT_EQ(KRChooseScreenMode(kModeCount, kModes, &mode, &row, &depthRow, &availableRow), 0);
  EXPECT_EQ(mode, 68);
  EXPECT_EQ(availableRow, 1);
  EXPECT_EQ(depthRow, 7);
  KRSetModeAvailableFunction(noneAvailable);
  EXPECT_EQ(KRChooseScreenMode(kModeCount, kModes, &mode, &row, nullptr, nullptr), kKRErrColourDepth);
  EXPECT_EQ(mode, 99);
  EXPECT_EQ(row, 99);
  // Rows of another depth cannot be used at all.
  KRSetModeAvailableFunction(allAvailable);
  const KRScreenModeEntry deep[] = {{68, 32, 240, 320, 0}};
  EXPECT_EQ(KRChooseScreenMode(1, deep, &mode, &row, &depthRow, nullptr), kKRErrColourDepth);
  EXPECT_EQ(depthRow, 99);
  // Rows for another device are skipped.
  const KRScreenModeEntry other[] = {{68, 16, 240, 320, 7}};
  EXPECT_EQ(KRChooseScreenMode(1, other, &mode, &row, nullptr, nullptr), kKRErrColourDepth);
}

TEST_F(ScreenTest, ModeFit) {
  EXPECT_EQ(KRScreenModeFit(240, 320, 240, 320), 3);
  EXPECT_EQ(KRScreenModeFit(240, 320, 320, 240), 0);  // the desktop display does not rotate
  EXPECT_EQ(KRScreenModeFit(240, 320, 240, 240), 1);
  EXPECT_EQ(KRScreenModeFit(240, 320, 320, 320), 1);
  EXPECT_EQ(KRScreenModeFit(240, 320, 480, 640), 0);
}

TEST_F(ScreenTest, ExactScreenIsNotScaled) {
  useWindow(240, 320);
  ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
  const KRScreenLayout& l = KRGetScreenLayout();
  EXPECT_FALSE(l.scaled);
  EXPECT_EQ(l.scale, 2048);
  EXPECT_EQ(l.originX, 0);
  EXPECT_EQ(l.originY, 0);
  EXPECT_EQ(l.deviceWidth, 240);
  EXPECT_EQ(l.deviceHeight, 320);
  for (const KRRect& b : l.borders) EXPECT_EQ(b.width, 0);
  EXPECT_EQ(KRSetScreenMode(32, 240, 320), kKRErrColourDepth);
}

TEST_F(ScreenTest, SmallerScreenIsScaledAndCentred) {
  useWindow(480, 536);
  ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
  const KRScreenLayout& l = KRGetScreenLayout();
  EXPECT_TRUE(l.scaled);
  EXPECT_EQ(l.scale, 536 * 2048 / 320);
  EXPECT_EQ(l.scaledRect.width, 401);
  EXPECT_EQ(l.scaledRect.height, 535);
  EXPECT_EQ(KRGetScaledScreenPlane()->width, 404);
  EXPECT_EQ(l.originX, -39);
  EXPECT_EQ(l.borders[0].width, 40);
  EXPECT_EQ(l.borders[1].x, 401 + 39 - 1);
}

TEST_F(ScreenTest, NearFittingScalesStayUnscaled) {
  struct Case {
    int window;
    bool scaled;
  };
  const Case cases[] = {{2040, false}, {2457, false}, {2039, true}, {2458, true}};
  for (const Case& k : cases) {
    useWindow(k.window, k.window);
    ASSERT_EQ(KRSetScreenMode(16, 2048, 2048), 0);
    EXPECT_EQ(KRGetScreenLayout().scaled, k.scaled) << k.window;
  }
}

TEST_F(ScreenTest, ShortScreenIsCentredVertically) {
  useWindow(240, 268);
  ASSERT_EQ(KRSetScreenMode(16, 240, 240), 0);
  const KRScreenLayout& l = KRGetScreenLayout();
  EXPECT_FALSE(l.scaled);
  EXPECT_EQ(l.originY, -14);
  EXPECT_EQ(l.borders[2].height, 16);
  EXPECT_EQ(l.borders[3].y, 254);
  EXPECT_EQ(l.borders[0].width, 0);
}

// Fills the back buffer with a pattern that tells every logical pixel apart.
void pattern(KRPlane* back) {
  for (int y = 0; y < back->height; ++y)
    for (int x = 0; x < back->width; ++x) back->pixels16()[y * back->pitch + x] = uint16_t(x * 131 + y * 7 + 1);
}

TEST_F(ScreenTest, FlipAndPenMappingAgreeWhenScaled) {
  host::HeadlessBackend* b = useWindow(480, 536);
  ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
  ASSERT_EQ(KRCreateScreenBitmap(240, 320), 0);
  EXPECT_EQ(KRGetDrawPlane(), KRGetScreenPlane());
  EXPECT_EQ(KRHasDirectPixelAccess(), 1);
  KRPlane* back = KRGetScreenPlane();
  pattern(back);
  KRFlipScreen();
  const auto& f = b->frame();
  ASSERT_EQ(f.width, 480);
  const KRScreenLayout& l = KRGetScreenLayout();
  // Every window pixel inside the picture shows the logical pixel the
  // shell's pen mapping names for that point.
  for (int wy = 0; wy < 535; wy += 7)
    for (int wx = 39; wx < 39 + 401; wx += 5) {
      int lx = (wx + l.originX) * 2048 / l.scale, ly = (wy + l.originY) * 2048 / l.scale;
      ASSERT_LT(lx, 240);
      ASSERT_LT(ly, 320);
      EXPECT_EQ(f.at(wx, wy), back->pixels16()[ly * back->pitch + lx]) << wx << "," << wy;
    }
}

TEST_F(ScreenTest, DirtyRectangleFlipMatchesAFullFlip) {
  host::HeadlessBackend* b = useWindow(400, 534);  // scale 1.6689...
  ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
  ASSERT_TRUE(KRGetScreenLayout().scaled);
  ASSERT_EQ(KRCreateScreenBitmap(240, 320), 0);
  KRPlane* back = KRGetScreenPlane();
  pattern(back);
  KRFlipScreen();
  // Change small regions and flip only those; the window must then equal a
  // full flip of the changed buffer.
  const KRRect dirty[] = {{0, 0, 1, 1}, {17, 33, 3, 2}, {100, 101, 1, 7}, {239, 319, 1, 1}, {238, 5, 5, 5}};
  for (const KRRect& r : dirty)
    for (int y = r.y; y < r.y + r.height && y < 320; ++y)
      for (int x = r.x; x < r.x + r.width && x < 240; ++x) back->pixels16()[y * back->pitch + x] ^= 0xFFFF;
  for (const KRRect& r : dirty) KRFlipScreen(&r);
  std::vector<uint16_t> partial = b->frame().pixels;
  KRFlipScreen();
  EXPECT_EQ(partial, b->frame().pixels);
}

// The changed-only flip presents, all at once, only the rectangles whose
// pixels differ from what the window shows, and leaves the window as a
// full flip would; the first flip into a new window picture is always
// shown, black or not.
TEST_F(ScreenTest, ChangedOnlyFlipPresentsOnlyWhatChanged) {
  struct Case {
    int windowWidth, windowHeight;
  } cases[] = {{240, 320}, {240, 348}, {400, 534}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowHeight);
    host::HeadlessBackend* b = useWindow(c.windowWidth, c.windowHeight);
    KRComputeScreenLayout();
    ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
    ASSERT_EQ(KRCreateScreenBitmap(240, 320), 0);
    KRPlane* back = KRGetScreenPlane();
    const KRRect all{0, 0, 240, 320};
    EXPECT_EQ(KRFlipScreenChanged(&all, 1), 1);  // black into a black window: shown all the same
    EXPECT_EQ(b->presentCount(), 1);
    pattern(back);
    EXPECT_EQ(KRFlipScreenChanged(&all, 1), 1);
    EXPECT_EQ(KRFlipScreenChanged(&all, 1), 0);
    EXPECT_EQ(b->presentCount(), 2);
    const KRRect rects[] = {{0, 40, 60, 20}, {100, 100, 20, 20}, {200, 300, 40, 20}};
    EXPECT_EQ(KRFlipScreenChanged(rects, 3), 0);
    back->pixels16()[51 * back->pitch + 10] ^= 0xFFFF;
    back->pixels16()[300 * back->pitch + 200] ^= 0xFFFF;
    EXPECT_EQ(KRFlipScreenChanged(rects, 3), 2);
    EXPECT_EQ(b->presentCount(), 4);
    EXPECT_EQ(b->unchangedPresentCount(), 1);  // only the first, black one
    std::vector<uint16_t> partial = b->frame().pixels;
    KRFlipScreen();
    EXPECT_EQ(partial, b->frame().pixels);
    KRDeleteScreenBitmap();
  }
}

TEST_F(ScreenTest, UnscaledFlipLandsAtTheOriginAndBordersArePainted) {
  host::HeadlessBackend* b = useWindow(240, 268);
  KRGetStartupRecord().blackPaletteIndex = 125;  // pure red borders
  ASSERT_EQ(KRSetScreenMode(16, 240, 240), 0);
  ASSERT_EQ(KRCreateScreenBitmap(240, 240), 0);
  KRPlane* back = KRGetScreenPlane();
  pattern(back);
  KRDrawScreenBorders();
  KRFlipScreen();
  const auto& f = b->frame();
  EXPECT_EQ(f.at(0, 0), 0xF800);
  EXPECT_EQ(f.at(100, 267), 0xF800);
  EXPECT_EQ(f.at(0, 14), back->pixels16()[0]);
  EXPECT_EQ(f.at(239, 14 + 239), back->pixels16()[239 * back->pitch + 239]);
  // A dirty rectangle lands shifted by the origin too.
  back->pixels16()[10 * back->pitch + 20] = 0x1234;
  KRFlipScreenXYWH(20, 10, 1, 1);
  EXPECT_EQ(f.at(20, 24), 0x1234);
  KRGetStartupRecord().blackPaletteIndex = 0;
}

TEST_F(ScreenTest, ScaleCopySkipsPixelsPastTheSource) {
  std::vector<uint16_t> src = {1, 2, 3, 4};  // 2 x 2
  std::vector<uint16_t> dst(5 * 5, 0);
  KRScaleCopy16(src.data(), dst.data(), 2, 2, 2, 5, 4096, KRRect{0, 0, 5, 5});
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 1);
  EXPECT_EQ(dst[2], 2);
  EXPECT_EQ(dst[3], 2);
  EXPECT_EQ(dst[4], 0);   // source column 2 does not exist
  EXPECT_EQ(dst[3 * 5 + 3], 4);
  EXPECT_EQ(dst[4 * 5 + 0], 0);
}

TEST(Graphics, StartMakesThePlaneTableOfTheStartupRecord) {
  useWindow(240, 320);
  KRGetStartupRecord().planeCount = 30;
  ASSERT_EQ(KRStartGraphics(), 0);
  EXPECT_EQ(KRGetPlaneCount(), 30);
  EXPECT_EQ(KRGetScreenLayout().deviceWidth, 240);
  EXPECT_EQ(KRCreatePlane(29, 2, 2, 0), 0);
  KRStopGraphics();
  EXPECT_EQ(KRGetPlaneCount(), 0);
  KRGetStartupRecord().planeCount = 0;
  ASSERT_EQ(KRStartGraphics(), 0);
  EXPECT_EQ(KRGetPlaneCount(), 32);
  KRStopGraphics();
}

}  // namespace
