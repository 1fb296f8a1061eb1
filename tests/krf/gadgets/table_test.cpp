// The table: columns and heights, rows added and removed, keys, pens,
// selection, the scroll-bar column, drawing, cells, saved state and its
// restore when the rows are fewer, a table of no visible rows.
#include <string>
#include <vector>

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "tests/krf/gadgets/entry_fixture.h"

namespace {

using entrytest::EntryFixture;
using Table = CKRFGadgetTable;
namespace et = entrytest;
using krftest::put16;
using krftest::put32;

constexpr uint16_t kNone = Table::kNone;
constexpr uint16_t kFrameColour = 0xF800, kBackground = 0x0010, kSelection = 0x07E0, kTrack = 0x8410,
                   kThumb = 0xFFE0, kFocus = 0x001F;
constexpr uint16_t kTableId = 50;

const std::vector<KRFTableColumn> kTextColumns = {{0, 0, 60}, {0, 2, 40}};

class TableTest : public EntryFixture {
 protected:
  // A table at (10, 20), 100 wide; height 0xFFFF: from the rows.
  Table* make(uint8_t visibleRows, uint8_t flags = 0, const std::vector<KRFTableColumn>& columns = kTextColumns,
              uint16_t height = 0xFFFF) {
    KRFGadgetTemplate t = et::placed(kTableId, 10, 20);
    KRFGadgetTemplate::Table& b = t.table;
    b.width = 100;
    b.height = height;
    b.pairs[0] = {255, kFrameColour};
    b.pairs[1] = {255, kBackground};
    b.pairs[2] = {255, kSelection};
    const uint16_t arrows[4] = {et::kArrowUp, et::kArrowUpPressed, et::kArrowDown, et::kArrowDownPressed};
    for (int i = 0; i < 4; ++i) b.images[i] = arrows[i];
    b.alpha = 255;
    b.pair3 = {255, kTrack};
    b.pair4 = {255, kThumb};
    b.flags = flags;
    b.visibleRows = visibleRows;
    b.font = et::kFont;
    b.columnCount = uint8_t(columns.size());
    b.columns = columns.data();
    return add<Table>(t);
  }
  // n rows whose first cell reads "r<i>".
  void fill(Table* t, int n) {
    for (int i = 0; i < n; ++i) {
      int32_t row = t->addRow();
      ASSERT_GE(row, 0);
      const char16_t text[] = {u'r', char16_t(u'0' + i % 10), 0};
      t->setCellText(0, uint16_t(row), text, uint32_t(i));
    }
    t->layout();
  }
  std::vector<uint16_t> selections() const {
    std::vector<uint16_t> rows;
    for (const KRFGadgetEvent& e : form->controls)
      if (e.type == kKRFGadgetEventTable && e.gadgetId == kTableId) rows.push_back(e.tableRow);
    return rows;
  }
  // A pen at (x, y) from the table's corner.
  int pen(Table* t, uint32_t kind, int x, int y) {
    return t->handlePen(kind, int16_t(t->rect().x + x), int16_t(t->rect().y + y));
  }
};

TEST_F(TableTest, ColumnsShareTheRowWidthAndTheBarTakesItsPart) {
  const std::vector<KRFTableColumn> columns = {{0, 0, 50}, {0, 2, 30}, {1, 1, 30}};  // 110 percent
  Table* t = make(3, Table::kFlagScrollBar, columns, 60);
  ASSERT_NE(t, nullptr);
  fill(t, 3);
  // All rows fit: no bar, the full width less the cell padding.
  EXPECT_FALSE(t->scrollBarShown());
  EXPECT_EQ(t->rowWidth(), 96);
  const int widths[3] = {48, 28, 28}, xs[3] = {2, 50, 78};
  for (uint16_t c = 0; c < 3; ++c) {
    EXPECT_EQ(t->column(c)->width, widths[c]) << c;
    EXPECT_EQ(t->column(c)->x, xs[c]) << c;
  }
  // Past 100 percent the last column runs beyond the rows.
  EXPECT_GT(t->column(2)->x + t->column(2)->width, t->rowWidth() + t->cellPaddingX());
  // One row more than fit: the bar stands at the right edge.
  fill(t, 1);
  ASSERT_TRUE(t->scrollBarShown());
  EXPECT_EQ(t->rowWidth(), 96 - 6);
  EXPECT_EQ(t->column(0)->width, 45);
  const KRFScrollBar& bar = t->scrollBar();
  EXPECT_EQ(bar.x, 100 - 6);
  EXPECT_EQ(bar.width, 6);
  EXPECT_EQ(bar.upHeight, 5);
  EXPECT_EQ(bar.downTop, 60 - 5);
  EXPECT_EQ(bar.trackHeight, 60 - 10);
  // Without the flag no bar, however many rows.
  Table* plain = make(2);
  ASSERT_NE(plain, nullptr);
  fill(plain, 5);
  EXPECT_FALSE(plain->scrollBarShown());
  EXPECT_EQ(plain->rowWidth(), 96);
}

TEST_F(TableTest, HeightFollowsTheRowsOrTheRequest) {
  Table* t = make(3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rect().height, 0);
  fill(t, 2);
  // A text row: the line and twice the cell padding; fewer rows than fit.
  EXPECT_EQ(t->rowHeight(), et::kLineHeight + 4);
  EXPECT_EQ(t->rect().height, 2 * (et::kLineHeight + 4));
  fill(t, 3);
  EXPECT_EQ(t->rect().height, 3 * (et::kLineHeight + 4));
  // A picture in view makes the rows taller.
  Table* pictures = make(2, 0, {{1, 0, 50}, {0, 0, 50}});
  ASSERT_NE(pictures, nullptr);
  ASSERT_EQ(pictures->addRow(), 0);
  pictures->setCellFromResource(0, 0, et::kCellPicture, 0);
  pictures->layout();
  EXPECT_EQ(pictures->rowHeight(), 12 + 4);
  // A height asked for is shared by the visible rows.
  Table* fixed = make(4, 0, kTextColumns, 60);
  ASSERT_NE(fixed, nullptr);
  fill(fixed, 1);
  EXPECT_EQ(fixed->rect().height, 60);
  EXPECT_EQ(fixed->rowHeight(), 15);
}

TEST_F(TableTest, ZeroVisibleRowsAreRefused) {
  EXPECT_EQ(make(0), nullptr);
  ASSERT_FALSE(app->reports.empty());
  EXPECT_NE(app->reports.back().find("krf_gadget_table"), std::string::npos);
  // From a record: the table is not made, the records after it are read.
  et::Bytes records = et::tableRecord(kTableId, 50, 0xFFFF, 0, 0, {{100, 0, 0}});
  krftest::append(records, et::tableRecord(kTableId + 1, 50, 0xFFFF, 2, 0, {{100, 0, 0}}));
  EXPECT_EQ(root->readGadgetList(2, records.data(), uint32_t(records.size()), 0, 0, 255), records.size());
  EXPECT_EQ(root->getGadget(kTableId), nullptr);
  auto* second = dynamic_cast<Table*>(root->getGadget(kTableId + 1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->visibleRows(), 2);
  EXPECT_EQ(second->columnCount(), 1);
  EXPECT_EQ(second->rect().width, 100);
  EXPECT_TRUE(second->isTabStop());
}

TEST_F(TableTest, RowsAddedAndRemovedKeepTheSelection) {
  Table* t = make(3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->addRow(), 0);
  EXPECT_EQ(t->addRow(), 1);
  EXPECT_EQ(t->focusedRow(), 0);  // the first row took the focus
  t->selectRow(1);
  EXPECT_EQ(t->selectedRow(), 1);
  t->selectRow(2);
  EXPECT_EQ(t->selectedRow(), kNone);  // past the last
  t->selectRow(1);
  EXPECT_TRUE(selections().empty());
  t->removeAllRows();
  EXPECT_EQ(t->rowCount(), 0);
  EXPECT_EQ(t->focusedRow(), kNone);
  EXPECT_EQ(t->topRow(), 0);
  EXPECT_EQ(t->selectedRow(), 1);
  // A new row at the kept index shows the selection bar at once.
  fill(t, 2);
  drawAll(t);
  const KRRect r = t->absoluteRect();
  const int rowHeight = t->rowHeight();
  EXPECT_EQ(pixel(r.x + 60, r.y + 2 + rowHeight), kSelection);
  EXPECT_NE(pixel(r.x + 60, r.y + 2), kSelection);
  // The cells stay readable.
  EXPECT_EQ(std::u16string(t->getCellText(0, 1)), u"r1");
  EXPECT_EQ(t->getCellValue(0, 1), 1u);
}

TEST_F(TableTest, AFullTableReportsTheFailedRow) {
  Table* t = make(2);
  ASSERT_NE(t, nullptr);
  for (uint32_t i = 0; i < Table::kMaxRows; ++i) ASSERT_EQ(t->addRow(), int32_t(i));
  EXPECT_EQ(t->addRow(), kKRErrFull);
  EXPECT_EQ(t->rowCount(), Table::kMaxRows);
  EXPECT_EQ(t->focusedRow(), 0);
}

TEST_F(TableTest, KeysMoveTheFocusWithinTheRowsAndScroll) {
  Table* t = make(3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->handleKey(40, 1), 2);  // no rows, no focus
  fill(t, 6);
  struct Step {
    uint16_t key;
    int answer;
    uint16_t focused, top;
  } steps[] = {
      {38, 2, 0, 0}, {40, 1, 1, 0}, {40, 1, 2, 0}, {40, 1, 3, 1}, {40, 1, 4, 2}, {40, 1, 5, 3},
      {40, 2, 5, 3}, {38, 1, 4, 3}, {38, 1, 3, 3}, {38, 1, 2, 2}, {39, 2, 2, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(t->handleKey(s.key, 1), s.answer) << s.key;
    EXPECT_EQ(t->focusedRow(), s.focused);
    EXPECT_EQ(t->topRow(), s.top);
  }
  EXPECT_EQ(t->handleKey(40, 0), 2);
  EXPECT_EQ(t->handleKey(13, 1), 1);
  EXPECT_EQ(t->selectedRow(), 2);
  EXPECT_EQ(selections(), std::vector<uint16_t>{2});
}

TEST_F(TableTest, PenFocusesOnDownAndSelectsOnUp) {
  Table* t = make(3, 0, kTextColumns, 60);  // rows of 20
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pen(t, 1, 10, 10), 1);  // no rows: nothing happens
  EXPECT_EQ(t->focusedRow(), kNone);
  fill(t, 2);
  EXPECT_EQ(pen(t, 1, 10, 2 + 20 + 5), 1);
  EXPECT_EQ(t->focusedRow(), 1);
  EXPECT_TRUE(selections().empty());
  EXPECT_EQ(pen(t, 2, 10, 2 + 5), 1);  // dragging moves the focus
  EXPECT_EQ(t->focusedRow(), 0);
  EXPECT_EQ(pen(t, 0, 10, 2 + 5), 1);
  EXPECT_EQ(t->selectedRow(), 0);
  // Below the last row: the last row.
  EXPECT_EQ(pen(t, 1, 10, 55), 1);
  EXPECT_EQ(pen(t, 0, 10, 55), 1);
  EXPECT_EQ(t->selectedRow(), 1);
  EXPECT_EQ(selections(), (std::vector<uint16_t>{0, 1}));
  // The top padding counts for the first row shown; outside is not the table's.
  EXPECT_EQ(pen(t, 1, 10, 0), 1);
  EXPECT_EQ(t->focusedRow(), 0);
  EXPECT_EQ(pen(t, 1, 101, 10), 2);
  EXPECT_EQ(pen(t, 1, 10, -1), 2);
}

TEST_F(TableTest, RemovedDuringItsOwnEventGoesAfterThePenIsHandled) {
  Table* t = make(3);
  ASSERT_NE(t, nullptr);
  fill(t, 3);
  form->onControl = [this](KRFGadgetEvent* ev) {
    EXPECT_EQ(root->removeGadget(ev->gadgetId), 0);
    return 1;
  };
  const KRRect r = t->rect();
  EXPECT_EQ(root->handlePen(1, int16_t(r.x + 10), int16_t(r.y + 15)), 1);
  EXPECT_EQ(root->handlePen(0, int16_t(r.x + 10), int16_t(r.y + 15)), 1);
  EXPECT_EQ(selections(), std::vector<uint16_t>{1});
  EXPECT_EQ(root->getGadget(kTableId), nullptr);
  // Enter on a table that goes during the event.
  Table* again = make(3);
  ASSERT_NE(again, nullptr);
  fill(again, 2);
  root->setFocus(kTableId);
  EXPECT_EQ(root->handleKey(13, 1), 1);
  EXPECT_EQ(root->getGadget(kTableId), nullptr);
}

TEST_F(TableTest, ScrollBarArrowsAndTrackMoveTheViewAndKeepTheFocusInIt) {
  Table* t = make(3, Table::kFlagScrollBar, kTextColumns, 60);  // track 5 .. 55
  ASSERT_NE(t, nullptr);
  fill(t, 10);
  ASSERT_TRUE(t->scrollBarShown());
  const int bar = 100 - 6 + 2;
  // The down arrow: pressed by the pen down, scrolled on the pen up; the
  // focused row is pushed down to the new top.
  EXPECT_EQ(pen(t, 1, bar, 57), 1);
  EXPECT_TRUE(t->scrollBar().downPressed);
  EXPECT_EQ(t->topRow(), 0);
  EXPECT_EQ(pen(t, 0, bar, 57), 1);
  EXPECT_FALSE(t->scrollBar().downPressed);
  EXPECT_EQ(t->topRow(), 1);
  EXPECT_EQ(t->focusedRow(), 1);
  for (int i = 0; i < 9; ++i) {
    pen(t, 1, bar, 57);
    pen(t, 0, bar, 57);
  }
  EXPECT_EQ(t->topRow(), 7);  // never past the last full view
  EXPECT_EQ(t->focusedRow(), 7);
  // Focus on the last row, then the up arrow pulls it up into view.
  t->handleKey(40, 1);
  t->handleKey(40, 1);
  ASSERT_EQ(t->focusedRow(), 9);
  EXPECT_EQ(pen(t, 1, bar, 2), 1);
  EXPECT_EQ(pen(t, 0, bar, 2), 1);
  EXPECT_EQ(t->topRow(), 6);
  EXPECT_EQ(t->focusedRow(), 8);
  // The track: the thumb (15 high) centres on the pen, within 0 .. 7.
  struct Track {
    int y;
    uint16_t top, focused;
  } track[] = {{30, 3, 5}, {5, 0, 2}, {54, 7, 7}, {20, 1, 7 - 4}};
  for (const Track& c : track) {
    EXPECT_EQ(pen(t, 2, bar, c.y), 1) << c.y;
    EXPECT_EQ(t->topRow(), c.top) << c.y;
    EXPECT_EQ(t->focusedRow(), c.focused) << c.y;
  }
  // A press that wanders left of the bar is released there; leaving the
  // table releases it too.
  pen(t, 1, bar, 2);
  EXPECT_TRUE(t->scrollBar().upPressed);
  EXPECT_EQ(pen(t, 2, 10, 2), 1);
  EXPECT_FALSE(t->scrollBar().upPressed);
  EXPECT_EQ(t->focusedRow(), 3);  // the row area did not take that pen
  pen(t, 1, bar, 57);
  EXPECT_EQ(pen(t, 2, 200, 57), 2);
  EXPECT_FALSE(t->scrollBar().pressed());
  EXPECT_EQ(pen(t, 0, bar, 57), 1);  // no press, no scroll
  EXPECT_EQ(t->topRow(), 1);
}

TEST_F(TableTest, DrawsBarsAndCellsAtTheirOwnAlphas) {
  const std::vector<KRFTableColumn> columns = {{0, 0, 50}, {1, 1, 50}};
  Table* t = make(3, Table::kFlagScrollBar, columns, 60);
  ASSERT_NE(t, nullptr);
  fill(t, 4);
  t->setCellFromResource(1, 0, et::kCellPicture, 0);
  t->selectRow(1);
  const KRRect r = t->absoluteRect();
  // Drawn at a fading alpha: everything keeps its own.
  drawAll(t, 100);
  EXPECT_EQ(pixel(r.x, r.y + 30), kFrameColour);
  EXPECT_EQ(pixel(r.x + 1, r.y + 1), kBackground);
  EXPECT_EQ(pixel(r.x + 2, r.y + 2 + 20 + 1), kSelection);
  // The picture centred in its column (x 2 + 45, 45 wide) and its row.
  const int pictureX = r.x + 2 + 45 + (45 - 8) / 2, pictureY = r.y + 2 + (20 - 4 - 12) / 2;
  EXPECT_EQ(pixel(pictureX, pictureY), et::colourOf(et::kCellPicture));
  EXPECT_EQ(pixel(pictureX - 1, pictureY), kBackground);
  // The text's first glyph, left-aligned in its column.
  EXPECT_EQ(pixel(r.x + 2, r.y + 2 + (20 - 4 - et::kLineHeight) / 2), et::kGlyphColour);
  // The column: arrows, the thumb at the top of the track, the track.
  EXPECT_EQ(pixel(r.x + 94, r.y), et::colourOf(et::kArrowUp));
  EXPECT_EQ(pixel(r.x + 94, r.y + 55), et::colourOf(et::kArrowDown));
  EXPECT_EQ(pixel(r.x + 94, r.y + 5), kThumb);
  EXPECT_EQ(pixel(r.x + 94, r.y + 5 + 50 * 3 / 4), kTrack);
  // No focus bar without the focus; with it, over the focused row.
  EXPECT_NE(pixel(r.x + 20, r.y + 3), kFocus);
  t->setFocus(1);
  drawAll(t);
  EXPECT_EQ(pixel(r.x + 20, r.y + 3), kFocus);
  // A focused row out of view scrolls it in.
  t->handleKey(40, 1);
  t->handleKey(40, 1);
  t->handleKey(40, 1);
  EXPECT_EQ(t->topRow(), 1);
}

TEST_F(TableTest, CellsOfTextAndImageColumns) {
  putString(900, "Hello");
  const std::vector<KRFTableColumn> columns = {{0, 0, 50}, {1, 0, 50}};
  Table* t = make(3, 0, columns);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->addRow(), 0);
  t->setCellFromResource(0, 0, 900, 7);
  t->setCellFromResource(1, 0, et::kCellPicture, 8);
  EXPECT_EQ(std::u16string(t->getCellText(0, 0)), u"Hello");
  EXPECT_EQ(t->getCellValue(0, 0), 7u);
  EXPECT_EQ(t->getCellId(1, 0), et::kCellPicture);
  EXPECT_EQ(t->getCellValue(1, 0), 8u);
  // Text calls on the image column and out-of-range cells change nothing.
  t->setCellText(1, 0, u"no", 9);
  EXPECT_EQ(t->getCellText(1, 0), nullptr);
  EXPECT_EQ(t->getCellValue(1, 0), 8u);
  EXPECT_EQ(t->getCellId(0, 0), 0);
  EXPECT_EQ(t->getCellId(1, 5), 0);
  EXPECT_EQ(t->getCellValue(2, 0), 0u);
  EXPECT_EQ(t->getCellText(0, 1), nullptr);
  t->setCellText(0, 3, u"x", 1);
  // A missing string leaves no text.
  t->setCellFromResource(0, 0, 901, 1);
  EXPECT_EQ(t->getCellText(0, 0), nullptr);
  t->replaceCellText(0, 0, u"#", u"1");
  EXPECT_EQ(t->getCellText(0, 0), nullptr);
  t->setCellText(0, 0, u"a # b", 1);
  t->replaceCellText(0, 0, u"#", u"12");
  EXPECT_EQ(std::u16string(t->getCellText(0, 0)), u"a 12 b");
  // The gadget's own value and text calls do nothing.
  t->setValue(5);
  t->setText(u"x");
  EXPECT_EQ(t->getValue(), 0u);
  EXPECT_EQ(t->getText(), nullptr);
}

// The table's state as the program writes it, from the three rows on.
struct SavedRows {
  uint16_t top, focused, selected;
  uint16_t count;
};
et::Bytes savedState(const SavedRows& s, uint16_t columns) {
  et::Bytes b;
  size_t at = 0;
  for (uint16_t v : {s.top, s.focused, s.selected, s.count}) {
    put16(b, at, v);
    at += 2;
  }
  for (uint32_t i = 0; i < uint32_t(s.count) * columns; ++i) {
    put16(b, at, 0xFFFF);  // id
    put32(b, at + 2, i);   // value
    put16(b, at + 6, 0);   // no text
    at += 8;
  }
  krftest::put8(b, at, 1);  // visible
  return b;
}

TEST_F(TableTest, SavedStateComesBackWithItsCells) {
  const std::vector<KRFTableColumn> columns = {{0, 0, 50}, {1, 0, 50}};
  Table* t = make(3, 0, columns);
  ASSERT_NE(t, nullptr);
  fill(t, 5);
  t->setCellFromResource(1, 2, et::kCellPicture, 44);
  t->handleKey(40, 1);
  t->handleKey(40, 1);
  t->handleKey(40, 1);
  t->handleKey(13, 1);
  uint8_t buffer[512] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof buffer, 4);
  ASSERT_EQ(t->serialise(&out), 0);
  Table* back = make(3, 0, columns);
  ASSERT_NE(back, nullptr);
  fill(back, 1);
  KRStream in = KRStream::readMemory(buffer, out.position, 4);
  ASSERT_EQ(back->serialise(&in), 0);
  EXPECT_EQ(in.position, out.position);
  EXPECT_EQ(back->rowCount(), 5);
  EXPECT_EQ(back->topRow(), t->topRow());
  EXPECT_EQ(back->focusedRow(), 3);
  EXPECT_EQ(back->selectedRow(), 3);
  for (uint16_t row = 0; row < 5; ++row) {
    EXPECT_EQ(std::u16string(back->getCellText(0, row)), std::u16string(t->getCellText(0, row)));
    EXPECT_EQ(back->getCellValue(0, row), row);
  }
  EXPECT_EQ(back->getCellId(1, 2), et::kCellPicture);
  EXPECT_EQ(back->getCellValue(1, 2), 44u);
}

TEST_F(TableTest, RestoredRowsAreClampedToTheRowsReadBack) {
  struct Case {
    const char* name;
    SavedRows saved;
    uint16_t top, focused, selected;
  } cases[] = {
      {"fewer rows than visible", {5, 4, 3, 2}, 0, 1, 1},
      {"none stays none", {0, kNone, kNone, 2}, 0, kNone, kNone},
      {"no rows at all", {1, 9, 9, 0}, 0, kNone, kNone},
      {"top past the last full view", {9, 5, 2, 6}, 3, 5, 2},
      {"everything in range", {2, 3, 4, 6}, 2, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table* t = make(3);
    ASSERT_NE(t, nullptr);
    fill(t, 8);
    et::Bytes state = savedState(c.saved, 2);
    KRStream in = KRStream::readMemory(state.data(), uint16_t(state.size()), 4);
    ASSERT_EQ(t->serialise(&in), 0);
    EXPECT_EQ(t->rowCount(), c.saved.count);
    EXPECT_EQ(t->topRow(), c.top);
    EXPECT_EQ(t->focusedRow(), c.focused);
    EXPECT_EQ(t->selectedRow(), c.selected);
    // Keys, pens and drawing work on what came back.
    t->handleKey(40, 1);
    t->handleKey(13, 1);
    pen(t, 1, 10, 3);
    pen(t, 0, 10, 3);
    drawAll(t);
    root->removeAllGadgets();
  }
}

TEST_F(TableTest, ATruncatedStateKeepsTheRowsBeforeTheDamage) {
  Table* t = make(3);
  ASSERT_NE(t, nullptr);
  et::Bytes state = savedState({0, 2, 1, 4}, 2);
  // The third row's second cell runs past the end.
  const uint16_t cut = uint16_t(8 + 2 * 2 * 8 + 8 + 4);
  KRStream in = KRStream::readMemory(state.data(), cut, 4);
  EXPECT_EQ(t->serialise(&in), kKRErrOverrun);
  EXPECT_EQ(t->rowCount(), 2);
  EXPECT_EQ(t->focusedRow(), 1);
  EXPECT_EQ(t->selectedRow(), 1);
  // A text that runs past the end.
  et::Bytes text = savedState({0, 0, 0, 1}, 2);
  put16(text, 8 + 6, 40);
  KRStream in2 = KRStream::readMemory(text.data(), uint16_t(text.size()), 4);
  EXPECT_LT(t->serialise(&in2), 0);
  EXPECT_EQ(t->rowCount(), 0);
}

}  // namespace
