// Caption helpers the gadgets share: loading a caption from a string
// resource, stepping through a word-wrapped caption line by line (the same
// rule the font manager measures by: a line ends at a line feed or where the
// width runs out; after it every space and then one line feed are passed
// over), and the caption field of a gadget's saved state.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

class CKRFFontManager;
class CKRFGadget;
class CKRFResourceManager;
class KRStream;

// A new[] copy of string resource `id`, or null when it has no string (or
// no memory).
char16_t* KRFLoadCaption(CKRFResourceManager* resources, uint32_t id);

// One wrapped line of a caption: `length` characters from `start`.
struct KRFCaptionLine {
  uint32_t start = 0;
  uint16_t length = 0;
};
// The line at *pos, moving *pos to the start of the next one; false at the
// end of the text.
bool KRFNextCaptionLine(CKRFFontManager* fonts, const char16_t* text, uint32_t* pos, int width, uint16_t font,
                        KRFCaptionLine* line);
// Copies the line into the buffer, cut to capacity - 1 characters, and
// terminates it. The characters copied.
uint16_t KRFCopyCaptionLine(char16_t* buffer, uint16_t capacity, const char16_t* text, const KRFCaptionLine& line);

// The caption field of a saved state: the length with terminator (u16, 0
// for no text), then the characters. Reading a length of 0 leaves the text;
// otherwise the text read replaces it through the gadget's setText. When no
// buffer can be had the characters are passed over and the text kept.
KRStatus KRFSerialiseCaption(KRStream* stream, CKRFGadget* gadget, uint16_t minVersion);
