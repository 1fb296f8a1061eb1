// The check box and the radio button: a box image beside a word-wrapped
// caption. An independent box (group 0xFFFF) flips between 0 and 1; a member
// of a radio group is selected among the group's members. The slide style
// shows a strip sliding under a frame, which the pen can drag and which
// animates to its new end over 20 ticks. Every change reports event 4.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_lines.h"

class CKRFGadgetCheckbox : public CKRFGadget {
 public:
  static constexpr uint8_t kFlagSlide = 0x01;
  // Ticks a strip takes over its whole travel.
  static constexpr int kSlideTicks = 20;
  // How far the pen moves before a drag starts, and how near a release
  // must stay to count as a tap.
  static constexpr int kDragSlop = 5;
  static constexpr uint16_t kNoPoint = 0xFFFF;

  CKRFGadgetCheckbox();
  explicit CKRFGadgetCheckbox(CKRFObject* parent);
  ~CKRFGadgetCheckbox() override;

  // The value (u32), the caption, then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  // The slide animation.
  void update() override;
  void layout() override;
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }
  // Stored only: the font takes effect at the next layout.
  void setFont(uint16_t font) override { font_ = font; }

  // Box and caption places and the line buffer.
  void measure();
  // An independent box flips (starting the slide); a radio member is
  // selected in its group. Reports event 4.
  void toggle();

  bool isSlide() const { return (flags_ & kFlagSlide) != 0; }
  bool isPressed() const { return pressed_ != 0; }
  bool isDragging() const { return dragging_ != 0; }
  int16_t travel() const { return travel_; }
  int16_t timeLeft() const { return timeLeft_; }
  int16_t knobOffset() const { return knobOffset_; }
  uint16_t font() const { return font_; }
  int16_t spacing() const { return spacing_; }
  KRRect textRect() const { return KRRect{textX_, textY_, textWidth_, textHeight_}; }
  int16_t boxX() const { return boxX_; }
  int16_t boxY() const { return boxY_; }
  uint16_t lineCapacity() const { return lines_.capacity(); }

 protected:
  bool inside(int16_t x, int16_t y) const;
  // Frame width less strip width (negative for a wider strip).
  int slideTravel() const;
  // Starts the strip sliding back to the end of the current value.
  void slideBack();
  void resetIdle();

  uint8_t pressed_ = 0;
  uint8_t dragging_ = 0;
  int16_t travel_ = 0;
  int16_t timeLeft_ = 0;
  int16_t knobOffset_ = 0;
  uint16_t downX_ = kNoPoint;
  uint16_t downY_ = kNoPoint;
  uint16_t textWidthRequest_ = 0xFFFF;
  uint16_t heightRequest_ = 0xFFFF;
  uint16_t images_[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // image 0, 1; focused 0, 1
  uint8_t alpha_ = 255;
  uint8_t focusedAlpha_ = 255;
  uint16_t font_ = 0xFFFF;
  int16_t spacing_ = 0;
  int16_t textX_ = 0;
  int16_t textY_ = 0;
  int16_t textWidth_ = 0;
  int16_t textHeight_ = 0;
  int16_t boxX_ = 0;
  int16_t boxY_ = 0;
  uint8_t flags_ = 0;
  KRFLineBuffer lines_;
  // What the caption was wrapped with at the last measure: drawing breaks
  // its lines by the same width and font.
  int16_t wrapWidth_ = 0;
  uint16_t wrapFont_ = 0xFFFF;
};
