/*
 * Keeps the button's rectangle in step with its picture and the layout, and draws the picture
 * there. Without graphics or a layout table, place leaves the rectangle as it was.
 */
#include "game/core/app_minimise.h"

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

CAppMinimise::CAppMinimise(CKRFObject* parent) : CKRFMinimise(parent) { place(); }

void CAppMinimise::place() {
  if (!graphics_ || !gKRFLayoutTable) return;
  const int w = KRFImageWidth(graphics_, kImage), h = KRFImageHeight(graphics_, kImage);
  const int margin = gKRFLayoutTable->values[applayout::kCloseButtonMargin];
  const int x = gKRFLayoutTable->values[applayout::kLogicalWidth] - margin - w;
  // With a width of 240, a margin of 4 and a 16-pixel image, x is 220. Negative values become 0,
  // since the unsigned cast would turn them into huge ones.
  setRect(uint16_t(x < 0 ? 0 : x), uint16_t(margin < 0 ? 0 : margin), uint16_t(w), uint16_t(h));
}

void CAppMinimise::draw() {
  if (!graphics_) return;
  graphics_->drawImage(pressed_ ? kPressedImage : kImage, x_, y_, 0, 255);
}
