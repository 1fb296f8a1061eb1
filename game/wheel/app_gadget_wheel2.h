// The small wheel's gadget (tag "gdtWhlS"): the small wheel model at the
// current angle under an animated overlay, spun like the playing wheel.
#pragma once

#include "game/wheel/app_gadget_wheel.h"

class CAppGadgetSmallWheel : public CAppGadgetWheel {
 public:
  CAppGadgetSmallWheel();
  explicit CAppGadgetSmallWheel(CKRFObject* parent);
  static CKRFObject* make();

  void draw(const KRRect& rect, int alpha) override;
  // The playing wheel's create with the small wheel; its strip is built and
  // its mapping completed at once.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  // The overlay moves on a frame while spinning, then the spin and blink.
  void update() override;

  uint8_t overlayFrame() const { return overlay_; }

 protected:
  // The disc at its angle and the overlay's frame.
  Picture picture() const override;

 private:
  uint8_t overlay_ = 0;
  uint32_t counter_ = 0;
};
