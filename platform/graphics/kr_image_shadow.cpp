// The soft-shadow plane: a masked plane around a source region whose pixels
// take a colour by how much of the region's opaque area lies near them.
#include <new>
#include <vector>

#include "platform/graphics/kr_image.h"

// Builds a plane larger than the region by border on each side and shades it by nearby opaque
// area. A table maps coverage to colour, a summed-area table makes each window count four lookups,
// and a last pass weighs windows of shrinking radius around each pixel. The source must be a
// loaded 16-bit plane with a mask; otherwise, or when allocation fails, the result is null. The
// caller owns the returned plane.
KRPlane* KRCreateShadowPlane(const KRPlane* source, int x, int y, int width, int height, int border,
                             uint32_t colour, int minPercent, int maxPercent) {
  if (!source || !source->loaded || !source->hasMask() || source->bitsPerPixel != 16) return nullptr;
  if (width <= 0 || height <= 0 || border < 0 || border > 1024) return nullptr;
  const int outW = width + 2 * border, outH = height + 2 * border;
  KRPlane* out = new (std::nothrow) KRPlane;
  if (!out) return nullptr;
  if (KRCreatePlaneBitmaps(out, outW, outH, 1) != 0 || out->bitsPerPixel != 16) {
    KRDeletePlaneBitmaps(out);
    delete out;
    return nullptr;
  }

  // Coverage 0..256 -> colour, the strength limited to [min, max] percent.
  uint16_t table[257];
  const int lo = minPercent * 256 / 100, hi = maxPercent * 256 / 100;
  // Red, green and blue come from bits 8, 16 and 24 up; the lowest byte is ignored.
  const uint32_t red = (colour >> 8) & 0xFF, green = (colour >> 16) & 0xFF, blue = (colour >> 24) & 0xFF;
  for (int c = 0; c <= 256; ++c) {
    int v = c < lo ? lo : (c > hi ? hi : c);
    // Stretches lo..hi over 0..256. With 25 and 75 percent, lo = 64 and hi = 192, so coverage 128
    // gives 128. When hi is not above lo it becomes a step at hi.
    int t = hi > lo ? (v - lo) * 256 / (hi - lo) : (c >= hi ? 256 : 0);
    if (t < 0) t = 0;
    if (t > 256) t = 256;
    table[c] = uint16_t((((red * uint32_t(t)) >> 8) >> 3) << 11 | (((green * uint32_t(t)) >> 8) >> 2) << 5 |
                        (((blue * uint32_t(t)) >> 8) >> 3));
  }

  // Opaque source pixels of the region, in output coordinates, and their
  // summed-area table.
  auto opaqueAt = [&](int ox, int oy) {
    // Anything outside the region or the source counts as clear; a mask value of 0 means opaque.
    const int rx = ox - border, ry = oy - border;
    if (rx < 0 || ry < 0 || rx >= width || ry >= height) return 0;
    const int sx = x + rx, sy = y + ry;
    if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) return 0;
    return source->mask16()[size_t(sy) * source->pitch + size_t(sx)] == 0 ? 1 : 0;
  };
  // The extra row and column of zeros let windows touching the left or top edge use the same
  // formula.
  std::vector<int32_t> sat(size_t(outW + 1) * size_t(outH + 1), 0);
  auto S = [&](int ox, int oy) -> int32_t& { return sat[size_t(oy) * size_t(outW + 1) + size_t(ox)]; };
  for (int oy = 0; oy < outH; ++oy)
    for (int ox = 0; ox < outW; ++ox) S(ox + 1, oy + 1) = opaqueAt(ox, oy) + S(ox, oy + 1) + S(ox + 1, oy) - S(ox, oy);
  auto windowCount = [&](int cx, int cy, int r) {
    int x0 = cx - r < 0 ? 0 : cx - r, y0 = cy - r < 0 ? 0 : cy - r;
    int x1 = cx + r + 1 > outW ? outW : cx + r + 1, y1 = cy + r + 1 > outH ? outH : cy + r + 1;
    return S(x1, y1) - S(x0, y1) - S(x1, y0) + S(x0, y0);
  };

  const int minRadius = border / 4 > 1 ? border / 4 : 1;
  int divisor = 4 * (border / 2) * (border / 2) + 6 * border * border;
  if (divisor == 0) divisor = 1;
  uint16_t* px = out->pixels16();
  uint16_t* mask = out->mask16();
  for (int oy = 0; oy < outH; ++oy)
    for (int ox = 0; ox < outW; ++ox) {
      const size_t i = size_t(oy) * out->pitch + size_t(ox);
      px[i] = 0;
      mask[i] = 0xFFFF;
      // Pixels well inside the opaque shape stay masked out; its edge pixels still get a shadow.
      if (opaqueAt(ox, oy) && opaqueAt(ox - 1, oy) && opaqueAt(ox + 1, oy) && opaqueAt(ox, oy - 1) &&
          opaqueAt(ox, oy + 1))
        continue;
      int64_t sum = 0;
      int weight = 1;
      // For border 8 the radii are 8, 4 and 2 with weights 1, 2 and 4, so the nearest area counts
      // most per pixel.
      for (int r = border; r >= minRadius; r /= 2, weight *= 2) {
        sum += int64_t(windowCount(ox, oy, r)) * weight;
        if (r == 0) break;
      }
      int64_t c = sum * 256 / divisor;
      // For border 8 the divisor is 448 while the weighted windows can approach 289 + 162 + 100 =
      // 551, so the cap is needed to stay inside the table.
      if (c > 256) c = 256;
      const uint16_t v = table[c];
      if (v) {
        px[i] = v;
        mask[i] = 0;
      }
    }
  return out;
}
