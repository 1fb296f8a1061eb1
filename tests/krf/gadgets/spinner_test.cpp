// The spinner: stepping with keys and arrows, event 13 for every change the
// user makes, spinners without items, the drop-down (opening, moving the
// highlight, confirming, cancelling, rows and its scroll-bar column, its
// place within the parent), the zones, drawing, saved state and its record.
#include "krf/gadgets/krf_gadget_spinner.h"

#include <string>

#include "krf/core/krf_stream.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put8;

std::u16string textOf(CKRFGadget* g) { return g->getText() ? std::u16string(g->getText()) : u"(none)"; }

constexpr uint16_t kHighlight = 0x07E0;

// Pieces 8 + 6n + 8 wide and 10 high; "AAA" takes three middle tiles: 34.
KRFGadgetTemplate spinnerAt(uint16_t id, int16_t x, int16_t y, const char16_t* caption = u"AAA",
                            uint8_t lastItem = 0) {
  KRFGadgetTemplate t = placed(id, x, y);
  KRFGadgetTemplate::Button& b = t.button;
  b.caption = caption;
  const uint16_t normal[3] = {kButtonLeft, kButtonMiddle, kButtonRight};
  const uint16_t pressed[3] = {kPressedLeft, kPressedMiddle, kPressedRight};
  const uint16_t focused[3] = {kFocusedLeft, kFocusedMiddle, kFocusedRight};
  for (int i = 0; i < 3; ++i) {
    b.normal[i] = normal[i];
    b.pressed[i] = pressed[i];
    b.focused[i] = focused[i];
  }
  b.font = kFont;
  b.lastItem = lastItem;
  t.focusColour = kHighlight;
  t.focusAlpha = 255;
  return t;
}

KRFDropDownStyle dropStyle() {
  KRFDropDownStyle s;
  s.frameColour = 0x001F;
  s.frameAlpha = 255;
  s.backgroundColour = 0x0010;
  s.backgroundAlpha = 255;
  s.arrows[0] = kBoxOff;
  s.arrows[1] = kBoxOn;
  s.arrows[2] = kBoxFocusedOff;
  s.arrows[3] = kBoxFocusedOn;
  s.arrowAlpha = 255;
  s.trackColour = 0x4208;
  s.trackAlpha = 255;
  s.thumbColour = 0x8410;
  s.thumbAlpha = 255;
  return s;
}

class SpinnerTest : public SimpleGadgetTest {
 protected:
  CKRFGadgetSpinner* spinner(std::initializer_list<const char16_t*> items, bool dropDown = false,
                             int16_t x = 100, int16_t y = 100) {
    CKRFGadgetSpinner* s = add<CKRFGadgetSpinner>(spinnerAt(1, x, y));
    if (!s) return nullptr;
    if (dropDown) s->setDropDown(dropStyle());
    for (const char16_t* item : items) EXPECT_EQ(s->addItem(item), 0);
    s->setValue(0);
    form->clearLog();
    return s;
  }
  std::vector<int> spinnerValues() const {
    std::vector<int> v;
    for (const KRFGadgetEvent& e : form->controls)
      if (e.type == kKRFGadgetEventSpinner) v.push_back(e.spinnerValue);
    return v;
  }
  void tapAt(int16_t x, int16_t y) {
    root->handlePen(1, x, y);
    root->handlePen(0, x, y);
  }
};

TEST_F(SpinnerTest, ArrowKeysStepAndWrapWithAnEventEachTime) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> items;
    uint32_t start;
    uint16_t key;
    uint32_t want;
  } cases[] = {
      {"left from the first wraps to the last", {u"One", u"Two", u"Six"}, 0, 37, 2},
      {"right from the first", {u"One", u"Two", u"Six"}, 0, 39, 1},
      {"right from the last wraps to the first", {u"One", u"Two", u"Six"}, 2, 39, 0},
      {"left from the middle", {u"One", u"Two", u"Six"}, 1, 37, 0},
      {"one item: left stays", {u"One"}, 0, 37, 0},
      {"one item: right stays", {u"One"}, 0, 39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeAllGadgets();
    CKRFGadgetSpinner* s = spinner(c.items);
    ASSERT_NE(s, nullptr);
    s->setValue(c.start);
    form->clearLog();
    EXPECT_EQ(s->handleKey(c.key, 1), 1);
    EXPECT_EQ(s->getValue(), c.want);
    EXPECT_EQ(textOf(s), std::u16string(s->itemText(c.want)));
    EXPECT_EQ(spinnerValues(), std::vector<int>{int(c.want)});
  }
}

TEST_F(SpinnerTest, WithoutItemsItStepsThroughItsRecordsRangeAndKeepsItsText) {
  CKRFGadgetSpinner* s = add<CKRFGadgetSpinner>(spinnerAt(1, 100, 100, u"AB", 3));
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 5; ++i) s->handleKey(39, 1);
  s->handleKey(37, 1);
  EXPECT_EQ(spinnerValues(), (std::vector<int>{1, 2, 3, 0, 1, 0}));
  EXPECT_EQ(textOf(s), u"AB");
  // Without the drop-down Enter, typed or not, steps up.
  EXPECT_EQ(s->handleKey(13, 0), 1);
  EXPECT_EQ(s->getValue(), 1u);
  EXPECT_EQ(s->handleKey(65, 0), 2);
  EXPECT_EQ(s->handleKey(37, 0), 2);  // a typed character, not the arrow
}

TEST_F(SpinnerTest, TheDropDownOpensMovesConfirmsAndCancels) {
  CKRFGadgetSpinner* s = spinner({u"One", u"Two", u"Six"}, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lastItem(), 2);
  EXPECT_EQ(s->handleKey(13, 1), 1);
  ASSERT_TRUE(s->isDropDownOpen());
  EXPECT_EQ(s->savedValue(), 0);
  EXPECT_EQ(s->handleKey(38, 1), 1);  // up from the first: the last
  EXPECT_EQ(s->getValue(), 2u);
  EXPECT_EQ(textOf(s), u"One");  // shown only when confirmed
  EXPECT_EQ(s->handleKey(65, 0), 1);  // an open drop-down takes every key
  EXPECT_TRUE(spinnerValues().empty());
  EXPECT_EQ(s->handleKey(13, 1), 1);
  EXPECT_FALSE(s->isDropDownOpen());
  EXPECT_EQ(textOf(s), u"Six");
  EXPECT_EQ(spinnerValues(), std::vector<int>{2});
  // Opened again, moved, then a tap outside: the value from before comes
  // back, without an event.
  form->clearLog();
  s->handleKey(13, 1);
  s->handleKey(40, 1);
  EXPECT_EQ(s->getValue(), 0u);
  EXPECT_EQ(root->handlePen(1, 5, 5), 1);
  EXPECT_TRUE(s->isDropDownOpen());  // a pen down outside changes nothing
  EXPECT_EQ(root->handlePen(0, 5, 5), 1);
  EXPECT_FALSE(s->isDropDownOpen());
  EXPECT_EQ(s->getValue(), 2u);
  EXPECT_EQ(textOf(s), u"Six");
  EXPECT_TRUE(spinnerValues().empty());
}

TEST_F(SpinnerTest, ATappedRowIsConfirmed) {
  CKRFGadgetSpinner* s = spinner({u"One", u"Two", u"Six"}, true);
  ASSERT_NE(s, nullptr);
  // A tap on the middle opens the drop-down and takes the focus.
  tapAt(100 + 17, 105);
  ASSERT_TRUE(s->isDropDownOpen());
  EXPECT_EQ(root->getFocusId(), 1);
  EXPECT_TRUE(spinnerValues().empty());
  // Rows from 2 below the drop-down's top, 6 high: the second row.
  const KRRect d = s->dropDownRect();
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.height, 3 * kLineHeight + 4);
  EXPECT_EQ(root->handlePen(1, 110, int16_t(100 + 2 + kLineHeight + 1)), 1);
  EXPECT_EQ(s->getValue(), 1u);
  EXPECT_TRUE(s->isDropDownOpen());
  EXPECT_EQ(root->handlePen(0, 110, int16_t(100 + 2 + kLineHeight + 1)), 1);
  EXPECT_FALSE(s->isDropDownOpen());
  EXPECT_EQ(textOf(s), u"Two");
  EXPECT_EQ(spinnerValues(), std::vector<int>{1});
  // The margin below the last row belongs to the last item.
  s->handleKey(13, 1);
  tapAt(110, int16_t(100 + d.height - 2));
  EXPECT_EQ(s->getValue(), 2u);
}

TEST_F(SpinnerTest, ADropDownFitsTheParentAndKeepsTheValueInView) {
  // Wider than the room on the right and taller than the room below: it
  // moves left and up.
  CKRFGadgetSpinner* s = spinner({u"One", u"AAAAAAAAAA", u"Six"}, true, 200, 300);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->dropDownRect().width, 54);
  EXPECT_EQ(s->dropDownRect().x, 240 - 54 - 200);
  EXPECT_EQ(s->dropDownRect().y, 320 - 22 - 300);
  EXPECT_FALSE(s->hasDropDownBar());
  // A hundred items: never taller than the parent, a column, the value in
  // view.
  root->removeAllGadgets();
  s = spinner({}, true, 10, 10);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(s->addItem(u"AB"), 0);
  s->setValue(99);
  const uint16_t visible = (320 - 4) / kLineHeight;
  EXPECT_EQ(s->visibleRows(), visible);
  EXPECT_EQ(s->dropDownRect().height, visible * kLineHeight + 4);
  EXPECT_LE(s->dropDownRect().height, 320);
  EXPECT_GE(10 + s->dropDownRect().y, 0);
  ASSERT_TRUE(s->hasDropDownBar());
  EXPECT_EQ(s->rowWidth(), s->dropDownBar().x - 4);
  EXPECT_EQ(s->dropDownTop(), 99 - visible + 1);
  // Its column scrolls the rows: the up arrow at the top, released.
  s->handleKey(13, 1);
  const KRRect d = s->dropDownRect();
  const int16_t barX = int16_t(10 + d.x + s->dropDownBar().x + 2), barY = int16_t(10 + d.y + 3);
  root->handlePen(1, barX, barY);
  root->handlePen(0, barX, barY);
  EXPECT_EQ(s->dropDownTop(), 99 - visible);
  EXPECT_TRUE(s->isDropDownOpen());
  EXPECT_EQ(s->getValue(), 99u);
}

TEST_F(SpinnerTest, ZonesWithoutTheirImageDoNotReact) {
  KRFGadgetTemplate t = spinnerAt(1, 100, 100);
  t.button.normal[1] = 0xFFFF;  // no middle image; widened to 40 so that there is a middle zone
  t.button.minWidth = 40;
  CKRFGadgetSpinner* s = add<CKRFGadgetSpinner>(t);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->rect().width, 40);
  EXPECT_EQ(root->handlePen(1, 120, 105), 2);
  EXPECT_FALSE(s->isPressed(CKRFGadgetSpinner::kMiddle));
  tapAt(120, 105);
  EXPECT_TRUE(spinnerValues().empty());
  tapAt(101, 105);  // the left zone
  tapAt(139, 105);  // the right zone
  EXPECT_EQ(spinnerValues(), (std::vector<int>{0, 0}));
  root->removeAllGadgets();
  form->clearLog();
  t = spinnerAt(1, 100, 100, u"AAA", 2);
  t.button.normal[0] = 0xFFFF;  // no left piece: as wide as the text
  s = add<CKRFGadgetSpinner>(t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(root->handlePen(1, 100, 105), 2);
  EXPECT_FALSE(s->isPressed(CKRFGadgetSpinner::kLeft));
  tapAt(100, 105);
  EXPECT_TRUE(spinnerValues().empty());
  // The arrows act on the pen up inside their own zone only.
  root->removeAllGadgets();
  s = add<CKRFGadgetSpinner>(spinnerAt(1, 100, 100, u"AAA", 2));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(root->handlePen(1, 102, 105), 1);
  EXPECT_TRUE(s->isPressed(CKRFGadgetSpinner::kLeft));
  EXPECT_EQ(root->handlePen(0, 131, 105), 2);  // up over the right arrow
  EXPECT_FALSE(s->isPressed(CKRFGadgetSpinner::kLeft));
  EXPECT_TRUE(spinnerValues().empty());
  tapAt(102, 105);
  tapAt(131, 105);
  tapAt(117, 105);  // the middle without a drop-down steps up
  EXPECT_EQ(spinnerValues(), (std::vector<int>{2, 0, 1}));
}

TEST_F(SpinnerTest, DrawsThePressedPieceAndTheHighlightedRow) {
  CKRFGadgetSpinner* s = spinner({u"One", u"Two", u"Six"}, true);
  ASSERT_NE(s, nullptr);
  root->handlePen(1, 102, 105);
  drawAll(s);
  EXPECT_EQ(pixel(101, 101), colourOf(kPressedLeft));
  EXPECT_EQ(pixel(130, 101), colourOf(kButtonRight));
  root->handlePen(0, 102, 105);
  s->setFocus(1);
  clearScreen();
  drawAll(s);
  EXPECT_EQ(pixel(101, 101), colourOf(kFocusedLeft));
  EXPECT_EQ(pixel(130, 101), colourOf(kFocusedRight));
  // Open on the third item: its row is highlighted, the others are not.
  s->setValue(2);
  s->handleKey(13, 1);
  clearScreen();
  drawAll(s);
  EXPECT_EQ(pixel(103, 100 + 2 + 2 * kLineHeight), kHighlight);
  EXPECT_EQ(pixel(103, 100 + 2), 0x0010);
  EXPECT_EQ(pixel(100, 100 + 5), 0x001F);  // the frame
}

TEST_F(SpinnerTest, ARemovedSpinnerGoesAfterItsEvent) {
  CKRFGadgetSpinner* s = spinner({u"One", u"Two"});
  ASSERT_NE(s, nullptr);
  root->setFocus(1);
  form->onControl = [&](KRFGadgetEvent*) {
    EXPECT_EQ(root->removeGadget(1), 0);
    return 1;
  };
  EXPECT_EQ(root->handleKey(39, 1), 1);
  EXPECT_EQ(spinnerValues(), std::vector<int>{1});
  EXPECT_EQ(root->findNode(1, true), nullptr);
}

TEST_F(SpinnerTest, SavedStateKeepsTheMinimumWidthTextAndLastItem) {
  KRFGadgetTemplate t = spinnerAt(1, 100, 100, u"AB", 4);
  t.button.minWidth = 70;
  CKRFGadgetSpinner* s = add<CKRFGadgetSpinner>(t);
  CKRFGadgetSpinner* copy = add<CKRFGadgetSpinner>(spinnerAt(2, 10, 10, u"Z", 1));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(copy, nullptr);
  uint8_t buffer[64] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(s->serialise(&out), 0);
  // Minimum width, text length, last item, then the characters.
  EXPECT_EQ(buffer[0] << 8 | buffer[1], 70);
  EXPECT_EQ(buffer[2] << 8 | buffer[3], 3);
  EXPECT_EQ(buffer[4], 4);
  KRStream in = KRStream::readMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(copy->serialise(&in), 0);
  EXPECT_EQ(copy->minWidth(), 70);
  EXPECT_EQ(copy->lastItem(), 4);
  EXPECT_EQ(textOf(copy), u"AB");
  EXPECT_EQ(copy->rect().width, 70);
  for (uint16_t n : {0, 3, 5, 8}) {
    KRStream cut = KRStream::readMemory(buffer, n, 3);
    EXPECT_LT(copy->serialise(&cut), 0) << n;
  }
}

TEST_F(SpinnerTest, MadeFromItsRecordAndRefusedWhenTruncated) {
  putString(840, "AAA");
  namespace f = krf_record::button;
  Bytes r = gadgetRecord(3, kKRFGadgetKindSpinner, 5, 10);
  put16(r, f::kCaption, 840);
  const uint16_t normal[3] = {kButtonLeft, kButtonMiddle, kButtonRight};
  for (uint32_t i = 0; i < 3; ++i) {
    put16(r, f::kNormal + 2 * i, normal[i]);
    put16(r, f::kPressed + 2 * i, 0xFFFF);
    put16(r, f::kFocused + 2 * i, 0xFFFF);
  }
  put8(r, f::kNormalAlpha, 255);
  put16(r, f::kFont, kFont);
  put16(r, f::kMinWidth, 0xFFFF);
  put8(r, krf_record::spinner::kLastItem, 5);
  ASSERT_EQ(readRecords(r, 1), 0);
  auto* s = dynamic_cast<CKRFGadgetSpinner*>(root->getGadget(3));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lastItem(), 5);
  EXPECT_EQ(textOf(s), u"AAA");
  EXPECT_EQ(s->rect().x, 10);
  EXPECT_EQ(s->rect().width, 34);
  EXPECT_FALSE(s->isDropDownEnabled());
  expectEveryTruncationRefused(r, 3);
}

}  // namespace
