// The table gadget.
#include "krf/gadgets/krf_gadget_table.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
// Keeps rows of cells as arrays of columnCount_ entries in a list, and draws the window of
// visibleRows_ rows that starts at top_. Keys and pen move focusedRow_, and selectFocusedRow()
// turns that row into the selection and reports it. Nearly every change of rows or focus goes
// through layout(), which works out height, bar, columns and scroll position in that order and
// brings the focused row into view. Code that scrolls by other means has to move the focus first,
// or layout() scrolls back. create() has to set the columns before rows are added.
constexpr const char* kSource = ".\\krf_gadget_table";
constexpr uint16_t kKeyUp = 38, kKeyDown = 40, kKeyEnter = 13;
constexpr uint32_t kPenUp = 0;
constexpr int16_t kCellPadding = 2;

// The count has to be the column count the array was allocated with, because each cell's text is
// freed separately. A null array is accepted.
void freeCells(KRFTableCell* cells, uint16_t count) {
  if (!cells) return;
  for (uint16_t i = 0; i < count; ++i) delete[] cells[i].text;
  delete[] cells;
}

// One cell's text field: its length with terminator (0 for none), then the
// characters. Reading replaces the text; -1 when no buffer can be had.
KRStatus serialiseCellText(KRStream* stream, char16_t** text) {
  const bool reading = KRStreamDirection(stream) == 1;
  uint16_t length = 0;
  // The length counts the terminator, so "abc" is stored as 4 and an empty string as 1, which
  // keeps it apart from no text at all, stored as 0. Texts too long for the 16-bit field are cut
  // to 65535 units.
  if (!reading && *text) {
    uint32_t n = uint32_t(KRStrLen(*text)) + 1;
    length = uint16_t(n > 0xFFFF ? 0xFFFF : n);
  }
  KRStatus st = KRStreamSerialiseWord(stream, length, 1);
  if (st < 0 || length == 0) return st;
  if (!reading) return KRStreamSerialiseChars(stream, *text, length, 1);
  // The characters go into a new buffer first, so a failed read leaves the cell with the text it
  // had.
  char16_t* read = new (std::nothrow) char16_t[length];
  if (!read) return kKRErrGeneral;
  if ((st = KRStreamSerialiseChars(stream, read, length, 1)) < 0) {
    delete[] read;
    return st;
  }
  read[length - 1] = 0;  // whatever the stream held
  delete[] *text;
  *text = read;
  return 0;
}
}  // namespace

CKRFGadgetTable::CKRFGadgetTable() {
  setName("gdtTable");
  tabStop_ = 1;
}

CKRFGadgetTable::CKRFGadgetTable(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtTable");
  tabStop_ = 1;
}

CKRFGadgetTable::~CKRFGadgetTable() {
  freeRows();
  delete[] columns_;
}

KRStatus CKRFGadgetTable::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  // The rows have to go while columnCount_ still has the value they were allocated with;
  // freeRows() uses it to walk each row's cells.
  removeAllRows();
  delete[] columns_;
  columns_ = nullptr;
  columnCount_ = 0;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    if (padding_ == 0) padding_ = 2;
    const KRFGadgetTemplate::Table& t = tmpl->table;
    // Every row position divides by the visible rows.
    if (t.visibleRows == 0) {
      KRFReportError(this, kSource, __LINE__, kKRErrSizeMismatch);
      return kKRErrSizeMismatch;
    }
    flags_ = t.flags;
    visibleRows_ = t.visibleRows;
    width_ = int16_t(t.width);
    heightRequest_ = int16_t(t.height);
    // -1 asks for a height that follows the rows. With a fixed height the row height is settled
    // here once, and layout() does not measure the rows.
    if (heightRequest_ != -1) {
      rect_.height = heightRequest_;
      rowHeight_ = int16_t(KRFScaleBySize(heightRequest_, 1, visibleRows_));
    }
    frameAlpha_ = t.pairs[0].alpha;
    frameColour_ = t.pairs[0].colour;
    backgroundAlpha_ = t.pairs[1].alpha;
    backgroundColour_ = t.pairs[1].colour;
    selectionAlpha_ = t.pairs[2].alpha;
    selectionColour_ = t.pairs[2].colour;
    for (int i = 0; i < 4; ++i) bar_.images[i] = t.images[i];
    bar_.imageAlpha = t.alpha;
    bar_.trackAlpha = t.pair3.alpha;
    bar_.trackColour = t.pair3.colour;
    bar_.thumbAlpha = t.pair4.alpha;
    bar_.thumbColour = t.pair4.colour;
    font_ = t.font;
    // A template without a column array counts as having no columns, whatever number it gives.
    const uint16_t count = t.columns ? t.columnCount : 0;
    if (count > 0) {
      columns_ = new (std::nothrow) Column[count];
      if (!columns_) {
        KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
        return kKRErrNoMemory;
      }
      for (uint16_t i = 0; i < count; ++i) {
        columns_[i].flags = t.columns[i].flags;
        columns_[i].percent = t.columns[i].widthPercent;
        columns_[i].alignment = t.columns[i].alignment;
      }
      // Set only after the array exists, so a failed allocation leaves a table with no columns
      // rather than a count without an array.
      columnCount_ = count;
    }
  }
  top_ = 0;
  focusedRow_ = selectedRow_ = kNone;
  cellPaddingX_ = cellPaddingY_ = kCellPadding;
  bar_.x = bar_.upHeight = bar_.downTop = bar_.width = bar_.trackHeight = 0;
  bar_.release();
  layout();
  return 0;
}

// ---------------------------------------------------------------------------
// Rows and cells

KRFTableCell* CKRFGadgetTable::rowCells(uint16_t row) const {
  return static_cast<KRFTableCell*>(rows_.valueAt(row));
}

KRFTableCell* CKRFGadgetTable::textCell(uint16_t column, uint16_t row) const {
  // Image columns give null as well, so the text functions built on this leave image cells alone.
  if (column >= columnCount_ || (columns_[column].flags & kColumnImage)) return nullptr;
  KRFTableCell* cells = rowCells(row);
  return cells ? &cells[column] : nullptr;
}

void CKRFGadgetTable::freeRows() {
  for (KRFListNode* n = rows_.begin(); n && n != rows_.end(); n = n->next)
    freeCells(static_cast<KRFTableCell*>(n->value), columnCount_);
  rows_.clear();
}

int32_t CKRFGadgetTable::addRow() {
  if (rows_.count() >= kMaxRows) return kKRErrFull;
  // The array is sized by the present column count and stays that size, so the columns must not
  // change while rows exist.
  KRFTableCell* cells = new (std::nothrow) KRFTableCell[columnCount_];
  if (!cells) return kKRErrNoMemory;
  if (!rows_.pushBack(cells)) {
    delete[] cells;
    return kKRErrNoMemory;
  }
  const int32_t index = int32_t(rows_.count() - 1);
  // The first row takes the focus, so that the keys have a row to start from.
  if (focusedRow_ == kNone) focusedRow_ = uint16_t(index);
  // One more row can change an automatic height or bring in the scroll bar, which narrows every
  // column.
  layout();
  return index;
}

void CKRFGadgetTable::setCellText(uint16_t column, uint16_t row, const char16_t* text, uint32_t value) {
  KRFTableCell* cell = textCell(column, row);
  if (!cell) return;
  // The old text is freed before the new one is copied, so the caller must not pass the cell's own
  // text, such as the pointer from getCellText().
  delete[] cell->text;
  cell->text = KRFCopyText(text);
  cell->value = value;
  invalidate();
}

void CKRFGadgetTable::setCellFromResource(uint16_t column, uint16_t row, uint16_t stringId, uint32_t value) {
  if (column >= columnCount_) return;
  // The column decides what the id means: a text column loads the string and stores a copy, an
  // image column stores the id itself and draws it later.
  if (!(columns_[column].flags & kColumnImage)) {
    char16_t* text = KRFLoadCaption(resources_, stringId);
    setCellText(column, row, text, value);
    delete[] text;
    return;
  }
  KRFTableCell* cells = rowCells(row);
  if (!cells) return;
  cells[column].id = stringId;
  cells[column].value = value;
  invalidate();
}

void CKRFGadgetTable::replaceCellText(uint16_t column, uint16_t row, const char16_t* token,
                                      const char16_t* replacement) {
  KRFTableCell* cell = textCell(column, row);
  if (!cell || !cell->text) return;
  const char16_t* with = replacement ? replacement : u"";
  // Room for the whole old text, one replacement and the terminator: "Page %1" with "12" gets 7 +
  // 2 + 1 = 10 units, and the result needs 8.
  const size_t capacity = size_t(KRStrLen(with)) + KRStrLen(cell->text) + 1;
  char16_t* buffer = new (std::nothrow) char16_t[capacity];
  if (!buffer) return;  // the old text stays
  KRStrCopy(buffer, capacity, cell->text);
  KRStrReplace(buffer, capacity, token, with);  // an absent token leaves the copy as it is
  delete[] cell->text;
  cell->text = buffer;
  invalidate();
}

uint16_t CKRFGadgetTable::getCellId(uint16_t column, uint16_t row) const {
  // Text columns and rows that do not exist give 0.
  if (column >= columnCount_ || !(columns_[column].flags & kColumnImage)) return 0;
  KRFTableCell* cells = rowCells(row);
  return cells ? cells[column].id : 0;
}

const char16_t* CKRFGadgetTable::getCellText(uint16_t column, uint16_t row) const {
  KRFTableCell* cell = textCell(column, row);
  // The cell still owns this string; the pointer holds only until the cell's text is changed or
  // its row removed.
  return cell ? cell->text : nullptr;
}

uint32_t CKRFGadgetTable::getCellValue(uint16_t column, uint16_t row) const {
  KRFTableCell* cells = column < columnCount_ ? rowCells(row) : nullptr;
  return cells ? cells[column].value : 0;
}

void CKRFGadgetTable::selectRow(uint16_t row) {
  // A row that does not exist clears the selection. Unlike selectFocusedRow() this reports no
  // event, and the focus stays where it was.
  selectedRow_ = row < rowCount() ? row : kNone;
  layout();
}

void CKRFGadgetTable::removeAllRows() {
  freeRows();
  focusedRow_ = kNone;
  top_ = 0;
  invalidate();
}

void CKRFGadgetTable::selectFocusedRow() {
  // Set before the event goes out, so a form that asks for the selection while handling it finds
  // the new row.
  selectedRow_ = focusedRow_;
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventTable;
  event.tableRow = focusedRow_;
  CKRFGadgetHandler* handler = parentHandler_ ? parentHandler_ : rootHandler_;
  if (handler) handler->postGadgetEvent(&event);
  layout();
}

// ---------------------------------------------------------------------------
// Layout

bool CKRFGadgetTable::scrollBarShown() const { return (flags_ & kFlagScrollBar) && rowCount() > visibleRows_; }

int CKRFGadgetTable::lineHeight() const { return fonts_ ? fonts_->getLineHeight(font_) : 0; }

void CKRFGadgetTable::measureRows() {
  int tallest = 0;
  uint32_t row = 0;
  // Counting starts at row 0, not at top_, so rows scrolled off the top still count towards the
  // height, while rows below the window do not.
  const uint32_t last = uint32_t(top_) + visibleRows_;
  for (KRFListNode* n = rows_.begin(); n && n != rows_.end() && row < last; n = n->next, ++row) {
    const KRFTableCell* cells = static_cast<const KRFTableCell*>(n->value);
    for (uint16_t c = 0; c < columnCount_; ++c) {
      int h = 0;
      if (columns_[c].flags & kColumnImage) {
        if (cells[c].id != kKRFNoImage) h = KRFImageHeight(graphics_, cells[c].id);
        else continue;
      } else if (cells[c].text) {
        h = lineHeight();
      } else {
        continue;
      }
      // Padding is added only for cells with content: a 30 pixel image and a 16 pixel line with
      // padding 2 give 34. If all the cells measured are empty, the row height stays as it was.
      h += 2 * cellPaddingY_;
      if (h > tallest) tallest = h;
    }
  }
  if (tallest > 0) rowHeight_ = int16_t(tallest);
}

void CKRFGadgetTable::layout() {
  CKRFGadget::layout();
  rect_.width = width_;
  rect_.x = alignedX(width_);
  rect_.y = yAnchor_.position;
  // The height first: the scroll-bar column stands over all of it.
  if (heightRequest_ == -1) {
    measureRows();
    // An automatic height covers only the rows that exist, up to visibleRows_: 3 rows of 20 in a
    // table for 5 make it 60 high.
    const uint16_t shown = rowCount() < visibleRows_ ? rowCount() : visibleRows_;
    rect_.height = int16_t(rowHeight_ * shown);
  }
  rowWidth_ = int16_t(width_ - 2 * cellPaddingX_);
  if (scrollBarShown()) {
    bar_.place(graphics_, width_, rect_.height);
    // The columns share what the bar leaves: width 200 with padding 2 gives 196, and a bar of 12
    // leaves 184.
    rowWidth_ = int16_t(rowWidth_ - bar_.width);
  }
  int x = cellPaddingX_;
  for (uint16_t c = 0; c < columnCount_; ++c) {
    // Percentages round down: 25 percent of 184 is 46, so with padding 2 the first column starts
    // at 2 and the next at 48. Pixels lost to rounding stay free at the right.
    columns_[c].width = int16_t(int(columns_[c].percent) * rowWidth_ / 100);
    columns_[c].x = int16_t(x);
    x += columns_[c].width;
  }
  // The focused row stays in view.
  if (focusedRow_ != kNone) {
    // Scrolls by the least that shows the focus: with 5 visible rows and top_ 0, a focus on row 7
    // gives 7 - 5 + 1 = 3.
    if (focusedRow_ < top_) top_ = focusedRow_;
    else if (uint32_t(focusedRow_) >= uint32_t(top_) + visibleRows_) top_ = uint16_t(focusedRow_ - visibleRows_ + 1);
  }
  invalidate();
}

// ---------------------------------------------------------------------------
// Drawing

void CKRFGadgetTable::draw(const KRRect& rect, int alpha) {
  (void)alpha;  // the table keeps its own alphas while the form fades
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  graphics_->fillRectRecord(rect, backgroundColour_, 0, backgroundAlpha_);
  graphics_->frameRectRecord(rect, 1, frameAlpha_, frameColour_);
  const int barHeight = rowHeight_ - 2 * cellPaddingY_;
  auto bar = [&](uint16_t row, uint16_t colour, int barAlpha) {
    graphics_->fillRect(rect.x + cellPaddingX_, rect.y + cellPaddingY_ + rowHeight_ * (row - top_), rowWidth_,
                        barHeight, colour, 0, barAlpha);
  };
  // The test against top_ comes first, so the difference after it cannot be negative.
  auto inView = [&](uint16_t row) { return row != kNone && row >= top_ && row - top_ < visibleRows_; };
  // The selection goes down before the focus, so on a row that has both the focus colour lies on
  // top.
  if (inView(selectedRow_)) bar(selectedRow_, selectionColour_, selectionAlpha_);
  if (focused_ && focusedRow_ != kNone) {
    if (!inView(focusedRow_)) {
      layout();  // scrolls it into view for the next frame
    } else {
      bar(focusedRow_, focusColour_, focusAlpha_);
    }
  }
  if (scrollBarShown()) bar_.draw(graphics_, rect.x, rect.y, rect.height, rowCount(), visibleRows_, top_);
  int rowY = rect.y + cellPaddingY_;
  uint32_t drawn = 0;
  const int line = lineHeight();
  for (KRFListNode* n = rows_.nodeAt(top_); n && n != rows_.end() && drawn < visibleRows_;
       n = n->next, ++drawn, rowY += rowHeight_) {
    const KRFTableCell* cells = static_cast<const KRFTableCell*>(n->value);
    for (uint16_t c = 0; c < columnCount_; ++c) {
      const Column& col = columns_[c];
      const int left = rect.x + col.x;
      if (!(col.flags & kColumnImage)) {
        if (cells[c].text && fonts_)
          fonts_->drawTextLine(cells[c].text, left, rowY + (barHeight - line) / 2, col.width, int(col.alignment),
                               font_, 255);
        continue;
      }
      const uint16_t image = cells[c].id;
      if (image == kKRFNoImage) continue;
      const int w = KRFImageWidth(graphics_, image);
      // Alignment 1 centres, 2 puts the image against the right edge and anything else keeps it
      // left: in a column 60 wide at 50, an image 20 wide lands at 70, 90 or 50.
      const int ix = col.alignment == 1 ? left + (col.width - w) / 2 : col.alignment == 2 ? left + col.width - w : left;
      graphics_->drawImage(image, ix, rowY + (barHeight - KRFImageHeight(graphics_, image)) / 2, 0, 255);
    }
  }
}

// ---------------------------------------------------------------------------
// Input

int CKRFGadgetTable::handleKey(uint16_t key, uint8_t navigation) {
  if (!navigation) return 2;
  if (key == kKeyUp) {
    // At the first row, or without a focus, the key is not taken (2), so the caller can tell that
    // the table had no use for it. The down key does the same at the last row.
    if (focusedRow_ == kNone || focusedRow_ == 0) return 2;
    --focusedRow_;
    layout();
    return 1;
  }
  if (key == kKeyDown) {
    if (focusedRow_ == kNone || uint32_t(focusedRow_) + 1 >= rowCount()) return 2;
    ++focusedRow_;
    layout();
    return 1;
  }
  if (key == kKeyEnter && focusedRow_ != kNone) {
    selectFocusedRow();
    return 1;
  }
  return 2;
}

bool CKRFGadgetTable::inside(int16_t x, int16_t y) const {
  return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

void CKRFGadgetTable::keepFocusInView(KRFScrollBar::Change change) {
  if (focusedRow_ == kNone || rowCount() == 0) return;
  const uint16_t lastRow = uint16_t(rowCount() - 1);
  // The last row in the window, limited to the rows that exist: top_ 4 with 5 visible rows gives
  // 8, or 6 when the table has only 7 rows.
  uint32_t lastShown = uint32_t(top_) + visibleRows_ - 1;
  if (lastShown > lastRow) lastShown = lastRow;
  // Only the side the scrolling can leave behind is checked: scrolling up can push the focus off
  // the bottom, scrolling down off the top, and a moved track either way.
  if (change == KRFScrollBar::kLineUp) {
    if (focusedRow_ > lastShown) focusedRow_ = uint16_t(lastShown);
  } else if (change == KRFScrollBar::kLineDown) {
    if (focusedRow_ < top_) focusedRow_ = top_;
  } else if (change == KRFScrollBar::kTrackMoved) {
    if (focusedRow_ < top_) focusedRow_ = top_;
    else if (focusedRow_ > lastShown) focusedRow_ = uint16_t(lastShown);
  }
}

int CKRFGadgetTable::handleBarPen(uint32_t kind, int16_t x, int16_t y) {
  // handlePen() also sends the pen here when it has slid off the bar with a part still pressed.
  // Moving left of the column lets go of that part and touches no row.
  if (x < rect_.x + bar_.x) {
    if (bar_.release()) invalidate();
    return 1;
  }
  // Remembered so that a press or release that does not scroll still redraws the arrows, and an
  // event that changes nothing draws nothing.
  const uint8_t up = bar_.upPressed, down = bar_.downPressed;
  KRFScrollBar::Change change = bar_.handlePen(kind, y - rect_.y, rowCount(), visibleRows_, &top_);
  if (change != KRFScrollBar::kNoChange) {
    // The focus has to move before layout(), which would otherwise scroll back to the focused row
    // and undo what the bar did.
    keepFocusInView(change);
    layout();
  } else if (up != bar_.upPressed || down != bar_.downPressed) {
    invalidate();
  }
  return 1;
}

int CKRFGadgetTable::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!inside(x, y)) {
    if (bar_.release()) invalidate();
    return 2;
  }
  if ((scrollBarShown() && x >= rect_.x + bar_.x) || bar_.pressed()) return handleBarPen(kind, x, y);
  // An empty table still takes a pen inside it, but has no row to focus.
  if (rowCount() == 0) return 1;
  // The row under the pen; below the last row counts for the last.
  const int visibleLeft = rowCount() - top_;
  // With the table at y 100, padding 2 and rows of 20, a pen at 145 is 43 pixels into the rows,
  // the third one shown; with top_ 3 that is row 5.
  const int row = top_ + KRFTileAt(y - cellPaddingY_ - rect_.y, rowHeight_, visibleLeft > 0 ? visibleLeft : 1);
  focusedRow_ = uint16_t(row < rowCount() ? row : rowCount() - 1);
  // The focus follows the pen while it is down; only the release selects the row and reports it.
  if (kind == kPenUp) selectFocusedRow();
  invalidate();
  return 1;
}

// ---------------------------------------------------------------------------
// State

void CKRFGadgetTable::restoreRows(uint16_t top, uint16_t focused, uint16_t selected) {
  const uint16_t count = rowCount();
  auto clampRow = [count](uint16_t row) -> uint16_t {
    if (row == kNone) return kNone;
    if (count == 0) return kNone;
    return row < count ? row : uint16_t(count - 1);
  };
  // The highest top that still fills the window: 10 rows with 4 visible give 6, so a stored top of
  // 8 becomes 6. With no more rows than fit it is 0.
  const uint16_t lastTop = count > visibleRows_ ? uint16_t(count - visibleRows_) : 0;
  top_ = top < lastTop ? top : lastTop;
  focusedRow_ = clampRow(focused);
  selectedRow_ = clampRow(selected);
}

int16_t CKRFGadgetTable::serialise(KRStream* stream) {
  const bool reading = KRStreamDirection(stream) == 1;
  // Held in a local array because removeAllRows() resets top_ and focusedRow_, and because the row
  // numbers can be checked only when the rows are back.
  uint16_t rows[3] = {top_, focusedRow_, selectedRow_};
  KRStatus st = KRStreamSerialiseWords(stream, rows, 3, 1);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  if (reading) removeAllRows();
  uint16_t count = rowCount();
  if ((st = KRStreamSerialiseWord(stream, count, 1)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  KRFListNode* node = reading ? nullptr : rows_.begin();
  for (uint32_t r = 0; r < count; ++r) {
    KRFTableCell* cells = nullptr;
    if (reading) {
      // The stream holds the number of rows but not of columns, so the table has to be created
      // with the same columns as the one that wrote it.
      cells = new (std::nothrow) KRFTableCell[columnCount_];
      if (!cells) st = kKRErrNoMemory;
    } else {
      cells = static_cast<KRFTableCell*>(node->value);
      node = node->next;
    }
    for (uint16_t c = 0; cells && st >= 0 && c < columnCount_; ++c) {
      if ((st = KRStreamSerialiseWord(stream, cells[c].id, 1)) < 0) break;
      if ((st = KRStreamSerialiseLong(stream, cells[c].value, 1)) < 0) break;
      st = serialiseCellText(stream, &cells[c].text);
    }
    // A row joins the list only once all its cells are read. Until then it belongs to this loop,
    // which frees it, with any texts already read, when something fails.
    if (reading && st >= 0 && !rows_.pushBack(cells)) st = kKRErrNoMemory;
    if (st < 0) {
      // The rows read before this one stay.
      if (reading) freeCells(cells, columnCount_);
      // Done on failure too, so that the three row numbers fit the shorter table that is left.
      if (reading) restoreRows(rows[0], rows[1], rows[2]);
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
  }
  if (reading) restoreRows(rows[0], rows[1], rows[2]);
  return CKRFGadget::serialise(stream);
}
