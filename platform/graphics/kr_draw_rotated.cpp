// Planes drawn rotated about a point, with alpha, mask and additive options.
#include <algorithm>

#include "platform/graphics/kr_draw_internal.h"
#include "platform/graphics/kr_pipe.h"
#include "platform/graphics/kr_rotation.h"

// Draws a 16-bit plane turned about its middle, placed at (centreX, centreY) on the drawing plane.
// The rotated corners bound the area, and each target pixel in it is then mapped back into the
// source, so the turned picture has no holes. Sine and cosine are in 256ths, as are the running
// source coordinates. KRDrawPlaneRotated finds the plane, the table values and the flags, then
// calls the pointer form.
KRStatus KRDrawPlaneRotatedPtr(const KRPlane* plane, int centreX, int centreY, int angle, int sine, int cosine,
                               int alpha, uint16_t flags) {
  (void)angle;
  _KRBeforeImmediateDrawing();
  KRPlane* target = KRGetDrawPlane();
  if (!plane || !target) return kKRErrBadPlane;
  if (!target->image) return kKRErrGeneral;
  // Other depths and planes without pixels are passed over quietly, not reported as errors.
  if (target->bitsPerPixel != 16 || plane->bitsPerPixel != 16 || !plane->image) return kKROk;
  alpha = std::clamp(alpha, 0, 256);
  const bool ignoreMask = (flags & kKRRotateIgnoreMask) != 0;
  const bool additive = (flags & kKRRotateAdditive) != 0;
  const int C = cosine, S = sine;
  const int hw = plane->width / 2, hh = plane->height / 2;

  // The rotated corners give the bounding box.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int cornersX[4] = {-hw, hw, -hw, hw}, cornersY[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    // At a quarter turn (C = 0, S = 256) with hw 50 and hh 20, the corner (-50, -20) lands on (20,
    // -50).
    int rx = std::clamp((cornersX[i] * C - cornersY[i] * S) / 256, -32760, 32760);
    int ry = std::clamp((cornersX[i] * S + cornersY[i] * C) / 256, -32760, 32760);
    if (i == 0 || rx < minX) minX = rx;
    if (i == 0 || rx > maxX) maxX = rx;
    if (i == 0 || ry < minY) minY = ry;
    if (i == 0 || ry > maxY) maxY = ry;
  }
  // Two spare pixels on each side cover what the divisions above cut off; surplus pixels are
  // rejected later by the source bounds.
  int x0 = minX + centreX - 2, y0 = minY + centreY - 2;
  int x1 = x0 + (maxX - minX + 4), y1 = y0 + (maxY - minY + 4);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min<int>(x1, target->width);
  y1 = std::min<int>(y1, target->height);
  KRRect clip;
  if (KRGetClipRectangle(&clip)) {
    x0 = std::max<int>(x0, clip.x);
    y0 = std::max<int>(y0, clip.y);
    x1 = std::min<int>(x1, clip.x + clip.width);
    y1 = std::min<int>(y1, clip.y + clip.height);
  }
  if (x1 <= x0 || y1 <= y0) return kKROk;

  const bool masked = plane->hasMask() && !ignoreMask;
  const int w = plane->width, h = plane->height;
  const int du = C, dv = -S;  // across a row
  // The inverse rotation at the first visible pixel, worked out after all cuts so that it matches
  // x0 and y0. At the centre it gives hw and hh. From there only additions are needed: one pixel
  // right adds (C, -S), one row down adds (S, C).
  int rowU = C * (x0 - centreX) + S * (y0 - centreY) + hw * 256;
  int rowV = -S * (x0 - centreX) + C * (y0 - centreY) + hh * 256;
  for (int Y = y0; Y < y1; ++Y, rowU += S, rowV += C) {
    uint16_t* d = _KRRow16(target, Y);
    int u = rowU, v = rowV;
    for (int X = x0; X < x1; ++X, u += du, v += dv) {
      // Values from -255 to -1 give 0 and so pass the test below, where a shift would give -1.
      const int col = u / 256, row = v / 256;  // truncated toward zero
      if (col < 0 || row < 0 || col >= w || row >= h) continue;
      const uint16_t s = _KRRow16(plane, row)[col];
      if (masked) {
        // Any set mask bit drops the whole pixel, unlike the bitwise mix in KRLLCopy16.
        if (_KRMaskRow16(plane, row)[col] != 0) continue;
        if (additive)
          d[X] = KRAdd565(d[X], s, alpha);
        else if (alpha == 256)
          d[X] = s;
        else
          d[X] = KRBlend565(d[X], s, alpha);
      } else {
        d[X] = KRBlend565(d[X], s, alpha);
      }
    }
  }
  return kKROk;
}

KRStatus KRDrawPlaneRotated(int planeId, int centreX, int centreY, int angle, int alpha, int additive) {
  const KRPlane* plane = KRGetPlane(planeId, 0);
  if (!plane) return kKRErrBadPlane;
  const KRRotationEntry& e = KRGetRotationTable()[angle];
  uint16_t flags = uint16_t((KRPlaneIdNoMask(planeId) ? kKRRotateIgnoreMask : 0) | (additive ? kKRRotateAdditive : 0));
  // The table holds the cosine negated, so its sign is turned back here.
  return KRDrawPlaneRotatedPtr(plane, centreX, centreY, angle, e.sine, -e.negCosine, alpha, flags);
}
