/*
 * Loads, breaks, draws and stores the captions that gadgets show. Drawing walks the text with a
 * position that moves from line to line, copying each line into a reusable buffer because the font
 * manager is handed one terminated line at a time. That buffer must have been allocated for the
 * longest line beforehand. Storing writes a length and then the characters, and reading hands the
 * result to a setter that belongs to the owner.
 */
#include "krf/gadgets/krf_gadget_lines.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/services/krf_resource.h"

// Returns a new array the caller must release with delete[], or null when the string is absent,
// empty or cannot be fetched.
char16_t* KRFLoadCaption(CKRFResourceManager* resources, uint32_t id) {
  // Larger ids are refused, since cutting 0x10005 to 16 bits would load string 5.
  if (!resources || id > 0xFFFF) return nullptr;
  uint16_t length = resources->getStringLength(uint16_t(id));
  if (length == 0) return nullptr;
  char16_t* text = new (std::nothrow) char16_t[size_t(length) + 1];
  if (!text) return nullptr;
  text[0] = 0;
  if (!resources->getString(uint16_t(id), text, int(length) + 1)) {
    delete[] text;
    return nullptr;
  }
  text[length] = 0;
  return text;
}

void KRFSetCaptionFromString(CKRFGadget* gadget, uint32_t id) {
  char16_t* caption = KRFLoadCaption(gadget->resources(), id);
  // The caption is released right after this call, so setText must keep a copy. A failed load
  // passes null.
  gadget->setText(caption);
  delete[] caption;
}

// Call it repeatedly with the same pos, starting at 0; it returns false at the end of the text. A
// line "one" broken off "one two" has start 0 and length 3, and pos moves to 4, past the space.
bool KRFNextCaptionLine(CKRFFontManager* fonts, const char16_t* text, uint32_t* pos, int width, uint16_t font,
                        KRFCaptionLine* line) {
  // The font manager takes a 16-bit start, so the walk ends at 0xFFFF instead of wrapping to the
  // beginning.
  if (!fonts || !text || !pos || *pos >= 0xFFFF || !text[*pos]) return false;
  uint32_t p = *pos;
  uint16_t n = fonts->findLineBreak(text, uint16_t(p), width, font, false);
  if (line) {
    line->start = p;
    line->length = n;
  }
  p += n;
  while (text[p] == u' ') ++p;
  // Just one line feed is passed over; a second one stays for the next call, which keeps blank
  // lines.
  if (text[p] == u'\n') ++p;
  *pos = p;
  return true;
}

void KRFLineBuffer::release() {
  delete[] chars_;
  chars_ = nullptr;
  capacity_ = 0;
}

void KRFLineBuffer::allocate(uint16_t longest) {
  release();
  // Adds room for the terminator but stays within the 16-bit capacity. If the allocation fails,
  // capacity stays 0 and copy returns null.
  uint32_t room = std::min<uint32_t>(uint32_t(longest) + 1, 0xFFFF);
  chars_ = new (std::nothrow) char16_t[room];
  if (chars_) capacity_ = uint16_t(room);
}

const char16_t* KRFLineBuffer::copy(const char16_t* text, const KRFCaptionLine& line) {
  if (!chars_) return nullptr;
  // Cuts a line that is too long: a capacity of 11 takes 10 characters of a line of 15. The result
  // lasts until the next copy, allocate or release.
  uint16_t n = text ? std::min<uint16_t>(line.length, uint16_t(capacity_ - 1)) : 0;
  for (uint16_t i = 0; i < n; ++i) chars_[i] = text[line.start + i];
  chars_[n] = 0;
  return chars_;
}

void KRFDrawCaption(CKRFFontManager* fonts, const char16_t* text, KRFLineBuffer& lines, const KRFCaptionPlace& place) {
  if (!fonts || !text || !text[0] || lines.empty()) return;
  int lineHeight = fonts->getLineHeight(place.font);
  uint32_t pos = 0;
  KRFCaptionLine line;
  // A line is drawn when its top lies above the bottom: from 0 to 40 with lines of 16, they start
  // at 0, 16 and 32, and the last may reach below.
  for (int y = place.y; y < place.bottom && KRFNextCaptionLine(fonts, text, &pos, place.wrapWidth, place.font, &line);
       y += lineHeight) {
    fonts->drawTextLine(lines.copy(text, line), place.x, y, place.width, place.alignment, place.font, place.alpha);
  }
}

KRStatus KRFSerialiseTextLength(KRStream* stream, const char16_t* text, uint16_t* length, uint16_t minVersion) {
  // Direction 1 is reading, where the stream supplies the length. Otherwise the terminator is
  // counted: "abc" gives 4, an empty text 1 and null 0.
  if (KRStreamDirection(stream) != 1)
    *length = text ? uint16_t(std::min<uint32_t>(uint32_t(KRStrLen(text)) + 1, 0xFFFF)) : 0;
  return KRStreamSerialiseWord(stream, *length, minVersion);
}

KRStatus KRFSerialiseTextChars(KRStream* stream, const char16_t* text, uint16_t length, KRFTextSetter set,
                               void* owner, uint16_t minVersion) {
  // A zero length has no characters behind it, and the setter is not called.
  if (length == 0) return 0;
  if (KRStreamDirection(stream) != 1) {
    // Writing and measuring never change the characters.
    return KRStreamSerialiseChars(stream, const_cast<char16_t*>(text), length, minVersion);
  }
  char16_t* read = new (std::nothrow) char16_t[length];
  KRStatus st = 0;
  if (!read) {
    // Pass the characters over so that the fields after them still read.
    char16_t chunk[64];
    // 150 characters are passed over as 64, 64 and 22.
    for (uint32_t left = length; left > 0;) {
      uint32_t n = std::min<uint32_t>(left, 64);
      if ((st = KRStreamSerialiseChars(stream, chunk, n, minVersion)) < 0) return st;
      left -= n;
    }
    return 0;
  }
  st = KRStreamSerialiseChars(stream, read, length, minVersion);
  if (st >= 0) {
    // Ends the text even if the stream held no terminator, before the setter looks for one.
    read[length - 1] = 0;  // whatever the stream held
    set(owner, read);
  }
  // The setter must have copied the text by now.
  delete[] read;
  return st;
}

KRStatus KRFSerialiseTextField(KRStream* stream, const char16_t* text, KRFTextSetter set, void* owner,
                               uint16_t minVersion) {
  uint16_t length = 0;
  KRStatus st = KRFSerialiseTextLength(stream, text, &length, minVersion);
  if (st < 0) return st;
  return KRFSerialiseTextChars(stream, text, length, set, owner, minVersion);
}

KRStatus KRFSerialiseCaption(KRStream* stream, CKRFGadget* gadget, uint16_t minVersion) {
  auto set = [](void* owner, const char16_t* text) { static_cast<CKRFGadget*>(owner)->setText(text); };
  return KRFSerialiseTextField(stream, gadget->getText(), set, gadget, minVersion);
}
