// The game screen's push button (buy a vowel, spin, solve, use the prize):
// the framework's button drawn and handled as it is, but of one fixed width
// whatever its caption.
#pragma once

#include <cstdint>

#include "game/gadgets/app_gadget_gamebutton.h"

class CAppGadgetMyButton : public CAppGadgetGameButton {
 public:
  CAppGadgetMyButton();
  explicit CAppGadgetMyButton(CKRFObject* parent);

  // Moves the button sideways and lays it out again.
  void moveBy(int16_t dx);

 protected:
  // The fixed width and the larger of the line height and the left cap's
  // height, both with the padding.
  void measureSize() override;
};
