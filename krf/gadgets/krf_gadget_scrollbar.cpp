/*
 * Places, draws and handles the pen for a vertical scroll-bar column. The object keeps only its
 * look, geometry and pressed arrows; the item count, visible count and top item belong to the
 * caller and are passed in on each call. place() has to run first, because drawing and pen
 * handling both use the geometry it stores. Thumb and pen positions are converted by scaling
 * between track pixels and items.
 */
#include "krf/gadgets/krf_gadget_scrollbar.h"

#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr uint32_t kPenUp = 0, kPenDown = 1, kPenMove = 2;

// The last top that still fills the view: count - visible, 0 when negative.
int lastTop(uint32_t count, uint32_t visible) { return count > visible ? int(count - visible) : 0; }
}  // namespace

void KRFScrollBar::place(const CKRFGraphics* graphics, int areaWidth, int areaHeight) {
  width = int16_t(KRFImageWidth(graphics, images[kUp]));
  x = int16_t(areaWidth - width);
  upHeight = int16_t(KRFImageHeight(graphics, images[kUp]));
  downTop = int16_t(areaHeight - KRFImageHeight(graphics, images[kDown]));
  trackHeight = int16_t(downTop - upHeight);
}

void KRFScrollBar::draw(CKRFGraphics* graphics, int areaX, int areaY, int areaHeight, uint32_t count,
                        uint32_t visible, uint32_t top) const {
  if (!graphics) return;
  const int left = areaX + x;
  graphics->fillRect(left, areaY, width, areaHeight, trackColour, 0, trackAlpha);
  if (count > 0 && trackHeight > 0) {
    int thumbY = KRFScaleBySize(top, trackHeight, count);
    int thumbHeight = KRFScaleBySize(visible, trackHeight, count);
    // More visible items than there are would overrun the track: 10 visible of 5 on a track of 200
    // scales to 400 and is cut to 200.
    if (thumbHeight > trackHeight) thumbHeight = trackHeight;
    graphics->fillRect(left, areaY + upHeight + thumbY, width, thumbHeight, thumbColour, 0, thumbAlpha);
  }
  uint16_t up = images[upPressed ? kUpPressed : kUp];
  uint16_t down = images[downPressed ? kDownPressed : kDown];
  if (up != kKRFNoImage) graphics->drawImage(up, left, areaY, 0, imageAlpha);
  if (down != kKRFNoImage) graphics->drawImage(down, left, areaY + downTop, 0, imageAlpha);
}

KRFScrollBar::Change KRFScrollBar::handlePen(uint32_t kind, int y, uint32_t count, uint32_t visible,
                                             uint16_t* top) {
  const bool press = kind == kPenDown || kind == kPenMove;
  if (y < upHeight) {
    // Pressing one arrow releases the other.
    downPressed = 0;
    if (press) {
      upPressed = 1;
    } else if (kind == kPenUp && upPressed) {
      upPressed = 0;
      if (*top > 0) {
        --*top;
        return kLineUp;
      }
    }
    return kNoChange;
  }
  if (y >= downTop) {
    upPressed = 0;
    if (press) {
      downPressed = 1;
    } else if (kind == kPenUp && downPressed) {
      downPressed = 0;
      if (uint32_t(*top) + visible < count) {
        ++*top;
        return kLineDown;
      }
    }
    return kNoChange;
  }
  // The track: the thumb centres on the pen.
  release();
  int thumbHeight = KRFScaleBySize(visible, trackHeight, count);
  // Takes the pen as the thumb's middle. With 40 items, 10 visible and a track of 200, the thumb
  // is 50 high, and a pen 125 below the up arrow gives (125 - 25) * 40 / 200 = 20. Near the
  // track's ends the result can pass 30 or fall below 0, which the limits below catch.
  int t = KRFScaleBySize(y - thumbHeight / 2 - upHeight, count, trackHeight);
  int last = lastTop(count, visible);
  if (t > last) t = last;
  if (t < 0) t = 0;
  if (t == *top) return kNoChange;
  *top = uint16_t(t);
  return kTrackMoved;
}

bool KRFScrollBar::release() {
  bool was = pressed();
  upPressed = downPressed = 0;
  return was;
}
