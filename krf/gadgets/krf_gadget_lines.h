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

// The gadget's text becomes string resource `id` through its setText (no
// text when the id has no string).
void KRFSetCaptionFromString(CKRFGadget* gadget, uint32_t id);

// One wrapped line of a caption: `length` characters from `start`.
struct KRFCaptionLine {
  uint32_t start = 0;
  uint16_t length = 0;
};
// The line at *pos, moving *pos to the start of the next one; false at the
// end of the text.
bool KRFNextCaptionLine(CKRFFontManager* fonts, const char16_t* text, uint32_t* pos, int width, uint16_t font,
                        KRFCaptionLine* line);

// A caption's line buffer, made when the caption is measured with room for
// its longest wrapped line, so that drawing allocates nothing.
class KRFLineBuffer {
 public:
  KRFLineBuffer() = default;
  ~KRFLineBuffer() { release(); }
  KRFLineBuffer(const KRFLineBuffer&) = delete;
  KRFLineBuffer& operator=(const KRFLineBuffer&) = delete;

  void release();
  // Room for `longest` characters and a terminator (none without memory).
  void allocate(uint16_t longest);
  uint16_t capacity() const { return capacity_; }
  bool empty() const { return chars_ == nullptr; }
  // The line copied in, cut to the room and terminated; null without room.
  const char16_t* copy(const char16_t* text, const KRFCaptionLine& line);

 private:
  char16_t* chars_ = nullptr;
  uint16_t capacity_ = 0;
};

// Where a wrapped caption is drawn: its lines broken at `wrapWidth` in
// `font` (as it was measured), each drawn at x across `width` with the
// alignment, from y one line height apart while a line starts above
// `bottom`.
struct KRFCaptionPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int bottom = 0;
  int alignment = 0;
  int wrapWidth = 0;
  uint16_t font = 0xFFFF;
  int alpha = 255;
};
void KRFDrawCaption(CKRFFontManager* fonts, const char16_t* text, KRFLineBuffer& lines, const KRFCaptionPlace& place);

// The caption field of a saved state: the length with terminator (u16, 0
// for no text), then the characters. Reading a length of 0 leaves the text;
// otherwise the text read replaces it through the gadget's setText. When no
// buffer can be had the characters are passed over and the text kept.
KRStatus KRFSerialiseCaption(KRStream* stream, CKRFGadget* gadget, uint16_t minVersion);

// Any text field of a saved state in the caption's form: writing stores
// `text`; reading hands the text read to `set(owner, text)` (nothing for a
// stored length of 0, or when no buffer can be had).
using KRFTextSetter = void (*)(void* owner, const char16_t* text);
KRStatus KRFSerialiseTextField(KRStream* stream, const char16_t* text, KRFTextSetter set, void* owner,
                               uint16_t minVersion);
// Its two halves, for states that keep other fields between them: the
// length (written from `text`, read into *length), then the characters.
KRStatus KRFSerialiseTextLength(KRStream* stream, const char16_t* text, uint16_t* length, uint16_t minVersion);
KRStatus KRFSerialiseTextChars(KRStream* stream, const char16_t* text, uint16_t length, KRFTextSetter set,
                               void* owner, uint16_t minVersion);
