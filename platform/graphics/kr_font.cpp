// The font table, the selection stack and text drawing.
#include "platform/graphics/kr_font.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "host/host.h"
#include "platform/graphics/kr_draw_internal.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/storage/kr_resource.h"

namespace {

// Holds the font slots, the current selection and the saved ones, and draws single lines of text
// with them. The state exists only between KRStartFont and KRStopFont; outside that, calls fail or
// do nothing. Text goes straight onto 16-bit planes, while 32-bit planes take a detour through a
// 16-bit copy.
struct FontState {
  std::unique_ptr<host::Font> slots[kKRFontSlots];
  int stack[kKRFontStackDepth] = {};
  int depth = 0;
  int current = -1;
};

FontState* gFonts = nullptr;

size_t textLength(const char16_t* t) {
  size_t n = 0;
  if (t)
    while (t[n]) ++n;
  return n;
}

// Selection stores slot numbers unchecked, so the range is tested here; a bad or empty slot counts
// as no font.
const host::Font* currentFont() {
  if (!gFonts || gFonts->current < 0 || gFonts->current >= kKRFontSlots) return nullptr;
  return gFonts->slots[gFonts->current].get();
}

}  // namespace

KRStatus KRStartFont() {
  // Starting again first frees the old table, with its fonts, selection and stack.
  KRStopFont();
  gFonts = new (std::nothrow) FontState();
  if (!gFonts) return kKRErrNoMemory;
  static const int heights[4] = {14, 18, 28, 36};
  // i / 2 picks the height and the low bit the weight: slot 5 is 28 bold. A font that fails to
  // open leaves its slot empty without failing the start.
  for (int i = 0; i < 8; ++i) KRCreateFont(i, u"Tahoma", heights[i / 2], i & 1, 0);
  return kKROk;
}

void KRStopFont() {
  delete gFonts;
  gFonts = nullptr;
}

KRStatus KRCreateFontIndirect(int slot, const host::FontRequest& request) {
  if (!gFonts || slot < 0 || slot >= kKRFontSlots) return kKRErrGeneral;
  // The slot's previous font is destroyed even when the new one cannot be opened, so pointers from
  // KRGetFont must not be kept across this.
  gFonts->slots[slot] = host::backend().openFont(request);
  return gFonts->slots[slot] ? kKROk : kKRErrNotFound;
}

KRStatus KRCreateFont(int slot, const char16_t* face, int height, int bold, int italic) {
  host::FontRequest r;
  r.face = face ? std::u16string(face) : std::u16string(u"Tahoma");
  r.height = height;
  r.bold = bold != 0;
  r.italic = italic != 0;
  return KRCreateFontIndirect(slot, r);
}

// The selection stays on the emptied slot, and text calls then act as if no font were chosen.
void KRDeleteFont(int slot) {
  if (gFonts && slot >= 0 && slot < kKRFontSlots) gFonts->slots[slot].reset();
}

const host::Font* KRGetFont(int slot) {
  if (!gFonts || slot < 0 || slot >= kKRFontSlots) return nullptr;
  return gFonts->slots[slot].get();
}

KRStatus KRSetFont(int id) {
  if (!gFonts) return kKRErrGeneral;
  int slot = KRGetScreenWidth() > 320 ? id + 4 : id;
  int previous = gFonts->current;
  // Selection comes before the check for a full stack. After an error nothing was pushed, so a
  // matching KRRestoreFont would pop an older entry.
  gFonts->current = slot;
  if (gFonts->depth >= kKRFontStackDepth) return kKRErrGeneral;
  gFonts->stack[gFonts->depth++] = previous;
  return kKROk;
}

void KRSwitchFont(int slot) {
  if (gFonts) gFonts->current = slot;
}

void KRRestoreFont() {
  if (!gFonts || gFonts->depth == 0) return;
  // The saved value may be -1, which returns to having no font.
  gFonts->current = gFonts->stack[--gFonts->depth];
}

int KRGetFontDepth() { return gFonts ? gFonts->depth : 0; }
int KRGetCurrentFontSlot() { return gFonts ? gFonts->current : -1; }

int KRGetFontHeight() {
  const host::Font* f = currentFont();
  return f ? f->lineHeight() : 0;
}

int KRGetTextWidth(const char16_t* text, size_t length) {
  const host::Font* f = currentFont();
  return f && text ? f->measure(text, length) : 0;
}

KRStatus KRDrawTextN(const char16_t* text, size_t length, int x, int y, int alignment, int colourIndex) {
  _KRBeforeImmediateDrawing();
  const host::Font* f = currentFont();
  KRPlane* p = KRGetDrawPlane();
  if (!text || !f || !p || !p->image || p->width <= 0 || p->height <= 0) return kKROk;
  const int width = f->measure(text, length);
  // With x = 100 and width 41, centred text starts at 80 and right-aligned text at 59.
  if (alignment == kKRAlignCentre)
    x -= width / 2;
  else if (alignment == kKRAlignRight)
    x -= width;
  const uint16_t colour = KRPaletteColour565(colourIndex);
  if (p->bitsPerPixel == 16) {
    f->draw(text, length, p->pixels16(), p->width, p->height, p->pitch, x, y, colour);
    return kKROk;
  }
  // 32-bit planes: the text is drawn over a 16-bit copy of the region it
  // covers and the pixels it changed are written back.
  const int h = f->lineHeight();
  // One line height is added on the left and right for glyphs reaching beyond the measured width,
  // then the region is cut to the plane.
  const int x0 = std::max(x - h, 0), y0 = std::max(y, 0);
  const int x1 = std::min<int>(x + width + h, p->width), y1 = std::min<int>(y + h, p->height);
  if (x1 <= x0 || y1 <= y0) return kKROk;
  const int w = x1 - x0, rows = y1 - y0;
  std::vector<uint16_t> before(size_t(w) * rows), after;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < w; ++i) before[size_t(r) * w + i] = KRColour24To565(_KRRow32(p, y0 + r)[x0 + i]);
  after = before;
  // The position is made relative to the copied region.
  f->draw(text, length, after.data(), w, rows, w, x - x0, y - y0, colour);
  // Only changed pixels are written, so the background keeps the low colour bits and top byte that
  // the 16-bit copy lost.
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < w; ++i)
      if (after[size_t(r) * w + i] != before[size_t(r) * w + i])
        _KRRow32(p, y0 + r)[x0 + i] = 0xFF000000u | KR565ToColour24(after[size_t(r) * w + i]);
  return kKROk;
}

KRStatus KRDrawText(const char16_t* text, int x, int y, int alignment, int colourIndex) {
  return KRDrawTextN(text, textLength(text), x, y, alignment, colourIndex);
}

KRStatus KRDrawStringResource(uint16_t id, int x, int y, int alignment, int colourIndex) {
  KRResource* r = KRGetResourceManager().getString(id);
  if (!r) return kKRErrNotFound;
  std::vector<char16_t> buffer(1024);
  // The text is copied out before the resource is freed, and is limited by the buffer's 1024
  // units, terminator included.
  size_t n = _KRResourceWideText(r, buffer.data(), buffer.size());
  KRFreeResource(r);
  return KRDrawTextN(buffer.data(), n, x, y, alignment, colourIndex);
}
