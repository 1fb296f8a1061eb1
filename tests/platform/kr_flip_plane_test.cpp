// Copying any plane to the window like the screen copy, and the 180-degree
// copy between planes.
#include <gtest/gtest.h>

#include <memory>

#include "host/headless/headless_backend.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

// The value depends on both coordinates and the salt, so a shifted or swapped copy shows up. With
// salt 1, pixel (1,0) holds 132 and pixel (0,1) holds 8; results wrap at 16 bits.
uint16_t patternAt(int x, int y, int salt) { return uint16_t(x * 131 + y * 7 + salt); }

// Rows are stepped by pitch, counted here in 16-bit pixels, which need not equal the width.
void fill(KRPlane* p, int salt) {
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x) p->pixels16()[y * p->pitch + x] = patternAt(x, y, salt);
}

class FlipPlaneTest : public ::testing::Test {
 protected:
  // The back end has to be installed before graphics start, and its client size decides the
  // scaling from the 240 by 320 logical screen.
  void start(int windowWidth, int windowHeight) {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(windowWidth, windowHeight);
    headless = b.get();
    host::setBackend(std::move(b));
    KRResetShell();
    ASSERT_EQ(KRStartGraphics(), 0);
    ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
    ASSERT_EQ(KRCreateScreenBitmap(240, 320), 0);
    ASSERT_EQ(KRCreatePlane(5, 240, 320, 0), 0);
    plane = KRGetPlane(5);
    ASSERT_NE(plane, nullptr);
  }
  // Graphics stop while the back end still exists; once it is removed, headless no longer points
  // at a live object.
  void TearDown() override {
    KRStopGraphics();
    KRClearScreenMode();
    host::setBackend(nullptr);
    KRResetShell();
  }
  host::HeadlessBackend* headless = nullptr;
  KRPlane* plane = nullptr;
};

TEST_F(FlipPlaneTest, WholePlaneReachesTheWindow) {
  start(240, 320);
  fill(plane, 1);
  EXPECT_EQ(KRFlipPlane(nullptr, 5), 0);
  const auto& f = headless->frame();
  ASSERT_EQ(f.width, 240);
  for (int y = 0; y < 320; y += 13)
    for (int x = 0; x < 240; x += 11) EXPECT_EQ(f.at(x, y), patternAt(x, y, 1)) << x << "," << y;
}

TEST_F(FlipPlaneTest, RectangleIsClippedToTheScreenAndScaled) {
  start(480, 640);  // twice the logical size
  fill(plane, 1);
  KRFlipPlane(nullptr, 5);
  // The window still shows salt 1, so after the next copy only the pixels inside the rectangle may
  // carry salt 9.
  fill(plane, 9);
  KRRect r{-10, 300, 40, 50};  // reaches past the left and bottom edges
  EXPECT_EQ(KRFlipPlane(&r, 5), 0);
  const auto& f = headless->frame();
  ASSERT_EQ(f.width, 480);
  for (int y = 0; y < 320; y += 3)
    for (int x = 0; x < 240; x += 3) {
      // The rectangle holds a position and a size: -10 + 40 ends it at column 30, and 300 + 50 is
      // cut to the screen's 320 rows.
      bool inside = x < 30 && y >= 300;
      // At double size, logical pixel (x, y) begins at window pixel (2x, 2y).
      EXPECT_EQ(f.at(2 * x, 2 * y), patternAt(x, y, inside ? 9 : 1)) << x << "," << y;
    }
}

TEST_F(FlipPlaneTest, UnknownPlaneIsRefused) {
  start(240, 320);
  EXPECT_EQ(KRFlipPlane(nullptr, 17), kKRErrBadPlane);
  KRRect r{0, 0, 10, 10};
  EXPECT_EQ(KRFlipPlane(&r, 9999), kKRErrBadPlane);
}

TEST_F(FlipPlaneTest, BlitRotated180TurnsAboutTheLogicalScreen) {
  start(240, 320);
  fill(plane, 3);
  KRPlane* target = KRGetScreenPlane();
  EXPECT_EQ(_BlitRotated180(plane, target, KRRect{0, 0, 240, 320}), 0);
  // Each pixel lands at (239 - x, 319 - y), so the top left corner goes to the bottom right.
  for (int y = 0; y < 320; y += 7)
    for (int x = 0; x < 240; x += 5)
      EXPECT_EQ(target->pixels16()[(319 - y) * target->pitch + (239 - x)], patternAt(x, y, 3)) << x << "," << y;
  // A rectangle past the planes stays inside them.
  EXPECT_EQ(_BlitRotated180(plane, target, KRRect{200, 300, 500, 500}), 0);
  // A plane that was never created and a null target are both refused with -1.
  KRPlane empty;
  EXPECT_EQ(_BlitRotated180(&empty, target, KRRect{0, 0, 10, 10}), -1);
  EXPECT_EQ(_BlitRotated180(plane, nullptr, KRRect{0, 0, 10, 10}), -1);
}

}  // namespace
