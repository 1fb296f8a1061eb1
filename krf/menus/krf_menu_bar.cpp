// The menu bar.
#include "krf/menus/krf_menu_bar.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
constexpr const char* kSource = ".\\krf_menu_bar";
constexpr int kLineInit = 71;
constexpr int kLineLoad = 93;
namespace res = krf_menu_resource;
namespace li = krf_menu_resource::list;
// Titles the keys pass over: hidden, disabled, image.
constexpr uint16_t kUnreachable = 0x30B;
}  // namespace

KRStatus CKRFMenuBar::init(uint16_t id, const uint8_t* record, uint32_t size) {
  KRStatus st = CKRFMenu::init(id, record, size);
  if (st >= 0) {
    const uint8_t flags = size > res::kPlacement ? record[res::kPlacement] : 0;
    st = load(id, record, size, 0, int16_t((flags & res::kPlaceBottom) ? screenHeight() : 0), flags);
  }
  if (st < 0) KRFReportError(this, kSource, kLineInit, st);
  return st;
}

KRStatus CKRFMenuBar::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                           uint8_t flags) {
  (void)x;
  KRStatus st = CKRFMenu::load(id, record, size, x, y, flags);
  if (st < 0) {
    KRFReportError(this, kSource, kLineLoad, st);
    return st;
  }
  st = KRFReadMenuList(record, size, header_, items_);
  if (st < 0) return st;
  count_ = header_.count;
  widths_.reset(new (std::nothrow) int16_t[count_ ? count_ : 1]);
  if (!widths_) return kKRErrGeneral;
  header_.flags = flags;
  bounds_.x = 0;
  // The bar keeps the y it is given: a bar at the bottom stays there.
  anchorY_ = y;
  for (int i = 0; i < count_; ++i) items_[i].text.reset(KRFLoadCaption(resources_, items_[i].textId));
  relayout();
  return kKROk;
}

int CKRFMenuBar::visibleItem(int n) const {
  for (int i = 0, v = 0; i < count_; ++i) {
    if (items_[i].flags & li::kBarHidden) continue;
    if (v++ == n) return i;
  }
  return kNone;
}

bool CKRFMenuBar::reachable(int i) const { return i >= 0 && !(items_[i].flags & kUnreachable); }

KRRect CKRFMenuBar::innerRect() const {
  return KRRect{int16_t(bounds_.x + innerLeft_), int16_t(bounds_.y + innerTop_),
                int16_t(bounds_.width - frameWidth_), int16_t(bounds_.height - frameHeight_)};
}

void CKRFMenuBar::relayout() {
  invalidate();
  const int sw = screenWidth(), sh = screenHeight();
  const uint16_t font = header_.font;
  margin_ = 2 * textWidth(u" ", font);
  visible_ = 0;
  for (int i = 0; i < count_; ++i) {
    if (items_[i].flags & li::kBarHidden) continue;
    widths_[visible_++] = int16_t(textWidth(items_[i].text.get(), font) + 2 * margin_);
  }

  int width = sw, height = lineHeight(font) + metricA(font);
  innerLeft_ = innerTop_ = frameWidth_ = frameHeight_ = 0;
  const KRFMenuFrame& f = header_.frame;
  if (f.present()) {
    const int tlw = f.width(graphics_, KRFMenuFrame::kTopLeft), tlh = f.height(graphics_, KRFMenuFrame::kTopLeft);
    const int brw = f.width(graphics_, KRFMenuFrame::kBottomRight);
    const int brh = f.height(graphics_, KRFMenuFrame::kBottomRight);
    const int inner = KRFMenuRoundDownToTiles(sw - tlw - brw, f.width(graphics_, KRFMenuFrame::kTop));
    const int innerHeight = KRFMenuRoundUpToTiles(height, f.height(graphics_, KRFMenuFrame::kLeft));
    width = inner + tlw + brw;
    height = innerHeight + tlh + brh;
    innerLeft_ = int16_t(tlw);
    innerTop_ = int16_t(tlh);
    frameWidth_ = int16_t(tlw + brw);
    frameHeight_ = int16_t(tlh + brh);
  }
  int y;
  if (header_.flags & res::kPlaceBottom) {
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

void CKRFMenuBar::step(int direction) {
  if (visible_ < 1) return;
  int n = selected_ == kNone ? (direction > 0 ? visible_ - 1 : 0) : selected_;
  for (int tries = 0; tries < visible_; ++tries) {
    n = (n + direction + visible_) % visible_;
    const int i = visibleItem(n);
    if (reachable(i)) {
      selected_ = n;
      selectedItem_ = i;
      invalidate();
      return;
    }
  }
}

void CKRFMenuBar::setItemFlags(uint16_t itemId, uint16_t flags) {
  for (int i = 0; i < count_; ++i)
    if (items_[i].id == itemId) items_[i].flags = uint16_t((items_[i].flags & 0x00FF) | (flags & 0xFF00));
  relayout();
}

KRRect CKRFMenuBar::titleSlot(int n) const {
  const KRRect inner = innerRect();
  int x = inner.x;
  for (int k = 0; k < n && k < visible_; ++k) x += widths_[k];
  int w = titleWidth(n);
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
  const int i = visibleItem(n);
  if (i == kNone || (items_[i].flags & li::kFlagDisabled)) return 1;
  selected_ = n;
  selectedItem_ = i;
  invalidate();
  if (!carry) return 1;
  CKRFMenuHandler* h = handler();
  if (items_[i].flags & li::kFlagSubmenu) {
    if (!h) return 1;
    const KRRect slot = titleSlot(n);
    const bool top = (header_.flags & res::kPlaceTop) != 0;
    h->closeMenusAbove(this);
    h->addMenu(items_[i].id, slot.x, int16_t(top ? bounds_.y + bounds_.height : bounds_.y),
               top ? uint8_t(res::kPlaceTop | res::kPlaceLeft) : uint8_t(res::kPlaceBottom | res::kPlaceLeft));
    return 1;
  }
  sendToForm(kKRFMenuCommand, items_[i].id);
  if (h) h->closeAllButBottom();
  return 2;
}

void CKRFMenuBar::openSelectedSubmenu() {
  if (!open_ || selected_ == kNone) return;
  const uint16_t f = items_[selectedItem_].flags;
  if ((f & li::kFlagSubmenu) && !(f & li::kFlagDisabled)) carryOut(selected_, true);
}

int CKRFMenuBar::handleKey(uint16_t key, bool down) {
  if (!open_) return 2;
  CKRFMenuHandler* h = handler();
  if (!down) {
    if (key != krf_menu_key::kMenu) return 2;
    if (h) h->closeAllButBottom();
    return 1;
  }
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
    case krf_menu_key::kF1:
    case krf_menu_key::kF2:
      if (h) h->closeAllButBottom();
      return 1;
    default:
      return 2;
  }
}

int CKRFMenuBar::handlePen(uint32_t kind, int16_t x, int16_t y) {
  const bool in = x >= bounds_.x && x < bounds_.x + bounds_.width && y >= bounds_.y && y < bounds_.y + bounds_.height;
  if (!in) return kind == kKRFPenUp ? 2 : 1;
  const int n = titleAt(x);
  if (n == kNone) return 1;
  const int i = visibleItem(n);
  const bool hasSubmenu = (items_[i].flags & li::kFlagSubmenu) != 0;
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
  fill(inner, header_.fill, header_.fillAlpha - fade_);
  if (selected_ != kNone) fill(titleSlot(selected_), header_.selection, header_.selectionAlpha - fade_);
  const int right = inner.x + inner.width;
  int x = inner.x;
  for (int n = 0; n < visible_ && x < right; ++n) {
    const KRFMenuItemType& it = items_[visibleItem(n)];
    const KRRect slot = titleSlot(n);
    const bool disabled = (it.flags & li::kFlagDisabled) != 0;
    uint16_t font = header_.font;
    int alpha = header_.fontAlpha;
    if (disabled && header_.disabledFont != 0xFFFF) {
      font = header_.disabledFont;
      alpha = header_.disabledFontAlpha;
    }
    const int textY = inner.y + (inner.height - lineHeight(font)) / 2;
    drawText(it.text.get(), slot.x + margin_, textY, slot.width, 0, font, alpha - fade_);
    // Screens have 16 or 32 bits: the disabled colour goes over the text.
    if (disabled) fill(slot, header_.disabled, header_.disabledAlpha - fade_);
    x += widths_[n];
  }
  const int frameAlpha = header_.frame.alpha - fade_;
  if (frameAlpha > 0) header_.frame.draw(graphics_, bounds_, frameAlpha > 255 ? 255 : frameAlpha);
}
