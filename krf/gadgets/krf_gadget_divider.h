// A horizontal bar across the whole width of its parent handler: a left cap,
// a tiled middle and a right cap.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetDivider : public CKRFGadget {
 public:
  CKRFGadgetDivider();
  explicit CKRFGadgetDivider(CKRFObject* parent);

  void draw(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void layout() override;
  void setValue(uint32_t) override {}
  void setText(const char16_t*) override {}
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  uint16_t image(int piece) const { return images_[piece]; }
  uint8_t alpha() const { return alpha_; }

 protected:
  uint16_t images_[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // left cap, middle, right cap
  uint8_t alpha_ = 255;
};
