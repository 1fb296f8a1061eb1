// The on-screen close button.
#include "krf/services/krf_minimise.h"

#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"

// Tracks a pen over a rectangle and asks the application to quit when it is lifted inside.
// handlePen tests the position, updates pressed_ and invalidates the area so that the button is
// redrawn in its new state.
CKRFMinimise::CKRFMinimise(CKRFObject* parent) : CKRFObject(parent) {
  setType(kKRFTypeMinimise, this);
  CKRFObject* app = findAncestor(kKRFTypeApplication);
  if (app) graphics_ = static_cast<CKRFApplication*>(app)->graphics();
}

bool CKRFMinimise::contains(int x, int y) const {
  // The sums are made in int, so x_ 65535 plus width_ 10 gives 65545 instead of wrapping to 9.
  return x >= x_ && x <= int(x_) + width_ && y >= y_ && y <= int(y_) + height_;
}

void CKRFMinimise::invalidate() {
  if (!graphics_) {  // made before the application had its graphics
    CKRFObject* app = findAncestor(kKRFTypeApplication);
    if (app) graphics_ = static_cast<CKRFApplication*>(app)->graphics();
  }
  if (graphics_) graphics_->invalidateRect(x_, y_, width_, height_);
}

int CKRFMinimise::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (contains(x, y)) {
    if (kind == 1) {
      pressed_ = 1;
      invalidate();
    } else if (kind == 0) {
      pressed_ = 0;
      invalidate();
      CKRFObject* app = findAncestor(kKRFTypeApplication);
      if (app) static_cast<CKRFApplication*>(app)->requestQuit();
    }
    return 1;
  }
  // After a press, pens outside still belong to the button until the lift, which releases it
  // without quitting.
  if (!pressed_) return 2;
  if (kind == 0) {
    pressed_ = 0;
    invalidate();
  }
  return 1;
}
