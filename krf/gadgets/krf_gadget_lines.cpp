#include "krf/gadgets/krf_gadget_lines.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/services/krf_resource.h"

char16_t* KRFLoadCaption(CKRFResourceManager* resources, uint32_t id) {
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

bool KRFNextCaptionLine(CKRFFontManager* fonts, const char16_t* text, uint32_t* pos, int width, uint16_t font,
                        KRFCaptionLine* line) {
  if (!fonts || !text || !pos || *pos >= 0xFFFF || !text[*pos]) return false;
  uint32_t p = *pos;
  uint16_t n = fonts->findLineBreak(text, uint16_t(p), width, font, false);
  if (line) {
    line->start = p;
    line->length = n;
  }
  p += n;
  while (text[p] == u' ') ++p;
  if (text[p] == u'\n') ++p;
  *pos = p;
  return true;
}

uint16_t KRFCopyCaptionLine(char16_t* buffer, uint16_t capacity, const char16_t* text, const KRFCaptionLine& line) {
  if (!buffer || capacity == 0) return 0;
  uint16_t n = 0;
  if (text) {
    n = std::min<uint16_t>(line.length, uint16_t(capacity - 1));
    for (uint16_t i = 0; i < n; ++i) buffer[i] = text[line.start + i];
  }
  buffer[n] = 0;
  return n;
}

KRStatus KRFSerialiseCaption(KRStream* stream, CKRFGadget* gadget, uint16_t minVersion) {
  if (KRStreamDirection(stream) != 1) {
    const char16_t* text = gadget->getText();
    uint16_t length = text ? uint16_t(std::min<uint32_t>(uint32_t(KRStrLen(text)) + 1, 0xFFFF)) : 0;
    KRStatus st = KRStreamSerialiseWord(stream, length, minVersion);
    if (st < 0 || length == 0) return st;
    // Writing and measuring never change the characters.
    return KRStreamSerialiseChars(stream, const_cast<char16_t*>(text), length, minVersion);
  }
  uint16_t length = 0;
  KRStatus st = KRStreamSerialiseWord(stream, length, minVersion);
  if (st < 0 || length == 0) return st;
  char16_t* text = new (std::nothrow) char16_t[length];
  if (!text) {
    // Pass the characters over so that the fields after them still read.
    char16_t chunk[64];
    for (uint32_t left = length; left > 0;) {
      uint32_t n = std::min<uint32_t>(left, 64);
      if ((st = KRStreamSerialiseChars(stream, chunk, n, minVersion)) < 0) return st;
      left -= n;
    }
    return 0;
  }
  st = KRStreamSerialiseChars(stream, text, length, minVersion);
  if (st >= 0) {
    text[length - 1] = 0;  // whatever the stream held
    gadget->setText(text);
  }
  delete[] text;
  return st;
}
