// The two frame renderers: the standard frame's geometry rounded to whole
// tiles, and the full-screen frame's title bar and caption buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form_builder.h"
#include "krf/forms/krf_form_core.h"
#include "support/krf_form_fixture.h"

namespace {

using namespace formtest;
using krftest::KRFFormFixture;

bool sameRect(const KRRect& a, const KRRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::string str(const KRRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

class FrameTest : public KRFFormFixture {
 protected:
  // A font manager over glyphs A to H from image 10 (the fixture's images).
  void useFonts() {
    static const char16_t kRepertoire[] = u"ABCDEFGH";
    fonts = std::make_unique<CKRFFontManager>(app.get());
    ASSERT_EQ(fonts->init(kRepertoire), 0);
    app->setFontManager(fonts.get());
  }
  void TearDown() override {
    form.reset();
    if (fonts) app->setFontManager(nullptr);
    fonts.reset();
    KRFFormFixture::TearDown();
  }
  std::unique_ptr<CKRFFontManager> fonts;
};

// Frame images: corners 4 x 4 (image 10); top and bottom edges of the
// width asked; left and right edges 2 x 16 (image 13).
FormDesc framed(uint16_t topEdge) {
  FormDesc s;
  s.frame[0] = s.frame[2] = s.frame[4] = s.frame[6] = 10;
  s.frame[1] = s.frame[5] = topEdge;
  s.frame[3] = s.frame[7] = 13;
  return s;
}

TEST_F(FrameTest, StandardBackgroundIsRoundedToWholeTopEdgeTiles) {
  struct Case {
    uint16_t topEdge;
    int16_t background;
  };
  // Content 100 wide: 16-pixel tiles give 112, 8 give 104, 4 and 1 give 100.
  for (const Case& c : {Case{12, 112}, Case{11, 104}, Case{10, 100}, Case{17, 100}}) {
    SCOPED_TRACE(c.topEdge);
    putForm(400, framed(c.topEdge).bytes());
    ASSERT_EQ(form->open(400, 0), 0);
    EXPECT_EQ(form->backgroundRect.width, c.background);
    EXPECT_EQ(form->frameRect.width, c.background + 8);
  }
}

TEST_F(FrameTest, StandardFrameGeometry) {
  putForm(401, framed(12).bytes());
  ASSERT_EQ(form->open(401, 0), 0);
  // 120 x 72 (64 of background: 60 rounded to 16-pixel edge tiles), centred.
  EXPECT_EQ(str(form->frameRect), "60,124,120,72");
  EXPECT_EQ(str(form->backgroundRect), "64,128,112,64");
  EXPECT_EQ(str(form->contentRect), "70,130,100,60");
  EXPECT_EQ(str(form->titleRect), "60,124,0,0");
}

TEST_F(FrameTest, ATallTitleCapGrowsTheFrameByWholeLeftEdgeTiles) {
  FormDesc s = framed(12);
  s.titleImages[0] = 15;  // 6 x 20: 16 more than the corner, one 16-pixel edge tile
  s.titleImages[2] = 15;
  putForm(402, s.bytes());
  ASSERT_EQ(form->open(402, 0), 0);
  EXPECT_EQ(form->backgroundRect.height, 80);
  EXPECT_EQ(form->frameRect.height, 88);
}

TEST_F(FrameTest, WithoutFrameImagesOrTitleTheRectanglesAreEqual) {
  FormDesc s;
  putForm(403, s.bytes());
  ASSERT_EQ(form->open(403, 0), 0);
  EXPECT_TRUE(sameRect(form->frameRect, form->contentRect));
  EXPECT_TRUE(sameRect(form->backgroundRect, form->contentRect));
  EXPECT_EQ(str(form->contentRect), "70,130,100,60");
}

TEST_F(FrameTest, StandardTitleIsMeasuredInItsFont) {
  useFonts();
  putString(610, "AB");  // glyphs 10 (4 wide) and 11 (8 wide), 1 of spacing each
  FormDesc s = framed(12);
  s.titleString = 610;
  s.titleFont = 10;
  putForm(404, s.bytes());
  ASSERT_EQ(form->open(404, 0), 0);
  EXPECT_EQ(form->titleRect.width, 14);
  EXPECT_EQ(form->titleRect.height, 4);  // the line height, at least the corner's
  EXPECT_EQ(form->titleRect.x, form->contentRect.x + (100 - 14) / 2);
  // With caps: whole middle tiles around the text, at least the cap's height.
  s.titleImages[0] = 14;  // 10 x 12
  s.titleImages[1] = 11;  // 8 wide: 14 pixels of text take 2
  s.titleImages[2] = 10;  // 4 wide
  putForm(404, s.bytes());
  ASSERT_EQ(form->open(404, 0), 0);
  EXPECT_EQ(form->titleRect.width, 2 * 8 + 10 + 4);
  EXPECT_EQ(form->titleRect.height, 12);
  form->setTitle(u"A");
  EXPECT_EQ(form->titleRect.width, 1 * 8 + 10 + 4);
}

TEST_F(FrameTest, TheTitleIsDrawnWhereItWasMeasured) {
  useFonts();
  putString(612, "AB");
  FormDesc s;
  s.titleString = 612;
  s.titleFont = 10;
  s.colour[0] = 0xFF;
  putForm(405, s.bytes());
  ASSERT_EQ(form->open(405, 0), 0);
  const KRRect t = form->titleRect;
  EXPECT_EQ(t.width, 14);
  EXPECT_EQ(t.height, 4);
  // Without frame images the background grows up by the line to hold it.
  EXPECT_EQ(form->backgroundRect.y, form->contentRect.y - 4 + 2);
  app->drawFrame();
  app->graphics()->invalidateAll();
  form->prepareDraw();
  form->draw();
  app->graphics()->flip();
  const uint16_t red = CKRFGraphics::makeColour(0xFF, 0, 0);
  EXPECT_EQ(pixel(t.x, t.y + 1), krftest::kImageColour);       // "A", 4 wide
  EXPECT_EQ(pixel(t.x + 4, t.y + 1), red);                     // its spacing
  EXPECT_EQ(pixel(t.x + 12, t.y + 1), krftest::kImageColour);  // the end of "B"
  EXPECT_EQ(pixel(t.x + 13, t.y + 1), red);
}

// ---------------------------------------------------------------------------
// Full screen.

TEST_F(FrameTest, FullScreenWithoutTitleCoversTheScreen) {
  putForm(410, fullScreenForm().bytes());
  ASSERT_EQ(form->open(410, 0), 0);
  EXPECT_EQ(str(form->contentRect), "0,0,240,320");
  EXPECT_TRUE(sameRect(form->frameRect, form->contentRect));
  EXPECT_TRUE(sameRect(form->backgroundRect, form->contentRect));
  EXPECT_EQ(str(form->titleRect), "0,0,0,0");
}

TEST_F(FrameTest, FullScreenTitleBarTakesTheTallerOfFontAndTile) {
  useFonts();
  putString(611, "A");
  struct Case {
    uint16_t font;
    uint16_t tile;
    int16_t bar;
  };
  for (const Case& c : {Case{10, 16, 6}, Case{14, 16, 12}, Case{10, kNone, 4}}) {
    SCOPED_TRACE(c.bar);
    FormDesc s = fullScreenForm();
    s.titleString = 611;
    s.titleFont = c.font;
    s.block = fullScreenBlock(c.tile, 255, kNone, {}, {});
    putForm(411, s.bytes());
    ASSERT_EQ(form->open(411, 0), 0);
    EXPECT_EQ(str(form->titleRect), "0,0,240," + std::to_string(c.bar));
    EXPECT_EQ(str(form->contentRect), "0," + std::to_string(c.bar) + ",240," + std::to_string(320 - c.bar));
    EXPECT_TRUE(sameRect(form->backgroundRect, form->contentRect));
  }
}

class CaptionTest : public FrameTest {
 protected:
  // A 20-pixel title bar (tile 15) with a left button of one 10 x 12 cap
  // (image 14, command 71) and a right one of a 4 x 4 cap (image 10,
  // command 72); padding 10.
  void openWithButtons(bool leftPresent = true, bool rightPresent = true) {
    putString(620, "T");
    CaptionDesc left, right;
    left.present = leftPresent ? 1 : 0;
    left.command = 71;
    left.normal[0] = 14;
    right.present = rightPresent ? 1 : 0;
    right.command = 72;
    right.normal[0] = 10;
    FormDesc s = fullScreenForm();
    s.titleString = 620;
    s.padding = 5;
    s.block = fullScreenBlock(15, 255, kNone, left, right);
    putForm(420, s.bytes());
    ASSERT_EQ(form->open(420, 0), 0);
    core = dynamic_cast<CKRFFormCoreIForm*>(form->frameCore());
    ASSERT_NE(core, nullptr);
    form->clearLog();
  }
  CKRFFormCoreIForm* core = nullptr;
};

TEST_F(CaptionTest, ButtonsSitAtTheEndsOfTheTitleBar) {
  openWithButtons();
  EXPECT_EQ(str(form->titleRect), "0,0,240,20");
  EXPECT_EQ(str(core->button(0).rect), "10,4,10,12");
  EXPECT_EQ(str(core->button(1).rect), "226,8,4,4");
}

TEST_F(CaptionTest, ACaptionedButtonTakesWholeMiddleTilesAroundItsText) {
  useFonts();
  putString(621, "AB");  // 14 pixels in font 10
  CaptionDesc left;
  left.present = 1;
  left.text = 621;
  left.font = 10;
  left.normal[0] = 14;  // 10 x 12
  left.normal[1] = 11;  // 8 wide: two tiles
  left.normal[2] = 10;  // 4 wide
  FormDesc s = fullScreenForm();
  s.titleString = 621;
  s.titleFont = 10;
  s.block = fullScreenBlock(15, 255, kNone, left, {});
  putForm(421, s.bytes());
  ASSERT_EQ(form->open(421, 0), 0);
  core = dynamic_cast<CKRFFormCoreIForm*>(form->frameCore());
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(str(core->button(0).rect), "0,4,30,12");
  // Without a middle image only the left cap counts.
  left.normal[1] = kNone;
  s.block = fullScreenBlock(15, 255, kNone, left, {});
  putForm(421, s.bytes());
  ASSERT_EQ(form->open(421, 0), 0);
  core = dynamic_cast<CKRFFormCoreIForm*>(form->frameCore());
  EXPECT_EQ(str(core->button(0).rect), "0,4,10,12");
}

TEST_F(CaptionTest, AReleaseInsideReportsTheCommand) {
  openWithButtons();
  EXPECT_EQ(form->handlePen(1, 20, 16), 1);  // the bottom-right corner, inclusive
  EXPECT_TRUE(core->button(0).isPressed);
  EXPECT_EQ(form->handlePen(0, 20, 16), 1);
  EXPECT_FALSE(core->button(0).isPressed);
  EXPECT_EQ(form->log, (std::vector<std::string>{"control 71 1"}));
  form->clearLog();
  EXPECT_EQ(form->handlePen(1, 228, 10), 1);
  EXPECT_EQ(form->handlePen(0, 228, 10), 1);
  EXPECT_EQ(form->log, (std::vector<std::string>{"control 72 1"}));
}

TEST_F(CaptionTest, DraggingOutReleasesAndComingBackDoesNotPress) {
  openWithButtons();
  EXPECT_EQ(form->handlePen(1, 12, 6), 1);
  EXPECT_EQ(form->handlePen(2, 100, 6), 1);  // out: released
  EXPECT_FALSE(core->button(0).isPressed);
  EXPECT_EQ(form->handlePen(2, 12, 6), 2);  // back in: still released
  EXPECT_FALSE(core->button(0).isPressed);
  EXPECT_EQ(form->handlePen(0, 12, 6), 2);
  EXPECT_TRUE(form->controls.empty());
  // Released outside the title bar altogether: nothing sent.
  EXPECT_EQ(form->handlePen(1, 12, 6), 1);
  EXPECT_EQ(form->handlePen(0, 12, 200), 1);
  EXPECT_TRUE(form->controls.empty());
}

TEST_F(CaptionTest, WithoutButtonsThePenPassesOn) {
  openWithButtons(false, false);
  EXPECT_EQ(str(core->button(0).rect), "0,0,0,0");
  for (uint32_t kind : {1u, 2u, 0u}) EXPECT_EQ(core->handlePen(kind, 12, 6), 2);
  // A press between the buttons of a form that has them passes on too.
  openWithButtons();
  EXPECT_EQ(core->handlePen(1, 120, 6), 2);
}

TEST_F(CaptionTest, TheBlockMustHoldTheWholeFullScreenPart) {
  CKRFFormCoreIForm c(form.get());
  const Bytes block = fullScreenBlock(15, 9, 16, {}, {});
  EXPECT_EQ(c.loadFromResource(44, block.data()), kKRErrSizeMismatch);
  EXPECT_EQ(c.loadFromResource(45, block.data()), 45);
  EXPECT_EQ(c.titleTile(), 15);
  EXPECT_EQ(c.titleTileAlpha(), 9);
  EXPECT_EQ(c.backgroundTile(), 16);
  // Only a present byte of exactly 1 makes a button.
  CaptionDesc two;
  two.present = 2;
  const Bytes other = fullScreenBlock(15, 9, 16, two, {});
  EXPECT_EQ(c.loadFromResource(45, other.data()), 45);
  EXPECT_FALSE(c.button(0).present);
}

TEST_F(FrameTest, FullScreenBackgroundTilesAndColourFill) {
  app->drawFrame();
  // A plain background in the form's colour...
  FormDesc s = fullScreenForm();
  s.colour[0] = 0xFF;
  putForm(430, s.bytes());
  ASSERT_EQ(form->open(430, 0), 0);
  app->graphics()->invalidateAll();
  form->prepareDraw();
  form->draw();
  app->graphics()->flip();
  EXPECT_EQ(pixel(100, 100), CKRFGraphics::makeColour(0xFF, 0, 0));
  // ...or tiled with the image (plain green images of the fixture).
  s.block = fullScreenBlock(kNone, 255, 14, {}, {});
  putForm(431, s.bytes());
  ASSERT_EQ(form->open(431, 0), 0);
  app->graphics()->invalidateAll();
  form->prepareDraw();
  form->draw();
  app->graphics()->flip();
  EXPECT_EQ(pixel(100, 100), krftest::kImageColour);
  EXPECT_EQ(pixel(239, 319), krftest::kImageColour);
}

}  // namespace
