// A picture: one image centred in the gadget's rectangle. The value is the
// image id.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetGraphic : public CKRFGadget {
 public:
  CKRFGadgetGraphic();
  explicit CKRFGadgetGraphic(CKRFObject* parent);

  // The image id (u32), then the visible flag.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void layout() override;
  // A new image id: laid out again and redrawn.
  void setValue(uint32_t imageId) override;
  void setText(const char16_t*) override {}
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  uint16_t image() const { return uint16_t(value_); }
  uint8_t alpha() const { return alpha_; }

 protected:
  uint16_t requestedWidth_ = 0xFFFF;
  uint16_t requestedHeight_ = 0xFFFF;
  uint8_t alpha_ = 255;
};
