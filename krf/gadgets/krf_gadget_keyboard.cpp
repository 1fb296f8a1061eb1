// The on-screen keyboard.
#include "krf/gadgets/krf_gadget_keyboard.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_keyboard";
// As characters the arrow codes are % & ' and (, so handleKey treats them as arrows just when its
// navigation argument is set.
constexpr uint16_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyEnter = 13;
constexpr uint32_t kPenUp = 0, kPenDown = 1, kPenMove = 2;
}  // namespace

CKRFGadgetKeyboard::CKRFGadgetKeyboard() { setName("gdtKybd"); }

CKRFGadgetKeyboard::CKRFGadgetKeyboard(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtKybd"); }

CKRFGadgetKeyboard::~CKRFGadgetKeyboard() { freeKeys(); }

// The entries of cells_ point into keys_, so the two are dropped together; a map kept beyond its
// table would dangle. The zero count keeps the loops over keys_ from running on the null table.
void CKRFGadgetKeyboard::freeKeys() {
  delete[] cells_;
  cells_ = nullptr;
  delete[] keys_;
  keys_ = nullptr;
  keyCount_ = 0;
}

// Sets the grid size, gets the cell map, adopts the key table and then enters each key in the map.
// The table is adopted after the last step that can fail, so an early return leaves keys_ null and
// the caller still the owner.
KRStatus CKRFGadgetKeyboard::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  freeKeys();
  columns_ = rows_ = 0;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Keyboard& k = tmpl->keyboard;
    columns_ = k.columns;
    rows_ = k.rows;
    cellWidth_ = int16_t(k.cellWidth);
    cellHeight_ = int16_t(k.cellHeight);
    labelFont_ = k.labelFont;
    const size_t cells = size_t(columns_) * rows_;
    // With no columns or no rows there is no map, and the loop below skips each key as lying
    // outside the grid.
    if (cells > 0) {
      // The trailing parentheses zero the array, so a cell that no key covers reads as null, which
      // keyAt hands out as an empty cell.
      cells_ = new (std::nothrow) const KRFKeyboardKey*[cells]();
      if (!cells_) {
        KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
        return kKRErrNoMemory;
      }
    }
    // From here the keyboard owns the table.
    keys_ = k.keys;
    keyCount_ = k.keys ? k.keyCount : 0;
  }
  for (uint32_t i = 0; i < keyCount_; ++i) {
    KRFKeyboardKey& key = keys_[i];
    // A shift key may give just its lower code. Without this copy it would yield 0 while shift is
    // on, typeKey would drop it, and it could not switch shift off again.
    if (key.upper == 0) key.upper = key.lower;
    // A key covers the cells its picture spans (at least its own), and only
    // those inside the grid; a key placed outside the grid covers none.
    if (key.column >= columns_ || key.row >= rows_) continue;
    int spanColumns = 1, spanRows = 1;
    // The normal picture alone decides the span, so a key keeps its cells when it changes its
    // look.
    if (key.image[kNormal] != kKRFNoImage) {
      int w = KRFTilesToCover(KRFImageWidth(graphics_, key.image[kNormal]), cellWidth_);
      int h = KRFTilesToCover(KRFImageHeight(graphics_, key.image[kNormal]), cellHeight_);
      if (w > spanColumns) spanColumns = w;
      if (h > spanRows) spanRows = h;
    }
    // The end is exclusive and cut at the grid: a key at column 8 spanning 3 in a grid of 10 gives
    // 11, which becomes 10, so it covers columns 8 and 9.
    const int lastColumn = key.column + spanColumns < columns_ ? key.column + spanColumns : columns_;
    const int lastRow = key.row + spanRows < rows_ ? key.row + spanRows : rows_;
    // Cells are stored row by row: with 10 columns, row 2 and column 3 is entry 23. Where two keys
    // overlap, the one later in the table gets the cell.
    for (int r = key.row; r < lastRow; ++r)
      for (int c = key.column; c < lastColumn; ++c) cells_[size_t(r) * columns_ + c] = &key;
  }
  layout();
  return 0;
}

// ---------------------------------------------------------------------------
// Cells

const KRFKeyboardKey* CKRFGadgetKeyboard::keyAt(int column, int row) const {
  // The arguments are signed ints, so a step off the left or top edge arrives as -1 and is refused
  // here instead of wrapping round.
  if (!cells_ || column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
  return cells_[size_t(row) * columns_ + column];
}

char16_t CKRFGadgetKeyboard::keyCharacter(const KRFKeyboardKey& key) const {
  // Shift and caps lock cancel each other: with both on, the key gives its lower character again.
  return (shift_ != 0) != (capsLock_ != 0) ? key.upper : key.lower;
}

// Works from the rectangle passed in, not from rect_, so drawing follows the place the caller
// gives. With padding 4 and cells 20 wide, column 3 starts 64 to the right of rect.x.
KRRect CKRFGadgetKeyboard::cellRect(const KRRect& rect, int column, int row) const {
  return KRRect{int16_t(rect.x + padding_ + column * cellWidth_), int16_t(rect.y + padding_ + row * cellHeight_),
                cellWidth_, cellHeight_};
}

void CKRFGadgetKeyboard::layout() {
  CKRFGadget::layout();
  // The size comes from the grid alone: 10 columns of 20 with padding 4 make 208. It has to be set
  // before alignedX, which takes the width to place the keyboard.
  rect_.width = int16_t(columns_ * cellWidth_ + 2 * padding_);
  rect_.height = int16_t(rows_ * cellHeight_ + 2 * padding_);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

// ---------------------------------------------------------------------------
// Drawing

void CKRFGadgetKeyboard::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !keys_ || !graphics_->isRectRecordDirty(rect)) return;
  // The cursor is compared by key and not by cell, so a key spanning several cells lights up
  // whichever of them the cursor is on. On an empty cell it is null and no key matches.
  const KRFKeyboardKey* cursor = keyAt(cursorColumn_, cursorRow_);
  for (uint32_t i = 0; i < keyCount_; ++i) {
    const KRFKeyboardKey& key = keys_[i];
    if (key.column >= columns_ || key.row >= rows_) continue;  // outside the grid: never shown
    int look = kNormal;
    if (&key == cursor) {
      // The pressed look is tested last and so wins over the highlighted one. A key lacking a
      // picture for a look falls back to the look before it, down to normal.
      if ((focused_ || pressed_) && key.image[kHighlighted] != kKRFNoImage) look = kHighlighted;
      if (pressed_ && key.image[kPressed] != kKRFNoImage) look = kPressed;
    }
    const uint16_t image = key.image[look];
    KRRect r = cellRect(rect, key.column, key.row);
    // A key with a picture is as big as the picture; one without fills its
    // cell, where its label is centred.
    if (image != kKRFNoImage) {
      r.width = int16_t(KRFImageWidth(graphics_, image));
      r.height = int16_t(KRFImageHeight(graphics_, image));
    }
    if (!graphics_->isRectRecordDirty(r)) continue;
    const int a = KRFAlphaAdd(key.alpha[look], alpha);
    if (image != kKRFNoImage) graphics_->drawImage(image, r.x, r.y, 0, a);
    const char16_t label = keyCharacter(key);
    // The picture is already drawn here, so a key without a character or a label font still shows
    // its picture.
    if (!fonts_ || label == 0 || labelFont_ == 0xFFFF) continue;
    const uint16_t glyph = fonts_->getGlyphIndex(label, labelFont_);
    if (glyph == CKRFFontManager::kNoGlyph || !graphics_->getImage(glyph)) continue;
    // Centres the glyph in the key: one 8 wide on a key 20 wide starts 6 in.
    graphics_->drawImage(glyph, r.x + (r.width - KRFImageWidth(graphics_, glyph)) / 2,
                         r.y + (r.height - KRFImageHeight(graphics_, glyph)) / 2, 0, a);
  }
}

void CKRFGadgetKeyboard::drawFocus(const KRRect& rect, int alpha) {
  const KRFKeyboardKey* cursor = keyAt(cursorColumn_, cursorRow_);
  // A key with a pressed picture gets no focus fill. For other keys the fill covers the one cell
  // under the cursor, even when the key spans more.
  if (!focused_ || !graphics_ || !cursor || cursor->image[kPressed] != kKRFNoImage) return;
  KRRect cell = cellRect(rect, cursorColumn_, cursorRow_);
  if (graphics_->isRectRecordDirty(cell))
    graphics_->fillRectRecord(cell, focusColour_, 0, KRFAlphaScale(focusAlpha_, alpha));
}

// ---------------------------------------------------------------------------
// Input

void CKRFGadgetKeyboard::typeKey(int column, int row) {
  const KRFKeyboardKey* key = keyAt(column, row);
  if (!key || !application_) return;
  // The character is taken before it is sent, because sending the shift or caps lock code comes
  // back to handleKey and changes the state that keyCharacter reads.
  const char16_t c = keyCharacter(*key);
  CKRFUI* ui = application_->userInterface();
  CKRFFormHandler* forms = ui ? ui->formHandler() : nullptr;
  // Through the top form, as a typed key: its menus, its key hook, then its
  // gadgets (and the keyboard itself for shift and caps lock).
  if (forms && c != 0) forms->handleKey(c, 0, 0);
}

uint16_t CKRFGadgetKeyboard::applyShift(uint16_t key, uint8_t navigation) const {
  if (navigation || (!shift_ && !capsLock_)) return key;
  // The capital lies 0x20 below its small letter: 0x61 for a becomes 0x41 for A. Letters outside a
  // to z pass unchanged.
  if (key >= u'a' && key <= u'z') return uint16_t(key - 0x20);
  return key;  // capitals and digits are what they are
}

// Steps until it meets a key other than the starting one, passing over empty cells and the rest of
// a wide key. One of dx and dy must be nonzero, or the loop would never advance. The cursor stays
// put when nothing is found.
bool CKRFGadgetKeyboard::moveCursor(int dx, int dy) {
  const KRFKeyboardKey* from = keyAt(cursorColumn_, cursorRow_);
  int c = cursorColumn_ + dx, r = cursorRow_ + dy;
  for (; c >= 0 && r >= 0 && c < columns_ && r < rows_; c += dx, r += dy) {
    const KRFKeyboardKey* k = keyAt(c, r);
    if (k && k != from) {
      cursorColumn_ = uint8_t(c);
      cursorRow_ = uint8_t(r);
      invalidate();
      return true;
    }
  }
  return false;
}

// Returns 1 when an arrow moved the cursor and 2 otherwise, also for an arrow at the edge and for
// enter.
int CKRFGadgetKeyboard::handleKey(uint16_t key, uint8_t navigation) {
  if (navigation) {
    switch (key) {
      case kKeyLeft: return moveCursor(-1, 0) ? 1 : 2;
      case kKeyRight: return moveCursor(1, 0) ? 1 : 2;
      case kKeyUp: return moveCursor(0, -1) ? 1 : 2;
      case kKeyDown: return moveCursor(0, 1) ? 1 : 2;
      case kKeyEnter:
        typeKey(cursorColumn_, cursorRow_);
        return 2;
      default: break;
    }
  }
  if (key == kShiftKey || key == kCapsLockKey) {
    uint8_t& state = key == kShiftKey ? shift_ : capsLock_;
    // Both keys are toggles. Typing a letter does not clear shift; it stays on until its code
    // arrives again.
    state = state ? 0 : 1;
    invalidate();
  }
  return 2;
}

bool CKRFGadgetKeyboard::inside(int16_t x, int16_t y) const {
  // Both edges count as inside: x 10 and width 208 accept 10 to 218. That is one position more
  // than the cells and padding fill, so the cell lookup in handlePen has to cope with the far
  // edge.
  return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

int CKRFGadgetKeyboard::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!inside(x, y)) {
    // A pen that leaves the keyboard cancels the press, and letting go outside types nothing.
    if (pressed_) {
      pressed_ = 0;
      invalidate();
    }
    return 2;
  }
  // The cell under the pen; a pen on the padding or the far edge counts for
  // the first or last cell.
  cursorColumn_ = uint8_t(KRFTileAt(x - padding_ - rect_.x, cellWidth_, columns_));
  cursorRow_ = uint8_t(KRFTileAt(y - padding_ - rect_.y, cellHeight_, rows_));
  // Moves take the cursor along, so the key typed is the one under the pen when it lifts, not the
  // one first touched.
  if (kind == kPenDown || kind == kPenMove) {
    pressed_ = 1;
  } else if (kind == kPenUp) {
    pressed_ = 0;
    typeKey(cursorColumn_, cursorRow_);
  }
  invalidate();
  return 2;
}
