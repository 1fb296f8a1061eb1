// The playing wheel, seen from the front with only its upper part in view
// and the pointer at the top. Its strip (plane 2) holds the pictures of the
// current layout's wedges; it knows every wedge's value.
#pragma once

#include "game/wheel/app_wheel.h"

inline constexpr int kAppBigWheelPlane = 2;

class CAppBigWheel : public CAppWheel {
 public:
  // radius and stripWidth are the geometry's.
  CAppBigWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry);

  void prepareMapping(int finish) override;
  // Paints the layout's pictures (layout 4 over its colours) and sets the
  // flags of the specials the layout brings: layout 1 the prize and keep
  // turn, layout 2 the jackpot, layout 3 the mystery (the jackpot cleared).
  int buildStrip(int plane, int layout) override;
  KRStatus render(int plane, const KRRect& destination, int angle) override;
  void replaceWedge(int k) override;
  // The value of the wedge at the pointer for the angle; with nudge set a
  // pointer still bent by the next peg shows the wedge after.
  uint32_t wedgeValueAt(int angle, int nudge) override;
};
