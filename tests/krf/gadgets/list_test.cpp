// The list: taps focusing on the pen down and selecting on the pen up,
// keys and scrolling, items' own events reaching the owning form through
// the embedded form, selections and removals, rows of the tallest item with
// items centred, the scroll-bar column, removal during the events of the
// list and of its items, and its record.
#include "krf/gadgets/krf_gadget_list.h"

#include <string>

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put8;

constexpr uint16_t kListId = 9;
constexpr uint16_t kFrame = 0x001F, kBackground = 0x0010, kSelection = 0xF800, kFocusBar = 0x07E0;
constexpr uint16_t kTrack = 0x4208, kThumbColour = 0x8410;

// At (10, 10), 100 by 40, padding 2: rows from y 11, items from x 12, 96
// wide (84 beside the 12-wide column).
KRFGadgetTemplate listAt(uint8_t flags = 0) {
  KRFGadgetTemplate t = placed(kListId, 10, 10);
  t.focusColour = kFocusBar;
  t.focusAlpha = 255;
  KRFGadgetTemplate::List& l = t.list;
  l.width = 100;
  l.height = 40;
  l.pairs[0] = {255, kFrame};
  l.pairs[1] = {255, kBackground};
  l.pairs[2] = {255, kSelection};
  l.byte38 = flags;
  l.layout39 = 0xFFFF;
  l.images[0] = kBoxOff;
  l.images[1] = kBoxOn;
  l.images[2] = kBoxFocusedOff;
  l.images[3] = kBoxFocusedOn;
  l.byte49 = 255;
  l.pairs2[0] = {255, kTrack};
  l.pairs2[1] = {255, kThumbColour};
  return t;
}

KRFGadgetTemplate::Button buttonLook() {
  KRFGadgetTemplate::Button b;
  b.caption = u"OK";
  b.normal[0] = kButtonLeft;
  b.normal[1] = kButtonMiddle;
  b.normal[2] = kButtonRight;
  b.font = kFont;
  return b;
}

class ListTest : public SimpleGadgetTest {
 protected:
  CKRFGadgetList* makeList(uint8_t flags = 0, int labels = 0) {
    CKRFGadgetList* l = add<CKRFGadgetList>(listAt(flags));
    if (!l) return nullptr;
    for (int i = 0; i < labels; ++i) EXPECT_EQ(l->addLabelItem(uint16_t(100 + i), 0, kFont, u"AB"), 0);
    form->clearLog();
    return l;
  }
  // The y of a point inside row `row` (label rows are 6 high).
  static int16_t rowY(int row, int height = kLineHeight) { return int16_t(10 + 1 + row * height + 2); }
  std::vector<uint32_t> types() const { return eventTypes(); }
};

TEST_F(ListTest, ATapFocusesOnThePenDownAndSelectsOnThePenUp) {
  CKRFGadgetList* list = makeList(0, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemHeight(), kLineHeight);
  EXPECT_EQ(list->visibleItems(), 40 / kLineHeight);
  EXPECT_EQ(list->focusedItem(), 0);  // the first item added
  EXPECT_EQ(root->handlePen(1, 40, rowY(2)), 1);
  EXPECT_EQ(list->focusedItem(), 2);
  EXPECT_EQ(list->selectedItem(), CKRFGadgetList::kNone);
  EXPECT_TRUE(form->controls.empty());
  EXPECT_EQ(root->handlePen(0, 40, rowY(2)), 1);
  EXPECT_EQ(list->selectedItem(), 2);
  EXPECT_EQ(list->getSelectedId(), 102);
  ASSERT_EQ(form->controls.size(), 1u);
  const KRFGadgetEvent& e = form->controls[0];
  EXPECT_EQ(e.type, kKRFGadgetEventList);
  EXPECT_EQ(e.gadgetId, kListId);
  EXPECT_EQ(e.listIndex, 2);
  EXPECT_EQ(e.listItemId, 102);
  EXPECT_EQ(e.listItem, list->getItemAt(2));
  // Dragging moves the focus bar; the pen up selects where it ends.
  form->clearLog();
  root->handlePen(1, 40, rowY(0));
  root->handlePen(2, 40, rowY(1));
  root->handlePen(0, 40, rowY(3));
  EXPECT_EQ(list->selectedItem(), 3);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].listIndex, 3);
}

TEST_F(ListTest, TappingBelowTheLastItemFocusesAndSelectsNothing) {
  CKRFGadgetList* list = makeList(0, 3);
  ASSERT_NE(list, nullptr);
  root->handlePen(1, 40, rowY(4));
  EXPECT_EQ(list->focusedItem(), CKRFGadgetList::kNone);
  root->handlePen(0, 40, rowY(4));
  EXPECT_EQ(list->selectedItem(), CKRFGadgetList::kNone);
  EXPECT_TRUE(form->controls.empty());
  // Outside the list the pen is not taken.
  EXPECT_EQ(list->handlePen(1, 5, 5), 2);
}

TEST_F(ListTest, KeysMoveTheFocusAndTheListScrollsToKeepItInView) {
  CKRFGadgetList* list = makeList(0, 10);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->handleKey(38, 1), 2);  // up from the first
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(list->handleKey(40, 1), 1);
  EXPECT_EQ(list->focusedItem(), 7);
  EXPECT_EQ(list->topItem(), 2);
  EXPECT_EQ(list->handleKey(40, 1), 1);
  EXPECT_EQ(list->handleKey(40, 1), 1);
  EXPECT_EQ(list->handleKey(40, 1), 2);  // the last
  EXPECT_EQ(list->topItem(), 4);
  for (int i = 0; i < 6; ++i) list->handleKey(38, 1);
  EXPECT_EQ(list->focusedItem(), 3);
  EXPECT_EQ(list->topItem(), 3);
  EXPECT_TRUE(form->controls.empty());
  EXPECT_EQ(list->handleKey(13, 1), 1);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].listIndex, 3);
  EXPECT_EQ(list->selectedItem(), 3);
  // The focus bar shows only while the list has the focus; the selection
  // bar always. Both rows are in view: the focused row 3 is the top row.
  list->handleKey(40, 1);  // focus 4, row 1 of the view
  drawAll(list);
  EXPECT_EQ(pixel(50, rowY(0)), kSelection);
  EXPECT_EQ(pixel(50, rowY(1)), kBackground);
  list->setFocus(1);
  clearScreen();
  drawAll(list);
  EXPECT_EQ(pixel(50, rowY(1)), kFocusBar);
}

TEST_F(ListTest, ItemsReportToTheOwningFormThroughTheEmbeddedForm) {
  CKRFGadgetList* list = makeList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->addButtonItem(200, 0, buttonLook()), 0);
  KRFGadgetTemplate::Checkbox box;
  box.images[0] = kBoxOff;
  box.images[1] = kBoxOn;
  box.textWidth = 40;
  ASSERT_EQ(list->addCheckboxItem(201, 0, box), 0);
  // With padding 2 the button is 14 high and the check box 16: rows of 16.
  ASSERT_EQ(list->itemHeight(), 16);
  CKRFGadget* button = list->getItem(200);
  ASSERT_NE(button, nullptr);
  // The item belongs to the embedded form, which is no form of the stack.
  EXPECT_EQ(button->findAncestor(kKRFTypeForm), list->embeddedForm());
  EXPECT_EQ(list->itemHandler()->form(), list->embeddedForm());
  EXPECT_EQ(list->itemHandler()->parentHandler(), nullptr);
  // A tap on the button presses it: its event reaches the owning form, and
  // the row is not selected.
  root->handlePen(1, 20, rowY(0, 16));
  root->handlePen(0, 20, rowY(0, 16));
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].type, kKRFGadgetEventButton);
  EXPECT_EQ(form->controls[0].gadgetId, 200);
  EXPECT_EQ(list->selectedItem(), CKRFGadgetList::kNone);
  EXPECT_EQ(list->focusedItem(), 0);
  // Beside the button the row is selected.
  form->clearLog();
  root->handlePen(1, 90, rowY(0, 16));
  root->handlePen(0, 90, rowY(0, 16));
  EXPECT_EQ(types(), std::vector<uint32_t>{kKRFGadgetEventList});
  // The check box in the second row toggles and says so.
  form->clearLog();
  root->handlePen(1, 14, rowY(1, 16) + 2);
  root->handlePen(0, 14, rowY(1, 16) + 2);
  ASSERT_EQ(types(), std::vector<uint32_t>{kKRFGadgetEventCheckbox});
  EXPECT_EQ(form->controls[0].gadgetId, 201);
  EXPECT_EQ(list->getItemValue(201), 1u);
  // Enter on the focused button presses it, then selects its row.
  form->clearLog();
  list->handleKey(38, 1);
  EXPECT_EQ(list->handleKey(13, 1), 1);
  EXPECT_EQ(types(), (std::vector<uint32_t>{kKRFGadgetEventButton, kKRFGadgetEventList}));
}

TEST_F(ListTest, RowsTakeTheTallestItemAndItemsAreCentredInThem) {
  CKRFGadgetList* list = makeList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->addGraphicItem(1, 0, kPicture, 255), 0);  // 14 by 12, padding 2: 16 high
  ASSERT_EQ(list->addLabelItem(2, 1, kFont, u"AB"), 0);     // 9 by 6, centred, no padding
  EXPECT_EQ(list->itemHeight(), 16);
  EXPECT_EQ(list->visibleItems(), 2);
  drawAll(list);
  EXPECT_EQ(pixel(12 + 2, 11 + 2), colourOf(kPicture));
  EXPECT_EQ(pixel(12 + 2 + 13, 11 + 2 + 11), colourOf(kPicture));
  EXPECT_EQ(pixel(12 + 1, 11 + 1), kBackground);
  // The label: row 1 from y 27, (16 - 6) / 2 = 5 down; centred in the
  // 96-wide row from 12.
  const int labelY = 27 + 5, labelX = 12 + (96 - 9) / 2;
  EXPECT_EQ(count(KRRect{10, 27, 100, 5}, kGlyphColour), 0);
  EXPECT_EQ(count(KRRect{10, int16_t(labelY), 100, 6}, kGlyphColour), 2 * kGlyphWidth * kLineHeight);
  EXPECT_EQ(pixel(labelX, labelY), kGlyphColour);
  EXPECT_EQ(pixel(labelX - 1, labelY), kBackground);
  // A requested item height taller than the items wins.
  root->removeAllGadgets();
  KRFGadgetTemplate t = listAt();
  t.list.layout39 = 10;
  list = add<CKRFGadgetList>(t);
  ASSERT_NE(list, nullptr);
  list->addLabelItem(1, 0, kFont, u"A");
  EXPECT_EQ(list->itemHeight(), 10);
}

TEST_F(ListTest, SelectionsAndRemovals) {
  CKRFGadgetList* list = makeList(0, 5);
  ASSERT_NE(list, nullptr);
  list->selectItem(3);
  EXPECT_EQ(list->getSelectedId(), 103);
  list->selectItem(5);
  EXPECT_EQ(list->getSelectedId(), 0xFFFF);
  list->selectItemById(101);
  EXPECT_EQ(list->selectedItem(), 1);
  list->selectItemById(999);
  EXPECT_EQ(list->selectedItem(), CKRFGadgetList::kNone);
  EXPECT_TRUE(form->controls.empty());
  // Removing an earlier item keeps the same item selected.
  list->selectItemById(103);
  EXPECT_EQ(list->removeItem(100), 0);
  EXPECT_EQ(list->getSelectedId(), 103);
  EXPECT_EQ(list->itemCount(), 4);
  // Removing the selected item clears the selection.
  EXPECT_EQ(list->removeItemAt(2), 0);
  EXPECT_EQ(list->selectedItem(), CKRFGadgetList::kNone);
  EXPECT_EQ(list->removeItem(103), kKRErrGeneral);
  // A focused item past the new end moves to the last.
  while (list->handleKey(40, 1) == 1) {
  }
  EXPECT_EQ(list->focusedItem(), 2);
  EXPECT_EQ(list->removeItemAt(2), 0);
  EXPECT_EQ(list->focusedItem(), 1);
  list->setItemText(102, u"ZZ");
  EXPECT_EQ(std::u16string(list->getItemText(102)), u"ZZ");
  list->replaceItemTextAt(1, u"ZZ", u"Q");
  EXPECT_EQ(std::u16string(list->getItemText(102)), u"Q");
  // Emptied and filled again: the first new item has the focus.
  list->removeAllItems();
  EXPECT_EQ(list->itemCount(), 0);
  EXPECT_EQ(list->focusedItem(), CKRFGadgetList::kNone);
  EXPECT_EQ(list->itemHeight(), 40);
  list->addLabelItem(7, 0, kFont, u"A");
  list->addLabelItem(8, 0, kFont, u"B");
  EXPECT_EQ(list->focusedItem(), 0);
  EXPECT_EQ(list->topItem(), 0);
}

TEST_F(ListTest, TheColumnScrollsAndPullsTheFocusAlong) {
  CKRFGadgetList* list = makeList(CKRFGadgetList::kFlagScrollBar, 10);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemArea().width, 84);
  EXPECT_EQ(list->scrollBar().x, 88);
  const int16_t barX = 10 + 88 + 2;
  // The down arrow (from 28): a row on release; the focus follows the top.
  root->handlePen(1, barX, 10 + 32);
  EXPECT_EQ(list->topItem(), 0);
  root->handlePen(0, barX, 10 + 32);
  EXPECT_EQ(list->topItem(), 1);
  EXPECT_EQ(list->focusedItem(), 1);
  // The track: thumb 6 * 16 / 10 = 9; a pen 26 below the top gives
  // (26 - 4 - 12) * 10 / 16 = 6, at most 10 - 6 = 4.
  root->handlePen(1, barX, 10 + 26);
  EXPECT_EQ(list->topItem(), 4);
  EXPECT_EQ(list->focusedItem(), 4);
  root->handlePen(0, barX, 10 + 26);
  EXPECT_TRUE(form->controls.empty());
  // The up arrow back, with the focus pulled up to the last row in view.
  list->handleKey(40, 1);
  list->handleKey(40, 1);
  list->handleKey(40, 1);
  list->handleKey(40, 1);
  list->handleKey(40, 1);
  EXPECT_EQ(list->focusedItem(), 9);
  root->handlePen(1, barX, 10 + 3);
  root->handlePen(0, barX, 10 + 3);
  EXPECT_EQ(list->topItem(), 3);
  EXPECT_EQ(list->focusedItem(), 8);
  // A pressed arrow is released left of the column.
  root->handlePen(1, barX, 10 + 3);
  EXPECT_EQ(root->handlePen(2, 30, 20), 1);
  EXPECT_FALSE(list->scrollBar().pressed());
  drawAll(list);
  EXPECT_EQ(pixel(barX, 10), colourOf(kBoxOff));
  EXPECT_EQ(pixel(barX, 10 + 12 + 1), kTrack);
  // Without items there is no column to draw.
  list->removeAllItems();
  clearScreen();
  drawAll(list);
  EXPECT_EQ(pixel(barX, 13), kBackground);
}

TEST_F(ListTest, TheFormMayRemoveTheListDuringItsEvent) {
  CKRFGadgetList* list = makeList(0, 3);
  ASSERT_NE(list, nullptr);
  form->onControl = [&](KRFGadgetEvent*) {
    root->removeGadget(kListId);
    return 1;
  };
  root->handlePen(1, 40, rowY(1));
  EXPECT_EQ(root->handlePen(0, 40, rowY(1)), 1);
  EXPECT_EQ(types(), std::vector<uint32_t>{kKRFGadgetEventList});
  EXPECT_EQ(root->findNode(kListId, true), nullptr);
}

TEST_F(ListTest, TheFormMayEmptyTheListDuringAnItemsEvent) {
  CKRFGadgetList* list = makeList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->addButtonItem(200, 0, buttonLook()), 0);
  ASSERT_EQ(list->addButtonItem(201, 0, buttonLook()), 0);
  ASSERT_EQ(list->itemHeight(), 14);
  form->onControl = [&](KRFGadgetEvent* e) {
    if (e->type == kKRFGadgetEventButton) list->removeAllItems();
    return 1;
  };
  root->handlePen(1, 20, rowY(0, 14));
  EXPECT_EQ(root->handlePen(0, 20, rowY(0, 14)), 1);
  EXPECT_EQ(types(), std::vector<uint32_t>{kKRFGadgetEventButton});
  EXPECT_EQ(list->itemCount(), 0);
  // Enter on a button that takes the whole list away with it.
  ASSERT_EQ(list->addButtonItem(202, 0, buttonLook()), 0);
  form->clearLog();
  form->onControl = [&](KRFGadgetEvent* e) {
    if (e->type == kKRFGadgetEventButton) root->removeGadget(kListId);
    return 1;
  };
  root->setFocus(kListId);
  EXPECT_EQ(root->handleKey(13, 1), 1);
  EXPECT_EQ(root->findNode(kListId, true), nullptr);
  ASSERT_FALSE(form->controls.empty());
  EXPECT_EQ(form->controls[0].type, kKRFGadgetEventButton);
}

TEST_F(ListTest, MadeFromItsRecordAndRefusedWhenTruncated) {
  namespace f = krf_record::list;
  Bytes r = gadgetRecord(kListId, kKRFGadgetKindList, 5, 10);
  put16(r, f::kWidth, 50);   // 100 pixels
  put16(r, f::kHeight, 20);  // 40 pixels
  const uint8_t pairs[3][4] = {{255, 0, 0, 255}, {128, 0, 0, 128}, {200, 255, 0, 0}};
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 4; ++j) put8(r, f::kPairs + 4 * i + j, pairs[i][j]);
  put8(r, f::kByte38, CKRFGadgetList::kFlagScrollBar);
  put16(r, f::kLayout39, 5);  // 10 pixels
  for (uint32_t i = 0; i < 4; ++i) put16(r, f::kImages + 2 * i, kBoxOff);
  put8(r, f::kByte49, 255);
  ASSERT_EQ(readRecords(r, 1), 0);
  auto* list = dynamic_cast<CKRFGadgetList*>(root->getGadget(kListId));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rect().x, 10);
  EXPECT_EQ(list->rect().y, 20);
  EXPECT_EQ(list->rect().width, 100);
  EXPECT_EQ(list->rect().height, 40);
  EXPECT_EQ(list->padding(), 2);  // 0 from the form becomes 2
  EXPECT_TRUE(list->hasScrollBar());
  EXPECT_EQ(list->itemArea().width, 100 - 4 - 12);
  EXPECT_EQ(list->itemHeight(), 40);
  ASSERT_EQ(list->addLabelItem(1, 0, kFont, u"A"), 0);
  EXPECT_EQ(list->itemHeight(), 10);
  expectEveryTruncationRefused(r, kListId);
}

}  // namespace
