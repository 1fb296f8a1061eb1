// The scroll-bar column that the table, the list and the spinner's
// drop-down share: it stands at the right edge of the area it scrolls, an
// up arrow at its top, a down arrow at its bottom and the track between, on
// which a thumb shows the visible part of the items. All of it is drawn at
// its own alphas, whatever the alpha the gadget is drawn at.
#pragma once

#include <cstdint>

class CKRFGraphics;

class KRFScrollBar {
 public:
  // Images: up arrow, up arrow pressed, down arrow, down arrow pressed.
  enum : int { kUp = 0, kUpPressed = 1, kDown = 2, kDownPressed = 3 };
  // What a pen did to the top item.
  enum Change : int { kNoChange = 0, kLineUp = 1, kLineDown = 2, kTrackMoved = 3 };

  // Appearance.
  uint16_t images[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t imageAlpha = 255;
  uint16_t trackColour = 0;
  uint8_t trackAlpha = 0;
  uint16_t thumbColour = 0;
  uint8_t thumbAlpha = 0;

  // Geometry within the area, set by place(): the column's x, the up
  // arrow's height, the down arrow's top, the column's width and the track's
  // height.
  int16_t x = 0;
  int16_t upHeight = 0;
  int16_t downTop = 0;
  int16_t width = 0;
  int16_t trackHeight = 0;
  uint8_t upPressed = 0;
  uint8_t downPressed = 0;

  // Stands the column at the right edge of an area of that size: as wide as
  // the up arrow, the track between the arrows.
  void place(const CKRFGraphics* graphics, int areaWidth, int areaHeight);
  // Draws the column over the area's whole height, the area's top left
  // corner at (areaX, areaY): `count` items, `visible` of them shown from
  // `top`.
  void draw(CKRFGraphics* graphics, int areaX, int areaY, int areaHeight, uint32_t count, uint32_t visible,
            uint32_t top) const;
  // A pen at `y` within the area (0 its top) on the column: an arrow is
  // pressed by a pen down or move and scrolls one item when the pen comes
  // up on it; on the track the thumb centres on the pen. *top changes
  // within 0 .. count - visible.
  Change handlePen(uint32_t kind, int y, uint32_t count, uint32_t visible, uint16_t* top);
  // Releases both arrows; whether one was pressed.
  bool release();
  bool pressed() const { return upPressed || downPressed; }
};
