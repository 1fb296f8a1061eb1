// The push button: a caption over a three-piece frame (left cap, tiled
// middle, right cap) in a normal, a pressed and a focused version. A tap
// released inside, or Enter while focused, reports event 1 to the form.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetButton : public CKRFGadget {
 public:
  // Frame pieces and frame versions.
  enum : int { kLeft = 0, kMiddle = 1, kRight = 2 };
  enum : int { kNormal = 0, kPressed = 1, kFocused = 2 };
  // The own alpha a disabled button draws at.
  static constexpr int kDisabledAlpha = 100;

  CKRFGadgetButton();
  explicit CKRFGadgetButton(CKRFObject* parent);

  // The minimum width, then the caption (length with terminator, 0 for
  // none, and its characters), then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  int isEnabled() override { return enabled_; }
  // A string resource id: the caption becomes that string (none when the
  // id has no string). The value field is not changed.
  void setValue(uint32_t stringId) override;
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }
  void setFont(uint16_t font) override;

  // The size from the caption and the normal frame, then the position.
  void measure();
  // Reports event 1 (nothing while disabled).
  void press();

  // Owners enable and disable the button directly; the button is redrawn.
  void setEnabled(int flag);
  bool isPressed() const { return pressed_ != 0; }
  uint16_t image(int frame, int piece) const { return images_[frame * 3 + piece]; }
  uint8_t frameAlpha(int frame) const { return alphas_[frame]; }
  uint16_t font() const { return font_; }
  uint16_t minWidth() const { return minWidth_; }

 protected:
  // The frame drawn now and its own alpha.
  int chosenFrame() const;
  bool inside(int16_t x, int16_t y) const;

  uint8_t pressed_ = 0;
  uint16_t images_[9] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t alphas_[3] = {255, 255, 255};
  uint16_t font_ = 0xFFFF;
  uint16_t minWidth_ = 0xFFFF;
  uint8_t enabled_ = 1;
};
