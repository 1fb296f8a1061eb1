// Sprite blitters: blobs drawn onto the drawing plane, clipped by the blob
// clip mode, mirrored on request, plain, alpha-blended (0..256, 256 opaque)
// or added with saturation; single-pixel plotting.
//
// Every blit stays inside its plane: the no-clip flag (and clip mode 0) only
// skip the clip rectangle, never the plane's own edges. A flipped blob that is
// clipped shows the part of its mirror image that lies inside the area.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"

enum : int {
  kKRBlobClipNone = 0,
  kKRBlobClipPlane = 1,  // initial
  kKRBlobClipRect = 2,
};

void KRClipBlobsToPlane();
void KRClipBlobsToRectangle(const KRRect& r);
void KRClipBlobsToRectangleXYWH(int x, int y, int width, int height);
void KRNoBlobClipping();
int KRGetBlobClipMode();

// Draws the blob of map index `blobId` (its full value) with the flags;
// -1 when the id is outside the map or its entry is empty.
KRStatus KRDrawBlob(int blobId, int x, int y, uint16_t flags, int alpha);
// -1 for a null or unloaded blob or a drawing plane without pixels, -8 when
// the plane is neither 16 nor 32 bits per pixel, else 0 (also when nothing
// is visible).
KRStatus KRDrawBlobPtr(const KRBlob* blob, int x, int y, uint16_t flags, int alpha);

// One entry of a blob list; the flags travel in their own field.
struct KRBlobDrawEntry {
  int16_t id = 0;
  uint16_t flags = 0;
  int16_t x = 0;
  int16_t y = 0;
};
// Draws each entry opaque on a 16-bit drawing plane; -1 without pixels or at
// the first entry whose id is outside the map or has no loaded blob (those
// before it are drawn); -8 on other depths.
KRStatus KRDrawBlobs(int count, const KRBlobDrawEntry* list);

// Clips the source rectangle `src` of a blob drawn at (x, y) to the blob clip
// area, in place, mirror-aware: 0 nothing visible, 1 clipped, 2 unchanged.
int _ClipBlob(const KRBlob* blob, KRRect& src, int& x, int& y, uint16_t flags);

// Depth-specific drawing of the source rectangle `src` (null: the whole blob)
// at (x, y), mirrored inside its destination rectangle by the flip flags and
// cut to the plane's width x height. -1 without pixels; 0.
KRStatus KRDrawBlobTo16(uint16_t* pixels, uint16_t* mask, int pitch, int planeWidth, int planeHeight,
                        const KRBlob* blob, int x, int y, const KRRect* src, uint16_t flags, int alpha);
KRStatus KRDrawBlobTo32(uint32_t* pixels, int pitch, int planeWidth, int planeHeight, const KRBlob* blob, int x,
                        int y, const KRRect* src, uint16_t flags, int alpha);

// Pixel rules.
uint16_t KRBlend4444(uint16_t d, uint16_t s);
uint16_t KRBlend4444Alpha(uint16_t d, uint16_t s, int alpha);
uint16_t KRBlendAddPixel565(uint16_t d, uint16_t colour, int alpha);
// One destination pixel from a stored pixel by format, alpha and additive.
uint16_t KRBlendPixel(uint16_t d, uint16_t s, int format, int alpha, int additive);
// RGBA4444 widened to RGB565 by repeating each channel's top bit.
uint16_t KRWiden4444(uint16_t s);

// Plotting on the drawing plane (16 and 32 bits); points outside it are
// ignored.
struct KRPlotPoint {
  int16_t x = 0;
  int16_t y = 0;
  uint32_t colour = 0;
};
void KRPlot(int x, int y, uint32_t colour);
void KRPlotList(const KRPlotPoint* list, int count);
void KRLLPlot(int x, int y, uint32_t colour);
void KRLLPlotList(const KRPlotPoint* list, int count);
