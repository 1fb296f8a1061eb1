// The popup menu.
#include "krf/menus/krf_menu_popup.h"

#include <algorithm>

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
// Lays out, draws and runs a framed list of items that opens at an anchor point or beside the item
// that opened it. load keeps the anchor and flags, and relayout turns them into bounds_, the
// columns and the side submenus open on, which drawing, hit testing and the left and right keys
// then read. Rows are counted over the visible items, so visibleItem maps a row number to an
// entry. Keys and pen both end in carryOut, which selects a row and, when asked, chooses it. Both
// handlers answer 1 for an event taken and 2 for one that is not.
constexpr const char* kSource = ".\\krf_menu_popup";
constexpr int kLineInit = 78;
constexpr int kLineLoad = 120;
namespace res = krf_menu_resource;
namespace li = krf_menu_resource::list;

// The right and bottom edges lie outside: with x 10 and width 20, 10 to 29 count and 30 does not,
// so two rectangles that touch do not share a pixel.
bool contains(const KRRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
}  // namespace

KRStatus CKRFMenuPopup::init(uint16_t id, const uint8_t* record, uint32_t size) {
  return initPlaced(id, record, size, kSource, kLineInit);
}

KRStatus CKRFMenuPopup::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                             uint8_t flags) {
  KRStatus st = beginLoad(id, record, size, kSource, kLineLoad);
  // An image item's text id names its image.
  if (st >= 0) st = readEntries(record, size, true);
  if (st < 0) return st;
  // Stored before relayout, which places the menu from them; a later relayout starts from the same
  // anchor again.
  flags_ = flags;
  anchorX_ = x;
  anchorY_ = y;
  relayout();
  return kKROk;
}

// handlePen compares both rectangles with pen positions, so they must be in screen coordinates.
// The flag also makes handleKey answer 2 when left or right closes this menu.
void CKRFMenuPopup::setOpenedFromBar(const KRRect& bar, const KRRect& slot) {
  fromBar_ = true;
  openerBar_ = bar;
  openerSlot_ = slot;
}

void CKRFMenuPopup::relayout() {
  invalidate();
  selected_ = selectedItem_ = kNone;
  const int sw = screenWidth(), sh = screenHeight();
  const uint16_t font = header_.font;
  const int gap = metricB(font);
  // Both arrows are measured because the side is decided from the placed menu, and placing it
  // already needs the width.
  const int arrowW = std::max(imageWidth(header_.arrowLeft), imageWidth(header_.arrowRight));
  const int arrowH = std::max(imageHeight(header_.arrowLeft), imageHeight(header_.arrowRight));
  rowHeight_ = lineHeight(font) + metricA(font);
  arrowWidth_ = textWidth_ = checkWidth_ = 0;
  visible_ = 0;
  for (int i = 0; i < count_; ++i) {
    const KRFMenuItemType& it = entry(i);
    if (it.flags & li::kFlagHidden) continue;
    ++visible_;
    if (it.flags & li::kFlagImage) {
      textWidth_ = std::max(textWidth_, imageWidth(it.textId));
      rowHeight_ = std::max(rowHeight_, imageHeight(it.textId));
    } else {
      // The gap is shared out by draw, which starts the text half a gap into the column.
      textWidth_ = std::max(textWidth_, textWidth(it.text.get(), font) + gap);
    }
    if (it.flags & li::kFlagSubmenu) {
      arrowWidth_ = std::max(arrowWidth_, arrowW + gap);
      rowHeight_ = std::max(rowHeight_, arrowH);
    }
    if (it.flags & li::kFlagCheck) {
      checkWidth_ = std::max(checkWidth_, imageWidth(it.imageA) + gap);
      rowHeight_ = std::max(rowHeight_, imageHeight(it.imageA));
    }
  }

  int width = checkWidth_ + textWidth_ + arrowWidth_ + 2;
  int height = rowHeight_ * visible_;
  measureFrame(0);
  const KRFMenuFrame& f = header_.frame;
  if (f.present()) {
    width = KRFMenuRoundUpToTiles(width, f.width(graphics_, KRFMenuFrame::kTop)) + frameWidth_;
    height = KRFMenuRoundUpToTiles(height, f.height(graphics_, KRFMenuFrame::kLeft)) + frameHeight_;
  }

  int x;
  if (flags_ & res::kPlaceLeft) {
    x = anchorX_;
    if (x + width > sw) x = sw - width;
  } else if (flags_ & res::kPlaceRight) {
    x = anchorX_ - width;
  } else {
    x = anchorX_ - width / 2;
  }
  if (x < 0) x = 0;
  if (x + width > sw) {
    // Still past the right edge: the text column gives up the overflow, as
    // far as it has it.
    const int cut = std::min(x + width - sw, textWidth_);
    // On a 240 wide screen a 260 wide menu at x 0 gives up 20 pixels of text; with a text column
    // of 12 it gives up 12 and stays 248 wide.
    textWidth_ -= cut;
    width -= cut;
  }
  int y;
  if (flags_ & res::kPlaceTop) {
    y = anchorY_;
    if (y + height > sh) y = sh - height;
  } else if (flags_ & res::kPlaceBottom) {
    y = anchorY_ - height;
  } else {
    y = anchorY_ - height / 2;
  }
  if (y < 0) y = 0;
  // A menu taller than the screen is cut here; draw and rowAt both leave out a row that no longer
  // fits whole.
  if (y + height > sh) height = sh - y;
  bounds_ = KRRect{int16_t(x), int16_t(y), int16_t(width), int16_t(height)};

  // Submenus open on the side with more room.
  submenusLeft_ = x > sw - (x + width);
  // The room is x on the left and sw - (x + width) on the right: at x 150, 60 wide on a 240
  // screen, that is 150 against 30, so left. Equal room opens to the right. On the left the arrows
  // stand before the text and the checks after it.
  if (submenusLeft_) {
    arrowX_ = innerLeft_;
    textX_ = arrowX_ + arrowWidth_ + 1;
    checkX_ = textX_ + textWidth_;
  } else {
    textX_ = innerLeft_ + 1;
    arrowX_ = checkX_ = textX_ + textWidth_;
    // On the right, arrows and checks share one column as wide as both together.
    arrowWidth_ = checkWidth_ = arrowWidth_ + checkWidth_;
  }
  step(1);
  invalidate();
}

// With rows of 20 in an inner area from y 10 and 50 high, y 35 is row 1, while y 55 falls in row
// 2, which would end at 70, past 60, and gives kNone.
int CKRFMenuPopup::rowAt(int y) const {
  const KRRect inner = innerRect();
  if (rowHeight_ < 1 || y < inner.y) return kNone;
  const int row = (y - inner.y) / rowHeight_;
  // Only rows that are there and drawn whole.
  if (row >= visible_ || inner.y + (row + 1) * rowHeight_ > inner.y + inner.height) return kNone;
  return row;
}

int CKRFMenuPopup::carryOut(int n, bool carry) {
  // The mask names image and disabled items; when selectVisible answers kNone the call ends with 1
  // and nothing is chosen.
  const int i = selectVisible(n, li::kFlagImage | li::kFlagDisabled);
  if (i == kNone || !carry) return 1;
  // Beside the row on the side with more room: its top at the row's top in
  // the upper half of the screen, else its bottom at the row's bottom.
  const int rowTop = bounds_.y + innerTop_ + rowHeight_ * n;
  const bool upper = rowTop < screenHeight() / 2;
  // On a 320 high screen with rows of 20, a row at 40 anchors the submenu's top at 40, and a row
  // at 200 anchors its bottom at 220. With kPlaceRight the anchor is the submenu's right edge, so
  // it ends where this menu begins.
  return choose(entry(i), submenusLeft_ ? bounds_.x : bounds_.x + bounds_.width,
                upper ? rowTop : rowTop + rowHeight_,
                uint8_t((submenusLeft_ ? res::kPlaceRight : res::kPlaceLeft) |
                        (upper ? res::kPlaceTop : res::kPlaceBottom)));
}

int CKRFMenuPopup::handleKey(uint16_t key, bool down) {
  CKRFMenuHandler* h = handler();
  if (const int answer = closingKey(key, down)) return answer;
  switch (key) {
    case krf_menu_key::kDown:
    case krf_menu_key::kUp:
      step(key == krf_menu_key::kDown ? 1 : -1);
      return 1;
    case krf_menu_key::kEnter:
      if (selected_ != kNone) carryOut(selected_, true);
      return 1;
    case krf_menu_key::kRight:
    case krf_menu_key::kLeft: {
      // Toward the side submenus open on: into the submenu; the other way:
      // back out of this menu (a bar below then moves to its next title).
      const bool toward = (key == krf_menu_key::kLeft) == submenusLeft_;
      // Without a submenu on the selected row, the key toward that side closes the menu just as
      // the other one does.
      if (toward && selected_ != kNone && (entry(selectedItem_).flags & li::kFlagSubmenu)) {
        carryOut(selected_, true);
        return 1;
      }
      if (h) h->closeTopMenu();
      return fromBar_ ? 2 : 1;
    }
    default:
      return 2;
  }
}

int CKRFMenuPopup::handlePen(uint32_t kind, int16_t x, int16_t y) {
  const KRRect inner = innerRect();
  if (contains(inner, x, y)) {
    const int row = rowAt(y);
    if (row != kNone) {
      // Down and move select the row, the lift chooses it, so the row under the pen at the lift is
      // the one that counts.
      if (kind == kKRFPenUp) carryOut(row, true);
      else if (kind == kKRFPenDown || kind == kKRFPenMove) carryOut(row, false);
    }
    return 1;
  }
  // Opened from a menu bar: the title that opened it keeps it, the bar's
  // other titles take the pen from it.
  if (fromBar_ && contains(openerSlot_, x, y)) return 1;
  if (fromBar_ && (kind == kKRFPenDown || kind == kKRFPenMove) && contains(openerBar_, x, y)) return 2;
  return kind == kKRFPenUp ? 2 : 1;
}

void CKRFMenuPopup::draw() {
  if (!graphics_ || !isDirty()) return;
  const KRRect inner = innerRect();
  fill(inner, header_.fill, header_.fillAlpha - fade_);
  const int bottom = inner.y + inner.height;
  if (selected_ != kNone && inner.y + (selected_ + 1) * rowHeight_ <= bottom)
    fill(KRRect{inner.x, int16_t(inner.y + selected_ * rowHeight_), inner.width, int16_t(rowHeight_)},
         header_.selection, header_.selectionAlpha - fade_);
  const int gap = metricB(header_.font);
  const uint16_t arrow = submenusLeft_ ? header_.arrowLeft : header_.arrowRight;
  int y = inner.y;
  // The same whole-row rule as in rowAt, so what the pen can pick is also what is drawn.
  for (int n = 0; n < visible_ && rowHeight_ > 0 && y + rowHeight_ <= bottom; ++n, y += rowHeight_) {
    const KRFMenuItemType& it = entry(visibleItem(n));
    const KRRect row{inner.x, int16_t(y), inner.width, int16_t(rowHeight_)};
    if (it.flags & li::kFlagImage) {
      drawImageCentred(it.textId, row, header_.fillAlpha - fade_);
      continue;
    }
    drawEntryText(it, bounds_.x + textX_ + gap / 2, textWidth_, 0, row);
    if (it.flags & li::kFlagSubmenu)
      drawImageCentred(arrow, KRRect{int16_t(bounds_.x + arrowX_), int16_t(y), int16_t(arrowWidth_), row.height},
                       255 - fade_);
    if (it.flags & li::kFlagCheck)
      drawImageCentred((it.flags & li::kFlagTicked) ? it.imageA : it.imageB,
                       KRRect{int16_t(bounds_.x + checkX_), int16_t(y), int16_t(checkWidth_), row.height}, 255 - fade_);
  }
  const int frameAlpha = header_.frame.alpha - fade_;
  if (frameAlpha > 0) header_.frame.draw(graphics_, bounds_, frameAlpha > 255 ? 255 : frameAlpha);
}
