// The slider: a thumb over a track, with a value from 0 to 100 that the pen
// sets from its place on the track and the left and right arrows step.
// Every change by the user reports event 2 with the value.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetSliderbar : public CKRFGadget {
 public:
  static constexpr int kMaxValue = 100;

  CKRFGadgetSliderbar();
  explicit CKRFGadgetSliderbar(CKRFObject* parent);

  // The value (u32), then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  // Clamped to 0..100 (the value is read as signed); no event.
  void setValue(uint32_t value) override;
  void setText(const char16_t*) override {}
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  void measure();
  // Reports event 2 with the value.
  void notifyChanged();

  uint16_t track() const { return track_; }
  uint16_t focusedTrack() const { return focusedTrack_; }
  uint16_t thumb() const { return thumb_; }
  uint8_t keyStep() const { return keyStep_; }

 protected:
  // The track's left edge in the coordinates of the given rectangle's
  // owner: x + (width - track width) / 2.
  int trackLeft(int x) const;

  uint16_t track_ = 0xFFFF;
  uint16_t focusedTrack_ = 0xFFFF;
  uint16_t thumb_ = 0xFFFF;
  uint8_t trackAlpha_ = 255;
  uint8_t focusedTrackAlpha_ = 255;
  uint8_t keyStep_ = 25;
};
