// The check box, the radio button and the sliding switch.
#include "krf/gadgets/krf_gadget_checkbox.h"

#include <cstdlib>

#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
// Runs a captioned box that is a check box, a radio member or a sliding switch, depending on
// groupId_ and flags_. measure places box and caption and keeps the wrap width and font that draw
// needs later. Taps, completed drags and Enter go through toggle, which updates the value and
// tells the form. For an independent switch the value changes at once and only the strip lags:
// knobOffset_ holds its distance from the rest position, and update runs that down to 0 with
// timeLeft_.
constexpr const char* kSource = ".\\krf_gadget_checkbox";
constexpr uint16_t kKeyEnter = 13;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

CKRFGadgetCheckbox::CKRFGadgetCheckbox() : CKRFGadgetCheckbox(nullptr) {}

CKRFGadgetCheckbox::CKRFGadgetCheckbox(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtChkBox");
  tabStop_ = 1;
}

CKRFGadgetCheckbox::~CKRFGadgetCheckbox() = default;

KRStatus CKRFGadgetCheckbox::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  const char16_t* caption = nullptr;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Checkbox& c = tmpl->checkbox;
    caption = c.caption;
    groupId_ = c.group;
    images_[0] = c.images[0];
    images_[1] = c.images[1];
    alpha_ = c.alpha;
    images_[2] = c.focusedImages[0];
    images_[3] = c.focusedImages[1];
    focusedAlpha_ = c.focusedAlpha;
    spacing_ = c.spacing;
    textWidthRequest_ = c.textWidth;
    heightRequest_ = c.height;
    font_ = c.font;
    flags_ = c.flags;
  }
  downX_ = downY_ = kNoPoint;
  travel_ = timeLeft_ = knobOffset_ = 0;
  pressed_ = dragging_ = 0;
  CKRFGadget::setText(caption);
  layout();
  return 0;
}

void CKRFGadgetCheckbox::layout() {
  CKRFGadget::layout();
  measure();
}

void CKRFGadgetCheckbox::measure() {
  // The old rectangle is marked dirty before it changes and the new one at the end, so a shrinking
  // box leaves no remains on screen.
  invalidate();
  int boxWidth = KRFImageWidth(graphics_, images_[0]);
  int boxHeight = KRFImageHeight(graphics_, images_[0]);
  int width = boxWidth;
  int height = heightRequest_ != 0xFFFF ? heightRequest_ : boxHeight;
  boxX_ = padding_;
  textWidth_ = textHeight_ = 0;
  lines_.release();
  // setFont changes font_ without measuring, so the font measured with is kept apart for draw.
  wrapFont_ = font_;
  wrapWidth_ = 0;
  if (text_ && text_[0] && fonts_) {
    int available = textWidthRequest_;
    if (textWidthRequest_ == 0xFFFF) {
      int parentWidth = parentHandler_ ? parentHandler_->clientRect().width : (graphics_ ? graphics_->getScreenWidth() : 0);
      int anchorX = xAnchor_.position;
      // A centred box gets the room on its nearer side, not twice it.
      if (alignment_ == 2 || (alignment_ == 1 && anchorX < parentWidth / 2)) available = anchorX;
      else available = parentWidth - anchorX;
    }
    // A text width from the template also has to hold the box and the spacing. Left-aligned at 100
    // in a parent 320 wide, a box of 20 and a spacing of 5 leave 220 − 25 = 195 for the lines;
    // right-aligned at the same anchor they leave 75.
    available -= boxWidth + spacing_;
    wrapWidth_ = int16_t(clampInt(available, INT16_MIN, INT16_MAX));
    uint16_t longest = 0;
    KRRect size{};
    fonts_->measureTextBlock(text_, wrapWidth_, font_, &longest, nullptr, &size);
    textWidth_ = size.width;
    textHeight_ = size.height;
    if (heightRequest_ != 0xFFFF && textHeight_ > heightRequest_) textHeight_ = int16_t(heightRequest_);
    if (textHeight_ > height) height = textHeight_;
    textX_ = int16_t(boxWidth + boxX_ + spacing_);
    width = boxWidth + textWidth_ + spacing_;
    lines_.allocate(longest);
  }
  rect_.width = int16_t(width + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  boxY_ = int16_t((rect_.height - boxHeight) / 2);
  textY_ = int16_t((rect_.height - textHeight_) / 2);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
  invalidate();
}

void CKRFGadgetCheckbox::draw(const KRRect& rect, int alpha) {
  if (!graphics_) return;
  bool focusedSet = focused_ && images_[2] != kKRFNoImage;
  uint16_t image0 = images_[focusedSet ? 2 : 0];
  uint16_t image1 = images_[focusedSet ? 3 : 1];
  int a = KRFAlphaAdd(focusedSet ? focusedAlpha_ : alpha_, alpha);
  int boxX = rect.x + boxX_;
  int boxY = rect.y + boxY_;
  if (!isSlide()) {
    uint16_t image = value_ != 0 ? image1 : image0;
    if (graphics_->isRectDirty(boxX, boxY, KRFImageWidth(graphics_, image), KRFImageHeight(graphics_, image)))
      graphics_->drawImage(image, boxX, boxY, 0, a);
  } else {
    int frameWidth = KRFImageWidth(graphics_, image0);
    int frameHeight = KRFImageHeight(graphics_, image0);
    // At value 1 the strip rests with its left edge on the frame's, at value 0 with its right edge
    // on the frame's: a frame of 40 and a strip of 60 give 0 and −20.
    int stripX = boxX + knobOffset_ + (value_ == 0 ? frameWidth - KRFImageWidth(graphics_, image1) : 0);
    if (graphics_->isRectDirty(boxX, boxY, frameWidth, frameHeight)) {
      graphics_->flip();
      // A strip wider than the frame would stick out, so it is clipped to the frame, whose image
      // then goes on top. The clip has to be reset before the caption is drawn beside it.
      graphics_->setClipRect(boxX, boxY, frameWidth, frameHeight);
      graphics_->drawImage(image1, stripX, boxY, 0, a);
      graphics_->drawImage(image0, boxX, boxY, 0, a);
      graphics_->flip();
      graphics_->resetClipRect();
    }
  }
  // The lines break as they did when measured: same width, same font.
  KRFCaptionPlace place;
  place.x = rect.x + textX_;
  place.y = rect.y + textY_;
  place.width = textWidth_;
  place.bottom = rect.y + rect.height;
  place.wrapWidth = wrapWidth_;
  place.font = wrapFont_;
  place.alpha = a;
  KRFDrawCaption(fonts_, text_, lines_, place);
}

void CKRFGadgetCheckbox::drawFocus(const KRRect& rect, int alpha) {
  if (images_[2] == kKRFNoImage) CKRFGadget::drawFocus(rect, alpha);
}

// All four edges count as inside: x 10 with width 20 accepts 10 to 30.
bool CKRFGadgetCheckbox::inside(int16_t x, int16_t y) const {
  return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

int CKRFGadgetCheckbox::slideTravel() const {
  return KRFImageWidth(graphics_, images_[0]) - KRFImageWidth(graphics_, images_[1]);
}

void CKRFGadgetCheckbox::resetIdle() {
  if (application_) application_->resetIdleFrames();
}

void CKRFGadgetCheckbox::toggle() {
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventCheckbox;
  event.checkboxGroup = groupId_;
  CKRFGadgetHandler* handler = parentHandler_ ? parentHandler_ : rootHandler_;
  if (groupId_ == 0xFFFF) {
    bool turningOn = value_ != 1;
    if (isSlide()) {
      // The strip keeps its place on screen: its offset is measured from
      // the rest position of the new value.
      int t = slideTravel();
      travel_ = int16_t(turningOn ? t : -t);
      // With a frame of 40 and a strip of 60 dragged 12 from off, turning on makes travel_ −20 and
      // knobOffset_ −8: the strip stays at −8, and timeLeft_ becomes 20 * −8 / −20 = 8 ticks. A
      // tap in mid-slide reverses from the strip's current place in the same way.
      knobOffset_ = int16_t(knobOffset_ + travel_);
      timeLeft_ = travel_ ? int16_t(clampInt(kSlideTicks * knobOffset_ / travel_, 0, kSlideTicks)) : 0;
      if (timeLeft_ == 0) travel_ = knobOffset_ = 0;
    }
    value_ = turningOn ? 1 : 0;
  } else {
    if (value_ != 0) {
      // Already selected: nothing changes, the form hears of the tap.
      event.checkboxValue = uint8_t(value_);
      if (handler) handler->postGadgetEvent(&event);
      return;
    }
    if (rootHandler_) rootHandler_->selectInGroup(groupId_, id_);
    else value_ = 1;
  }
  invalidate();
  event.checkboxValue = uint8_t(value_);
  if (handler) handler->postGadgetEvent(&event);
}

// The value stays and no event goes out. A strip dragged 12 of its 20 pixels from off takes 12
// ticks to return.
void CKRFGadgetCheckbox::slideBack() {
  int t = slideTravel();
  travel_ = int16_t(value_ == 0 ? -t : t);
  timeLeft_ = travel_ ? int16_t(clampInt(kSlideTicks * knobOffset_ / travel_, 0, kSlideTicks)) : 0;
  if (timeLeft_ == 0) travel_ = knobOffset_ = 0;
  invalidate();
}

void CKRFGadgetCheckbox::update() {
  // While the pen is down the strip belongs to handlePen; a slide moves on only once pressed_ is
  // cleared.
  if (pressed_ || !isSlide() || timeLeft_ <= 0) return;
  resetIdle();
  invalidate();
  uint32_t ticks = 0;
  if (application_ && application_->metrics()) ticks = application_->metrics()->getFrameTicks(0, 100);
  timeLeft_ = int16_t(timeLeft_ - int(ticks));
  if (timeLeft_ > 0) {
    // The offset is worked out afresh from the time left, so rounding does not add up: a travel of
    // −20 with 7 ticks left gives −7.
    knobOffset_ = int16_t(travel_ * timeLeft_ / kSlideTicks);
  } else {
    travel_ = timeLeft_ = knobOffset_ = 0;
  }
}

int CKRFGadgetCheckbox::handlePen(uint32_t kind, int16_t x, int16_t y) {
  bool in = inside(x, y);
  if (kind == 1 && in) {
    pressed_ = 1;
    if (isSlide()) {
      downX_ = uint16_t(x);
      downY_ = uint16_t(y);
      resetIdle();
    }
    return 1;
  }
  if (!isSlide()) {
    // A plain box claims each pen event inside it. Leaving it falls through to the end, which
    // drops the press, so coming back does not toggle.
    if (in) {
      if (kind == 0 && pressed_) {
        pressed_ = 0;
        toggle();
      }
      return 1;
    }
  } else if (pressed_ && (kind == 2 || kind == 0)) {
    // A pressed switch keeps following the pen outside its rectangle, as no inside test is made
    // here.
    int frameWidth = KRFImageWidth(graphics_, images_[0]);
    int left = rect_.x + boxX_;
    // The cast restores the sign: −3 is stored as 65533.
    int downX = int16_t(downX_);
    int downY = int16_t(downY_);
    int dx = std::abs(x - downX);
    int dy = std::abs(y - downY);
    if (kind == 2) {
      int half = left + frameWidth / 2;
      // A drag has to begin on the half that belongs to the current value: a frame at 10 with
      // width 40 takes 10 to 30 for off and 30 to 50 for on.
      bool grabbed = value_ == 0 ? (downX >= left && downX <= half) : (downX >= half && downX <= left + frameWidth);
      resetIdle();
      if (!dragging_ && (dx > kDragSlop || dy > kDragSlop) && grabbed) dragging_ = 1;
      if (!dragging_) return 2;
      int reach = std::abs(slideTravel());
      int offset = x - downX;
      // Movement counts only towards the other end: with a reach of 20, a pen 35 to the right from
      // off stops at 20.
      knobOffset_ = int16_t(value_ == 0 ? clampInt(offset, 0, reach) : clampInt(offset, -reach, 0));
      invalidate();
      return 1;
    }
    if (!dragging_) {
      // The press must have landed across the frame's width, so a tap on a switch's caption
      // changes nothing.
      if (dx <= kDragSlop && dy <= kDragSlop && downX >= left && downX <= left + frameWidth) toggle();
    } else {
      int middle = left + frameWidth / 2;
      // A release on the current value's side, or exactly in the middle, keeps the value.
      if ((value_ != 0 && x >= middle) || (value_ == 0 && x <= middle)) slideBack();
      else toggle();
    }
    dragging_ = 0;
    pressed_ = 0;
    downX_ = downY_ = kNoPoint;
    resetIdle();
    return 1;
  }
  if (pressed_) {
    pressed_ = 0;
    dragging_ = 0;
  }
  return 2;
}

int CKRFGadgetCheckbox::handleKey(uint16_t key, uint8_t navigation) {
  if (key != kKeyEnter || !navigation) return 2;
  toggle();
  return 1;
}

void CKRFGadgetCheckbox::setText(const char16_t* text) {
  KRFRemeasure(this, [&] { CKRFGadget::setText(text); });
}

void CKRFGadgetCheckbox::replaceText(const char16_t* token, const char16_t* replacement) {
  KRFRemeasure(this, [&] { CKRFGadget::replaceText(token, replacement); });
}

int16_t CKRFGadgetCheckbox::serialise(KRStream* stream) {
  // Value, caption and visible flag must keep this order, or existing streams are misread.
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, value_, 1));
  if (st < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseCaption(stream, this, 1))) < 0) return st;
  return CKRFGadget::serialise(stream);
}
