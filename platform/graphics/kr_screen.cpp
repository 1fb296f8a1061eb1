// Graphics start and stop, the screen-mode choice, the screen layout, the
// back buffer and its scaled copy, the flip to the window and the borders.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_draw_internal.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/storage/kr_resource.h"
#include "platform/shell/kr_shell_state.h"
#include "platform/shell/kr_startup.h"

namespace {

// The working state shared by the layout, the window picture, the flips and the borders.
// KRComputeScreenLayout rewrites the sizes, origin, scale and borders together and then calls
// publishLayout, so callers of KRGetScreenLayout never see a half-made layout.
struct ScreenState {
  int deviceWidth = 240;
  int usableHeight = 268;
  int windowWidth = 0;
  int windowHeight = 0;
  bool logicalSet = false;
  KRRect logical{0, 0, 240, 268};
  // The origin is zero or negative, and a window position is the plane position minus the origin:
  // with originX at -20, column 0 lands on window column 20.
  int originX = 0;
  int originY = 0;
  bool scaling = false;
  // In units of 1/2048: 2048 shows pixels one to one, 4096 doubles them.
  int scale = 2048;
  KRRect scaledRect;
  KRPlane scaledPlane;
  KRRect borders[4];
  uint32_t borderColour = 0;
  // 0xFFFF stands for no plane on that side.
  int borderPlanes[2] = {0xFFFF, 0xFFFF};
  int previousDeviceHeight = 0;
  bool deviceKnown = false;
  std::vector<uint16_t> frame;  // the window's picture
  // Whether the back end was shown the picture since it was made.
  bool framePresented = false;
  std::vector<KRRect> changedRects;  // the rectangles of one changed-only flip
};

ScreenState gScreen;
KRModeAvailableFunction gModeAvailable = nullptr;

int modeAvailable(int16_t mode) {
  return gModeAvailable ? gModeAvailable(mode) : KRIsGraphicsModeAvailable(mode);
}
KRScreenLayout gLayout;

void publishLayout() {
  ScreenState& s = gScreen;
  gLayout.originX = int16_t(s.originX);
  gLayout.originY = int16_t(s.originY);
  gLayout.scale = s.scaling ? s.scale : 2048;
  gLayout.scaled = s.scaling;
  gLayout.deviceWidth = s.deviceWidth;
  gLayout.deviceHeight = s.usableHeight;
  gLayout.windowHeight = s.windowHeight;
  gLayout.logical = s.logical;
  // scaledRect keeps the value of the last scaled layout, so an empty rectangle is published while
  // scaling is off.
  gLayout.scaledRect = s.scaling ? s.scaledRect : KRRect{};
  for (int i = 0; i < 4; ++i) gLayout.borders[i] = s.borders[i];
}

void ensureFrame() {
  ScreenState& s = gScreen;
  size_t want = size_t(std::max(s.windowWidth, 0)) * size_t(std::max(s.windowHeight, 0));
  if (s.frame.size() != want) {
    s.frame.assign(want, 0);
    // The new picture is blank and no longer matches what the window shows, so the next
    // changed-only flip must count every rectangle as changed.
    s.framePresented = false;
  }
}

void presentRect(int x, int y, int width, int height) {
  ScreenState& s = gScreen;
  if (s.frame.empty()) return;
  // Cutting to the window here lets flipPlane and the border code pass rectangles that are empty
  // or hang over an edge.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, s.windowWidth), y1 = std::min(y + height, s.windowHeight);
  if (x1 <= x0 || y1 <= y0) return;
  KRRect r;
  KRSetRect(&r, x0, y0, x1 - x0, y1 - y0);
  host::backend().present(s.frame.data(), s.windowWidth, s.windowHeight, s.windowWidth, r);
  s.framePresented = true;
}

// Copies a rectangle of a plane to the window picture at (wx, wy), cut to
// both; answers the window rectangle written (empty when nothing). With
// onlyChanged set the answer is cut to the rows whose pixels changed (empty
// when none did).
KRRect copyToFrame(const KRPlane& p, int sx, int sy, int width, int height, int wx, int wy,
                   bool onlyChanged = false) {
  ScreenState& s = gScreen;
  KRRect out{};
  if (!p.image || s.frame.empty()) return out;
  // A negative start on one side moves the start on the other side by the same amount. With sx =
  // -3, wx = 0 and width = 10, the copy becomes sx = 0, wx = 3, width = 7. The source cuts come
  // first because they change wx and wy, which the next two lines then test.
  if (sx < 0) { wx -= sx; width += sx; sx = 0; }
  if (sy < 0) { wy -= sy; height += sy; sy = 0; }
  if (wx < 0) { sx -= wx; width += wx; wx = 0; }
  if (wy < 0) { sy -= wy; height += wy; wy = 0; }
  width = std::min({width, p.width - sx, s.windowWidth - wx});
  height = std::min({height, p.height - sy, s.windowHeight - wy});
  if (width <= 0 || height <= 0) return out;
  // This starts as an inverted range, so if no row changes, lastChanged stays below firstChanged
  // and the answer is empty.
  int firstChanged = height, lastChanged = -1;
  for (int row = 0; row < height; ++row) {
    uint16_t* d = s.frame.data() + size_t(wy + row) * s.windowWidth + wx;
    if (p.bitsPerPixel == 32) {
      const uint32_t* src = _KRRow32(&p, sy + row) + sx;
      bool same = true;
      for (int i = 0; i < width; ++i) {
        // The comparison is made after conversion to 565, so a change in the 24-bit colour that is
        // lost in the conversion does not count as a change.
        const uint16_t c = KRColour24To565(src[i]);
        same = same && d[i] == c;
        d[i] = c;
      }
      if (same) continue;
    } else {
      const uint16_t* src = _KRRow16(&p, sy + row) + sx;
      if (onlyChanged && std::equal(src, src + width, d)) continue;
      std::copy_n(src, width, d);
    }
    // Only the first and last changed rows are kept. If rows 2 and 7 differ, the answer covers the
    // six rows 2 to 7, including unchanged rows between them.
    firstChanged = std::min(firstChanged, row);
    lastChanged = row;
  }
  // A plain copy answers the whole cut rectangle, even where the 32-bit path found rows that were
  // already the same.
  if (!onlyChanged) {
    firstChanged = 0;
    lastChanged = height - 1;
  }
  if (lastChanged < firstChanged) return out;
  KRSetRect(&out, wx, wy + firstChanged, width, lastChanged - firstChanged + 1);
  return out;
}

int menuBarHeight(int screenHeight) {
  // The shell's menu bar: none while hidden, and none on a desktop window
  // that has no shell menu bar.
  if (KRIsMenuBarHidden() || KRShell().menuBar == 0) return 0;
  // The bar doubles only above 320 rows: a height of 320 gives 26, and 321 gives 52.
  return screenHeight > 320 ? 52 : 26;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and stop


KRStatus KRStartGraphics() {
  // Any failure here is reported as lack of memory, while an error from KRStartGraphicsBlob below
  // is passed on as it is. The layout comes last, so neither failure reaches the step that sizes
  // the window picture.
  KRStatus st = KRCreatePlaneTable(KRGetStartupRecord().planeCount);
  if (st < 0) return kKRErrNoMemory;
  // No graphics mode until one is chosen (the resource manager's own record).
  KRSetGraphicsMode(int16_t(-1));
  KRResetDrawingState();
  st = KRStartGraphicsBlob();
  if (st < 0) return st;
  KRComputeScreenLayout();
  return kKROk;
}

void KRStopGraphics() {
  KRStopGraphicsBlob();
  KRResetDrawingState();
  KRFreePlaneTable();
  KRDeleteScreenBitmap();
  KRDeleteScaledScreenBitmap();
  gScreen.frame.clear();
  // clear keeps the capacity, so this asks for the memory back. A later layout finds the size
  // different and makes a fresh picture.
  gScreen.frame.shrink_to_fit();
  KRRestoreDisplayOrientation();
}

// ---------------------------------------------------------------------------
// Screen modes

int KRScreenModeFit(int deviceWidth, int deviceHeight, int modeWidth, int modeHeight) {
  // A higher answer is a better fit. On a 240 x 320 device, a 240 x 320 mode gives 3, 320 x 240
  // gives 2 if the display can turn, 240 x 240 gives 1 and 176 x 220 gives 0.
  if (deviceWidth == modeWidth && deviceHeight == modeHeight) return 3;
  if (deviceWidth == modeHeight && deviceHeight == modeWidth && KRCanRotateDisplay()) return 2;
  if (modeWidth == modeHeight && (modeWidth == deviceWidth || modeWidth == deviceHeight)) return 1;
  return 0;
}

int KRScreenSupportsMode(int bitsPerPixel, int width, int height) {
  (void)width;
  (void)height;
  // Only the depth decides, because KRComputeScreenLayout scales or centres a screen whose size
  // differs from the window's.
  return bitsPerPixel == KRGetScreenBitsPerPixel() ? 1 : 0;
}

KRStatus KRChooseScreenMode(int count, const KRScreenModeEntry* table, int* mode, int* row, int* firstDepthRow,
                            int* firstAvailableRow) {
  // 99 means "none" in all four answers, and as the starting bound it also shuts out mode codes of
  // 99 and above.
  int chosenMode = 99, chosenRow = 99, depthRow = 99, availableRow = 99;
  int bestDistance = 204800, bestFit = 0, bound = 99;
  bool anyDepth = false, anyAvailable = false;
  int W = 0, H = 0;
  host::backend().clientSize(W, H);
  // The table is walked from its last row to its first, and a null table counts as empty.
  for (int i = (table ? count : 0) - 1; i >= 0; --i) {
    const KRScreenModeEntry& e = table[i];
    // Each row that passes the depth and size checks lowers the bound to its own mode code, so
    // later rows need a strictly smaller code. The table therefore has to be in ascending code
    // order, and of several usable rows with one code only the last in the table is considered.
    if (int(e.modeCode) >= bound) continue;
    // Only rows for any device apply here: the platform's device id is 0, and
    // no sound device reports the kinds that rows marked -1 ask for.
    if (e.deviceFilter != 0) continue;
    if (!KRScreenSupportsMode(e.bitsPerPixel, e.width, e.height) || e.width == 0 || e.height == 0) continue;
    int scale = std::min(W * 2048 / e.width, H * 2048 / e.height);
    // The bound drops before availability is asked, so an unavailable mode still rules out other
    // rows with the same code.
    bound = e.modeCode;
    if (!anyDepth) {
      anyDepth = true;
      depthRow = i;
    }
    if (!modeAvailable(int16_t(e.modeCode))) continue;
    if (!anyAvailable) {
      anyAvailable = true;
      availableRow = i;
    }
    int fit = KRScreenModeFit(W, H, e.width, e.height);
    if (fit >= bestFit) {
      bestFit = fit;
      int distance = std::abs(scale - 2048);
      // A fit of 2 or 3 is taken whatever its scale; a lower fit must also come strictly closer to
      // one-to-one. In a 480 x 640 window, a 240 x 320 row has scale 4096 and distance 2048, while
      // a 320 x 480 row has scale 2730 and distance 682, so the second wins.
      if (fit > 1 || distance < bestDistance) {
        bestDistance = distance;
        chosenMode = e.modeCode;
        chosenRow = i;
      }
    }
  }
  if (mode) *mode = chosenMode;
  if (row) *row = chosenRow;
  if (firstDepthRow) *firstDepthRow = depthRow;
  if (firstAvailableRow) *firstAvailableRow = availableRow;
  if (chosenRow != 99) {
    const KRScreenModeEntry& e = table[chosenRow];
    // Fit 2 means the mode matches only after a quarter turn, so the display is turned for the
    // chosen row alone and not while rows are being compared.
    if (KRScreenModeFit(W, H, e.width, e.height) == 2) KRAdjustDisplayOrientation(e.width, e.height);
    return kKROk;
  }
  // The colour-depth error also covers rows of the right depth that were all unavailable; a
  // firstDepthRow other than 99 tells that case apart.
  return anyAvailable ? kKRErrOverrun : kKRErrColourDepth;
}

void KRSetModeAvailableFunction(KRModeAvailableFunction f) { gModeAvailable = f; }

KRStatus KRSetScreenMode(int bitsPerPixel, int width, int height) {
  // The border goes back to the start-up record's black on each call, including one that is then
  // refused.
  gScreen.borderColour = KRPaletteColour24(KRGetStartupRecord().blackPaletteIndex);
  if (!KRScreenSupportsMode(bitsPerPixel, width, height)) return kKRErrColourDepth;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return kKRErrColourDepth;
  // From here on the logical size stays fixed when the window changes, until KRClearScreenMode
  // lets it follow the usable window area again.
  gScreen.logicalSet = true;
  KRSetRect(&gScreen.logical, 0, 0, width, height);
  KRComputeScreenLayout();
  return kKROk;
}

KRStatus KRSetScreenDepth(int bitsPerPixel) { return KRSetScreenMode(bitsPerPixel, 160, 160); }

void KRClearScreenMode() {
  gScreen.logicalSet = false;
  KRComputeScreenLayout();
}

// ---------------------------------------------------------------------------
// Layout

const KRScreenLayout& KRGetScreenLayout() { return gLayout; }

void KRComputeScreenLayout() { KRComputeScreenLayout(0); }

void KRComputeScreenLayout(int skip) {
  ScreenState& s = gScreen;
  // A non-zero skip settles for any layout already computed. Pass zero after a window size change,
  // or the old measurements stay in force.
  if (skip && s.deviceKnown) return;
  int W = 0, H = 0;
  host::backend().clientSize(W, H);
  W = std::max(W, 0);
  H = std::max(H, 0);
  // This must be read before usableHeight is overwritten below; on the first layout it is 0.
  s.previousDeviceHeight = s.deviceKnown ? s.usableHeight : 0;
  const int bar = menuBarHeight(H);
  // The bar height is written straight to the published layout because ScreenState has no field
  // for it and publishLayout does not copy it.
  gLayout.menuBarHeight = bar;
  s.windowWidth = W;
  s.windowHeight = H;
  s.deviceWidth = W;
  // The window's client area is the visible desktop; there is no input
  // panel, so the usable height is the client height less the menu bar.
  s.usableHeight = std::max(0, H - bar);
  s.deviceKnown = true;
  // The picture spans the full client area, menu bar rows included, so it is sized from
  // windowHeight and not from usableHeight.
  ensureFrame();

  s.originX = s.originY = 0;
  // Borders are set below only where a margin exists, so old ones must be emptied first or they
  // would still be drawn.
  for (KRRect& b : s.borders) b = KRRect{};
  s.scaling = false;
  s.scale = 2048;
  if (!s.logicalSet) KRSetRect(&s.logical, 0, 0, s.deviceWidth, s.usableHeight);

  KRRect screenRect = s.logical;
  if (s.logicalSet && (s.logical.width != s.deviceWidth || s.logical.height != s.usableHeight) &&
      s.logical.width > 0 && s.logical.height > 0) {
    int scaleX = s.deviceWidth * 2048 / s.logical.width;
    int scaleY = s.usableHeight * 2048 / s.logical.height;
    // From about 0.996 to 1.2 times on both axes the screen is shown one to one with borders
    // instead of being scaled. A 240 x 240 screen in 240 x 268 gives 2048 and 2286, so it stays
    // unscaled.
    bool near = scaleX >= 2040 && scaleX <= 2457 && scaleY >= 2040 && scaleY <= 2457;
    if (!near) {
      // The smaller factor keeps the proportions and fits both axes. A 240 x 320 screen in 480 x
      // 588 gives 4096 and 3763; 3763 is used, and the scaled size is 440 x 587.
      int scale = std::min(scaleX, scaleY);
      int w = int(int64_t(s.logical.width) * scale / 2048), h = int(int64_t(s.logical.height) * scale / 2048);
      // The bitmap's width is rounded up to a multiple of 4, say 441 to 444, while scaledRect
      // keeps the exact width. If the bitmap cannot be made, scaling stays off and the screen is
      // copied one to one, cut to the window.
      if (w > 0 && h > 0 && KRCreateScaledScreenBitmap((w + 3) & ~3, h) == kKROk) {
        s.scaling = true;
        s.scale = scale;
        KRSetRect(&s.scaledRect, 0, 0, w, h);
        screenRect = s.scaledRect;
      }
    }
  }
  if (!s.scaling) KRDeleteScaledScreenBitmap();

  if (screenRect.width < s.deviceWidth) {
    // Division rounds toward zero, so an odd margin leaves its extra column on the right: 235 in
    // 240 gives an origin of -2, with 2 columns on the left and 3 on the right. Both side borders
    // reach one column into the picture, here covering columns 0 to 2 and 236 to 239.
    s.originX = (screenRect.width - s.deviceWidth) / 2;
    // The side borders start below the bar only if the previous usable height was at least the
    // present client height.
    int top = s.previousDeviceHeight >= H ? bar : 0;
    KRSetRect(&s.borders[0], 0, top, 1 - s.originX, s.usableHeight + 1);
    KRSetRect(&s.borders[1], screenRect.width - s.originX - 1, top, 2 - s.originX, s.usableHeight + 1);
  }
  if (screenRect.height < s.usableHeight) {
    s.originY = (screenRect.height - s.usableHeight) / 2;
    // The top border runs two rows into the picture, and the bottom one starts right below it. For
    // 240 rows in 268 the origin is -14, the picture fills rows 14 to 253, and the borders cover
    // rows 0 to 15 and from 254 on.
    KRSetRect(&s.borders[2], 0, 0, s.deviceWidth, 2 - s.originY);
    KRSetRect(&s.borders[3], 0, screenRect.height - s.originY, s.deviceWidth, 2 - s.originY);
  }
  publishLayout();
}

int KRGetScreenWidth() { return gScreen.logical.width; }
int KRGetScreenHeight() { return gScreen.logical.height; }
int KRGetDeviceScreenWidth() { return gScreen.deviceWidth; }
int KRGetDeviceScreenHeight() { return gScreen.usableHeight; }
// This compares the usable area, without the menu bar, and a square counts as landscape.
int KRIsScreenLandscape() { return gScreen.deviceWidth >= gScreen.usableHeight ? 1 : 0; }

const uint16_t* KRGetWindowFrame(int* width, int* height) {
  // The sizes are filled in even when the answer is null. The pointer holds only until a layout or
  // flip resizes the picture, or graphics stop.
  if (width) *width = gScreen.windowWidth;
  if (height) *height = gScreen.windowHeight;
  return gScreen.frame.empty() ? nullptr : gScreen.frame.data();
}

// ---------------------------------------------------------------------------
// Bitmaps

KRStatus KRCreateScreenBitmap(int width, int height) {
  KRPlane* p = KRGetScreenPlane();
  KRStatus st = KRCreatePlaneBitmaps(p, width, height, 0);
  p->flags |= kKRPlaneFlagScreen;
  // Direct access is granted only when a 16-bit bitmap really exists; a failed or 32-bit creation
  // turns it off.
  KRSetDirectPixelAccess(st == kKROk && p->bitsPerPixel == 16 && p->image ? 1 : 0);
  if (st == kKROk) KRDrawToScreen();
  return st;
}

void KRDeleteScreenBitmap() {
  KRPlane* p = KRGetScreenPlane();
  // The drawing state must leave this plane before its bitmaps are freed.
  if (KRGetDrawPlane() == p) KRResetDrawingState();
  KRDeletePlaneBitmaps(p);
  KRSetDirectPixelAccess(0);
}

KRStatus KRCreateScaledScreenBitmap(int width, int height) {
  KRPlane& p = gScreen.scaledPlane;
  // A bitmap of the same size and depth is kept, so repeated layouts of an unchanged window
  // allocate nothing.
  if (p.loaded && p.width == width && p.height == height && p.bitsPerPixel == KRGetScreenBitsPerPixel())
    return kKROk;
  KRStatus st = KRCreatePlaneBitmaps(&p, width, height, 0);
  p.flags |= kKRPlaneFlagScreen;
  return st;
}

void KRDeleteScaledScreenBitmap() { KRDeletePlaneBitmaps(&gScreen.scaledPlane); }

const KRPlane* KRGetScaledScreenPlane() { return &gScreen.scaledPlane; }

// ---------------------------------------------------------------------------
// The scaled copy and the flip

namespace {

// Nearest-pixel scaling: scaled column x takes source column x * 2048 / scale, rounded down, so at
// scale 4096 columns 2 and 3 both read source column 1. The rectangle is in scaled coordinates.
// Only the source's far edges are checked here, so the caller must keep the rectangle's right and
// bottom within the scaled bitmap.
template <typename Pixel>
void scaleCopy(const Pixel* source, Pixel* scaled, int sourceWidth, int sourceHeight, int sourcePitch,
               int scaledPitch, int scale, const KRRect& rect) {
  if (!source || !scaled || scale <= 0) return;
  const int x0 = std::max<int>(rect.x, 0), y0 = std::max<int>(rect.y, 0);
  const int x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  for (int y = y0; y < y1; ++y) {
    const int sy = int(int64_t(y) * 2048 / scale);
    if (sy >= sourceHeight) break;
    const Pixel* srow = source + size_t(sy) * sourcePitch;
    Pixel* drow = scaled + size_t(y) * scaledPitch;
    // The source column advances by 2048 / scale per pixel: step it in
    // 11-bit fixed point so no division runs per pixel.
    int64_t acc = int64_t(x0) * 2048;
    for (int x = x0; x < x1; ++x, acc += 2048) {
      const int sx = int(acc / scale);
      if (sx >= sourceWidth) break;
      drow[x] = srow[sx];
    }
  }
}

}  // namespace

void KRScaleCopy16(const uint16_t* source, uint16_t* scaled, int sourceWidth, int sourceHeight, int sourcePitch,
                   int scaledPitch, int scale, const KRRect& rect) {
  scaleCopy(source, scaled, sourceWidth, sourceHeight, sourcePitch, scaledPitch, scale, rect);
}

void KRScaleCopy32(const uint32_t* source, uint32_t* scaled, int sourceWidth, int sourceHeight, int sourcePitch,
                   int scaledPitch, int scale, const KRRect& rect) {
  scaleCopy(source, scaled, sourceWidth, sourceHeight, sourcePitch, scaledPitch, scale, rect);
}

namespace {
// Copies a plane the size of the logical screen (or a rectangle of it) into
// the window's picture: through the scaled-screen bitmap when the screen is
// scaled, else directly, shifted by the layout's origin. Answers the window
// rectangle to present (see copyToFrame for onlyChanged).
KRRect copyPlaneToFrame(const KRPlane* back, const KRRect* rect, bool onlyChanged) {
  ScreenState& s = gScreen;
  if (!back || !back->image) return KRRect{};
  ensureFrame();
  if (!s.scaling || !s.scaledPlane.image) {
    int x = 0, y = 0, w = back->width, h = back->height;
    if (rect) {
      x = rect->x;
      y = rect->y;
      w = rect->width;
      h = rect->height;
    }
    return copyToFrame(*back, x, y, w, h, x - s.originX, y - s.originY, onlyChanged);
  }
  // Scaled: map the rectangle to the scaled columns and rows whose sampled
  // source pixel lies inside it.
  const KRRect& sr = s.scaledRect;
  int left = sr.x, top = sr.y, right = sr.x + sr.width, bottom = sr.y + sr.height;  // exclusive
  if (rect) {
    // An empty rectangle has to stop here, since the rounding below is only meant for real spans.
    if (rect->width <= 0 || rect->height <= 0) return KRRect{};
    // Rounding up finds the first scaled column that samples inside the rectangle. At scale 3072,
    // source column 1 maps to (3072 + 2047) / 2048 = 2, and column 2 does sample 1 while column 1
    // samples 0. The exclusive right end uses the same formula, so neighbouring rectangles neither
    // overlap nor leave a gap.
    left = std::max<int>(int((int64_t(rect->x) * s.scale + 2047) / 2048), sr.x);
    top = std::max<int>(int((int64_t(rect->y) * s.scale + 2047) / 2048), sr.y);
    right = std::min<int>(int((int64_t(rect->x + rect->width) * s.scale + 2047) / 2048), sr.x + sr.width);
    bottom = std::min<int>(int((int64_t(rect->y + rect->height) * s.scale + 2047) / 2048), sr.y + sr.height);
    left = std::max(left, 0);
    top = std::max(top, 0);
  }
  right = std::min<int>(right, s.scaledPlane.width);
  bottom = std::min<int>(bottom, s.scaledPlane.height);
  if (right <= left || bottom <= top) return KRRect{};
  KRRect r;
  KRSetRect(&r, left, top, right - left, bottom - top);
  const KRPlane& sp = s.scaledPlane;
  // The pitch counts 16-bit units, so it is halved for 32-bit pixels. Planes of differing depth
  // are not converted, and nothing is copied.
  if (back->bitsPerPixel == 32 && sp.bitsPerPixel == 32)
    KRScaleCopy32(back->pixels32(), sp.pixels32(), back->width, back->height, back->pitch / 2, sp.pitch / 2, s.scale,
                  r);
  else if (back->bitsPerPixel == 16 && sp.bitsPerPixel == 16)
    KRScaleCopy16(back->pixels16(), sp.pixels16(), back->width, back->height, back->pitch, sp.pitch, s.scale, r);
  else
    return KRRect{};
  return copyToFrame(sp, left, top, r.width, r.height, left - s.originX, top - s.originY, onlyChanged);
}

void flipPlane(const KRPlane* back, const KRRect* rect) {
  KRRect out = copyPlaneToFrame(back, rect, false);
  presentRect(out.x, out.y, out.width, out.height);
}
}  // namespace

void KRFlipScreen(const KRRect* rect) {
  KRDrawToScreen();
  flipPlane(KRGetScreenPlane(), rect);
}

void KRFlipScreenXYWH(int x, int y, int width, int height) {
  KRRect r;
  KRSetRect(&r, x, y, width, height);
  KRFlipScreen(&r);
}

int KRFlipScreenChanged(const KRRect* rects, int count) {
  ScreenState& s = gScreen;
  KRDrawToScreen();
  const KRPlane* back = KRGetScreenPlane();
  std::vector<KRRect>& shown = s.changedRects;
  // The list lives in the screen state so that its storage is reused from flip to flip.
  shown.clear();
  for (int i = 0; i < count; ++i) {
    // Until the window has been shown a first picture, every rectangle
    // counts as changed.
    KRRect out = copyPlaneToFrame(back, &rects[i], s.framePresented);
    if (out.width > 0 && out.height > 0) shown.push_back(out);
  }
  // When nothing changed the back end is not called at all.
  if (shown.empty() || s.frame.empty()) return 0;
  host::backend().presentRects(s.frame.data(), s.windowWidth, s.windowHeight, s.windowWidth, shown.data(),
                               int(shown.size()));
  s.framePresented = true;
  return int(shown.size());
}

KRStatus KRFlipPlane(const KRRect* rect, int planeId) {
  const KRPlane* p = KRGetPlane(planeId, 0);
  if (!p || !p->image) return kKRErrBadPlane;
  if (!rect) {
    flipPlane(p, nullptr);
    return kKROk;
  }
  // The rectangle is clipped to the logical screen first.
  int x0 = std::max<int>(rect->x, 0), y0 = std::max<int>(rect->y, 0);
  int x1 = std::min<int>(rect->x + rect->width, KRGetScreenWidth());
  int y1 = std::min<int>(rect->y + rect->height, KRGetScreenHeight());
  // A rectangle wholly off the screen is a success with nothing to show, not an error.
  if (x1 <= x0 || y1 <= y0) return kKROk;
  KRRect r;
  KRSetRect(&r, x0, y0, x1 - x0, y1 - y0);
  flipPlane(p, &r);
  return kKROk;
}

KRStatus _BlitRotated180(const KRPlane* source, KRPlane* destination, const KRRect& rect) {
  if (!source || !destination || !source->pixels16() || !destination->pixels16() || source->bitsPerPixel != 16 ||
      destination->bitsPerPixel != 16) {
    return kKRErrGeneral;
  }
  // Turned about the logical screen: (x, y) lands on (W - 1 - x, H - 1 - y).
  const int W = KRGetScreenWidth(), H = KRGetScreenHeight();
  int x0 = std::max<int>(rect.x, 0), y0 = std::max<int>(rect.y, 0);
  // The rectangle is cut to both the source and the logical screen, because the turn is about the
  // screen's size and not the plane's. On a 240 x 320 screen, (0, 0) lands on (239, 319). The two
  // planes must be different ones, or pixels already written would be read back as source.
  int x1 = std::min<int>({rect.x + rect.width, int(source->width), W});
  int y1 = std::min<int>({rect.y + rect.height, int(source->height), H});
  for (int y = y0; y < y1; ++y) {
    int dy = H - 1 - y;
    if (dy < 0 || dy >= destination->height) continue;
    const uint16_t* from = source->pixels16() + size_t(y) * source->pitch;
    uint16_t* to = destination->pixels16() + size_t(dy) * destination->pitch;
    for (int x = x0; x < x1; ++x) {
      int dx = W - 1 - x;
      if (dx >= 0 && dx < destination->width) to[dx] = from[x];
    }
  }
  return kKROk;
}

// ---------------------------------------------------------------------------
// Borders

void KRSetBorderColour(uint32_t colour24) { gScreen.borderColour = colour24 & 0xFFFFFF; }

// This redraws at once, whereas KRSetBorderColour only stores the colour for the next
// KRDrawScreenBorders.
void KRSetBorderPlanes(int leftPlane, int rightPlane) {
  gScreen.borderPlanes[0] = leftPlane;
  gScreen.borderPlanes[1] = rightPlane;
  KRDrawScreenBorders();
}

void KRDrawScreenBorders() {
  ScreenState& s = gScreen;
  ensureFrame();
  if (s.frame.empty()) return;
  // The order matters: the colour fills the borders first, the planes are drawn over it, and the
  // result is presented last.
  const uint16_t c = KRColour24To565(s.borderColour);
  for (const KRRect& b : s.borders) {
    if (b.width <= 0 || b.height <= 0) continue;
    // The layout's borders may run past the window edge, and std::fill checks no bounds, so they
    // are cut here.
    int x0 = std::max<int>(b.x, 0), y0 = std::max<int>(b.y, 0);
    int x1 = std::min<int>(b.x + b.width, s.windowWidth), y1 = std::min<int>(b.y + b.height, s.windowHeight);
    for (int y = y0; y < y1; ++y) std::fill(s.frame.begin() + y * s.windowWidth + x0, s.frame.begin() + y * s.windowWidth + x1, c);
  }
  const KRPlane* first = s.borderPlanes[0] != 0xFFFF ? KRGetPlane(s.borderPlanes[0], 0) : nullptr;
  const KRPlane* second = s.borderPlanes[1] != 0xFFFF ? KRGetPlane(s.borderPlanes[1], 0) : nullptr;
  if (first) copyToFrame(*first, 0, 0, first->width, first->height, 0, 0);
  if (second) {
    for (const KRRect& b : s.borders) {
      // The other three borders start at x = 0, so this test can only pick the right-hand one.
      if (b.width > 0 && b.height > 0 && b.x > 0 && b.y == 0) {
        copyToFrame(*second, 0, 0, second->width, second->height, b.x, b.y);
        break;
      }
    }
  }
  // Only the border areas are presented. Any part of a plane that spills outside them stays in the
  // picture, unseen until a later present covers it.
  for (const KRRect& b : s.borders) {
    if (b.width > 0 && b.height > 0) presentRect(b.x, b.y, b.width, b.height);
  }
}
