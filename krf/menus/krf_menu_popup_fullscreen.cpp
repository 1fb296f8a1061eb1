// The full-screen popup menu.
#include "krf/menus/krf_menu_popup_fullscreen.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"
#include "krf/services/krf_ui.h"

namespace {
// Shows a menu over the whole screen: a title bar with a back button, and a framed panel of rows,
// separators and sliding switches. relayout derives heights, columns, panel_ and back_ from the
// settings and the visible items; rowOffset then gives the row positions that drawing and pen
// handling share. Keys and pen meet in carryOut, which opens a submenu or sends the row's command
// to the form. A switch keeps its knob's distance from rest in knobOffset: carryOut moves it under
// the pen, startSlide prepares its way back to rest and animate runs it. In parameters n is a
// visible row and i an index into items_.
constexpr const char* kSource = ".\\krf_menu_popup_fullscreen";
constexpr int kLineInit = 116;
constexpr int kLineLoad = 158;
namespace res = krf_menu_resource;
namespace li = krf_menu_resource::list;
// A tap on a switch moves less than this; a drag starts past 5 across or
// at this many pixels up or down.
constexpr int kTapSlop = 6;
constexpr int kDragAcross = 5;

bool contains(const KRRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
// The bounds may come in either order, since the travel of a switch is negative on one side:
// clampTo(7, 0, -24) gives 0 and clampTo(-30, 0, -24) gives -24.
int clampTo(int v, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

KRStatus CKRFMenuPopupFullScreen::init(uint16_t id, const uint8_t* record, uint32_t size) {
  return initPlaced(id, record, size, kSource, kLineInit);
}

// The items are this class's own type, which adds the pen and slide state of a switch. An empty
// list still gets one element, and a failed allocation is answered with false instead of an
// exception.
bool CKRFMenuPopupFullScreen::allocateEntries(int count) {
  items_.reset(new (std::nothrow) KRFFullScreenMenuItemType[count ? count : 1]);
  return items_ != nullptr;
}

KRStatus CKRFMenuPopupFullScreen::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                                       uint8_t flags) {
  (void)x;
  (void)y;
  KRStatus st = beginLoad(id, record, size, kSource, kLineLoad);
  // Unlike the popup, this menu uses the image flag for separators, so no text id is to be read as
  // an image.
  if (st >= 0) st = readEntries(record, size, false);
  if (st < 0) return st;
  flags_ = flags;
  hasStart_ = false;
  // It covers the screen wherever it is anchored.
  bounds_ = KRRect{0, 0, int16_t(screenWidth()), int16_t(screenHeight())};
  relayout();
  return kKROk;
}

// A word of 0xFFFF leaves the present setting as it is, so a state can change a few settings and
// keep the others.
void CKRFMenuPopupFullScreen::setState(const KRFMenuState& state) {
  auto take = [&](int word, uint16_t& field) {
    if (state.words[word] != 0xFFFF) field = state.words[word];
  };
  take(KRFMenuState::kRowHeight, rowSetting_);
  take(KRFMenuState::kTitleBarImage, titleBar_);
  take(KRFMenuState::kTitleText, titleText_);
  take(KRFMenuState::kBackText, backText_);
  take(KRFMenuState::kBackFont, backFont_);
  for (int i = 0; i < 3; ++i) {
    take(KRFMenuState::kBackImages + i, backImages_[i]);
    take(KRFMenuState::kBackPressedImages + i, backPressedImages_[i]);
    take(KRFMenuState::kDividerImages + i, dividers_[i]);
  }
  take(KRFMenuState::kScreenColour, screenColour_);
  take(KRFMenuState::kScreenImage, screenImage_);
  // Texts before layout: the width of the back button is measured from the loaded label.
  loadTexts();
  relayout();
}

// carryOut calls this on a submenu it has just opened, to give it the chosen row's text as title
// and the opener's title as back label.
void CKRFMenuPopupFullScreen::setTitleIds(uint16_t titleId, uint16_t backId) {
  titleText_ = titleId;
  backText_ = backId;
  loadTexts();
  relayout();
}

void CKRFMenuPopupFullScreen::loadTexts() {
  // reset frees the previous caption, so no pointer to it may be kept across a call.
  title_.reset(KRFLoadCaption(resources_, titleText_));
  backLabel_.reset(KRFLoadCaption(resources_, backText_));
}

// Null when there is no n-th visible item; the pointer is into items_ and ends with that array.
const KRFFullScreenMenuItemType* CKRFMenuPopupFullScreen::row(int n) const {
  const int i = visibleItem(n);
  return i == kNone ? nullptr : &items_[i];
}

// A negative index answers false.
bool CKRFMenuPopupFullScreen::isSeparator(int i) const { return i >= 0 && (items_[i].flags & li::kFlagImage); }

// The whole mask is compared, so an item with just a part of its bits is not a switch.
bool CKRFMenuPopupFullScreen::isSwitch(int i) const {
  return i >= 0 && (items_[i].flags & li::kFlagSwitch) == li::kFlagSwitch;
}

// The top of row n below the inner top. A divider is added between two neighbouring rows but not
// beside a separator. With rows of 20, dividers of 2 and separators of 10, the list row, row,
// separator, row has tops at 0, 22, 42 and 52, and rowOffset(4) gives the whole height, 72.
int CKRFMenuPopupFullScreen::rowOffset(int n) const {
  int offset = 0;
  for (int k = 0; k < n && k < visible_; ++k) {
    const int i = visibleItem(k);
    if (isSeparator(i)) {
      offset += separatorHeight_;
      continue;
    }
    offset += rowHeight_;
    const int next = visibleItem(k + 1);
    if (next != kNone && !isSeparator(next)) offset += dividerHeight_;
  }
  return offset;
}

// The reverse of rowOffset, with the same steps; the two must change together. A divider belongs
// to the row above it: with rows of 20 and dividers of 2, offset 21 is still row 0 and 22 is row
// 1. Separators are returned like rows, and carryOut turns them away.
int CKRFMenuPopupFullScreen::rowAtOffset(int offset) const {
  if (offset < 0) return kNone;
  int total = 0;
  for (int n = 0; n < visible_; ++n) {
    const int i = visibleItem(n);
    if (isSeparator(i)) {
      total += separatorHeight_;
    } else {
      total += rowHeight_;
      const int next = visibleItem(n + 1);
      if (next != kNone && !isSeparator(next)) total += dividerHeight_;
    }
    if (offset < total) return n;
  }
  return kNone;
}

void CKRFMenuPopupFullScreen::relayout() {
  invalidate();
  // The selection stays on a row the keys still reach (a check row keeps it
  // while the form changes its state); otherwise the first such row.
  const int keepItem = selectedItem_;
  selected_ = selectedItem_ = kNone;
  const int sw = screenWidth(), sh = screenHeight();
  const uint16_t font = header_.font;
  const int gap = metricB(font);
  // No height (the handler's default) counts as the font's row.
  rowHeight_ = (rowSetting_ == 0xFFFF || rowSetting_ == 0) ? lineHeight(font) + metricA(font) : rowSetting_;
  const int arrowW = imageWidth(header_.arrowRight), arrowH = imageHeight(header_.arrowRight);
  // All rows share one height, which grows to the tallest arrow or check image found in this pass.
  arrowWidth_ = checkWidth_ = 0;
  int rows = 0, separators = 0;
  visible_ = 0;
  for (int i = 0; i < count_; ++i) {
    const KRFFullScreenMenuItemType& r = items_[i];
    if (r.flags & li::kFlagHidden) continue;
    ++visible_;
    if (isSeparator(i)) {
      ++separators;
      continue;
    }
    ++rows;
    if (r.flags & li::kFlagCheck) {
      checkWidth_ = std::max(checkWidth_, imageWidth(r.imageA) + gap);
      rowHeight_ = std::max(rowHeight_, imageHeight(r.imageA));
    } else if (!(r.flags & li::kFlagCentred)) {
      // Each row that is neither a check nor centred shows the arrow, with or without a submenu,
      // as in drawRow.
      arrowWidth_ = std::max(arrowWidth_, arrowW + gap);
      rowHeight_ = std::max(rowHeight_, arrowH);
    }
  }
  (void)rows;
  (void)separators;
  titleBarHeight_ = imageHeight(titleBar_);
  dividerHeight_ = dividers_[0] != 0xFFFF || dividers_[1] != 0xFFFF || dividers_[2] != 0xFFFF
                       ? std::max({imageHeight(dividers_[0]), imageHeight(dividers_[1]), imageHeight(dividers_[2])})
                       : 0;
  const KRFMenuFrame& f = header_.frame;
  // A separator is the bottom border of one section and the top border of the next. This height,
  // the row height and the divider height must be set before rowOffset measures the content.
  separatorHeight_ = f.present() ? f.height(graphics_, KRFMenuFrame::kTopLeft) +
                                       f.height(graphics_, KRFMenuFrame::kBottomRight)
                                 : 0;
  // The content: every row and separator, and the dividers between rows.
  contentHeight_ = rowOffset(visible_);

  int width = sw, height = sh;
  measureFrame(titleBarHeight_);
  if (f.present()) {
    // Rounded down, where the popup rounds up: the panel starts from the full screen and may not
    // grow past it.
    const int inner = KRFMenuRoundDownToTiles(sw - frameWidth_, f.width(graphics_, KRFMenuFrame::kTop));
    // A list longer than the screen is cut at the screen.
    const int content = KRFMenuRoundDownToTiles(std::min(contentHeight_, sh - frameHeight_),
                                                f.height(graphics_, KRFMenuFrame::kLeft));
    width = inner + frameWidth_;
    height = content + frameHeight_;
  }
  panel_ = KRRect{int16_t((sw - width) / 2), int16_t((sh - height) / 2), int16_t(width), int16_t(height)};

  // Submenus open to the right; the arrow and check columns end at the
  // panel's inner right.
  textX_ = innerLeft_ + 1;
  // The right margin is taken as wide as the left one. Both columns end at the same edge, so the
  // text stops at the wider: in a 200 wide panel with a margin of 8, arrows of 12 start at 180 and
  // checks of 40 at 152, which leaves the text 143 from x 9.
  arrowX_ = width - innerLeft_ - arrowWidth_;
  checkX_ = width - innerLeft_ - checkWidth_;
  textWidth_ = std::max(0, std::min(arrowX_, checkX_) - textX_);

  // The back button, at the left of the title bar.
  int bw = 0, bh = 0, labelW = 0;
  if (backFont_ != 0xFFFF && backLabel_) {
    bh = lineHeight(backFont_);
    labelW = textWidth(backLabel_.get(), backFont_);
    bw = labelW;
  }
  if (backImages_[0] != 0xFFFF) {
    if (!backLabel_) {
      bw = imageWidth(backImages_[0]);
    } else if (backImages_[1] != 0xFFFF) {
      const int mid = imageWidth(backImages_[1]);
      // The middle image repeats until it covers the label: a label of 50 over an 8 wide middle
      // takes 7 tiles, and with ends of 6 the button is 68 wide.
      bw = imageWidth(backImages_[0]) + KRFTilesToCover(labelW, mid) * mid + imageWidth(backImages_[2]);
    }
    bh = std::max(bh, imageHeight(backImages_[0]));
  }
  back_ = KRRect{0, int16_t((titleBarHeight_ - bh) / 2), int16_t(bw), int16_t(bh)};

  for (int n = 0; n < visible_ && keepItem != kNone; ++n) {
    // The item is looked up again because its row number changes when items above it are hidden or
    // shown.
    if (visibleItem(n) == keepItem && reachable(keepItem)) {
      selected_ = n;
      selectedItem_ = keepItem;
    }
  }
  if (selected_ == kNone) step(1);
  invalidate();
}

// In screen coordinates, and one row high whatever the item is.
KRRect CKRFMenuPopupFullScreen::rowRect(int n) const {
  const KRRect inner = innerRect();
  return KRRect{inner.x, int16_t(inner.y + rowOffset(n)), inner.width, int16_t(rowHeight_)};
}

void CKRFMenuPopupFullScreen::invalidateRow(int n) {
  if (graphics_ && n != kNone) graphics_->invalidateRectRecord(rowRect(n));
}

// Tests x alone; the row has already been settled by the caller.
bool CKRFMenuPopupFullScreen::inSwitch(int x) const {
  return x >= panel_.x + checkX_ && x < panel_.x + checkX_ + checkWidth_;
}

// The way the strip can move from its present rest, with its sign. With imageA 40 and imageB 64
// wide, an unticked switch can go +24 and a ticked one -24.
int CKRFMenuPopupFullScreen::travel(const KRFFullScreenMenuItemType& r) const {
  const int t = imageWidth(r.imageA) - imageWidth(r.imageB);
  return (r.flags & li::kFlagTicked) ? t : -t;
}

void CKRFMenuPopupFullScreen::startSlide(KRFFullScreenMenuItemType& r, int offset) {
  // The knob is offset(t) = time * distance / 20: a distance of the whole
  // travel toward the offset, and the time that gives the offset now.
  const int whole = std::abs(travel(r));
  r.slideDistance = r.slideTime = 0;
  r.knobOffset = 0;
  if (offset == 0 || whole == 0) return;
  const int distance = offset > 0 ? whole : -whole;
  // For a travel of 24 and 20 ticks, an offset of 12 gives time 10, and 10 * 24 / 20 is 12 again.
  // An offset of -12 has distance -24 and the same time, so time is positive on both sides.
  const int time = std::min(kSlideTicks, offset * kSlideTicks / distance);
  // The division rounds down, so an offset of 1 in 24 gives time 0 and the knob goes straight to
  // rest.
  if (time <= 0) return;
  r.slideDistance = int16_t(distance);
  r.slideTime = int16_t(time);
  r.knobOffset = int16_t(time * distance / kSlideTicks);
  if (app_) app_->resetIdleFrames();
}

// Ends the pen's hold on the selected row. Clearing pressed matters for switches, as animate
// leaves a pressed row alone; a knob still being dragged starts its slide back from where it is.
void CKRFMenuPopupFullScreen::releaseRow() {
  if (selectedItem_ == kNone) return;
  KRFFullScreenMenuItemType& r = items_[selectedItem_];
  r.pressed = 0;
  if (r.dragging) {
    r.dragging = 0;
    startSlide(r, r.knobOffset);
  }
  invalidateRow(selected_);
}

// Selects row n and, with carry, chooses it: 2 after a command was sent, else 1. Separators and
// disabled rows are turned away before the selection changes. With byKey the pen position is
// ignored and a switch is chosen without the tap and drag tests.
int CKRFMenuPopupFullScreen::carryOut(int n, bool carry, int x, int y, bool byKey) {
  const int i = visibleItem(n);
  if (i == kNone || isSeparator(i) || (items_[i].flags & li::kFlagDisabled)) return 1;
  KRFFullScreenMenuItemType& r = items_[i];
  if (selectedItem_ != kNone && selectedItem_ != i) items_[selectedItem_].pressed = 0;
  selected_ = n;
  selectedItem_ = i;
  r.pressed = byKey ? 0 : 1;
  invalidateRow(n);

  if (isSwitch(i) && !byKey) {
    // The first call after the pen went down fixes the point that later moves are measured from;
    // handlePen clears hasStart_ for it.
    if (!hasStart_) {
      hasStart_ = true;
      startX_ = x;
      startY_ = y;
      if (app_) app_->resetIdleFrames();
    }
    const int dx = x - startX_, dy = y - startY_;
    if (!carry) {
      if (!r.dragging && (std::abs(dx) > kDragAcross || std::abs(dy) >= kTapSlop) && inSwitch(startX_)) r.dragging = 1;
      if (r.dragging) {
        // The knob follows the pen toward the other side and no further: with a travel of 24, a dx
        // of 30 gives 24 and a dx of -5 gives 0.
        const int knob = clampTo(dx, 0, travel(r));
        if (knob != r.knobOffset) {
          r.knobOffset = int16_t(knob);
          invalidateRow(n);
        }
      }
      return 1;
    }
    bool chosen;
    if (r.dragging) {
      r.dragging = 0;
      // Past the middle toward the other side it counts; else it slides back.
      chosen = 2 * std::abs(r.knobOffset) > std::abs(travel(r));
      // With a travel of 24 a knob at 13 counts and one at 12 slides back. A chosen knob keeps its
      // offset, from which setItemFlags can go on when the form flips the switch.
      if (!chosen) startSlide(r, r.knobOffset);
    } else {
      // A tap beside the switch column selects the row but does not flip the switch.
      chosen = std::abs(dx) < kTapSlop && std::abs(dy) < kTapSlop && inSwitch(startX_);
    }
    if (!chosen) return 1;
  }
  if (!carry) return 1;

  CKRFMenuHandler* h = handler();
  // Copied before the command is sent, because the form may change the row's flags while handling
  // it and the old ones are compared below.
  const uint16_t rowId = r.id, flags = r.flags;
  if (flags & li::kFlagSubmenu) {
    if (!h) return 1;
    const KRRect inner = innerRect();
    const int rowTop = inner.y + rowOffset(n);
    const bool upper = rowTop < screenHeight() / 2;
    // Menus already open above this one are closed first, so the new submenu lies directly over
    // it.
    h->closeMenusAbove(this);
    h->addMenu(rowId, int16_t(panel_.x + panel_.width), int16_t(upper ? rowTop : rowTop + rowHeight_),
               uint8_t(res::kPlaceLeft | (upper ? res::kPlaceTop : res::kPlaceBottom)));
    // When addMenu fails, the topmost live menu is still this one, and its own titles must not be
    // replaced. The kind is checked before the cast because a submenu may be of another kind.
    CKRFMenu* top = h->topMenu();
    if (top && top != this && top->getKind() == res::kKindFullScreen)
      static_cast<CKRFMenuPopupFullScreen*>(top)->setTitleIds(r.textId, titleText_);
    return 1;
  }
  sendToForm(kKRFMenuCommand, rowId);
  if (flags & li::kFlagCheck) {
    // The form refreshes the row's state; the row stays selected.
    sendToForm(kKRFMenuOpened, rowId);
    // Applies when the tick is unchanged and no slide is running; otherwise a slide begun by
    // setItemFlags during the command would be started over.
    if (isSwitch(i) && !((r.flags ^ flags) & li::kFlagTicked) && r.knobOffset != 0 && r.slideTime == 0)
      startSlide(r, r.knobOffset);  // the form left it as it was: back to rest
    return 2;
  }
  CKRFForm* f = form();
  CKRFFormHandler* forms = app_ && app_->userInterface() ? app_->userInterface()->formHandler() : nullptr;
  // The menus close if the form is still the top one; when the command has put another form there,
  // they are left as they are.
  if (h && f && forms && forms->getTopForm() == f) h->closeAllButBottom();
  return 2;
}

// Updates each item that has this id, so duplicates change together.
void CKRFMenuPopupFullScreen::setItemFlags(uint16_t itemId, uint16_t flags) {
  for (int i = 0; i < count_; ++i) {
    KRFFullScreenMenuItemType& r = items_[i];
    if (r.id != itemId) continue;
    const uint16_t before = r.flags;
    // The caller sets the upper byte alone: 0x0412 with 0x0300 becomes 0x0312.
    r.flags = uint16_t((r.flags & 0x00FF) | (flags & 0xFF00));
    if (isSwitch(i)) {
      if (open_ && ((before ^ r.flags) & li::kFlagTicked)) {
        // The strip's rest moves to the other side: it slides there from
        // where it is now.
        const int t = imageWidth(r.imageA) - imageWidth(r.imageB);
        // The picture must not jump when the rest position changes. With widths 40 and 64, an
        // unticked strip rests at -24; dragged by 18 it stands at -6. Once ticked it rests at 0,
        // so the offset becomes 18 - 24 = -6, the same place.
        const int offset = r.knobOffset + ((before & li::kFlagTicked) ? -t : t);
        startSlide(r, offset);
      }
    } else {
      r.knobOffset = 0;
    }
  }
  // Hidden or disabled bits may have changed, so rows and selection are worked out again.
  relayout();
}

// Moves the released switches toward rest by the ticks of the frame; without metrics the ticks are
// 0 and they stand still.
void CKRFMenuPopupFullScreen::animate() {
  CKRFMenu::animate();
  const int ticks = int(metrics_ ? metrics_->getFrameTicks(0, 100) : 0);
  for (int n = 0; n < visible_; ++n) {
    const int i = visibleItem(n);
    KRFFullScreenMenuItemType& r = items_[i];
    if (!isSwitch(i) || r.pressed || r.slideTime <= 0) continue;
    if (app_) app_->resetIdleFrames();
    invalidateRow(n);
    r.slideTime = int16_t(r.slideTime - ticks);
    if (r.slideTime > 0) {
      // Linear in the time left: with distance 24 and time 10, after 3 ticks 7 * 24 / 20 puts the
      // knob at 8.
      r.knobOffset = int16_t(r.slideTime * r.slideDistance / kSlideTicks);
    } else {
      r.slideTime = r.slideDistance = r.knobOffset = 0;
    }
  }
}

int CKRFMenuPopupFullScreen::handleKey(uint16_t key, bool down) {
  CKRFMenuHandler* h = handler();
  if (const int answer = closingKey(key, down)) return answer;
  switch (key) {
    case krf_menu_key::kRight:
    case krf_menu_key::kEnter:
      // A switch flips from the keys too.
      if (selected_ != kNone) carryOut(selected_, true, 0, 0, true);
      return 1;
    // Left goes back whatever the layout, since submenus here open to the right. Opened from a
    // bar, the key is also passed on with 2.
    case krf_menu_key::kLeft:
      if (h) h->closeTopMenu();
      return fromBar_ ? 2 : 1;
    case krf_menu_key::kUp:
    case krf_menu_key::kDown:
      step(key == krf_menu_key::kDown ? 1 : -1);
      return 1;
    default:
      return 2;
  }
}

// Takes each event with 1, as the menu covers the screen. Down arms the back button or a row, move
// keeps or drops it, and up carries it out.
int CKRFMenuPopupFullScreen::handlePen(uint32_t kind, int16_t x, int16_t y) {
  const KRRect inner = innerRect();
  const bool inRows = contains(inner, x, y);
  const bool backShown = header_.frame.present();
  int under = inRows ? rowAtOffset(y - inner.y) : kNone;
  // Only rows drawn whole can be had.
  if (under != kNone && rowOffset(under) + rowHeight_ > inner.height) under = kNone;
  if (kind == kKRFPenDown) {
    if (backShown && contains(back_, x, y)) {
      backPressed_ = 1;
      if (graphics_) graphics_->invalidateRectRecord(back_);
    } else if (inRows) {
      // Cleared before carryOut, which records the new start point.
      hasStart_ = false;
      if (under != kNone) {
        carryOut(under, false, x, y);
        // A separator or a disabled row does not become the selection, so it is not tracked.
        tracking_ = selected_ == under;
      }
    }
    return 1;
  }
  if (kind == kKRFPenMove) {
    // Leaving the back button drops the press for good; coming back does not arm it again.
    if (backPressed_ && !contains(back_, x, y)) {
      backPressed_ = 0;
      if (graphics_) graphics_->invalidateRectRecord(back_);
    }
    if (tracking_ && selectedItem_ != kNone) {
      // Runs before the test below, because this very move may start the drag that lets the knob
      // keep the pen.
      if (isSwitch(selectedItem_)) carryOut(selected_, false, x, y);
      // A knob being dragged keeps the pen; any other row lets it go when
      // the pen leaves it.
      if (under != selected_ && !items_[selectedItem_].dragging) {
        tracking_ = false;
        releaseRow();
      }
    }
    return 1;
  }
  if (kind == kKRFPenUp) {
    if (backPressed_) {
      const bool inside = contains(back_, x, y);
      backPressed_ = 0;
      if (graphics_) graphics_->invalidateRectRecord(back_);
      if (inside) {
        if (CKRFMenuHandler* h = handler()) h->closeTopMenu();
      }
      return 1;
    }
    if (tracking_ && selectedItem_ != kNone) {
      tracking_ = false;
      const int n = selected_;
      // A dragged knob may be let go anywhere; another row must still be under the pen.
      if (items_[selectedItem_].dragging || under == n) carryOut(n, true, x, y);
      // After carryOut, which marks the row pressed again; left pressed, the knob would not slide.
      releaseRow();
      hasStart_ = false;
    }
    return 1;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing.

void CKRFMenuPopupFullScreen::drawScreenBackground(const KRRect& area, int alpha) {
  // Without an image, or with one of no height, the area gets the plain colour; the height is also
  // what the rows are counted by below.
  const int h = imageHeight(screenImage_);
  if (screenImage_ == 0xFFFF || h < 1) {
    fill(area, screenColour_, alpha);
    return;
  }
  const int sw = screenWidth();
  graphics_->setClipRectRecord(area);
  // Strips are counted from the top of the screen, not of the area, so the pattern joins up
  // between calls. For an area from 50 to 80 and an image 32 high there are 3 strips: the first
  // ends at 32 and is skipped, the others are cut by the clip.
  const int rows = KRFTilesToCover(area.y + area.height, h);
  for (int r = 0; r < rows; ++r) {
    const KRRect strip{0, int16_t(r * h), int16_t(sw), int16_t(h)};
    if (strip.y + h <= area.y || !dirty(strip)) continue;
    KRFTileImage(graphics_, screenImage_, 0, sw, strip.y, alpha > 255 ? 255 : alpha);
  }
  graphics_->resetClipRect();
}

// Draws the two end images and fills the space between them with the middle one; back button,
// dividers and separators share it.
void CKRFMenuPopupFullScreen::drawTiledStrip(const uint16_t images[3], int x, int y, int width, int alpha) {
  if (alpha <= 0) return;
  const int a = alpha > 255 ? 255 : alpha;
  const int lw = imageWidth(images[0]), rw = imageWidth(images[2]);
  drawImage(images[0], x, y, a);
  KRFTileImage(graphics_, images[1], x + lw, x + width - rw, y, a);
  drawImage(images[2], x + width - rw, y, a);
}

void CKRFMenuPopupFullScreen::drawSeparator(int y, int alpha) {
  const int sw = screenWidth();
  const KRFMenuFrame& f = header_.frame;
  // Painted across the full screen width over the panel's fill, so that the background shows
  // between the sections.
  drawScreenBackground(KRRect{0, int16_t(y), int16_t(sw), int16_t(separatorHeight_)}, header_.fillAlpha - fade_);
  if (alpha <= 0) return;
  const int a = alpha > 255 ? 255 : alpha;
  const int left = panel_.x, right = panel_.x + panel_.width;
  // The bottom of the section above, then the top of the one below.
  const uint16_t closing[3] = {f.images[KRFMenuFrame::kBottomLeft], f.images[KRFMenuFrame::kBottom],
                               f.images[KRFMenuFrame::kBottomRight]};
  const uint16_t opening[3] = {f.images[KRFMenuFrame::kTopLeft], f.images[KRFMenuFrame::kTop],
                               f.images[KRFMenuFrame::kTopRight]};
  drawTiledStrip(closing, left, y, right - left, a);
  // With a bottom border of 6 and a top border of 10 the separator is 16 high and the next
  // section's top starts 6 down.
  drawTiledStrip(opening, left, y + f.height(graphics_, KRFMenuFrame::kBottomRight), right - left, a);
}

void CKRFMenuPopupFullScreen::drawRow(int n, int y) {
  const int i = visibleItem(n);
  const KRFFullScreenMenuItemType& r = items_[i];
  const KRRect inner = innerRect();
  const KRRect rowArea{inner.x, int16_t(y), inner.width, int16_t(rowHeight_)};
  // Centred text has no arrow or check beside it and uses the width up to the end of the arrow
  // column.
  if (r.flags & li::kFlagCentred)
    drawEntryText(r, panel_.x + textX_, std::max(0, arrowX_ + arrowWidth_ - textX_), 1, rowArea);
  else
    drawEntryText(r, panel_.x + textX_ + metricB(header_.font) / 2, textWidth_, 0, rowArea);

  const int a = 255 - fade_;
  const bool check = (r.flags & li::kFlagCheck) != 0;
  if (!check && !(r.flags & li::kFlagCentred)) {
    drawImageCentred(header_.arrowRight,
                     KRRect{int16_t(panel_.x + arrowX_), int16_t(y), int16_t(arrowWidth_), int16_t(rowHeight_)}, a);
  } else if (check && !isSwitch(i)) {
    drawImageCentred((r.flags & li::kFlagTicked) ? r.imageA : r.imageB,
                     KRRect{int16_t(panel_.x + checkX_), int16_t(y), int16_t(checkWidth_), int16_t(rowHeight_)}, a);
  } else if (isSwitch(i)) {
    const int wa = imageWidth(r.imageA), ha = imageHeight(r.imageA), wb = imageWidth(r.imageB);
    const int fx = panel_.x + checkX_, fy = y + (rowHeight_ - ha) / 2;
    // imageB slides behind a window of imageA's size. With widths 40 and 64 its left edge is at
    // -24 unticked and 0 ticked, plus the knob's offset; the clip cuts off what sticks out, and
    // imageA is drawn on top.
    const int stripX = fx + ((r.flags & li::kFlagTicked) ? 0 : wa - wb) + r.knobOffset;
    graphics_->setClipRect(fx, fy, wa, ha);
    drawImage(r.imageB, stripX, fy + (ha - imageHeight(r.imageB)) / 2, a);
    drawImage(r.imageA, fx, fy, a);
    graphics_->resetClipRect();
  }
}

void CKRFMenuPopupFullScreen::draw() {
  if (!graphics_ || !isDirty()) return;
  const int sw = screenWidth();
  const KRRect inner = innerRect();
  const int fillAlpha = header_.fillAlpha - fade_;
  if (fillAlpha >= 1) {
    drawScreenBackground(bounds_, fillAlpha);
    fill(inner, header_.fill, fillAlpha);
  }
  const int selectionAlpha = header_.selectionAlpha - fade_;
  // Drawn before the rows, so text and images lie over the highlight.
  if (selected_ != kNone && selectionAlpha >= 1) fill(rowRect(selected_), header_.selection, selectionAlpha);

  const KRFMenuFrame& f = header_.frame;
  const int frameAlpha = f.alpha - fade_;
  if (f.present() && frameAlpha >= 1) {
    const int a = frameAlpha > 255 ? 255 : frameAlpha;
    const int tw = imageWidth(titleBar_);
    if (tw > 0) KRFTileImage(graphics_, titleBar_, 0, sw - tw + 1, 0, a);
    drawText(title_.get(), 0, (titleBarHeight_ - lineHeight(header_.font)) / 2, sw, 1, header_.font,
             header_.fontAlpha - fade_);
    // The pressed images take over when the first one is set; the button keeps the width measured
    // from the normal ones.
    const uint16_t* images = backPressed_ && backPressedImages_[0] != 0xFFFF ? backPressedImages_ : backImages_;
    if (images[0] != 0xFFFF) drawTiledStrip(images, back_.x, back_.y, back_.width, a);
    if (backLabel_ && backFont_ != 0xFFFF) {
      const int lw = imageWidth(images[0]), rw = imageWidth(images[2]);
      const int diff = std::abs(rw - lw);
      // Centres the label between end images of different widths: with ends of 12 and 6 in a 68
      // wide button, it gets 62 pixels from x 6, whose middle, 37, is that of the space from 12 to
      // 62.
      drawText(backLabel_.get(), back_.x + (lw > rw ? diff : 0), back_.y + (back_.height - lineHeight(backFont_)) / 2,
               back_.width - diff, 1, backFont_, header_.fontAlpha - fade_);
    }
    f.draw(graphics_, KRRect{panel_.x, int16_t(panel_.y + titleBarHeight_), panel_.width,
                             int16_t(panel_.height - titleBarHeight_)}, a);
  }

  const int bottom = inner.y + inner.height;
  int y = inner.y;
  // y advances by the same steps as rowOffset, or rows would be drawn away from where the pen
  // finds them. The first row or separator that does not fit whole ends the list.
  for (int n = 0; n < visible_; ++n) {
    const int i = visibleItem(n);
    if (isSeparator(i)) {
      if (y + separatorHeight_ > bottom) break;
      drawSeparator(y, frameAlpha);
      y += separatorHeight_;
      continue;
    }
    if (rowHeight_ < 1 || y + rowHeight_ > bottom) break;
    drawRow(n, y);
    y += rowHeight_;
    const int next = visibleItem(n + 1);
    if (next != kNone && !isSeparator(next) && dividerHeight_ > 0) {
      drawTiledStrip(dividers_, inner.x, y, inner.width, 255 - fade_);
      y += dividerHeight_;
    }
  }
}
