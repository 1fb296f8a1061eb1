// The menu bar.
#include "krf/menus/krf_menu_bar.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
// Lays out, draws and answers keys and pen for a row of text titles across the screen. load reads
// the entries, then relayout measures them, places the bar and selects a title. Keys and pen lead
// to carryOut, which selects a title and lets choose open its submenu or send its command. Widths,
// slots and selected_ count visible titles only, while entries are indexed over all of them, so
// visibleItem or selectedItem_ has to translate.
constexpr const char* kSource = ".\\krf_menu_bar";
constexpr int kLineInit = 71;
constexpr int kLineLoad = 93;
namespace res = krf_menu_resource;
namespace li = krf_menu_resource::list;
}  // namespace

KRStatus CKRFMenuBar::init(uint16_t id, const uint8_t* record, uint32_t size) {
  return initPlaced(id, record, size, kSource, kLineInit);
}

void CKRFMenuBar::ownPlace(uint8_t& flags, int16_t& x, int16_t& y) { placeAsBar(flags, x, y); }

KRStatus CKRFMenuBar::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                           uint8_t flags) {
  (void)x;
  KRStatus st = beginLoad(id, record, size, kSource, kLineLoad);
  if (st >= 0) st = readEntries(record, size, false);
  if (st < 0) return st;
  // One width per entry, hidden ones included, so titles shown later still fit; an empty bar gets
  // one element.
  widths_.reset(new (std::nothrow) int16_t[count_ ? count_ : 1]);
  if (!widths_) return kKRErrGeneral;
  // Must follow readEntries, which fills the header: relayout and carryOut take the placement in
  // force from here.
  header_.flags = flags;
  bounds_.x = 0;
  // The bar keeps the y it is given: a bar at the bottom stays there.
  anchorY_ = y;
  relayout();
  return kKROk;
}

void CKRFMenuBar::relayout() {
  // Invalidated before and after the change, so that both the area the bar leaves and the one it
  // takes are redrawn.
  invalidate();
  const int sw = screenWidth(), sh = screenHeight();
  const uint16_t font = header_.font;
  margin_ = 2 * textWidth(u" ", font);
  visible_ = 0;
  for (int i = 0; i < count_; ++i) {
    if (entry(i).flags & li::kBarHidden) continue;
    // Stored by visible number, not entry index. With a 4-pixel space the margin is 8, so a
    // 50-pixel title gets 50 + 16 = 66.
    widths_[visible_++] = int16_t(textWidth(entry(i).text.get(), font) + 2 * margin_);
  }

  int width = sw, height = lineHeight(font) + metricA(font);
  measureFrame(0);
  const KRFMenuFrame& f = header_.frame;
  if (f.present()) {
    // The width is rounded down to stay on the screen, the height up to hold the text. On a
    // 320-pixel screen with 20 pixels of frame and a 16-pixel top piece, 300 becomes 288 and the
    // bar is 308 wide.
    width = KRFMenuRoundDownToTiles(sw - frameWidth_, f.width(graphics_, KRFMenuFrame::kTop)) + frameWidth_;
    height = KRFMenuRoundUpToTiles(height, f.height(graphics_, KRFMenuFrame::kLeft)) + frameHeight_;
  }
  int y;
  if (header_.flags & res::kPlaceBottom) {
    // The anchor is the bar's lower edge here. Starting from anchorY_, not bounds_.y, keeps the
    // bar from creeping upwards at each relayout.
    y = anchorY_ - height;
  } else {
    y = anchorY_;
    if (y + height > sh) y = sh - height;
  }
  if (y < 0) y = 0;
  bounds_ = KRRect{bounds_.x, int16_t(y), int16_t(width), int16_t(y + height > sh ? sh - y : height)};

  selected_ = selectedItem_ = kNone;
  step(1);
  invalidate();
}

KRRect CKRFMenuBar::titleSlot(int n) const {
  const KRRect inner = innerRect();
  int x = inner.x;
  for (int k = 0; k < n && k < visible_; ++k) x += widths_[k];
  int w = titleWidth(n);
  // A title running past the inner area is cut at its right edge; one wholly beyond it gets width
  // 0.
  if (x + w > inner.x + inner.width) w = inner.x + inner.width - x;
  if (w < 0) w = 0;
  return KRRect{int16_t(x), inner.y, int16_t(w), inner.height};
}

bool CKRFMenuBar::selectedSlot(KRRect* slot) const {
  if (selected_ == kNone) return false;
  if (slot) *slot = titleSlot(selected_);
  return true;
}

int CKRFMenuBar::titleAt(int x) const {
  int left = bounds_.x + innerLeft_;
  if (x < left) return visible_ > 0 ? 0 : kNone;
  for (int n = 0; n < visible_; ++n) {
    left += widths_[n];
    if (x < left) return n;
  }
  return kNone;
}

bool CKRFMenuBar::submenuOpen() const {
  CKRFMenuHandler* h = handler();
  return h && h->topMenu() && h->topMenu() != this;
}

int CKRFMenuBar::carryOut(int n, bool carry) {
  // A disabled title is refused: the earlier selection stays, and the pen or key still counts as
  // handled.
  const int i = selectVisible(n, li::kFlagDisabled);
  if (i == kNone || !carry) return 1;
  // Below the title, or above it for a bar that is not at the top.
  const KRRect slot = titleSlot(n);
  const bool top = (header_.flags & res::kPlaceTop) != 0;
  return choose(entry(i), slot.x, top ? bounds_.y + bounds_.height : bounds_.y,
                uint8_t(res::kPlaceLeft | (top ? res::kPlaceTop : res::kPlaceBottom)));
}

void CKRFMenuBar::openSelectedSubmenu() {
  if (!open_ || selected_ == kNone) return;
  const uint16_t f = entry(selectedItem_).flags;
  if ((f & li::kFlagSubmenu) && !(f & li::kFlagDisabled)) carryOut(selected_, true);
}

int CKRFMenuBar::handleKey(uint16_t key, bool down) {
  if (!open_) return 2;
  if (const int answer = closingKey(key, down)) return answer;
  switch (key) {
    case krf_menu_key::kRight:
    case krf_menu_key::kLeft:
      step(key == krf_menu_key::kRight ? 1 : -1);
      if (selected_ != kNone) carryOut(selected_, true);
      return 1;
    case krf_menu_key::kEnter:
    case krf_menu_key::kUp:
    case krf_menu_key::kDown:
      if (selected_ != kNone) carryOut(selected_, true);
      return 1;
    default:
      return 2;
  }
}

int CKRFMenuBar::handlePen(uint32_t kind, int16_t x, int16_t y) {
  const bool in = x >= bounds_.x && x < bounds_.x + bounds_.width && y >= bounds_.y && y < bounds_.y + bounds_.height;
  // Only lifting the pen outside declines, which makes the handler close the bar; pressing or
  // moving there is swallowed.
  if (!in) return kind == kKRFPenUp ? 2 : 1;
  const int n = titleAt(x);
  if (n == kNone) return 1;
  const int i = visibleItem(n);
  const bool hasSubmenu = (entry(i).flags & li::kFlagSubmenu) != 0;
  // The title whose submenu is showing stays as it is.
  if (n == selected_ && hasSubmenu && submenuOpen()) return 1;
  if (kind == kKRFPenUp) {
    carryOut(n, true);
  } else if (kind == kKRFPenDown || kind == kKRFPenMove) {
    // Sliding along the bar shows each title's submenu; a command is
    // carried out only when the pen is lifted on its title.
    carryOut(n, hasSubmenu);
  }
  return 1;
}

void CKRFMenuBar::draw() {
  if (!graphics_ || !isDirty()) return;
  const KRRect inner = innerRect();
  // Every alpha is lowered by the fade, so at fade 255 nothing is left to see.
  fill(inner, header_.fill, header_.fillAlpha - fade_);
  if (selected_ != kNone) fill(titleSlot(selected_), header_.selection, header_.selectionAlpha - fade_);
  const int right = inner.x + inner.width;
  int x = inner.x;
  for (int n = 0; n < visible_ && x < right; ++n) {
    const KRRect slot = titleSlot(n);
    drawEntryText(entry(visibleItem(n)), slot.x + margin_, slot.width, 0, slot);
    x += widths_[n];
  }
  const int frameAlpha = header_.frame.alpha - fade_;
  if (frameAlpha > 0) header_.frame.draw(graphics_, bounds_, frameAlpha > 255 ? 255 : frameAlpha);
}
