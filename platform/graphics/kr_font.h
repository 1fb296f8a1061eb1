// Platform fonts: a table of 16 font slots made through the host, a stack
// of 16 saved selections, and one-line text drawing on the drawing plane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_font.h"
#include "host/kr_types.h"

constexpr int kKRFontSlots = 16;
constexpr int kKRFontStackDepth = 16;

// Text alignment of KRDrawText.
enum : int { kKRAlignLeft = 0, kKRAlignCentre = 1, kKRAlignRight = 2 };

// KRStartFont / KRStopFont are declared in kr_graphics.h: the table with the
// default fonts (slots 0-7: "Tahoma" 14, 14 bold, 18, 18 bold, 28, 28 bold,
// 36, 36 bold), and its end.
KRStatus KRCreateFont(int slot, const char16_t* face, int height, int bold, int italic);
KRStatus KRCreateFontIndirect(int slot, const host::FontRequest& request);
void KRDeleteFont(int slot);
// The font of a slot (null when empty or outside the table).
const host::Font* KRGetFont(int slot);

// Selects font `id` (slot id + 4 when the logical screen is wider than 320)
// and pushes the previous selection; at a full stack the font is selected
// and -1 returned without pushing.
KRStatus KRSetFont(int id);
// Selects a slot without pushing and without the width adjustment.
void KRSwitchFont(int slot);
// Pops the stack and selects the saved font; nothing when empty.
void KRRestoreFont();
int KRGetFontDepth();
int KRGetCurrentFontSlot();  // -1 when none
// The height of "*" in the current font (0 without one).
int KRGetFontHeight();
// The width of the text in the current font (0 without one).
int KRGetTextWidth(const char16_t* text, size_t length);

// One line of text (to its terminator) on the drawing plane: the top at y,
// left alignment from x, centre from x - width / 2, right from x - width, in
// the palette colour of the index, on a transparent background.
KRStatus KRDrawText(const char16_t* text, int x, int y, int alignment, int colourIndex);
KRStatus KRDrawTextN(const char16_t* text, size_t length, int x, int y, int alignment, int colourIndex);
// KRDrawText of a string resource; -5 when missing.
KRStatus KRDrawStringResource(uint16_t id, int x, int y, int alignment, int colourIndex);
