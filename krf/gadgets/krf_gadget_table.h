// The table: rows of cells under fixed columns, each column text or images,
// with a selection bar, a focus bar and, when there are more rows than fit,
// a scroll-bar column at the right edge. The row the user picks (a tap, or
// Enter on the focused row) is reported to the form as event 12.
#pragma once

#include <cstdint>

#include "krf/core/krf_list.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_scrollbar.h"

// One cell: an image id in an image column (0xFFFF none), a text in a text
// column, and a value.
struct KRFTableCell {
  uint16_t id = 0xFFFF;
  char16_t* text = nullptr;
  uint32_t value = 0;
};

class CKRFGadgetTable : public CKRFGadget {
 public:
  static constexpr uint16_t kNone = 0xFFFF;
  // Flags: bit 1 shows the scroll-bar column when the rows do not all fit.
  static constexpr uint8_t kFlagScrollBar = 0x02;
  // Column flags: bit 0 an image column.
  static constexpr uint8_t kColumnImage = 0x01;
  // Row indexes are u16 and 0xFFFF means none, so a table holds at most
  // 0xFFFF rows.
  static constexpr uint32_t kMaxRows = 0xFFFF;

  struct Column {
    uint8_t flags = 0;
    uint16_t percent = 0;  // of the row width
    int16_t width = 0;     // pixels, set by layout
    int16_t x = 0;         // within the gadget, set by layout
    uint32_t alignment = 0;
  };

  CKRFGadgetTable();
  explicit CKRFGadgetTable(CKRFObject* parent);
  // Frees the rows, their texts and the columns.
  ~CKRFGadgetTable() override;

  // Top, focused and selected rows, the row count and every cell (id,
  // value, text length with terminator or 0, the characters), then the
  // visible flag. Reading replaces every row; the three rows read are
  // clamped to the rows that came back.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  // The table draws its own focus bar.
  void drawFocus(const KRRect&, int) override {}
  // -9 (reported) without memory for the columns; -4 (reported) for a table
  // of no visible rows.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  void setValue(uint32_t) override {}
  uint32_t getValue() override { return 0; }
  void setText(const char16_t*) override {}
  const char16_t* getText() override { return nullptr; }
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  // A row of empty cells appended: its index, or -9 without memory and -2
  // when the table is full (nothing appended then). The first row added
  // to a table without a focused row gets the focus.
  int32_t addRow();
  // A text column's cell gets a copy of the text and the value; an image
  // column or a missing cell changes nothing.
  void setCellText(uint16_t column, uint16_t row, const char16_t* text, uint32_t value);
  // A text column's cell gets the text of string resource `stringId` (none
  // when absent); an image column's cell takes the id as its image.
  void setCellFromResource(uint16_t column, uint16_t row, uint16_t stringId, uint32_t value);
  // The first occurrence of the token in a text cell replaced; a cell
  // without text is left as it is.
  void replaceCellText(uint16_t column, uint16_t row, const char16_t* token, const char16_t* replacement);
  // An image column's image id, else 0 (0 out of range too).
  uint16_t getCellId(uint16_t column, uint16_t row) const;
  // A text column's text, else null.
  const char16_t* getCellText(uint16_t column, uint16_t row) const;
  // The cell's value, 0 out of range.
  uint32_t getCellValue(uint16_t column, uint16_t row) const;
  // The row becomes the selected one (none past the last); no event.
  void selectRow(uint16_t row);
  // Every row freed; no focused row, top row 0; the selection is kept.
  void removeAllRows();
  // The focused row becomes the selected one and event 12 reports it.
  void selectFocusedRow();
  // The row height from the tallest cell of the rows up to the last one in
  // view (kept when no cell gives one).
  void measureRows();

  uint16_t rowCount() const { return uint16_t(rows_.count()); }
  uint16_t topRow() const { return top_; }
  uint16_t focusedRow() const { return focusedRow_; }
  uint16_t selectedRow() const { return selectedRow_; }
  uint16_t visibleRows() const { return visibleRows_; }
  int16_t rowHeight() const { return rowHeight_; }
  int16_t rowWidth() const { return rowWidth_; }
  uint16_t columnCount() const { return columnCount_; }
  uint16_t font() const { return font_; }
  const Column* column(uint16_t i) const { return i < columnCount_ ? &columns_[i] : nullptr; }
  int16_t cellPaddingX() const { return cellPaddingX_; }
  int16_t cellPaddingY() const { return cellPaddingY_; }
  const KRFScrollBar& scrollBar() const { return bar_; }
  // The scroll-bar column is shown: bit 1 and more rows than fit.
  bool scrollBarShown() const;

 private:
  KRFTableCell* rowCells(uint16_t row) const;
  KRFTableCell* textCell(uint16_t column, uint16_t row) const;
  void freeRows();
  bool inside(int16_t x, int16_t y) const;
  int lineHeight() const;
  // The pen on the scroll-bar column; always 1.
  int handleBarPen(uint32_t kind, int16_t x, int16_t y);
  // The focused row kept in the visible range after the view scrolled.
  void keepFocusInView(KRFScrollBar::Change change);
  // The stored rows, clamped to the rows there are.
  void restoreRows(uint16_t top, uint16_t focused, uint16_t selected);

  int16_t cellPaddingX_ = 2;
  int16_t cellPaddingY_ = 2;
  int16_t rowWidth_ = 0;
  uint8_t flags_ = 0;
  uint16_t visibleRows_ = 0;
  int16_t width_ = 0;
  int16_t heightRequest_ = -1;  // -1 (0xFFFF): from the rows
  int16_t rowHeight_ = 0;
  uint16_t top_ = 0;
  uint16_t focusedRow_ = kNone;
  uint16_t selectedRow_ = kNone;
  uint16_t frameColour_ = 0;
  uint8_t frameAlpha_ = 0;
  uint16_t backgroundColour_ = 0;
  uint8_t backgroundAlpha_ = 0;
  uint16_t selectionColour_ = 0;
  uint8_t selectionAlpha_ = 0;
  KRFScrollBar bar_;
  uint16_t font_ = 0xFFFF;
  uint16_t columnCount_ = 0;
  Column* columns_ = nullptr;
  // Values: KRFTableCell arrays of columnCount_ cells.
  KRFList rows_;
};
