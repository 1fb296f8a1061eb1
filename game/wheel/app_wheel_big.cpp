// The playing wheel.
#include "game/wheel/app_wheel_big.h"

#include "game/wheel/app_wheel_table.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {
int layoutValue(int index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : 0; }
}  // namespace

CAppBigWheel::CAppBigWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry)
    : CAppWheel(parent, graphics, geometry) {
  // Radius and strip width are kept in sixteenths of a pixel for the mapping; stripRadius_ stays
  // in whole pixels.
  radius16_ = int32_t(geometry.radius) * 16;
  stripRadius_ = geometry.radius;
  stripWidth16_ = int32_t(geometry.stripWidth) * 16;
}

// The last two arguments are equal, where the small wheel passes its vertical and horizontal
// radii, because this disc is seen from the front and not flattened.
void CAppBigWheel::prepareMapping(int finish) { mapRows(finish, radius16_, 1, 1); }

int CAppBigWheel::buildStrip(int plane, int layout) {
  (void)plane;
  // Stored even when the strip cannot be painted, so wedgeValueAt and replaceWedge follow the new
  // layout either way.
  layout_ = uint16_t(layout);
  if (beginStrip(kAppBigWheelPlane) && graphics_) {
    int wedge = stripWidth() / kAppWheelWedges;
    int height = stripHeight();
    for (int k = 0; k < kAppWheelWedges; ++k) {
      const AppWedge& w = AppWedgeAt(layout, k);
      int x = k * wedge;
      // Only here is third certain to be a blue: the bonus amounts start at 25000, while a special
      // of layouts 1 to 3 keeps a picture number in it.
      if (layout == kAppWheelLayoutBonus)
        graphics_->fillRect(x, 0, wedge, height,
                            CKRFGraphics::makeColour(uint8_t(w.red), uint8_t(w.green), uint8_t(w.third)));
      graphics_->drawImage(w.picture, x, 0);
    }
  }
  switch (layout) {
    case kAppWheelLayoutNormal:
      setSpecialFlag(kAppWedgePrize, 1);
      setSpecialFlag(kAppWedgeKeepTurn, 1);
      break;
    case kAppWheelLayoutJackpot:
      setSpecialFlag(kAppWedgeJackpot, 1);
      break;
    case kAppWheelLayoutMystery:
      setSpecialFlag(kAppWedgeMystery, 1);
      setSpecialFlag(kAppWedgeJackpot, 0);
      break;
    default:
      break;
  }
  endStrip();
  return 0;
}

KRStatus CAppBigWheel::render(int plane, const KRRect& destination, int angle) {
  (void)plane;
  return renderStrip(kAppBigWheelPlane, destination, angle);
}

void CAppBigWheel::replaceWedge(int k) {
  const AppWedge& w = AppWedgeAt(layout_, k);
  // AppWedgeAt wraps k, so w is a real entry even for a k out of range; the range test keeps such
  // a k from painting at a wrong place.
  if (!graphics_ || !AppWedgeHasPlain(w.value) || k < 0 || k >= kAppWheelWedges) return;
  if (graphics_->drawToPlane(kAppBigWheelPlane) < 0) return;
  stripChanged();
  graphics_->drawImage(w.third, k * (stripWidth() / kAppWheelWedges), 0);
  graphics_->flip();
  graphics_->drawToScreen();
}

uint32_t CAppBigWheel::wedgeValueAt(int angle, int nudge) {
  int w = stripWidth();
  int wedge = w / kAppWheelWedges;
  if (wedge <= 0) return AppWedgeAt(layout_, 0).value;
  int pos = (angle & 255) * w / 256;
  // A width that 24 does not divide leaves a rest at the end: width 1000 gives wedges of 41, and
  // angle 255 gives position 996, index 24, which wraps to wedge 0.
  int k = (pos / wedge) % kAppWheelWedges;
  if (nudge && pos % wedge > wedge - layoutValue(applayout::kWheelPegRestUpTo)) k = (k + 1) % kAppWheelWedges;
  uint32_t value = AppWedgeAt(layout_, k).value;
  // A special whose flag is cleared counts as taken and pays the plain wedge below it: a taken
  // prize on wedge 4 pays 700. A taken mystery pays 1000, to match its replacement picture.
  if (value >= 1 && value <= 5 && !specialFlag(int(value)))
    return value == kAppWedgeMystery ? 1000 : AppWedgeAt(kAppWheelLayoutPlain, k).value;
  return value;
}
