// Image helpers the gadgets share: sizes of possibly missing images and the
// tiling of an image across a span. An image that is missing or not loaded
// has no size, and a tile without width is never repeated, so no caller
// divides by zero or loops forever.
#pragma once

#include <cstdint>

class CKRFGraphics;

inline constexpr uint16_t kKRFNoImage = 0xFFFF;

// The width and height of an image, 0 for none (0xFFFF, not loaded, or a
// size below 1).
int KRFImageWidth(const CKRFGraphics* graphics, uint16_t image);
int KRFImageHeight(const CKRFGraphics* graphics, uint16_t image);
// The number of tiles of `tileWidth` that cover `span` (rounded up); 0 when
// either is below 1.
int KRFTilesToCover(int span, int tileWidth);
// Draws the image at fromX, fromX + its width, ... while the x is left of
// toX (the last tile may run past it), all at y. Nothing for an image
// without width. The number of tiles drawn.
int KRFTileImage(CKRFGraphics* graphics, uint16_t image, int fromX, int toX, int y, int alpha);

// The whole tiles of `tileSize` that fit in `span` (rounded down); 0 when
// either is below 1.
int KRFTilesWithin(int span, int tileSize);
// Which of `count` tiles of `tileSize`, laid end to end from 0, holds
// `offset`: clamped to 0 .. count - 1 at both ends; 0 when the count or
// the size is below 1.
int KRFTileAt(int offset, int tileSize, int count);
// value * times / size truncated toward zero (computed in 64 bits and kept
// within int); 0 when the size is below 1. Positions scaled by an edge
// length or an item count go through it.
int KRFScaleBySize(int64_t value, int64_t times, int64_t size);
