/*
 * Arithmetic and drawing for images laid side by side, with bad sizes turned into 0 before they
 * reach a division or a loop step. KRFTileImage takes its step from KRFImageWidth, while the
 * counting functions work on plain numbers. Nothing is kept between calls.
 */
#include "krf/gadgets/krf_gadget_tiles.h"

#include "krf/graphics/krf_graphics.h"

int KRFImageWidth(const CKRFGraphics* graphics, uint16_t image) {
  if (!graphics || image == kKRFNoImage) return 0;
  int w = graphics->getImageWidth(image);
  return w > 0 ? w : 0;
}

int KRFImageHeight(const CKRFGraphics* graphics, uint16_t image) {
  if (!graphics || image == kKRFNoImage) return 0;
  int h = graphics->getImageHeight(image);
  return h > 0 ? h : 0;
}

int KRFTilesToCover(int span, int tileWidth) {
  if (span < 1 || tileWidth < 1) return 0;
  // Adding tileWidth - 1 rounds the quotient up: a span of 25 with tiles of 10 gives 34 / 10 = 3.
  return (span + tileWidth - 1) / tileWidth;
}

int KRFTileImage(CKRFGraphics* graphics, uint16_t image, int fromX, int toX, int y, int alpha) {
  int w = KRFImageWidth(graphics, image);
  // A null graphics also measures 0, so the loop below can use the pointer unchecked.
  if (w < 1) return 0;
  int count = 0;
  for (int x = fromX; x < toX; x += w) {
    graphics->drawImage(image, x, y, 0, alpha);
    ++count;
  }
  return count;
}

int KRFTilesWithin(int span, int tileSize) {
  if (span < 1 || tileSize < 1) return 0;
  return span / tileSize;
}

int KRFTileAt(int offset, int tileSize, int count) {
  if (count < 1 || tileSize < 1 || offset < 0) return 0;
  int tile = offset / tileSize;
  return tile < count ? tile : count - 1;
}

int KRFScaleBySize(int64_t value, int64_t times, int64_t size) {
  if (size < 1) return 0;
  int64_t v = value * times / size;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}
