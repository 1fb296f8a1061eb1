// Planes and the drawing core: off-screen pixel buffers (16-bit RGB565 or
// 32-bit 0xAARRGGBB) with optional masks, the plane table, the drawing plane
// and its clip, copies, fills, blends, the fixed 256-colour palette and the
// rectangle helpers.
//
// Plane ids: a plane id is its table index or 2000 + index; bit 0x4000 asks
// for loading without a mask. In 16 bits a mask pixel 0xFFFF is transparent
// (the destination stays) and 0 opaque; in 32 bits a mask only selects alpha
// blending and each image pixel's top byte is its alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kr_types.h"

// ---------------------------------------------------------------------------
// Pixel buffers

// One owned pixel buffer (the "bitmap" of a plane). Move-only.
class KRBitmap {
 public:
  KRBitmap() = default;
  ~KRBitmap() { reset(); }
  KRBitmap(const KRBitmap&) = delete;
  KRBitmap& operator=(const KRBitmap&) = delete;
  KRBitmap(KRBitmap&& o) noexcept : bits_(o.bits_), bytes_(o.bytes_) {
    o.bits_ = nullptr;
    o.bytes_ = 0;
  }
  KRBitmap& operator=(KRBitmap&& o) noexcept;

  // Allocates `bytes` zeroed bytes (aligned for 32-bit pixels); false when
  // the memory cannot be had (the buffer is then empty).
  bool allocate(uint32_t bytes);
  void reset();
  void* bits() const { return bits_; }
  uint32_t bytes() const { return bytes_; }
  explicit operator bool() const { return bits_ != nullptr; }

 private:
  void* bits_ = nullptr;
  uint32_t bytes_ = 0;
};

// ---------------------------------------------------------------------------
// Planes

enum : uint16_t {
  kKRPlaneIdBase = 2000,    // plane id = index or 2000 + index
  kKRPlaneNoMask = 0x4000,  // id bit: load without a mask
};

// Plane flags.
enum : uint16_t {
  kKRPlaneFlagScreen = 1,  // the screen back buffer or the scaled screen
};

struct KRPlane {
  uint8_t loaded = 0;             // 1 when the plane holds bitmaps
  int16_t width = 0;              // pixels
  int16_t height = 0;             // pixels
  uint16_t pitch = 0;             // row length in 16-bit units: (width x bpp + 15) / 16
  uint16_t transparentIndex = 0;  // palette index the source image declared transparent
  uint16_t bitsPerPixel = 16;     // 16 or 32
  uint16_t flags = 0;             // kKRPlaneFlag...
  KRBitmap image;                 // pixel rows, top row first
  KRBitmap mask;                  // optional; same size and depth as the image

  // Direct pixel access (null when the buffer is absent). Rows are `pitch`
  // 16-bit units apart: pixels16() + y * pitch, or pixels32() + y * pitch / 2.
  uint16_t* pixels16() const { return static_cast<uint16_t*>(image.bits()); }
  uint32_t* pixels32() const { return static_cast<uint32_t*>(image.bits()); }
  uint16_t* mask16() const { return static_cast<uint16_t*>(mask.bits()); }
  uint32_t* mask32() const { return static_cast<uint32_t*>(mask.bits()); }
  bool hasMask() const { return mask.bits() != nullptr; }
};

// The slot index an id names (0x4000 removed, 2000 subtracted from 2000 and
// above); the index may be outside the table.
int KRPlaneIndexFromId(int id);
// True when the id carries the no-mask bit.
inline bool KRPlaneIdNoMask(int id) { return (id & kKRPlaneNoMask) != 0; }

// The plane table's length (0 before KRStartGraphics).
int KRGetPlaneCount();
// The slot an id names, or null when the table is missing, the index is
// outside it, or the slot is not loaded and unused slots were not asked for.
KRPlane* KRGetPlane(int id, int includeUnused = 0);

// Made by KRStartGraphics / freed by KRStopGraphics (kr_graphics.h); exposed
// for tests that run without the rest of the graphics start.
KRStatus KRCreatePlaneTable(int count);
void KRFreePlaneTable();

void KRInitPlane(KRPlane* plane);  // frees what it held, all fields 0
// Statuses: 0, -2 no bitmap could be made, -3 no such plane, -5 no image,
// -9 out of memory.
KRStatus KRCreatePlane(int id, int width, int height, int withMask);
// Clears the record, makes the image (and, when asked, the mask) at the
// screen depth; sets loaded, size and pitch. A failing mask deletes the image
// again. Sizes must be 1..32767; other sizes give -2.
KRStatus KRCreatePlaneBitmaps(KRPlane* plane, int width, int height, int withMask);
// Nothing when loaded; else the "qPLN" image of resource id index (the
// executable carries no bitmaps), without mask when the id carries 0x4000.
KRStatus KRLoadPlane(int id);
// The executable's bitmaps: there are none on this platform, so always -5.
KRStatus KRLoadPlaneFromTbmp(KRPlane* plane, int bitmapId);
KRStatus KRDeletePlane(int id);  // -3 when not loaded
void KRDeletePlaneBitmaps(KRPlane* plane);
void KRDeleteAllPlanes();
// The pixel buffer (which: 0 image, 1 mask), null when absent.
void* KRGetPlaneBits(const KRPlane* plane, int which);
KRStatus KRSetPlaneAttribute(int id, int value);  // nothing; 0
// The pixel value at (x, y) of a 16-bit plane; 0 for an unknown plane or a
// point outside it.
uint32_t KRGetPlanePixel(int id, int x, int y);

// Defined by the image loader (kr_image.cpp): decodes the "qPLN" resource
// of id `index` into the record. Its status is KRLoadPlane's.
KRStatus _LoadPlanePln(KRPlane* plane, int index, int noMask);

// ---------------------------------------------------------------------------
// Display depth and the drawing state

// Bits per pixel of the display (16 unless the screen mode says otherwise).
int KRGetScreenBitsPerPixel();
void KRSetScreenBitsPerPixel(int bpp);
// Set when the screen back buffer is a 16-bit buffer with direct access;
// rotated drawing refuses to run without it.
int KRHasDirectPixelAccess();
void KRSetDirectPixelAccess(int on);

// The screen back buffer (owned by the screen module; unloaded until made).
KRPlane* KRGetScreenPlane();

void KRDrawToScreen();                  // the back buffer becomes the drawing plane
KRStatus KRDrawToPlane(int id);         // -3 when unknown
KRStatus KRDrawToPlanePtr(KRPlane* p);  // -3 for null
KRPlane* KRGetDrawPlane();
// The plane-copy clip (KRSpriteDraw and the rotated drawing obey it).
void KRSetClipRectangle(const KRRect& r);
void KRSetClipRectangleXYWH(int x, int y, int width, int height);
void KRClearClipRectangle();
// 1 when clipping is on; the rectangle is written when `out` is given.
int KRGetClipRectangle(KRRect* out);
// Clears the drawing plane, the clip and the direct-access flag (graphics
// start, tests).
void KRResetDrawingState();

// Observers told before the drawing plane or the clip changes, so that
// queued drawing (the pipe) can flush first. One slot; null clears it.
using KRDrawStateHook = void (*)(void* user);
void KRSetDrawStateHook(KRDrawStateHook hook, void* user);

// ---------------------------------------------------------------------------
// Copies

// Copies a source rectangle to (dx, dy) of the drawing plane, through the
// clip when it is on. -3 for an unknown source, else 0.
KRStatus KRSpriteDraw(const KRPlane* src, int sx, int sy, int dx, int dy, int width, int height);
KRStatus KRSpriteDrawPlane(int id, int sx, int sy, int dx, int dy, int width, int height);
KRStatus KRSpriteDrawRect(const KRPlane* src, const KRRect& source, int dx, int dy);
KRStatus KRDrawPlane(int id);               // the whole plane to (0, 0)
KRStatus KRDrawPlanePtr(const KRPlane* p);  // the whole plane to (0, 0)
// Clips a copy to both planes, adjusting the values in place: 0 nothing
// remains, 1 something was cut, 2 nothing changed. The result never has a
// negative or zero width or height unless it is 0.
int KRClipCopy(const KRPlane* src, const KRPlane* dst, int& sx, int& sy, int& dx, int& dy, int& width,
               int& height);
// Depth-specific copies (masked in 16 bits, alpha-blended with a mask in 32).
void KRLLCopy16(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy);
void KRLLCopy32(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy);
// 16-bit copy adding signed offsets to each pixel's 8-bit red, green and blue
// (clamped to 0..255), through the source mask when there is one.
void KRLLCopyTinted16(const KRPlane* src, KRPlane* dst, int sx, int sy, int width, int height, int dx, int dy,
                      int red, int green, int blue);

// ---------------------------------------------------------------------------
// Fills

// Flags of the alpha fills.
enum : uint16_t { kKRFillAdditive = 0x4000 };

// The drawing plane, or a rectangle of it (clipped to the plane), in a
// 24-bit colour 0xRRGGBB converted to the plane's format.
void KRFillPlane(uint32_t colour24);
void KRFillRectangle(uint32_t colour24, const KRRect& r);
void KRFillPlaneIndex(int index);
void KRFillRectangleIndex(int index, const KRRect& r);
// Every pixel of the drawing plane's image (which 0) or mask (which 1).
void KRLLFill16BPP(uint16_t value, int which);
void KRClearPlane16(uint16_t value);
// Fills from (x0, y0) up to but not including (x1, y1) of the drawing plane.
// These do no clipping of their own beyond staying inside the plane: the
// rectangle is cut to the plane, so a bad rectangle writes nothing outside.
// Alpha 0..256 (256 opaque); flag 0x4000 additive.
void KRLLFillRectAlpha16(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t flags, int alpha);
void KRLLFillRectAlpha32(int x0, int y0, int x1, int y1, uint32_t colour, uint16_t flags, int alpha);
void KRLLFillGradient16(int x0, int y0, int x1, int y1, uint16_t top, uint16_t bottom, uint16_t flags, int alpha);
// The row colour of row i of n in a gradient from c0 to c1.
uint16_t KRGradientRowColour(uint16_t c0, uint16_t c1, int i, int n);

// ---------------------------------------------------------------------------
// RGB565 arithmetic in the spread form: e = (p x 0x10001) AND 0x07E0F81F puts
// blue in bits 0-4, red in 11-15 and green in 21-26.

constexpr uint32_t kKRSpreadMask = 0x07E0F81Fu;

constexpr uint32_t KRSpread565(uint16_t p) { return (uint32_t(p) * 0x10001u) & kKRSpreadMask; }
constexpr uint16_t KRFold565(uint32_t e) {
  e &= kKRSpreadMask;
  return uint16_t(e | (e >> 16));
}
// Colour c over destination d with alpha 0..256 (weight alpha >> 3 of 32).
constexpr uint16_t KRBlend565(uint16_t d, uint16_t c, int alpha) {
  uint32_t ed = KRSpread565(d), ec = KRSpread565(c);
  return KRFold565(ed + (((ec - ed) * uint32_t(alpha >> 3)) >> 5));
}
// Saturating add of c onto d with alpha 0..256 (weight alpha >> 4 of 16).
constexpr uint16_t KRAdd565(uint16_t d, uint16_t c, int alpha) {
  uint32_t s = KRSpread565(d) + ((KRSpread565(c) * uint32_t(alpha >> 4)) >> 4);
  if (s & 0x20u) s |= 31u;
  if (s & 0x10000u) s |= 0xF800u;
  if (s & 0x08000000u) s |= 0x07E00000u;
  return KRFold565(s);
}
// 32-bit 0xAARRGGBB: each colour byte d moves by ((c - d) x a) >> 8 (a 0..255);
// the destination's top byte stays.
constexpr uint32_t KRBlend8888(uint32_t d, uint32_t c, int a) {
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    int db = int((d >> shift) & 0xFF), cb = int((c >> shift) & 0xFF);
    int v = db + (((cb - db) * a) >> 8);
    out |= uint32_t(v & 0xFF) << shift;
  }
  return out;
}

// Channel helpers.
struct KRRGB {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};
// red = (p >> 8) AND 0xF8, green = (p >> 3) AND 0xFC, blue = (p << 3) AND 0xFF.
KRRGB KRSplitRGB565(uint16_t p);
constexpr uint16_t KRMake565(int red, int green, int blue) {
  return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}
// 0xRRGGBB -> RGB565 and back (the back conversion widens without filling).
constexpr uint16_t KRColour24To565(uint32_t c) {
  return KRMake565(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}
constexpr uint32_t KR565ToColour24(uint16_t p) {
  return (uint32_t((p >> 8) & 0xF8) << 16) | (uint32_t((p >> 3) & 0xFC) << 8) | uint32_t((p << 3) & 0xF8);
}

// ---------------------------------------------------------------------------
// The fixed 256-colour palette

const KRRGB& KRGetPaletteEntry(int index);  // index taken AND 255
uint16_t KRPaletteColour565(int index);
uint32_t KRPaletteColour24(int index);  // 0xRRGGBB
int KRRGBToIndex(int red, int green, int blue);
int KRClosestPaletteIndex(const KRRGB& colour);

// ---------------------------------------------------------------------------
// Rectangles

void KRSetRect(KRRect* r, int x, int y, int width, int height);
void KRCopyRect(const KRRect* from, KRRect* to);
int KRPointInRect(int x, int y, const KRRect& r);  // 1 inside, else 0
// x and y the larger of the two, width and height the overlap (never negative).
void KRIntersectRect(const KRRect& a, const KRRect& b, KRRect* out);

// The text of a string resource (at most 1023 characters and a terminator);
// -5 when missing.
KRStatus KRLoadStringResource(char16_t* buffer, int capacity, uint16_t id);
