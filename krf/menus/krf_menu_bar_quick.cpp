// The button bar and its two kinds of item.
#include "krf/menus/krf_menu_bar_quick.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
// Runs a bar of buttons and image items that share the screen's width. load builds one of two item
// classes per record entry, and each item reads, measures and draws itself through the bar; layout
// then gives every visible item a slot. The pen selects an item when pressed and carries it out
// when lifted on the same slot, opening a submenu or sending a command. slots_ and selected_ count
// visible items, items_ and selectedItem_ all of them, so a change of flags or background must be
// followed by layout.
constexpr const char* kSource = ".\\krf_menu_bar_quick";
constexpr int kLineInit = 58;
constexpr int kLineLoad = 80;
namespace res = krf_menu_resource;
namespace bb = krf_menu_resource::buttons;

// Alphas arrive here with fade and dimming already subtracted, so they can be negative: 200 - 255
// = -55 becomes 0, which the callers take as nothing to draw.
int clampAlpha(int a) { return a < 0 ? 0 : a > 255 ? 255 : a; }

bool hasText(const char16_t* t) { return t && t[0]; }
}  // namespace

// ---------------------------------------------------------------------------
// Items.

void KRFButtonBarMenuItem::read(KRCursor& in) {
  // The seek passes over the id, text id and flags that load has read. The reads below must keep
  // the record's order.
  in.seek(bb::kImage);
  image = in.be16();
  imageAlpha = in.u8();
  font = in.be16();
  textAlpha = in.u8();
}

void KRFButtonBarMenuItem::measure(const CKRFMenuBarQuick& bar) {
  CKRFGraphics* g = bar.graphics();
  CKRFFontManager* fonts = bar.fonts();
  const int iw = KRFImageWidth(g, image), ih = KRFImageHeight(g, image);
  KRRect size{0, 0, 0, 0};
  if (fonts && hasText(text.get()) && font != 0xFFFF)
    fonts->measureTextBlock(text.get(), bar.screenW(), font, nullptr, nullptr, &size);
  const int tw = size.width, th = size.height;
  // The text goes below the image, and the narrower image is centred over it. A 32 by 32 image
  // with a 50 by 12 text and a gap of 4 gives width 50, image offset 9, text offset 36 and height
  // 48.
  width = int16_t(std::max(iw, tw));
  imageOffset = int16_t((width - iw) / 2);
  // The gap counts only when there is both an image and a text to separate. load sets it before
  // calling measure.
  const int between = (ih > 0 && th > 0) ? gap : 0;
  textOffset = int16_t(ih + between);
  height = int16_t(ih + th + between);
}

void KRFButtonBarMenuItem::draw(CKRFMenuBarQuick& bar, const KRRect& slot, int fade, int dim) {
  CKRFGraphics* g = bar.graphics();
  if (!g) return;
  const int bx = slot.x + (slot.width - width) / 2;
  const int by = slot.y + (slot.height - height) / 2;
  const int ia = clampAlpha(imageAlpha - fade - dim);
  if (image != 0xFFFF && ia > 0) g->drawImage(image, bx + imageOffset, by, 0, ia);
  const int ta = clampAlpha(textAlpha - fade - dim);
  // The text is centred over the whole slot rather than the item's own width, so it lines up with
  // the image block, which is centred in the same slot.
  if (bar.fonts() && hasText(text.get()) && font != 0xFFFF && ta > 0)
    bar.fonts()->drawTextLine(text.get(), slot.x, by + textOffset, slot.width, 1, font, ta);
}

void KRFButtonBarButton::read(KRCursor& in) {
  in.seek(bb::kFont);
  font = in.be16();
  textAlpha = in.u8();
  for (uint16_t& i : images) i = in.be16();
  alpha = in.u8();
  for (uint16_t& i : pressedImages) i = in.be16();
  pressedAlpha = in.u8();
}

void KRFButtonBarButton::measure(const CKRFMenuBarQuick& bar) {
  CKRFGraphics* g = bar.graphics();
  // Without a left piece the button has no size and so claims no more than the shared slot width
  // in layout.
  if (images[0] == 0xFFFF) {
    width = height = 0;
    return;
  }
  KRRect size{0, 0, 0, 0};
  if (bar.fonts() && hasText(text.get()) && font != 0xFFFF)
    bar.fonts()->measureTextBlock(text.get(), bar.screenW(), font, nullptr, nullptr, &size);
  const int middle = KRFImageWidth(g, images[1]);
  // The middle piece is repeated whole, so the button can be wider than its text: seven middle
  // pieces of 8 with ends of 6 give 7 * 8 + 6 + 6 = 68. Only the normal images are measured; the
  // pressed ones are drawn into the same box.
  width = int16_t(KRFTilesToCover(size.width, middle) * middle + KRFImageWidth(g, images[0]) +
                  KRFImageWidth(g, images[2]));
  height = int16_t(KRFImageHeight(g, images[0]));
}

void KRFButtonBarButton::draw(CKRFMenuBarQuick& bar, const KRRect& slot, int fade, int dim) {
  CKRFGraphics* g = bar.graphics();
  if (!g) return;
  const int margin = bar.screenW() / 80;
  int x;
  // load hands out the positions: 0 is held to the left of the slot, 2 to the right, and 1 is
  // centred. The margin is an eightieth of the screen, 4 pixels at 320.
  if (position == 0) x = slot.x + margin;
  else if (position == 2) x = slot.x + slot.width - margin - width;
  else x = slot.x + (slot.width - width) / 2;
  const int y = slot.y + (slot.height - height) / 2;
  // A button without a pressed left piece keeps its normal images and alpha while pressed.
  const bool pressedLook = pressed && pressedImages[0] != 0xFFFF;
  const uint16_t* piece = pressedLook ? pressedImages : images;
  const int leftW = KRFImageWidth(g, piece[0]), rightW = KRFImageWidth(g, piece[2]);
  if (piece[0] != 0xFFFF && bar.rectDirty(KRRect{int16_t(x), int16_t(y), width, height})) {
    const int a = clampAlpha((pressedLook ? pressedAlpha : alpha) - fade - dim);
    if (a > 0) {
      g->drawImage(piece[0], x, y, 0, a);
      KRFTileImage(g, piece[1], x + leftW, x + width - rightW, y, a);
      if (piece[2] != 0xFFFF) g->drawImage(piece[2], x + width - rightW, y, 0, a);
    }
  }
  CKRFFontManager* fonts = bar.fonts();
  if (!fonts || !hasText(text.get()) || font == 0xFFFF) return;
  const int ta = clampAlpha(textAlpha - fade - dim);
  if (ta <= 0) return;
  // Centred between the end pieces: the text's span is the button less the
  // difference of the end widths, shifted past the wider left one.
  const int diff = rightW > leftW ? rightW - leftW : leftW - rightW;
  // With a left end of 10, a right end of 6 and a width of 68, the text spans 4 to 68. Its centre,
  // 36, is also the middle of the space between the ends, 10 to 62.
  const int tx = x + (leftW > rightW ? diff : 0);
  fonts->drawTextLine(text.get(), tx, y + (height - fonts->getLineHeight(font)) / 2, width - diff, 1, font, ta);
}

// ---------------------------------------------------------------------------
// The bar.

CKRFMenuBarQuick::~CKRFMenuBarQuick() = default;

KRStatus CKRFMenuBarQuick::init(uint16_t id, const uint8_t* record, uint32_t size) {
  return initPlaced(id, record, size, kSource, kLineInit);
}

void CKRFMenuBarQuick::ownPlace(uint8_t& flags, int16_t& x, int16_t& y) { placeAsBar(flags, x, y); }

KRStatus CKRFMenuBarQuick::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                                uint8_t flags) {
  (void)x;
  (void)flags;
  KRStatus st = beginLoad(id, record, size, kSource, kLineLoad);
  if (st < 0) return st;
  KRCursor in(record, size);
  in.skip(res::kPlacement);
  // The placement comes from the record, not from the flags passed in; only its two low bits are
  // kept.
  flags_ = in.u8() & 3;
  backgroundAlpha_ = in.u8();
  background_ = in.be16();
  highlightAlpha_ = in.u8();
  highlight_ = in.be16();
  const uint16_t gapIndex = in.be16();
  disabledAlpha_ = in.u8();
  const uint16_t count = in.be16();
  // The whole item table must fit in the record before anything is allocated for it, so a count
  // too large for the record fails here.
  if (!in.ok() || !in.has(size_t(count) * bb::kItemSize)) return kKRErrSizeMismatch;
  gap_ = gapIndex == 0xFFFF ? int16_t(0) : KRFLayoutValue(gapIndex, 0);
  bounds_.x = 0;
  anchorY_ = y;

  items_.reset(new (std::nothrow) std::unique_ptr<KRFButtonBarItemType>[count ? count : 1]);
  // Sized for all items, though layout fills only the visible ones, because setItemFlags may show
  // more later.
  slots_.reset(new (std::nothrow) int16_t[count ? count : 1]);
  if (!items_ || !slots_) return kKRErrGeneral;
  int buttons = 0, lastButton = -1;
  for (uint16_t i = 0; i < count; ++i) {
    KRCursor r = in.sub(bb::kItemSize);
    const uint16_t itemId = r.be16(), textId = r.be16(), itemFlags = r.be16();
    KRFButtonBarItemType* item;
    if (itemFlags & (bb::kFlagImage | bb::kFlagSubmenu)) {
      item = new (std::nothrow) KRFButtonBarMenuItem;
    } else {
      KRFButtonBarButton* button = new (std::nothrow) KRFButtonBarButton;
      if (button) {
        // The first button gets 0 and later ones 1; after the loop the last of several gets 2.
        // Three buttons end as 0, 1, 2, and a single one stays 0. Hidden buttons count too.
        button->position = buttons++ == 0 ? 0 : 1;
        lastButton = i;
      }
      item = button;
    }
    if (!item) return kKRErrGeneral;
    items_[i].reset(item);
    // Raised only once the item is stored, so that after a failure part-way every index below
    // count_ still has an item.
    count_ = i + 1;
    item->id = itemId;
    item->textId = textId;
    item->flags = itemFlags;
    item->gap = gap_;
    item->read(r);
    item->text.reset(KRFLoadCaption(resources_, textId));
    // Comes last because it needs the gap, the images and font from read, and the loaded text.
    item->measure(*this);
  }
  if (buttons > 1) items_[lastButton]->position = 2;
  layout();
  // The bar opens as soon as it is loaded. The qualified name calls the base version directly,
  // past any override.
  CKRFMenu::setOpen(true);
  return kKROk;
}

int CKRFMenuBarQuick::visibleItem(int n) const {
  for (int i = 0, v = 0; i < count_; ++i) {
    if (items_[i]->flags & bb::kFlagsHidden) continue;
    if (v++ == n) return i;
  }
  return -1;
}

void CKRFMenuBarQuick::layout() {
  invalidate();
  // The selection is a visible number, which may mean another item once flags have changed.
  releaseSelection();
  const int sw = screenWidth(), sh = screenHeight();
  bounds_.width = int16_t(sw);
  int v = 0;
  for (int i = 0; i < count_; ++i)
    if (!(items_[i]->flags & bb::kFlagsHidden)) ++v;
  visible_ = v;
  const int shared = v < 1 ? 1 : v;
  // The slot of an item that is not wider than w is w wide; w shares out
  // what the wider items leave. When every item is wider than w, each takes
  // its own width and no width is shared.
  int w = sw / shared;
  for (int round = 0; round <= v; ++round) {
    int wider = 0, widths = 0;
    for (int n = 0; n < v; ++n) {
      const int width = items_[visibleItem(n)]->width;
      if (width > w) {
        ++wider;
        widths += width;
      }
    }
    // Also keeps the division below from having a zero divisor, both when every item is wider and
    // when none is visible.
    if (wider >= v) break;
    // On a 320-pixel screen, items of 150, 40, 40 and 40 start with a share of 80. The first is
    // wider, so the others get (320 - 150) / 3 = 56, and the next round changes nothing.
    const int next = (sw - widths) / (v - wider);
    if (next == w) break;
    w = next < 0 ? 0 : next;
  }
  for (int n = 0; n < v; ++n) {
    const int width = items_[visibleItem(n)]->width;
    slots_[n] = int16_t(width > w ? width : w);
  }
  average_ = sw / shared;

  // The bar is as tall as its background image, which is why setState has to lay it out again.
  const int height = imageHeight(background_);
  int y = anchorY_;
  if (flags_ & res::kPlaceBottom) {
    y = sh - height;
  } else if (y + height > sh) {
    y = sh - height;
  }
  if (y < 0) y = 0;
  bounds_.y = int16_t(y);
  bounds_.height = int16_t(y + height > sh ? sh - y : height);
  invalidate();
}

void CKRFMenuBarQuick::setState(const KRFMenuState& state) {
  if (state.words[KRFMenuState::kBarBackground] != 0xFFFF) background_ = state.words[KRFMenuState::kBarBackground];
  layout();
}

void CKRFMenuBarQuick::setItemFlags(uint16_t itemId, uint16_t flags) {
  for (int i = 0; i < count_; ++i) {
    KRFButtonBarItemType& it = *items_[i];
    // Only the high byte is replaced: 0x0102 given 0x0400 becomes 0x0402. The item keeps the class
    // load chose for it.
    if (it.id == itemId) it.flags = uint16_t((it.flags & 0x00FF) | (flags & 0xFF00));
  }
  layout();
}

KRRect CKRFMenuBarQuick::slotRect(int n) const {
  int x = bounds_.x;
  for (int i = 0; i < n && i < visible_; ++i) x += slots_[i];
  const int right = bounds_.x + bounds_.width;
  int w = slotWidth(n);
  // When the items together are wider than the screen, the slot crossing the right edge is cut
  // there and those beyond it get width 0.
  if (x + w > right) w = right - x;
  if (w < 0) w = 0;
  return KRRect{int16_t(x), bounds_.y, int16_t(w), bounds_.height};
}

int CKRFMenuBarQuick::slotAt(int x) const {
  int left = bounds_.x;
  if (x < left) return visible_ > 0 ? 0 : -1;
  for (int n = 0; n < visible_; ++n) {
    left += slots_[n];
    if (x < left) return n;
  }
  // Division can leave pixels without a slot: three slots of 106 on a 320-pixel screen end at 318,
  // so 318 and 319 give -1.
  return -1;
}

bool CKRFMenuBarQuick::inside(int x, int y) const {
  return x >= bounds_.x && x < bounds_.x + bounds_.width && y >= bounds_.y && y < bounds_.y + bounds_.height;
}

void CKRFMenuBarQuick::releaseSelection() {
  if (selectedItem_ >= 0 && selectedItem_ < count_) items_[selectedItem_]->pressed = 0;
  if (selected_ >= 0) invalidate();
  selected_ = -1;
  selectedItem_ = -1;
}

int CKRFMenuBarQuick::activateItem(int n, bool carryOut) {
  const int i = visibleItem(n);
  if (i < 0 || (items_[i]->flags & bb::kFlagDisabled)) return 1;
  KRFButtonBarItemType& it = *items_[i];
  selected_ = n;
  selectedItem_ = i;
  it.pressed = 1;
  invalidate();
  if (!carryOut) return 1;
  // Copied first, so that nothing after the release or the calls to the handler and form has to
  // read the item again.
  const uint16_t itemId = it.id;
  const bool submenu = (it.flags & bb::kFlagSubmenu) != 0;
  releaseSelection();
  if (submenu) {
    // The submenu opens at the slot's own left edge.
    const KRRect slot = slotRect(n);
    const bool top = (flags_ & res::kPlaceTop) != 0;
    const int y = top ? bounds_.y + bounds_.height : bounds_.y;
    if (CKRFMenuHandler* h = handler()) {
      // Submenus already open go first, so the new one takes their place. The item's id doubles as
      // the id of the menu to open.
      h->closeMenusAbove(this);
      h->addMenu(itemId, slot.x, int16_t(y), top ? uint8_t(res::kPlaceTop | res::kPlaceLeft)
                                                 : uint8_t(res::kPlaceBottom | res::kPlaceLeft));
    }
  } else {
    sendToForm(kKRFMenuCommand, itemId);
  }
  return 1;
}

int CKRFMenuBarQuick::handlePen(uint32_t kind, int16_t x, int16_t y) {
  const bool in = inside(x, y);
  const int slot = in ? slotAt(x) : -1;
  switch (kind) {
    case kKRFPenDown:
      if (!in) return 0;
      if (slot >= 0) activateItem(slot, false);
      return 1;
    case kKRFPenMove:
      // Sliding off the pressed slot drops the selection, and sliding back does not restore it:
      // the pen has to be pressed again.
      if (in && slot == selected_) return 1;
      releaseSelection();
      return in ? 1 : 0;
    case kKRFPenUp:
      if (!in) return 0;
      if (slot >= 0 && slot == selected_) activateItem(slot, true);
      // Covers a pen lifted on another slot; after a carried-out item there is nothing left to
      // release.
      releaseSelection();
      return 1;
    default:
      return 0;
  }
}

void CKRFMenuBarQuick::drawBackground() {
  const int a = backgroundAlpha_ - fade_;
  const int w = imageWidth(background_);
  // An image without width is refused here, as tiles of no width could not cover the bar.
  if (a <= 0 || w < 1) return;
  // Whole tiles only: the last starts no later than one width before the end.
  KRFTileImage(graphics_, background_, bounds_.x, bounds_.x + bounds_.width - w + 1, bounds_.y, a > 255 ? 255 : a);
}

void CKRFMenuBarQuick::draw() {
  if (!graphics_ || !isDirty()) return;
  drawBackground();
  for (int n = 0; n < visible_; ++n) {
    KRFButtonBarItemType& it = *items_[visibleItem(n)];
    // A disabled item is dimmed by lowering its alphas: with 255 and a disabled value of 128 it is
    // drawn at 127, less the fade.
    const int dim = (it.flags & bb::kFlagDisabled) ? disabledAlpha_ : 0;
    it.draw(*this, slotRect(n), fade_, dim);
  }
  if (selected_ < 0 || highlight_ == 0xFFFF) return;
  if (items_[selectedItem_]->flags & bb::kFlagNoHighlight) return;
  // Centred on the selected item's own slot.
  const KRRect slot = slotRect(selected_);
  // Drawn after the items, so the highlight lies over the selected one.
  drawImageCentred(highlight_, slot, highlightAlpha_ - fade_);
}
