// The spinner.
#include "krf/gadgets/krf_gadget_spinner.h"

#include <algorithm>

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
// Steps through a list of owned strings, or a bare index range, and shows the current one in a
// three-piece frame that can open a list over itself. A closed spinner steps through setValue()
// and post(); an open one moves only value_, which confirm() then settles or a tap outside undoes
// from savedValue_. A changed text runs from setText() to measure(), which sizes the gadget and
// then calls layoutDropDown(), because the list's place depends on that size. setDropDown() has to
// come before the items, since it resets lastItem_, which addItem() sets again.
constexpr const char* kSource = ".\\krf_gadget_spinner";
constexpr uint16_t kKeyEnter = 13, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr uint32_t kPenUp = 0, kPenDown = 1;
// The drop-down's frame and row margins take 4 pixels across and down.
constexpr int kDropMargin = 4;

bool hasText(const char16_t* text) { return text && text[0]; }
}  // namespace

CKRFGadgetSpinner::CKRFGadgetSpinner() : CKRFGadgetSpinner(nullptr) {}

CKRFGadgetSpinner::CKRFGadgetSpinner(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtSpinner");
  tabStop_ = 1;
}

CKRFGadgetSpinner::~CKRFGadgetSpinner() { removeAllItems(); }

KRStatus CKRFGadgetSpinner::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  const char16_t* caption = nullptr;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Button& b = tmpl->button;
    KRFCopyPieceFrames(b, images_, alphas_);
    font_ = b.font;
    minWidth_ = b.minWidth;
    lastItem_ = b.lastItem;
    caption = b.caption;
  }
  // The drop-down stays off until the owner asks for it.
  dropEnabled_ = dropOpen_ = 0;
  style_ = KRFDropDownStyle{};
  drop_ = KRRect{0, 0, 0, 0};
  dropTop_ = 0;
  rowWidth_ = rowHeight_ = rowAreaHeight_ = visibleRows_ = 0;
  dropBar_ = 0;
  bar_ = KRFScrollBar{};
  // dropEnabled_ is already 0 here, so the layoutDropDown() reached through this call returns at
  // once. Without a template the caption is null, which measure() takes as no text.
  setText(caption);
  layout();
  return 0;
}

// ---------------------------------------------------------------------------
// Items

KRStatus CKRFGadgetSpinner::addItem(const char16_t* text) {
  // A null text becomes an empty string, so the item still counts. The list takes over the copy
  // only when pushBack succeeds; until then it has to be freed here.
  char16_t* copy = KRFCopyText(text ? text : u"");
  if (!copy) return kKRErrNoMemory;
  if (!items_.pushBack(copy)) {
    delete[] copy;
    return kKRErrNoMemory;
  }
  lastItem_ = uint8_t(items_.count() - 1);
  // A longer text can widen the list and one more row can bring in the scroll bar, so the list is
  // laid out again after each append.
  layoutDropDown();
  return 0;
}

KRStatus CKRFGadgetSpinner::addItemResource(uint16_t id) {
  char16_t* text = KRFLoadCaption(resources_, id);
  if (!text) return 0;  // absent or empty
  KRStatus st = addItem(text);
  // addItem() keeps a copy of its own, so the loaded text is freed whether or not the append
  // worked.
  delete[] text;
  return st;
}

void CKRFGadgetSpinner::removeAllItems() {
  // The list holds untyped pointers, so the strings are deleted through their real type before
  // clear() drops the nodes that lead to them.
  for (KRFListNode* n = items_.begin(); n && n != items_.end(); n = n->next) delete[] static_cast<char16_t*>(n->value);
  items_.clear();
}

void CKRFGadgetSpinner::setDropDown(const KRFDropDownStyle& style) {
  // Runs before dropOpen_ is cleared, so that the area of a list that was open is redrawn as well.
  invalidateAll();
  dropEnabled_ = 1;
  dropOpen_ = 0;
  style_ = style;
  for (int i = 0; i < 4; ++i) bar_.images[i] = style.arrows[i];
  bar_.imageAlpha = style.arrowAlpha;
  bar_.trackColour = style.trackColour;
  bar_.trackAlpha = style.trackAlpha;
  bar_.thumbColour = style.thumbColour;
  bar_.thumbAlpha = style.thumbAlpha;
  lastItem_ = 0;
  dropTop_ = 0;
  visibleRows_ = 0;
  layoutDropDown();
}

// ---------------------------------------------------------------------------
// Value and text

void CKRFGadgetSpinner::setValue(uint32_t index) {
  // The index is kept even when it lies past the items, which is how a spinner without items
  // counts. setText() redraws by itself, so only the branch without a text has to do it here.
  value_ = index;
  if (index < items_.count()) setText(itemText(index));
  else invalidateAll();
}

void CKRFGadgetSpinner::setText(const char16_t* text) {
  // The text can change the gadget's size and the list's place, so the old area is marked before
  // the change and the new one after measure().
  invalidateAll();
  CKRFGadget::setText(text);
  measure();
  invalidateAll();
}

void CKRFGadgetSpinner::replaceText(const char16_t* token, const char16_t* replacement) {
  invalidateAll();
  CKRFGadget::replaceText(token, replacement);
  measure();
  invalidateAll();
}

void CKRFGadgetSpinner::post() {
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventSpinner;
  event.spinnerValue = uint8_t(value_);
  KRFPostEvent(this, &event);
}

void CKRFGadgetSpinner::stepDown() {
  invalidateAll();
  // With lastItem_ 4, value 3 goes to 2, 0 wraps to 4, and a value out of range such as 7 also
  // comes back to 4.
  setValue(value_ == 0 || value_ > lastItem_ ? lastItem_ : value_ - 1);
  invalidateAll();
  post();
}

void CKRFGadgetSpinner::stepUp() {
  invalidateAll();
  // With lastItem_ 4, value 3 goes to 4, while 4 and anything above it wrap to 0.
  setValue(value_ >= lastItem_ ? 0 : value_ + 1);
  invalidateAll();
  post();
}

// ---------------------------------------------------------------------------
// Layout

void CKRFGadgetSpinner::layout() {
  CKRFGadget::layout();
  measure();
}

void CKRFGadgetSpinner::measure() {
  int height = 0;
  int textWidth = 0;
  // Without a font or a font manager the text measures 0 by 0, and the left image alone gives the
  // height.
  if (font_ != 0xFFFF && fonts_) {
    height = fonts_->getLineHeight(font_);
    if (text_) textWidth = fonts_->getTextWidth(text_, font_);
  }
  int width = KRFPieceFrameWidth(graphics_, images_, hasText(text_), textWidth);
  height = std::max(height, KRFImageHeight(graphics_, images_[kLeft]));
  // The minimum applies before the padding: a content width of 80 with minWidth_ 100 and padding 3
  // gives a gadget 106 wide. 0xFFFF means no minimum.
  if (minWidth_ != 0xFFFF && width < minWidth_) width = minWidth_;
  rect_.width = int16_t(width + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  // Alignment needs the final width, so x comes after it; layoutDropDown() in turn reads x, y and
  // the width.
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
  layoutDropDown();
}

void CKRFGadgetSpinner::layoutDropDown() {
  if (!dropEnabled_) return;
  invalidateAll();
  int pw = parentHandler_ ? parentHandler_->clientRect().width : (graphics_ ? graphics_->getScreenWidth() : 0);
  int ph = parentHandler_ ? parentHandler_->clientRect().height : (graphics_ ? graphics_->getScreenHeight() : 0);
  const uint32_t count = items_.count();
  // Each layout starts again from the first row, and keepValueInView() at the end scrolls only as
  // far as the value needs.
  dropTop_ = 0;
  visibleRows_ = 0;
  rowPaddingX_ = rowPaddingY_ = kRowPadding;
  rowHeight_ = int16_t(fonts_ && font_ != 0xFFFF ? fonts_->getLineHeight(font_) : 0);
  int total = rowHeight_ * int(count);
  int widest = rect_.width;
  for (KRFListNode* n = items_.begin(); n && n != items_.end(); n = n->next)
    if (fonts_) widest = std::max(widest, fonts_->getTextWidth(static_cast<char16_t*>(n->value), font_) + kDropMargin);
  int height = std::min(total + kDropMargin, ph);
  visibleRows_ = int16_t(KRFTilesWithin(height - kDropMargin, rowHeight_));
  // The height is cut back to whole rows, so no row is drawn in part: 7 visible rows of 20 give 7
  // * 20 + 4 = 144, even when the parent has room for 160.
  height = visibleRows_ * rowHeight_ + kDropMargin;
  rowAreaHeight_ = int16_t(visibleRows_ * rowHeight_);
  int width = std::min(widest, pw);
  dropBar_ = uint32_t(visibleRows_) < count ? 1 : 0;
  if (dropBar_) {
    bar_.place(graphics_, width, height);
    // With a bar the rows end before its column; bar_.x is relative to the list's left edge, so it
    // serves as the width left for them.
    rowWidth_ = int16_t(bar_.x - kDropMargin);
  } else {
    bar_.x = bar_.upHeight = bar_.downTop = bar_.width = bar_.trackHeight = 0;
    bar_.release();
    rowWidth_ = int16_t(width - kDropMargin);
  }
  // Opens at the gadget's top left corner, moved left and up to fit.
  drop_ = KRRect{0, 0, int16_t(width), int16_t(height)};
  // The offset is relative to the gadget: at x 200, a list 150 wide in a parent 320 wide gets 320
  // - 150 - 200 = -30 and so starts at 170.
  if (rect_.x + width > pw) drop_.x = int16_t(pw - width - rect_.x);
  if (rect_.y + height > ph) drop_.y = int16_t(ph - height - rect_.y);
  keepValueInView();
  invalidateAll();
}

void CKRFGadgetSpinner::keepValueInView() {
  // Scrolls by the least that shows the value: with 5 visible rows and dropTop_ 0, value 7 gives 7
  // - 5 + 1 = 3, so rows 3 to 7 show. With no visible rows it does not scroll down.
  if (value_ < dropTop_) dropTop_ = uint16_t(value_);
  else if (visibleRows_ > 0 && value_ >= uint32_t(dropTop_) + uint32_t(visibleRows_))
    dropTop_ = uint16_t(value_ - uint32_t(visibleRows_) + 1);
}

KRRect CKRFGadgetSpinner::dropDownPlace() const {
  return KRRect{int16_t(rect_.x + drop_.x), int16_t(rect_.y + drop_.y), drop_.width, drop_.height};
}

void CKRFGadgetSpinner::invalidateAll() {
  invalidate();
  if (!dropEnabled_ || !dropOpen_ || !graphics_) return;
  // The graphics object is given the absolute place, whereas dropDownPlace() works in the parent's
  // coordinates, as the pen does.
  KRRect r = absoluteRect();
  graphics_->invalidateRect(r.x + drop_.x, r.y + drop_.y, drop_.width, drop_.height);
}

// ---------------------------------------------------------------------------
// Drawing

void CKRFGadgetSpinner::draw(const KRRect& rect, int alpha) {
  if (!graphics_) return;
  if (graphics_->isRectRecordDirty(rect)) {
    const bool anyPressed = pressed_[kLeft] || pressed_[kMiddle] || pressed_[kRight];
    // The left focused image decides for all three pieces, so a focused set needs its left image.
    // A pressed piece without a pressed image keeps the resting look.
    const bool focusLook = focused_ && images_[kFocused * 3 + kLeft] != 0xFFFF;
    const int rest = focusLook ? kFocused : kNormal;
    uint16_t pieces[3];
    int alphas[3];
    for (int z = 0; z < 3; ++z) {
      int version = anyPressed && pressed_[z] && images_[kPressed * 3 + z] != 0xFFFF ? kPressed : rest;
      pieces[z] = images_[version * 3 + z];
      alphas[z] = KRFAlphaAdd(alphas_[version], alpha);
    }
    KRFDrawPieceFrame(graphics_, fonts_, rect, padding_, pieces, alphas, text_, font_, alphas[kMiddle]);
  }
  if (dropEnabled_ && dropOpen_) drawDropDown(rect, alpha);
}

void CKRFGadgetSpinner::drawDropDown(const KRRect& rect, int alpha) {
  const KRRect box{int16_t(rect.x + drop_.x), int16_t(rect.y + drop_.y), drop_.width, drop_.height};
  if (!graphics_->isRectRecordDirty(box)) return;
  graphics_->fillRectRecord(box, style_.backgroundColour, 0, style_.backgroundAlpha);
  const int rowsTop = box.y + rowPaddingY_;
  // The highlight goes over the background and under the texts. The bar can scroll the value out
  // of view, and then no row is highlighted.
  if (value_ >= dropTop_ && value_ < uint32_t(dropTop_) + uint32_t(visibleRows_)) {
    int y = rowsTop + rowHeight_ * int(value_ - dropTop_);
    graphics_->fillRect(box.x + rowPaddingX_, y, rowWidth_, rowHeight_, focusColour_, 0, focusAlpha_);
  }
  graphics_->frameRectRecord(box, 1, style_.frameAlpha, style_.frameColour);
  if (fonts_) {
    for (int i = 0; i < visibleRows_; ++i) {
      const char16_t* text = itemText(uint32_t(dropTop_) + uint32_t(i));
      if (!text) break;
      fonts_->drawTextLine(text, box.x + rowPaddingX_, rowsTop + i * rowHeight_, rowWidth_, 1, font_, alpha);
    }
  }
  if (dropBar_) bar_.draw(graphics_, box.x, box.y, box.height, items_.count(), uint32_t(visibleRows_), dropTop_);
}

void CKRFGadgetSpinner::drawFocus(const KRRect& rect, int alpha) {
  if (images_[kFocused * 3 + kLeft] == 0xFFFF) CKRFGadget::drawFocus(rect, alpha);
}

// ---------------------------------------------------------------------------
// The drop-down

void CKRFGadgetSpinner::open() {
  // Kept for a tap outside the list, since moving through the rows overwrites value_.
  savedValue_ = uint16_t(value_);
  dropOpen_ = 1;
  keepValueInView();
  invalidateAll();
}

void CKRFGadgetSpinner::close() {
  // The list's area is marked only while dropOpen_ is set, so this call has to come before the
  // flag is cleared; otherwise the list would stay on the screen.
  invalidateAll();
  dropOpen_ = 0;
  bar_.release();
  invalidateAll();
}

void CKRFGadgetSpinner::confirm() {
  close();
  // Moving through the open list changed value_ but not the text, so the value is set once more to
  // bring the text into line.
  setValue(value_);
  // The form hears of it last, so nothing here runs after its answer.
  post();
}

// ---------------------------------------------------------------------------
// Input

int CKRFGadgetSpinner::handleKey(uint16_t key, uint8_t navigation) {
  if (dropOpen_) {
    // Marked up front, so the branches that only move value_ need no redraw of their own.
    invalidateAll();
    const uint32_t count = items_.count();
    if (key == kKeyEnter) {
      confirm();
    } else if (navigation && key == kKeyUp && count > 0) {
      // Wraps over the items themselves: with 5 items, 0 goes to 4, and so does a value past the
      // end.
      value_ = value_ == 0 || value_ >= count ? count - 1 : value_ - 1;
      keepValueInView();
    } else if (navigation && key == kKeyDown && count > 0) {
      value_ = value_ + 1 >= count ? 0 : value_ + 1;
      keepValueInView();
    }
    return 1;  // an open drop-down takes every key
  }
  if (navigation && key == kKeyLeft) {
    stepDown();
    return 1;
  }
  if (navigation && key == kKeyRight) {
    stepUp();
    return 1;
  }
  if (key == kKeyEnter) {
    // Enter works without the navigation flag, which the arrow keys need.
    if (dropEnabled_) open();
    else stepUp();
    return 1;
  }
  return 2;
}

int CKRFGadgetSpinner::zoneAt(int16_t x, int16_t y) const {
  if (y < rect_.y || y > rect_.y + rect_.height) return -1;
  // The edges belong to the arrows: with x 10, width 100 and images 20 wide, left is 30 and right
  // is 90, so 10 to 30 is the left arrow, 31 to 89 the middle and 90 to 110 the right arrow.
  const int left = rect_.x + KRFImageWidth(graphics_, images_[kLeft]);
  const int right = rect_.x + rect_.width - KRFImageWidth(graphics_, images_[kRight]);
  if (x >= rect_.x && x <= left) return kLeft;
  if (x >= right && x <= rect_.x + rect_.width) return kRight;
  if (x > left && x < right) return kMiddle;
  return -1;
}

void CKRFGadgetSpinner::releaseZones() {
  if (!pressed_[kLeft] && !pressed_[kMiddle] && !pressed_[kRight]) return;
  pressed_[kLeft] = pressed_[kMiddle] = pressed_[kRight] = 0;
  invalidateAll();
}

int CKRFGadgetSpinner::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (dropOpen_) {
    const KRRect box = dropDownPlace();
    // The list's outermost edge counts as outside. Any pen event out there is taken, so nothing
    // else reacts while the list is open, but only a release closes it.
    const bool inside = x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height;
    if (!inside) {
      // A tap elsewhere cancels: the value from before the drop-down comes back.
      if (kind == kPenUp) {
        close();
        setValue(savedValue_);
      }
      return 1;
    }
    invalidateAll();
    const uint32_t count = items_.count();
    if (dropBar_ && x >= box.x + bar_.x) {
      bar_.handlePen(kind, y - box.y, count, uint32_t(visibleRows_), &dropTop_);
      return 1;
    }
    if (count == 0) return 1;
    // The rows start below the top margin; the margin under the last row
    // and any room below the items belong to the last item.
    int offset = std::max(0, y - box.y - rowPaddingY_);
    uint32_t row = uint32_t(dropTop_) + uint32_t(KRFTilesWithin(offset, rowHeight_));
    value_ = std::min(row, count - 1);
    // While the pen is down the highlight follows it; only the release settles the value and
    // reports it.
    if (kind == kPenUp) confirm();
    return 1;
  }
  const int zone = zoneAt(x, y);
  // images_[zone] is the normal image of that zone, so a zone without one cannot be pressed.
  if (kind == kPenDown && zone >= 0 && images_[zone] != 0xFFFF) {
    pressed_[kLeft] = pressed_[kMiddle] = pressed_[kRight] = 0;
    pressed_[zone] = 1;
    invalidateAll();
    return 1;
  }
  // A zone acts only when the pen is released in the zone it was pressed in. Released elsewhere,
  // the press is dropped by releaseZones() and nothing steps.
  if (kind == kPenUp && zone >= 0 && pressed_[zone]) {
    pressed_[zone] = 0;
    invalidateAll();
    if (zone == kLeft) {
      stepDown();
    } else if (zone == kRight) {
      stepUp();
    } else if (dropEnabled_) {
      open();
      if (rootHandler_) rootHandler_->setFocus(uint16_t(id_));
    } else {
      stepUp();
    }
    return 1;
  }
  if (kind == kPenUp) releaseZones();
  return 2;
}

// ---------------------------------------------------------------------------
// State

int16_t CKRFGadgetSpinner::serialise(KRStream* stream) {
  // The minimum width comes first, so that when reading it is already in place as setText()
  // measures the new text.
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseWord(stream, minWidth_, 1));
  if (st < 0) return st;
  uint16_t length = 0;
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseTextLength(stream, text_, &length, 1))) < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseByte(stream, lastItem_, 1))) < 0) return st;
  auto set = [](void* spinner, const char16_t* text) { static_cast<CKRFGadgetSpinner*>(spinner)->setText(text); };
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseTextChars(stream, text_, length, set, this, 1))) < 0)
    return st;
  return CKRFGadget::serialise(stream);
}
