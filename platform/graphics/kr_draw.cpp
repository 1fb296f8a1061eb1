// Copies between planes, fills, gradients and lines on the drawing plane.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/kr_draw_internal.h"
#include "platform/graphics/kr_graphics.h"

namespace {

// Copies, fills, gradients and lines all end in loops over the rows of 16-bit or 32-bit planes.
// The sprite calls announce the drawing, cut to the clip rectangle and pass on to KRLLCopy16 or
// KRLLCopy32, which cut again to both planes through KRClipCopy. The KRLL functions neither
// announce the drawing nor look at the clip rectangle, so their callers must do so where it
// matters. Fills and lines work on the current drawing plane and are bounded by its size alone. A
// plane that is absent or of the wrong depth makes the KRLL copies and rectangle fills return
// without drawing.
bool usable16(const KRPlane* p) { return p && p->image && p->bitsPerPixel == 16 && p->width > 0 && p->height > 0; }
bool usable32(const KRPlane* p) { return p && p->image && p->bitsPerPixel == 32 && p->width > 0 && p->height > 0; }

// Cuts (x0, y0)-(x1, y1) to the plane; false when nothing remains.
bool cutToPlane(const KRPlane* p, int& x0, int& y0, int& x1, int& y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, int(p->width));
  y1 = std::min(y1, int(p->height));
  return x0 < x1 && y0 < y1;
}

// Alpha runs from 0 to 256, not 255, so that 256 means fully opaque.
int clampAlpha(int alpha) { return std::clamp(alpha, 0, 256); }

}  // namespace

// ---------------------------------------------------------------------------
// Copies

int KRClipCopy(const KRPlane* src, const KRPlane* dst, int& sx, int& sy, int& dx, int& dy, int& width,
               int& height) {
  // Answers 0 when nothing is left, 1 when an edge was cut or just reached, and 2 when the
  // rectangle lies inside both planes. The arguments are changed in place and may be half adjusted
  // when the answer is 0, so use them only after a non-zero one.
  if (!src || !dst || width <= 0 || height <= 0) return 0;
  const int dw = dst->width, dh = dst->height, sw = src->width, sh = src->height;
  if (dx + width < 0 || dy + height < 0 || dx >= dw || dy >= dh) return 0;
  if (sx + width < 0 || sy + height < 0 || sx >= sw || sy >= sh) return 0;
  int result = 2;
  // A cut on the left moves both planes' start together: dx = -5, sx = 0, width = 20 becomes dx =
  // 0, sx = 5, width = 15.
  if (dx < 0) {
    sx -= dx;
    width += dx;
    dx = 0;
    result = 1;
  }
  if (dx + width >= dw) {
    width = dw - dx;
    result = 1;
  }
  if (dy < 0) {
    sy -= dy;
    height += dy;
    dy = 0;
    result = 1;
  }
  if (dy + height >= dh) {
    height = dh - dy;
    result = 1;
  }
  // The same cut seen from the source. dx grows by what width loses, so the right edge found
  // against the destination still holds.
  if (sx < 0) {
    dx -= sx;
    width += sx;
    sx = 0;
    result = 1;
  }
  if (sx + width >= sw) {
    width = sw - sx;
    result = 1;
  }
  if (sy < 0) {
    dy -= sy;
    height += sy;
    sy = 0;
    result = 1;
  }
  if (sy + height >= sh) {
    height = sh - sy;
    result = 1;
  }
  // The source cuts can move the destination past what the destination cuts
  // allowed, and a copy may cut itself away entirely: nothing remains then.
  if (width <= 0 || height <= 0 || dx >= dw || dy >= dh || sx >= sw || sy >= sh) return 0;
  return result;
}

void KRLLCopy16(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy) {
  if (!usable16(src) || !usable16(dst)) return;
  if (KRClipCopy(src, dst, sx, sy, dx, dy, width, height) == 0) return;
  // Rows run bottom-up when a plane is copied onto itself further down.
  const bool upward = src == dst && dy > sy;
  // A set mask bit keeps the destination bit and a clear one takes the source, so 0xFFFF is a
  // transparent pixel and 0 an opaque one.
  const uint16_t* maskBase = src->mask16();
  for (int k = 0; k < height; ++k) {
    int row = upward ? height - 1 - k : k;
    const uint16_t* s = _KRRow16(src, sy + row) + sx;
    uint16_t* d = _KRRow16(dst, dy + row) + dx;
    if (!maskBase) {
      std::memmove(d, s, size_t(width) * 2);
    } else {
      const uint16_t* m = _KRMaskRow16(src, sy + row) + sx;
      // Shifting a row to the right within itself must go from the last pixel back, or pixels
      // would be overwritten before they are read. The unmasked branch leaves this to memmove.
      if (src == dst && dy == sy && dx > sx) {
        for (int i = width - 1; i >= 0; --i) d[i] = uint16_t((s[i] & ~m[i]) | (d[i] & m[i]));
      } else {
        for (int i = 0; i < width; ++i) d[i] = uint16_t((s[i] & ~m[i]) | (d[i] & m[i]));
      }
    }
  }
}

void KRLLCopy32(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy) {
  if (!usable32(src) || !usable32(dst)) return;
  if (KRClipCopy(src, dst, sx, sy, dx, dy, width, height) == 0) return;
  // Moving down within one plane takes the last row first: three rows from 0 to 1 go 2 to 3, 1 to
  // 2, then 0 to 1, so no source row is lost before it is copied.
  const bool upward = src == dst && dy > sy;
  // With a mask the top byte of each source pixel is its alpha; without one, pixels are copied
  // whole, top byte included.
  const bool alpha = src->hasMask();
  for (int k = 0; k < height; ++k) {
    int row = upward ? height - 1 - k : k;
    const uint32_t* s = _KRRow32(src, sy + row) + sx;
    uint32_t* d = _KRRow32(dst, dy + row) + dx;
    if (!alpha) {
      std::memmove(d, s, size_t(width) * 4);
      continue;
    }
    // Alpha 0 leaves the destination alone, 255 replaces it, and only values between pay for a
    // blend.
    auto one = [&](int i) {
      uint32_t p = s[i];
      uint32_t a = p >> 24;
      if (a == 0) return;
      if (a >= 255)
        d[i] = p | 0xFF000000u;
      else
        d[i] = KRBlend8888(d[i], p, int(a));
    };
    if (src == dst && dy == sy && dx > sx) {
      for (int i = width - 1; i >= 0; --i) one(i);
    } else {
      for (int i = 0; i < width; ++i) one(i);
    }
  }
}

// Adds a signed offset to each channel and holds the sum within 0 to 255, so 240 + 40 gives 255.
// The loops run only forwards, with no care for overlap, which is why a plane copied onto itself
// is refused.
void KRLLCopyTinted16(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy,
                      int red, int green, int blue) {
  if (!usable16(src) || !usable16(dst) || src == dst) return;
  if (KRClipCopy(src, dst, sx, sy, dx, dy, width, height) == 0) return;
  for (int row = 0; row < height; ++row) {
    const uint16_t* s = _KRRow16(src, sy + row) + sx;
    const uint16_t* m = src->mask16() ? _KRMaskRow16(src, sy + row) + sx : nullptr;
    uint16_t* d = _KRRow16(dst, dy + row) + dx;
    for (int i = 0; i < width; ++i) {
      // The mask formula would give back the destination here, so the pixel is skipped before the
      // colour work.
      if (m && m[i] == 0xFFFF) continue;
      KRRGB c = KRSplitRGB565(s[i]);
      uint16_t t = KRMake565(std::clamp(c.red + red, 0, 255), std::clamp(c.green + green, 0, 255),
                             std::clamp(c.blue + blue, 0, 255));
      d[i] = m ? uint16_t((t & ~m[i]) | (d[i] & m[i])) : t;
    }
  }
}

// The clip rectangle is applied before the plane is checked, so a null plane drawn wholly outside
// it still answers kKROk.
KRStatus KRSpriteDraw(const KRPlane* src, int sx, int sy, int dx, int dy, int width, int height) {
  _KRBeforeImmediateDrawing();
  KRRect clip;
  if (KRGetClipRectangle(&clip)) {
    const int cx = clip.x, cy = clip.y, cw = clip.width, ch = clip.height;
    // Rectangles that merely touch the clip edge pass this test; their width or height then comes
    // out as 0 and they end at the check below.
    if (dx > cx + cw || dy > cy + ch || dx + width < cx || dy + height < cy) return kKROk;
    // Source and destination advance together: with clip x 10, dx 4 and width 20, d is 6, leaving
    // dx 10, width 14 and sx 6 further on.
    if (dx < cx) {
      int d = cx - dx;
      width -= d;
      dx += d;
      sx += d;
    }
    if (dx + width > cx + cw) width = cx + cw - dx;
    if (dy < cy) {
      int d = cy - dy;
      height -= d;
      dy += d;
      sy += d;
    }
    if (dy + height > cy + ch) height = cy + ch - dy;
    if (width <= 0 || height <= 0) return src ? kKROk : kKRErrBadPlane;
  }
  if (!src) return kKRErrBadPlane;
  KRPlane* dst = KRGetDrawPlane();
  if (!dst) return kKROk;
  // The screen depth picks the copy, not the planes' own depth; a plane of another depth is turned
  // away inside the copy and kKROk is still returned.
  if (KRGetScreenBitsPerPixel() == 32)
    KRLLCopy32(src, dst, sx, sy, width, height, dx, dy);
  else
    KRLLCopy16(src, dst, sx, sy, width, height, dx, dy);
  return kKROk;
}

KRStatus KRSpriteDrawPlane(int id, int sx, int sy, int dx, int dy, int width, int height) {
  return KRSpriteDraw(KRGetPlane(id, 0), sx, sy, dx, dy, width, height);
}

KRStatus KRSpriteDrawRect(const KRPlane* src, const KRRect& source, int dx, int dy) {
  return KRSpriteDraw(src, source.x, source.y, dx, dy, source.width, source.height);
}

// The null check has to come first because the plane's own size is read for the call.
KRStatus KRDrawPlanePtr(const KRPlane* p) {
  if (!p) return kKRErrBadPlane;
  return KRSpriteDraw(p, 0, 0, 0, 0, p->width, p->height);
}

KRStatus KRDrawPlane(int id) { return KRDrawPlanePtr(KRGetPlane(id, 0)); }

// ---------------------------------------------------------------------------
// Fills

void KRLLFill16BPP(uint16_t value, int which) {
  // Fills pitch times height, so any padding at the row ends is written too. The pitch counts
  // 16-bit units, and a negative height counts as 0.
  KRPlane* p = KRGetDrawPlane();
  if (!p) return;
  uint16_t* bits = static_cast<uint16_t*>(KRGetPlaneBits(p, which));
  if (!bits) return;
  std::fill_n(bits, size_t(p->pitch) * size_t(std::max<int>(p->height, 0)), value);
}

void KRClearPlane16(uint16_t value) { KRLLFill16BPP(value, 0); }

namespace {

// Additive is tested first and uses alpha at any strength. Otherwise 256 stores the colour, and
// less is reduced to 32nds: alpha 128 gives weight 16, half way, while alpha below 8 gives weight
// 0.
void fillRow16(uint16_t* d, int n, uint16_t c, uint16_t flags, int alpha) {
  if (flags & kKRFillAdditive) {
    for (int i = 0; i < n; ++i) d[i] = KRAdd565(d[i], c, alpha);
  } else if (alpha >= 256) {
    std::fill_n(d, n, c);
  } else {
    // One spread colour serves the whole row.
    const uint32_t ec = KRSpread565(c), w = uint32_t(alpha >> 3);
    for (int i = 0; i < n; ++i) {
      uint32_t ed = KRSpread565(d[i]);
      d[i] = KRFold565(ed + (((ec - ed) * w) >> 5));
    }
  }
}

}  // namespace

// x1 and y1 are exclusive, and alpha 0 returns before any row is touched.
void KRLLFillRectAlpha16(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t flags, int alpha) {
  KRPlane* p = KRGetDrawPlane();
  if (!usable16(p)) return;
  alpha = clampAlpha(alpha);
  if (alpha == 0 || !cutToPlane(p, x0, y0, x1, y1)) return;
  for (int y = y0; y < y1; ++y) fillRow16(_KRRow16(p, y) + x0, x1 - x0, colour, flags, alpha);
}

void KRLLFillRectAlpha32(int x0, int y0, int x1, int y1, uint32_t colour, uint16_t flags, int alpha) {
  KRPlane* p = KRGetDrawPlane();
  if (!usable32(p)) return;
  alpha = clampAlpha(alpha);
  if (!cutToPlane(p, x0, y0, x1, y1)) return;
  const bool plain = !(flags & kKRFillAdditive) && alpha == 256;
  const int ca = int(colour >> 24);
  // The colour's own alpha scales the argument: alpha 128 with colour alpha 128 gives 64, and 256
  // with 255 gives 255.
  const int effective = ((alpha * ca) >> 8) & 0xFF;
  for (int y = y0; y < y1; ++y) {
    uint32_t* d = _KRRow32(p, y);
    // The plain case stores the colour with its top byte as given, even when that is 0; the later
    // cases treat that byte as opacity.
    if (plain) {
      std::fill(d + x0, d + x1, colour);
    } else if (ca == 255 && alpha >= 255) {
      std::fill(d + x0, d + x1, colour | 0xFF000000u);
    } else if (ca != 0) {
      for (int x = x0; x < x1; ++x) d[x] = KRBlend8888(d[x], colour, effective);
    }
  }
}

// The colour of row i of n. Row 0 is exactly c0, while c1 would fall on row n, one past the last.
uint16_t KRGradientRowColour(uint16_t c0, uint16_t c1, int i, int n) {
  if (n <= 0) n = 1;
  const int r0 = (c0 >> 8) & 0xF8, g0 = (c0 & 0x07E0) >> 3, b0 = (c0 & 31) * 8;
  const int r1 = (c1 >> 8) & 0xF8, g1 = (c1 & 0x07E0) >> 3, b1 = (c1 & 31) * 8;
  const int red = r0 + (i * (r1 - r0)) / n;
  const int green = g0 + (i * (g1 - g0)) / n;
  const int blue = b0 + (i * (b1 - b0)) / n;
  // Red shifted up spills into the green bits and green into the blue bits, so each is masked
  // before joining. Red 62 becomes 0x3E00, then 0x3800, which is 7 in the 5-bit field.
  return uint16_t(((((red << 8) & ~0x07E0) | (green * 8)) & 0xFFE0) | ((blue & 0xFFFF) >> 3));
}

void KRLLFillGradient16(int x0, int y0, int x1, int y1, uint16_t top, uint16_t bottom, uint16_t flags, int alpha) {
  KRPlane* p = KRGetDrawPlane();
  if (!usable16(p)) return;
  alpha = clampAlpha(alpha);
  // Start and height are taken before the cut so that the gradient stays fixed to the full
  // rectangle: from -10 to 10, plane row 0 gets step 10 of 20.
  const int firstRow = y0;
  const int n = y1 == y0 ? 1 : y1 - y0;
  if (alpha == 0 || !cutToPlane(p, x0, y0, x1, y1)) return;
  for (int y = y0; y < y1; ++y)
    fillRow16(_KRRow16(p, y) + x0, x1 - x0, KRGradientRowColour(top, bottom, y - firstRow, n), flags, alpha);
}

// Cuts to the plane only, not to the clip rectangle. The top byte of the colour is ignored, and
// 32-bit pixels are always written opaque.
void KRFillRectangle(uint32_t colour24, const KRRect& r) {
  _KRBeforeImmediateDrawing();
  KRPlane* p = KRGetDrawPlane();
  if (!p || !p->image) return;
  int x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  if (!cutToPlane(p, x0, y0, x1, y1)) return;
  if (p->bitsPerPixel == 32) {
    uint32_t c = 0xFF000000u | (colour24 & 0xFFFFFFu);
    for (int y = y0; y < y1; ++y) std::fill(_KRRow32(p, y) + x0, _KRRow32(p, y) + x1, c);
  } else {
    uint16_t c = KRColour24To565(colour24);
    for (int y = y0; y < y1; ++y) std::fill(_KRRow16(p, y) + x0, _KRRow16(p, y) + x1, c);
  }
}

// Goes through KRFillRectangle so that queued drawing is announced there.
void KRFillPlane(uint32_t colour24) {
  KRPlane* p = KRGetDrawPlane();
  if (!p) return;
  KRRect r;
  KRSetRect(&r, 0, 0, p->width, p->height);
  KRFillRectangle(colour24, r);
}

void KRFillPlaneIndex(int index) { KRFillPlane(KRPaletteColour24(index)); }
void KRFillRectangleIndex(int index, const KRRect& r) { KRFillRectangle(KRPaletteColour24(index), r); }

// ---------------------------------------------------------------------------
// Lines

void KRDrawLine(int x0, int y0, int x1, int y1, uint16_t colour) {
  _KRBeforeImmediateDrawing();
  KRPlane* p = KRGetDrawPlane();
  if (!p || !p->image || p->width <= 0 || p->height <= 0) return;
  // Coordinates are 16-bit, as everywhere in drawing.
  x0 = int16_t(x0);
  // Larger values wrap, 40000 becoming -25536; the 16-bit range also limits the walk to 65536
  // steps.
  y0 = int16_t(y0);
  x1 = int16_t(x1);
  y1 = int16_t(y1);
  const int w = p->width, h = p->height;
  // Entirely outside on one side: nothing to walk.
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h)) return;
  const uint32_t c32 = 0xFF000000u | KR565ToColour24(colour);
  // Bresenham's method with dy kept negative, so one error term serves every direction. From (0,0)
  // to (4,2) err starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  int err = dx + dy, x = x0, y = y0;
  for (;;) {
    // Each pixel is tested because a line may enter and leave the plane; walking the uncut line
    // keeps its slope exact.
    if (x >= 0 && y >= 0 && x < w && y < h) {
      if (p->bitsPerPixel == 32)
        _KRRow32(p, y)[x] = c32;
      else
        _KRRow16(p, y)[x] = colour;
    }
    if (x == x1 && y == y1) break;
    // Both tests use the error from before either step, which lets one pass move diagonally.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
}
