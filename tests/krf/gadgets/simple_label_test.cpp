// The label: automatic and requested sizes, wrapping, drawing with its
// alignment, captions from string resources.
#include "krf/gadgets/krf_gadget_label.h"

#include "krf/core/krf_text.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

KRFGadgetTemplate labelAt(uint16_t id, int16_t x, int16_t y, const char16_t* caption, uint32_t alignment = 0) {
  KRFGadgetTemplate t = placed(id, x, y, alignment, 5);  // padding is not a label's
  t.label.caption = caption;
  t.label.font = kFont;
  return t;
}

// "AAAA BBBB CCCC DDDD": four 20-wide words with 4-wide spaces, 92 in all.
constexpr char16_t kWords[] = u"AAAA BBBB CCCC DDDD";

using SimpleLabelTest = SimpleGadgetTest;

TEST_F(SimpleLabelTest, MeasuresAutomaticAndRequestedSizes) {
  struct Case {
    const char* name;
    const char16_t* caption;
    uint32_t alignment;
    int16_t x, y;
    uint16_t width, height;
    KRRect want;
    int16_t block;
  } cases[] = {
      // Left at 200: 40 wide, a word a line; the height is the text's.
      {"left, automatic", kWords, 0, 200, 10, 0xFFFF, 0xFFFF, {200, 10, 20, 24}, 24},
      // Centred at 60 gets 120: one line, its own width, centred.
      {"centre, automatic", kWords, 1, 60, 10, 0xFFFF, 0xFFFF, {14, 10, 92, 6}, 6},
      // Centred past the middle gets twice the room on the right: 2 * 40.
      {"centre past the middle", kWords, 1, 200, 10, 0xFFFF, 0xFFFF, {166, 10, 68, 12}, 12},
      // Right at 50: 50 wide, two lines of 44.
      {"right, automatic", kWords, 2, 50, 10, 0xFFFF, 0xFFFF, {6, 10, 44, 12}, 12},
      {"requested width shrinks to the widest line", kWords, 0, 10, 10, 60, 0xFFFF, {10, 10, 44, 12}, 12},
      {"requested height cuts the block", kWords, 0, 10, 10, 60, 8, {10, 10, 44, 8}, 8},
      {"requested height taller than the text", kWords, 0, 10, 10, 60, 30, {10, 10, 44, 30}, 12},
      {"no text: no height", nullptr, 0, 10, 10, 60, 30, {10, 10, 60, 0}, 0},
      {"empty text: no height", u"", 0, 10, 10, 0xFFFF, 0xFFFF, {10, 10, 230, 0}, 0},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFGadgetTemplate t = labelAt(id++, c.x, c.y, c.caption, c.alignment);
    t.label.width = c.width;
    t.label.height = c.height;
    CKRFGadgetLabel* l = add<CKRFGadgetLabel>(t);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rect().x, c.want.x);
    EXPECT_EQ(l->rect().y, c.want.y);
    EXPECT_EQ(l->rect().width, c.want.width);
    EXPECT_EQ(l->rect().height, c.want.height);
    EXPECT_EQ(l->textBlockHeight(), c.block);
  }
}

TEST_F(SimpleLabelTest, TakesNoInputAndKeepsNoNeighbours) {
  KRFGadgetTemplate t = labelAt(1, 10, 10, u"AB");
  t.neighbours[kKRFRight] = 9;
  t.padding = 4;
  CKRFGadgetLabel* l = add<CKRFGadgetLabel>(t);
  ASSERT_NE(l, nullptr);
  EXPECT_STREQ(l->name(), "gdtLbl");
  EXPECT_FALSE(l->isTabStop());
  EXPECT_EQ(l->getNeighbour(kKRFRight), 0xFFFF);
  EXPECT_EQ(l->padding(), 0);
  EXPECT_EQ(l->handlePen(1, 11, 11), 2);
  EXPECT_EQ(l->handleKey(13, 1), 2);
}

TEST_F(SimpleLabelTest, DrawsEachLineWithItsAlignment) {
  // Requested 50 wide, centred at 100: the widest line sets the width (44),
  // and the shorter "CC" line is centred in it.
  KRFGadgetTemplate t = labelAt(1, 100, 50, u"AAAA BBBB CC", 1);
  t.label.width = 50;
  t.label.height = 30;
  CKRFGadgetLabel* l = add<CKRFGadgetLabel>(t);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->rect().width, 44);
  drawAll(l);
  int x = l->rect().x;
  int top = 50 + (30 - 12) / 2;
  EXPECT_EQ(pixel(x, top), kGlyphColour);
  EXPECT_EQ(pixel(x, top - 1), 0);
  EXPECT_EQ(pixel(x, top + kLineHeight), 0);
  EXPECT_EQ(pixel(x + (44 - 10) / 2, top + kLineHeight), kGlyphColour);
  EXPECT_EQ(count({int16_t(x - 5), 40, 60, 50}, kGlyphColour), 10 * 24);  // ten glyphs of 4 x 6
}

TEST_F(SimpleLabelTest, LineFeedsAndSpacesBreakAsMeasured) {
  CKRFGadgetLabel* l = add<CKRFGadgetLabel>(labelAt(1, 10, 10, u"AB  \nCD\n\nE"));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->textBlockHeight(), 4 * kLineHeight);
  EXPECT_EQ(l->lineCapacity(), 5);  // "AB  " and its terminator
  drawAll(l);
  EXPECT_EQ(pixel(10, 10), kGlyphColour);
  EXPECT_EQ(pixel(10, 16), kGlyphColour);
  EXPECT_EQ(pixel(10, 22), 0);
  EXPECT_EQ(pixel(10, 28), kGlyphColour);
  EXPECT_EQ(count({0, 0, 100, 60}, kGlyphColour), 5 * 24);
}

TEST_F(SimpleLabelTest, EmptyLabelDrawsNothingAndMeasuresNothing) {
  for (const char16_t* text : {static_cast<const char16_t*>(nullptr), static_cast<const char16_t*>(u"")}) {
    KRFGadgetTemplate t = labelAt(text ? 1 : 2, 10, 10, text, 1);
    t.label.height = 0xFFFF;
    CKRFGadgetLabel* l = add<CKRFGadgetLabel>(t);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rect().height, 0);
    EXPECT_EQ(l->lineCapacity(), 0);
    drawAll(l);
    EXPECT_EQ(count({0, 0, 60, 30}, kGlyphColour), 0);
    root->removeGadget(l->id());
  }
}

TEST_F(SimpleLabelTest, CaptionsFromStringsAndSetters) {
  putString(900, "ABC");
  CKRFGadgetLabel* l = add<CKRFGadgetLabel>(labelAt(1, 10, 10, u"A"));
  ASSERT_NE(l, nullptr);
  l->setValue(900);
  EXPECT_EQ(KRStrCompare(l->getText(), u"ABC"), 0);
  EXPECT_EQ(l->rect().width, 15);
  EXPECT_EQ(l->getValue(), 0u);
  l->replaceText(u"B", u"BBB");
  EXPECT_EQ(l->rect().width, 25);
  l->setFont(0xFFFF);
  EXPECT_EQ(l->rect().height, 0);
  l->setFont(kFont);
  l->setValue(12345);  // no such string
  EXPECT_EQ(l->getText(), nullptr);
  EXPECT_EQ(l->rect().height, 0);
}

}  // namespace
