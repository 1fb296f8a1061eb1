// The plane table, plane creation and deletion, the drawing state, the fixed
// palette and the rectangle helpers.
#include "platform/graphics/kr_plane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/storage/kr_resource.h"

// ---------------------------------------------------------------------------
// KRBitmap

KRBitmap& KRBitmap::operator=(KRBitmap&& o) noexcept {
  // Without this test a self-move would free the buffer and then keep nothing.
  if (this != &o) {
    reset();
    bits_ = o.bits_;
    bytes_ = o.bytes_;
    // The source gives up ownership here, otherwise its destructor would free the same buffer a
    // second time.
    o.bits_ = nullptr;
    o.bytes_ = 0;
  }
  return *this;
}

bool KRBitmap::allocate(uint32_t bytes) {
  // The old buffer goes first, so a zero size or a failed allocation leaves the bitmap empty and
  // old pixels are not carried over.
  reset();
  if (bytes == 0) return false;
  // calloc gives zeroed storage aligned for any scalar, without a declared
  // type, so rows may be read as 16- or 32-bit pixels.
  bits_ = std::calloc(1, bytes);
  if (!bits_) return false;
  bytes_ = bytes;
  return true;
}

void KRBitmap::reset() {
  std::free(bits_);
  bits_ = nullptr;
  bytes_ = 0;
}

// ---------------------------------------------------------------------------
// The plane table and the drawing state

namespace {

// KRGetPlane hands out pointers into this vector. Its length is set once in KRCreatePlaneTable, so
// those pointers hold until the table is freed or created again.
std::vector<KRPlane>* gPlanes = nullptr;
KRPlane gScreenPlane;
// Not owned: a table slot, gScreenPlane or a plane supplied by the caller of KRDrawToPlanePtr,
// which must outlive its use here.
KRPlane* gDrawPlane = nullptr;
bool gClipOn = false;
KRRect gClip;
int gScreenBpp = 16;
int gDirectAccess = 0;
KRDrawStateHook gHook = nullptr;
void* gHookUser = nullptr;

// Setters call this before they store the new value, so the hook still sees the old drawing plane
// and clip and can finish queued drawing against them.
void notifyStateChange() {
  if (gHook) gHook(gHookUser);
}

}  // namespace

int KRPlaneIndexFromId(int id) {
  // The mask bit must go before the base is tested: 0x4000 + 2005 becomes 2005, then index 5. A
  // negative id stays negative and is rejected by KRGetPlane.
  id &= ~int(kKRPlaneNoMask);
  if (id >= kKRPlaneIdBase) id -= kKRPlaneIdBase;
  return id;
}

int KRGetPlaneCount() { return gPlanes ? int(gPlanes->size()) : 0; }

KRPlane* KRGetPlane(int id, int includeUnused) {
  if (!gPlanes) return nullptr;
  int index = KRPlaneIndexFromId(id);
  if (index < 0 || index >= int(gPlanes->size())) return nullptr;
  KRPlane* p = &(*gPlanes)[size_t(index)];
  if (!p->loaded && !includeUnused) return nullptr;
  return p;
}

KRStatus KRCreatePlaneTable(int count) {
  KRFreePlaneTable();
  if (count <= 0) count = 32;
  gPlanes = new (std::nothrow) std::vector<KRPlane>();
  if (!gPlanes) return kKRErrNoMemory;
  // The nothrow new covers just the vector object; resize can still throw, and that is turned into
  // a status here with the table left absent.
  try {
    gPlanes->resize(size_t(count));
  } catch (...) {
    delete gPlanes;
    gPlanes = nullptr;
    return kKRErrNoMemory;
  }
  return kKROk;
}

void KRFreePlaneTable() {
  if (!gPlanes) return;
  for (KRPlane& p : *gPlanes) {
    // The drawing plane would otherwise dangle once its slot is destroyed; a drawing plane outside
    // the table is kept.
    if (gDrawPlane == &p) gDrawPlane = nullptr;
  }
  delete gPlanes;
  gPlanes = nullptr;
}

void KRInitPlane(KRPlane* plane) {
  if (!plane) return;
  plane->image.reset();
  plane->mask.reset();
  plane->loaded = 0;
  plane->width = 0;
  plane->height = 0;
  plane->pitch = 0;
  plane->transparentIndex = 0;
  // The depth is the one field that takes the screen's current value instead of a zero.
  plane->bitsPerPixel = uint16_t(gScreenBpp);
  plane->flags = 0;
}

KRStatus KRCreatePlaneBitmaps(KRPlane* plane, int width, int height, int withMask) {
  if (!plane) return kKRErrBadPlane;
  // KRInitPlane clears the flags, so they are saved around it and a plane marked as the screen
  // keeps its mark when remade.
  uint16_t keepFlags = plane->flags;
  KRInitPlane(plane);
  plane->flags = keepFlags;
  // Sizes are stored as int16_t, hence the limit. The old bitmaps are already gone at this point,
  // so a refused size leaves the plane unloaded.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return kKRErrFull;
  int bpp = gScreenBpp == 32 ? 32 : 16;
  // Pitch counts 16-bit units: width 5 gives 95 / 16 = 5 at 16 bits and 175 / 16 = 10 at 32. The
  // widest 32-bit row is 65534 units, which still fits uint16_t, and the largest byte count still
  // fits uint32_t.
  uint32_t pitch = (uint32_t(width) * uint32_t(bpp) + 15) / 16;
  uint32_t bytes = pitch * 2u * uint32_t(height);
  if (!plane->image.allocate(bytes)) return kKRErrFull;
  if (withMask && !plane->mask.allocate(bytes)) {
    plane->image.reset();
    return kKRErrFull;
  }
  plane->loaded = 1;
  plane->width = int16_t(width);
  plane->height = int16_t(height);
  plane->pitch = uint16_t(pitch);
  plane->bitsPerPixel = uint16_t(bpp);
  return kKROk;
}

KRStatus KRCreatePlane(int id, int width, int height, int withMask) {
  KRPlane* p = KRGetPlane(id, 1);
  if (!p) return kKRErrBadPlane;
  return KRCreatePlaneBitmaps(p, width, height, withMask);
}

KRStatus KRLoadPlaneFromTbmp(KRPlane* plane, int bitmapId) {
  (void)plane;
  (void)bitmapId;
  return kKRErrNotFound;  // the executable carries no bitmaps
}

KRStatus KRLoadPlane(int id) {
  KRPlane* p = KRGetPlane(id, 1);
  if (!p) return kKRErrBadPlane;
  // A loaded plane is kept as it is, so the no-mask bit has no effect on it.
  if (p->loaded) return kKROk;
  int index = KRPlaneIndexFromId(id);
  KRStatus st = KRLoadPlaneFromTbmp(p, index + kKRPlaneIdBase);
  if (st == kKRErrNotFound) st = _LoadPlanePln(p, index, KRPlaneIdNoMask(id) ? 1 : 0);
  if (st < 0) KRDeletePlaneBitmaps(p);  // a failed load leaves the slot empty
  return st;
}

void KRDeletePlaneBitmaps(KRPlane* plane) { KRInitPlane(plane); }

KRStatus KRDeletePlane(int id) {
  KRPlane* p = KRGetPlane(id, 0);
  if (!p) return kKRErrBadPlane;
  KRDeletePlaneBitmaps(p);
  return kKROk;
}

void KRDeleteAllPlanes() {
  for (int i = 0; i < KRGetPlaneCount(); ++i) KRDeletePlane(i);
}

void* KRGetPlaneBits(const KRPlane* plane, int which) {
  if (!plane) return nullptr;
  return which == 1 ? plane->mask.bits() : plane->image.bits();
}

KRStatus KRSetPlaneAttribute(int id, int value) {
  (void)id;
  (void)value;
  return kKROk;
}

uint32_t KRGetPlanePixel(int id, int x, int y) {
  KRPlane* p = KRGetPlane(id, 0);
  if (!p || !p->image || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  // Pitch is in 16-bit units, so a row of 32-bit pixels is half as many elements long.
  if (p->bitsPerPixel == 32) return p->pixels32()[size_t(y) * (p->pitch / 2) + size_t(x)];
  return p->pixels16()[size_t(y) * p->pitch + size_t(x)];
}

int KRGetScreenBitsPerPixel() { return gScreenBpp; }
void KRSetScreenBitsPerPixel(int bpp) { gScreenBpp = bpp; }
int KRHasDirectPixelAccess() { return gDirectAccess; }
void KRSetDirectPixelAccess(int on) { gDirectAccess = on ? 1 : 0; }
KRPlane* KRGetScreenPlane() { return &gScreenPlane; }

void KRDrawToScreen() {
  // Choosing the plane already in use does not notify, so queued drawing can keep gathering.
  if (gDrawPlane != &gScreenPlane) notifyStateChange();
  gDrawPlane = &gScreenPlane;
}

KRStatus KRDrawToPlane(int id) {
  KRPlane* p = KRGetPlane(id, 0);
  if (!p) return kKRErrBadPlane;
  return KRDrawToPlanePtr(p);
}

KRStatus KRDrawToPlanePtr(KRPlane* p) {
  if (!p) return kKRErrBadPlane;
  if (gDrawPlane != p) notifyStateChange();
  gDrawPlane = p;
  return kKROk;
}

KRPlane* KRGetDrawPlane() { return gDrawPlane; }

void KRSetClipRectangle(const KRRect& r) {
  notifyStateChange();
  gClip = r;
  gClipOn = true;
}

void KRSetClipRectangleXYWH(int x, int y, int width, int height) {
  KRRect r;
  KRSetRect(&r, x, y, width, height);
  KRSetClipRectangle(r);
}

void KRClearClipRectangle() {
  // The rectangle itself stays in gClip, so KRGetClipRectangle still writes it out while returning
  // 0.
  if (gClipOn) notifyStateChange();
  gClipOn = false;
}

int KRGetClipRectangle(KRRect* out) {
  if (out) *out = gClip;
  return gClipOn ? 1 : 0;
}

void KRResetDrawingState() {
  gDrawPlane = nullptr;
  gClipOn = false;
  gClip = KRRect{};
  gDirectAccess = 0;
}

void KRSetDrawStateHook(KRDrawStateHook hook, void* user) {
  gHook = hook;
  gHookUser = user;
}

// Called by the immediate drawing functions before they touch pixels.
void _KRBeforeImmediateDrawing() { notifyStateChange(); }

// ---------------------------------------------------------------------------
// Palette

namespace {

struct Palette {
  KRRGB entries[256];
  Palette() {
    static const uint8_t levels[6] = {255, 204, 153, 102, 51, 0};
    // The formula gives indices 0 to 215 one colour each, with blue split over h and b. For h 1, r
    // 0, b 2, g 5 the index is 125 and the colour is (255, 0, 0).
    for (int h = 0; h < 2; ++h)
      for (int r = 0; r < 6; ++r)
        for (int b = 0; b < 3; ++b)
          for (int g = 0; g < 6; ++g) entries[108 * h + 18 * r + 6 * b + g] = {levels[r], levels[g], levels[3 * h + b]};
    // The loop put black at 215; this replaces it, and black sits at 255 instead.
    entries[215] = {17, 17, 17};
    static const uint8_t greys[9] = {34, 68, 85, 119, 136, 170, 187, 221, 238};
    for (int i = 0; i < 9; ++i) entries[216 + i] = {greys[i], greys[i], greys[i]};
    entries[225] = {192, 192, 192};
    entries[226] = {128, 0, 0};
    entries[227] = {128, 0, 128};
    entries[228] = {0, 128, 0};
    entries[229] = {0, 128, 128};
    // Filler one step from black, so a search for pure black still ends at 255, the exact match.
    for (int i = 230; i < 255; ++i) entries[i] = {0, 0, 1};
    entries[255] = {0, 0, 0};
  }
};

const Palette& palette() {
  // Built on the first call, so it is ready even for callers that run during static
  // initialisation.
  static const Palette p;
  return p;
}

}  // namespace

const KRRGB& KRGetPaletteEntry(int index) { return palette().entries[index & 255]; }

uint16_t KRPaletteColour565(int index) {
  const KRRGB& c = KRGetPaletteEntry(index);
  return KRMake565(c.red, c.green, c.blue);
}

uint32_t KRPaletteColour24(int index) {
  const KRRGB& c = KRGetPaletteEntry(index);
  return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

int KRClosestPaletteIndex(const KRRGB& colour) {
  const Palette& p = palette();
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    long dr = long(colour.red) - p.entries[i].red;
    long dg = long(colour.green) - p.entries[i].green;
    long db = long(colour.blue) - p.entries[i].blue;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near colours; the negative start
    // value lets the first entry in.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int KRRGBToIndex(int red, int green, int blue) {
  // Clamping comes before narrowing, since 300 cast straight to uint8_t would become 44 instead of
  // 255.
  KRRGB c{uint8_t(std::clamp(red, 0, 255)), uint8_t(std::clamp(green, 0, 255)), uint8_t(std::clamp(blue, 0, 255))};
  return KRClosestPaletteIndex(c);
}

KRRGB KRSplitRGB565(uint16_t p) {
  // The low bits are left zero, so 0xFFFF gives (248, 252, 248), not full white.
  return KRRGB{uint8_t((p >> 8) & 0xF8), uint8_t((p >> 3) & 0xFC), uint8_t((p << 3) & 0xFF)};
}

// ---------------------------------------------------------------------------
// Rectangles

void KRSetRect(KRRect* r, int x, int y, int width, int height) {
  if (!r) return;
  r->x = int16_t(x);
  r->y = int16_t(y);
  r->width = int16_t(width);
  r->height = int16_t(height);
}

void KRCopyRect(const KRRect* from, KRRect* to) {
  if (from && to) *to = *from;
}

int KRPointInRect(int x, int y, const KRRect& r) {
  // The right and bottom edges are outside: x 10 with width 5 covers 10 to 14. The sums are done
  // in int, so they cannot wrap at 16 bits.
  return (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) ? 1 : 0;
}

void KRIntersectRect(const KRRect& a, const KRRect& b, KRRect* out) {
  if (!out) return;
  // All edges are computed before anything is written, so out may be a or b. Spans 0 to 10 and 6
  // to 16 give x 6 and width 4; disjoint spans give width 0.
  int x0 = std::max<int>(a.x, b.x), y0 = std::max<int>(a.y, b.y);
  int x1 = std::min<int>(a.x + a.width, b.x + b.width), y1 = std::min<int>(a.y + a.height, b.y + b.height);
  KRSetRect(out, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

size_t _KRResourceWideText(KRResource* r, char16_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  int cap = int(std::min<size_t>(capacity, 0x7FFFFFFF));
  return size_t(KRCopyResourceText(r, cap, buffer));
}

KRStatus KRLoadStringResource(char16_t* buffer, int capacity, uint16_t id) {
  if (!buffer || capacity <= 0) return kKRErrGeneral;
  // The buffer holds an empty string even when the resource turns out to be missing.
  buffer[0] = 0;
  KRResource* r = KRGetResourceManager().getString(id);
  if (!r) return kKRErrNotFound;
  _KRResourceWideText(r, buffer, size_t(std::min(capacity, 1024)));
  KRFreeResource(r);
  return kKROk;
}
