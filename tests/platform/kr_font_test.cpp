// The font table, the selection stack and text alignment, with the headless
// back end's fixed-metric font (each character height / 2 wide).
#include <gtest/gtest.h>

#include <memory>

#include "host/headless/headless_backend.h"
#include "platform/graphics/kr_font.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace {

class FontTest : public ::testing::Test {
 protected:
  // The back end comes first, then the tables for planes and fonts. Plane 0 is only 40 rows high,
  // and tests that draw taller text make it again.
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(240, 320);
    host::setBackend(std::move(b));
    KRSetScreenBitsPerPixel(16);
    KRResetDrawingState();
    ASSERT_EQ(KRCreatePlaneTable(4), 0);
    ASSERT_EQ(KRStartFont(), 0);
    ASSERT_EQ(KRSetScreenMode(16, 240, 320), 0);
    ASSERT_EQ(KRCreatePlane(0, 240, 40, 0), 0);
    KRDrawToPlane(0);
  }
  void TearDown() override {
    KRStopFont();
    KRResetDrawingState();
    KRFreePlaneTable();
    KRClearScreenMode();
  }
  // The first and last columns of row `y` holding `colour`, or -1.
  static std::pair<int, int> span(int y, uint16_t colour) {
    KRPlane* p = KRGetPlane(0);
    int first = -1, last = -1;
    for (int x = 0; x < p->width; ++x)
      if (p->pixels16()[y * p->pitch + x] == colour) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

TEST_F(FontTest, DefaultFontsExistWithTheirHeights) {
  // Slots 4 to 7 are twice as high as slots 0 to 3, so slot 1 at 14 pairs with slot 5 at 28.
  const int heights[8] = {14, 14, 18, 18, 28, 28, 36, 36};
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(KRGetFont(i), nullptr) << i;
    EXPECT_EQ(KRGetFont(i)->lineHeight(), heights[i]);
  }
  EXPECT_EQ(KRGetFont(8), nullptr);
  EXPECT_EQ(KRGetFont(16), nullptr);
}

TEST_F(FontTest, AlignmentAroundThePoint) {
  // A height of 82 makes one character 41 pixels wide.
  ASSERT_EQ(KRCreateFont(8, u"Tahoma", 82, 0, 0), 0);
  KRSwitchFont(8);
  EXPECT_EQ(KRGetTextWidth(u"A", 1), 41);
  // Text 82 high starting at row 5 reaches row 86, which the 40-row plane from the setup cannot
  // hold.
  KRCreatePlane(0, 240, 100, 0);
  KRDrawToPlane(0);
  const uint16_t white = KRPaletteColour565(0);
  struct Case {
    int alignment, first, last;
  };
  // With 41 columns around x = 100, centring starts at 100 - 20 = 80 and ends at 120, left
  // alignment covers 100 to 140, and right alignment ends just before the point, at 59 to 99.
  const Case cases[] = {{kKRAlignCentre, 80, 120}, {kKRAlignLeft, 100, 140}, {kKRAlignRight, 59, 99}};
  for (const Case& k : cases) {
    // Cleared each round, or the columns of the previous alignment would widen the span.
    KRClearPlane16(0);
    EXPECT_EQ(KRDrawText(u"A", 100, 5, k.alignment, 0), 0);
    EXPECT_EQ(span(5, white), std::make_pair(k.first, k.last)) << k.alignment;
    EXPECT_EQ(span(4, white).first, -1);  // the top is y
    EXPECT_EQ(span(5 + 81, white).first, k.first);
  }
}

TEST_F(FontTest, SetFontPicksTheLargerFacesOnWideScreens) {
  EXPECT_EQ(KRSetFont(1), 0);
  EXPECT_EQ(KRGetCurrentFontSlot(), 1);
  KRRestoreFont();
  ASSERT_EQ(KRSetScreenMode(16, 480, 640), 0);
  EXPECT_EQ(KRSetFont(1), 0);
  // On the 480-wide screen a request for slot 1 selects slot 5, the same face position four slots
  // on.
  EXPECT_EQ(KRGetCurrentFontSlot(), 5);
  EXPECT_EQ(KRGetFontHeight(), 28);
  KRRestoreFont();
  KRSwitchFont(1);  // no width adjustment
  EXPECT_EQ(KRGetCurrentFontSlot(), 1);
}

TEST_F(FontTest, StackOfSixteen) {
  // Switching selects without saving anything, so slot 3 is what the sixteen restores below must
  // come back to.
  KRSwitchFont(3);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(KRSetFont(i % 4), 0) << i;
  // The full stack cannot save the previous font, so this call reports an error and the depth
  // stays 16, although the selection does change.
  EXPECT_EQ(KRSetFont(2), kKRErrGeneral);  // the seventeenth
  EXPECT_EQ(KRGetCurrentFontSlot(), 2);    // is still selected
  EXPECT_EQ(KRGetFontDepth(), 16);
  for (int i = 0; i < 16; ++i) KRRestoreFont();
  EXPECT_EQ(KRGetCurrentFontSlot(), 3);
  KRRestoreFont();  // empty: nothing
  EXPECT_EQ(KRGetCurrentFontSlot(), 3);
}

TEST_F(FontTest, TextInAPaletteColourOnATransparentBackground) {
  KRSwitchFont(0);  // 14 high, 7 wide
  KRClearPlane16(0x1234);
  KRDrawText(u"a b", 0, 0, kKRAlignLeft, 125);
  // Three characters of 7 columns fill 0 to 20. The span looks only at the outermost matches, so
  // the gap left by the space does not shorten it.
  EXPECT_EQ(span(0, 0xF800), std::make_pair(0, 20));
  KRPlane* p = KRGetPlane(0);
  // Column 7 is where the space begins, and column 21 is the first one past the text.
  EXPECT_EQ(p->pixels16()[7], 0x1234);    // the space leaves the background
  EXPECT_EQ(p->pixels16()[21], 0x1234);
  // Text past the plane's edges is cut, not written outside.
  KRDrawText(u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", -50, 30, kKRAlignLeft, 125);
  // The text begins at row 30 and is 14 high, so it is cut at row 39, the last of the plane, and
  // at column 239 on the right.
  EXPECT_EQ(span(39, 0xF800).second, 239);
}

TEST_F(FontTest, MissingStringResourceIsNotFound) {
  KRSwitchFont(0);
  EXPECT_EQ(KRDrawStringResource(60000, 10, 10, kKRAlignLeft, 0), kKRErrNotFound);
}

TEST_F(FontTest, ThirtyTwoBitPlanesGetText) {
  // The depth is set before the plane is made, so that plane 1 gets 32-bit pixels.
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(KRCreatePlane(1, 20, 14, 0), 0);
  KRDrawToPlane(1);
  KRSwitchFont(0);
  KRDrawText(u"a", 0, 0, kKRAlignLeft, 125);
  // Red in 0xF800 is five set bits; moved to the top of an 8-bit channel they give F8, with the
  // alpha byte at FF.
  EXPECT_EQ(KRGetPlane(1)->pixels32()[0], 0xFFF80000u);
  EXPECT_EQ(KRGetPlane(1)->pixels32()[7], 0u);
  KRSetScreenBitsPerPixel(16);
}

}  // namespace
