// The small wheel.
#include "game/wheel/app_wheel_small.h"

#include <algorithm>

#include "game/wheel/app_wheel_table.h"
#include "krf/graphics/krf_graphics.h"

CAppSmallWheel::CAppSmallWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry)
    : CAppWheel(parent, graphics, geometry) {
  radius16_ = int32_t(geometry.radius) * 16;
  verticalRadius16_ = int32_t(geometry.verticalRadius) * 16;
  stripRadius_ = geometry.verticalRadius;
  // 2 pi per pixel of radius, rounded toward zero to whole pixels, so the
  // strip's plane holds every point the renderer samples.
  stripWidth16_ = std::max(0, int32_t(double(geometry.verticalRadius) * 6.283185307)) * 16;
  rimRows_ = geometry.rimRows;
}

void CAppSmallWheel::prepareMapping(int finish) {
  mapRows(finish, verticalRadius16_, verticalRadius16_, radius16_);
}

int CAppSmallWheel::buildStrip(int plane, int layout) {
  (void)plane;
  layout_ = uint16_t(layout);
  if (beginStrip(kAppSmallWheelPlane) && graphics_) {
    int width = stripWidth(), height = stripHeight();
    // Bands from k x width / 24 to (k + 1) x width / 24, so that they cover
    // the strip whatever its width.
    for (int k = 0; k < kAppWheelWedges; ++k) {
      const AppWedge& w = AppWedgeAt(kAppWheelLayoutPlain, k);
      int x0 = k * width / kAppWheelWedges, x1 = (k + 1) * width / kAppWheelWedges;
      if (x1 > x0)
        graphics_->fillRect(x0, 0, x1 - x0, height,
                            CKRFGraphics::makeColour(uint8_t(w.red), uint8_t(w.green), uint8_t(w.third)));
    }
    int rim = std::max<int>(rimRows_, 0);
    if (rim < height) graphics_->fillRect(0, rim, width, height - rim, CKRFGraphics::makeColour(0, 180, 0));
  }
  endStrip();
  return 0;
}

KRStatus CAppSmallWheel::render(int plane, const KRRect& destination, int angle) {
  (void)plane;
  return renderStrip(kAppSmallWheelPlane, destination, angle);
}
