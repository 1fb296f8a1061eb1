// The scrolling text: wrapping with and without the scroll-bar column, keys,
// the arrows moving a line on release, the track centring the thumb on the
// pen, the lines drawn from the top line, and its record.
#include "krf/gadgets/krf_gadget_scroll_text.h"

#include <string>

#include "krf/core/krf_text.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put8;

// Ten lines, the first eight of 1 to 8 characters, so that a drawn line
// tells which it is by its width.
constexpr char16_t kTenLines[] = u"A\nAA\nAAA\nAAAA\nAAAAA\nAAAAAA\nAAAAAAA\nAAAAAAAA\nB\nBB";
constexpr uint16_t kFrame = 0x001F;

// At (10, 20), 60 by 40, padding 1: six lines in view; the column 12 wide
// (the up arrow), its track from 12 to 28.
KRFGadgetTemplate scrollAt(uint16_t id, const char16_t* text) {
  KRFGadgetTemplate t = placed(id, 10, 20, 0, 1);
  KRFGadgetTemplate::ScrollText& s = t.scrollText;
  s.text = text;
  s.width = 60;
  s.height = 40;
  s.font = kFont;
  s.pairs[0] = {255, kFrame};
  s.pairs[1] = {0, 0};
  s.images[0] = kBoxOff;
  s.images[1] = kBoxOn;
  s.images[2] = kBoxFocusedOff;
  s.images[3] = kBoxFocusedOn;
  s.alpha = 255;
  s.pair3 = {255, 0x4208};
  s.pair4 = {255, 0x8410};
  return t;
}

using ScrollTextTest = SimpleGadgetTest;

TEST_F(ScrollTextTest, ATextThatFitsDropsTheColumnAndTakesTheWholeWidth) {
  // In 44 pixels (beside the column) "AA BB CC DD" takes two lines; they fit,
  // so the column goes and 56 pixels hold it on one.
  CKRFGadgetScrollText* s = add<CKRFGadgetScrollText>(scrollAt(1, u"AA BB CC DD"));
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->hasBar());
  EXPECT_EQ(s->totalLines(), 1);
  EXPECT_EQ(s->wrapWidth(), 52);
  EXPECT_EQ(s->visibleLines(), 6);
  EXPECT_EQ(s->rect().width, 60);
  EXPECT_EQ(s->rect().height, 40);
  // Without a column a tap is taken and changes nothing.
  EXPECT_EQ(root->handlePen(1, 65, 30), 1);
  EXPECT_EQ(s->topLine(), 0);
  EXPECT_EQ(s->handleKey(40, 1), 2);
}

TEST_F(ScrollTextTest, KeysScrollALineWithinTheText) {
  CKRFGadgetScrollText* s = add<CKRFGadgetScrollText>(scrollAt(1, kTenLines));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->hasBar());
  EXPECT_EQ(s->totalLines(), 10);
  EXPECT_EQ(s->visibleLines(), 6);
  EXPECT_EQ(s->bar().x, 48);
  EXPECT_EQ(s->bar().trackHeight, 16);
  EXPECT_EQ(s->handleKey(38, 1), 2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s->handleKey(40, 1), 1);
    EXPECT_EQ(s->topLine(), i);
  }
  EXPECT_EQ(s->handleKey(40, 1), 2);  // the last line is in view
  EXPECT_EQ(s->handleKey(40, 0), 2);  // a typed character
  EXPECT_EQ(s->handleKey(38, 1), 1);
  EXPECT_EQ(s->topLine(), 3);
  // A new text starts at its first line.
  s->setText(u"A\nB\nC\nD\nE\nF\nG\nH");
  EXPECT_EQ(s->topLine(), 0);
  EXPECT_EQ(s->totalLines(), 8);
}

TEST_F(ScrollTextTest, ArrowsMoveALineWhenReleasedAndTheTrackCentresTheThumb) {
  CKRFGadgetScrollText* s = add<CKRFGadgetScrollText>(scrollAt(1, kTenLines));
  ASSERT_NE(s, nullptr);
  const int16_t barX = 10 + 48 + 2, top = 20;
  // Down arrow (from 28): pressed while down, a line on release.
  EXPECT_EQ(root->handlePen(1, barX, top + 32), 1);
  EXPECT_TRUE(s->bar().downPressed);
  EXPECT_EQ(s->topLine(), 0);
  EXPECT_EQ(root->handlePen(0, barX, top + 32), 1);
  EXPECT_FALSE(s->bar().downPressed);
  EXPECT_EQ(s->topLine(), 1);
  // Up arrow: the mirror image.
  root->handlePen(1, barX, top + 3);
  EXPECT_TRUE(s->bar().upPressed);
  root->handlePen(0, barX, top + 3);
  EXPECT_EQ(s->topLine(), 0);
  // Pressed, then the pen leaves the gadget: released, no line.
  root->handlePen(1, barX, top + 32);
  EXPECT_EQ(root->handlePen(2, 200, 200), 2);
  EXPECT_FALSE(s->bar().downPressed);
  root->handlePen(0, barX, top + 32);
  EXPECT_EQ(s->topLine(), 0);
  // The track: the thumb is 6 * 16 / 10 = 9 high; a pen 20 below the top
  // makes the top line (20 - 4 - 12) * 10 / 16 = 2; low on the track it
  // stops at the last top line.
  root->handlePen(1, barX, top + 20);
  EXPECT_EQ(s->topLine(), 2);
  root->handlePen(2, barX, top + 27);
  EXPECT_EQ(s->topLine(), 4);
  root->handlePen(0, barX, top + 13);
  EXPECT_EQ(s->topLine(), 0);
  // Left of the column a pen is taken and releases a pressed arrow.
  root->handlePen(1, barX, top + 32);
  EXPECT_EQ(root->handlePen(2, 20, top + 5), 1);
  EXPECT_FALSE(s->bar().downPressed);
}

TEST_F(ScrollTextTest, DrawsTheLinesFromTheTopLineAndTheColumn) {
  CKRFGadgetScrollText* s = add<CKRFGadgetScrollText>(scrollAt(1, kTenLines));
  ASSERT_NE(s, nullptr);
  auto glyphColumns = [&](int line) {
    KRRect band{11, int16_t(20 + line * kLineHeight), 47, int16_t(kLineHeight)};
    return count(band, kGlyphColour) / (kGlyphWidth * kLineHeight);
  };
  drawAll(s);
  for (int line = 0; line < 6; ++line) EXPECT_EQ(glyphColumns(line), line + 1) << line;
  s->handleKey(40, 1);
  s->handleKey(40, 1);
  clearScreen();
  drawAll(s);
  for (int line = 0; line < 6; ++line) EXPECT_EQ(glyphColumns(line), line + 3) << line;
  // The seventh line would not end inside the gadget.
  EXPECT_EQ(count(KRRect{11, 56, 47, 4}, kGlyphColour), 0);
  EXPECT_EQ(pixel(10, 40), kFrame);
  EXPECT_EQ(pixel(58 + 2, 20), colourOf(kBoxOff));
  EXPECT_EQ(pixel(58 + 2, 20 + 30), colourOf(kBoxFocusedOff));
  // The thumb: from 12 + 2 * 16 / 10 = 15, 9 high.
  EXPECT_EQ(pixel(58 + 2, 20 + 14), 0x4208);
  EXPECT_EQ(pixel(58 + 2, 20 + 15), 0x8410);
  EXPECT_EQ(pixel(58 + 2, 20 + 23), 0x8410);
  EXPECT_EQ(pixel(58 + 2, 20 + 24), 0x4208);
}

TEST_F(ScrollTextTest, WithoutTextItHasNoSizeAndNoColumn) {
  CKRFGadgetScrollText* s = add<CKRFGadgetScrollText>(scrollAt(1, nullptr));
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->hasBar());
  EXPECT_EQ(s->rect().height, 0);
  EXPECT_EQ(s->totalLines(), 0);
  drawAll(s);
  EXPECT_EQ(count(KRRect{10, 20, 60, 40}, kFrame), 0);
  putString(830, "AA BB");
  s->setValue(830);
  EXPECT_EQ(std::u16string(s->getText()), u"AA BB");
  EXPECT_EQ(s->rect().height, 40);
}

TEST_F(ScrollTextTest, MadeFromItsRecordAndRefusedWhenTruncated) {
  putString(831, "AA BB CC DD");
  namespace f = krf_record::scroll_text;
  Bytes r = gadgetRecord(4, kKRFGadgetKindScrollText, 5, 10);
  put16(r, f::kText, 831);
  put16(r, f::kWidth, 30);   // 60 pixels
  put16(r, f::kHeight, 20);  // 40 pixels
  put16(r, f::kFont, kFont);
  for (uint32_t i = 0; i < 4; ++i) put16(r, f::kImages + 2 * i, kBoxOff);
  put8(r, f::kAlpha, 255);
  ASSERT_EQ(readRecords(r, 1), 0);
  auto* s = dynamic_cast<CKRFGadgetScrollText*>(root->getGadget(4));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rect().x, 10);
  EXPECT_EQ(s->rect().width, 60);
  EXPECT_EQ(s->totalLines(), 1);
  expectEveryTruncationRefused(r, 4);
}

}  // namespace
