// The small wheel's gadget.
#include "game/wheel/app_gadget_wheel2.h"

#include <new>

#include "game/wheel/app_wheel.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {
constexpr const char* kSource = "app_gadget_wheel2";
// The first of three consecutive images: the frame number 0 to 2 is added to it, so 3324 to 3326
// are drawn.
constexpr int kOverlayImage = 3324;
// Gives 0 while there is no layout table.
int16_t L(int index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : int16_t(0); }
}  // namespace

CAppGadgetSmallWheel::CAppGadgetSmallWheel() : CAppGadgetSmallWheel(nullptr) {}

CAppGadgetSmallWheel::CAppGadgetSmallWheel(CKRFObject* parent) : CAppGadgetWheel(parent) { setName("gdtWhlS"); }

CKRFObject* CAppGadgetSmallWheel::make() { return new (std::nothrow) CAppGadgetSmallWheel(); }

KRStatus CAppGadgetSmallWheel::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = createWith(tmpl, true, kSource);
  if (st < 0) return st;
  overlay_ = 0;
  counter_ = 0;
  model_->buildStrip(0, 0);
  // A nonzero finish maps all the remaining rows in this one call.
  model_->prepareMapping(1);
  return 0;
}

void CAppGadgetSmallWheel::update() {
  // Frames run 0, 1, 2, 0; a pause or the spin's end holds the current one.
  if (spin_.spinning && !paused_) overlay_ = uint8_t((overlay_ + 1) % 3);
  CAppGadgetWheel::update();
}

CAppGadgetWheel::Picture CAppGadgetSmallWheel::picture() const {
  Picture p = discPicture();
  // An inactive wheel shows nothing, so its frame stays 0 and cannot make two pictures differ.
  if (p.active) p.overlay = overlay_;
  return p;
}

void CAppGadgetSmallWheel::draw(const KRRect& rect, int alpha) {
  (void)alpha;
  if (!active_ || !graphics_ || !model_ || !graphics_->isRectRecordDirty(rect)) return;
  model_->render(0, rect, spin_.currentAngle);
  // Drawn after the disc so that it lies on top.
  graphics_->drawImage(kOverlayImage + overlay_, L(applayout::kSmallWheelOverlayX), L(applayout::kSmallWheelOverlayY));
}
