// The slider.
#include "krf/gadgets/krf_gadget_sliderbar.h"

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_sliderbar";
constexpr uint16_t kKeyLeft = 37, kKeyRight = 39;
}  // namespace

CKRFGadgetSliderbar::CKRFGadgetSliderbar() : CKRFGadgetSliderbar(nullptr) {}

CKRFGadgetSliderbar::CKRFGadgetSliderbar(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtSdrbr");
  tabStop_ = 1;
}

// The images must be stored before layout(), since measure() takes the gadget's size from them.
// With a null tmpl the fields stay as they were and the layout still runs.
KRStatus CKRFGadgetSliderbar::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Slider& s = tmpl->slider;
    track_ = s.track;
    trackAlpha_ = s.trackAlpha;
    focusedTrack_ = s.focusedTrack;
    focusedTrackAlpha_ = s.focusedTrackAlpha;
    thumb_ = s.thumb;
    keyStep_ = s.keyStep;
  }
  layout();
  return 0;
}

void CKRFGadgetSliderbar::layout() {
  CKRFGadget::layout();
  measure();
}

void CKRFGadgetSliderbar::measure() {
  int trackHeight = KRFImageHeight(graphics_, track_);
  int thumbHeight = KRFImageHeight(graphics_, thumb_);
  // The thumb is centred on the value's position, so at either end half of it sticks out past the
  // track. A track of 200 and a thumb of 20 therefore need 220, plus padding.
  rect_.width = int16_t(KRFImageWidth(graphics_, track_) + KRFImageWidth(graphics_, thumb_) + 2 * padding_);
  rect_.height = int16_t((trackHeight > thumbHeight ? trackHeight : thumbHeight) + 2 * padding_);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

// Centres the track as draw() does, so that a pen position maps to the place where the thumb is
// drawn. It measures the plain track image, even while the focused one is showing.
int CKRFGadgetSliderbar::trackLeft(int x) const { return x + (rect_.width - KRFImageWidth(graphics_, track_)) / 2; }

void CKRFGadgetSliderbar::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  bool focusedSet = focused_ && focusedTrack_ != kKRFNoImage;
  uint16_t track = focusedSet ? focusedTrack_ : track_;
  int a = KRFAlphaAdd(focusedSet ? focusedTrackAlpha_ : trackAlpha_, alpha);
  int trackWidth = KRFImageWidth(graphics_, track);
  int tx = rect.x + (rect.width - trackWidth) / 2;
  int ty = rect.y + (rect.height - KRFImageHeight(graphics_, track)) / 2;
  graphics_->drawImage(track, tx, ty, 0, a);
  // The value sets the thumb's centre, not its left edge: half of kMaxValue on a track of 200 puts
  // the centre 100 pixels in.
  int thumbX = tx + int(value_) * trackWidth / kMaxValue - KRFImageWidth(graphics_, thumb_) / 2;
  int thumbY = rect.y + (rect.height - KRFImageHeight(graphics_, thumb_)) / 2;
  graphics_->drawImage(thumb_, thumbX, thumbY, 0, a);
}

// When there is a focused track image, draw() already shows the focus with it, so the base class's
// focus drawing is used only without one.
void CKRFGadgetSliderbar::drawFocus(const KRRect& rect, int alpha) {
  if (focusedTrack_ == kKRFNoImage) CKRFGadget::drawFocus(rect, alpha);
}

void CKRFGadgetSliderbar::setValue(uint32_t value) {
  // Read as signed so that callers can pass a result below zero: value 3 less a step of 5 arrives
  // as a huge unsigned number, becomes -2 again here and is held to 0. No event is sent from here;
  // the input handlers do that themselves.
  int32_t v = int32_t(value);
  if (v < 0) v = 0;
  if (v > kMaxValue) v = kMaxValue;
  value_ = uint32_t(v);
  invalidate();
}

int CKRFGadgetSliderbar::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (kind > 2) return 2;
  if (x < rect_.x || x > rect_.x + rect_.width || y < rect_.y || y > rect_.y + rect_.height) return 2;
  // Without a track there is nothing to map the pen onto.
  int trackWidth = KRFImageWidth(graphics_, track_);
  if (trackWidth < 1) return 2;
  // A pen in the margin beside the track gives a negative or too large result, which setValue()
  // holds to the nearest end. On a track of 200, a pen 50 pixels in gives a quarter of kMaxValue.
  setValue(uint32_t((x - trackLeft(rect_.x)) * kMaxValue / trackWidth));
  notifyChanged();
  return 1;
}

// A handled key returns 1 and posts an event even when the value is already at its end and stays
// the same.
int CKRFGadgetSliderbar::handleKey(uint16_t key, uint8_t navigation) {
  if (!navigation || (key != kKeyLeft && key != kKeyRight)) return 2;
  int step = key == kKeyLeft ? -int(keyStep_) : int(keyStep_);
  setValue(uint32_t(int(value_) + step));
  notifyChanged();
  return 1;
}

void CKRFGadgetSliderbar::notifyChanged() {
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventSlider;
  event.sliderValue = uint8_t(value_);
  KRFPostEvent(this, &event);
}

// The value comes before the base class's data, so writing and reading must both keep this order.
// If it fails, the base part is not processed. Loading changes the value without posting a slider
// event.
int16_t CKRFGadgetSliderbar::serialise(KRStream* stream) {
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, value_, 1));
  if (st < 0) return st;
  if (KRStreamDirection(stream) == 1) setValue(value_);  // a stored value out of range is held to it
  return CKRFGadget::serialise(stream);
}
