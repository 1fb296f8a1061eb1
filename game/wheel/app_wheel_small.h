// The small wheel: the same disc seen flat from a low angle (an ellipse as
// wide as the horizontal radius and as tall as the vertical one), painted
// with the plain wheel's colours. Its strip is plane 3.
#pragma once

#include "game/wheel/app_wheel.h"

inline constexpr int kAppSmallWheelPlane = 3;

class CAppSmallWheel : public CAppWheel {
 public:
  // radius is the horizontal radius; verticalRadius and rimRows are used,
  // stripWidth is not (the strip is the vertical circumference).
  CAppSmallWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry);

  void prepareMapping(int finish) override;
  // A band of each wedge's plain colour with green below the rim.
  int buildStrip(int plane, int layout) override;
  KRStatus render(int plane, const KRRect& destination, int angle) override;

  int32_t verticalRadius16() const { return verticalRadius16_; }
  int16_t rimRows() const { return rimRows_; }

 private:
  int32_t verticalRadius16_ = 0;
  int16_t rimRows_ = 0;
};
