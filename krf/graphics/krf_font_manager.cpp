/*
 * Turns characters into glyph images, measures text, breaks it into lines and draws it through the
 * graphics facade. init comes first: it borrows the facade and the repertoire and notes where the
 * character classes start, and until then no character has a glyph. Lookups go from getGlyphIndex
 * to search, and hasGlyph adds the test that the image is loaded. Measuring, line breaking and
 * drawing all move by advance, and both block methods take their lines from lineFrom.
 */
#include "krf/graphics/krf_font_manager.h"

#include <algorithm>
#include <string>

#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_font_manager";
constexpr char16_t kApostrophe = 0x27;

// These three tests cover ASCII only, so an accented letter matches none of them and is looked up
// with the other class.
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

CKRFFontManager::CKRFFontManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeFontManager, this); }

// The qualified name says which version runs: in a destructor any derived part is already gone.
CKRFFontManager::~CKRFFontManager() { CKRFFontManager::reset(); }

KRStatus CKRFFontManager::init(const char16_t* repertoire) {
  auto* app = static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication));
  CKRFGraphics* graphics = app ? app->graphics() : nullptr;
  // Checked before reset, so a failed init leaves an earlier setup in place.
  if (!graphics || !repertoire) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  reset();
  graphics_ = graphics;
  repertoire_ = repertoire;
  // The count stops at 0xFFFF, so the cast to 16 bits loses nothing.
  size_t n = 0;
  while (repertoire[n] && n < 0xFFFF) ++n;
  length_ = uint16_t(n);
  for (uint16_t p = 0; p < length_; ++p) {
    char16_t c = repertoire[p];
    // Only the three marker characters open a class; B or 7 counts as other here. For "ABab01."
    // the starts are upper 0, lower 2, digit 4 and other 1, and a search for the full stop runs
    // from 1 to position 6.
    int cls = c == u'A' ? kUpper : c == u'a' ? kLower : c == u'0' ? kDigit : kOther;
    if (cls == kOther) {
      // Recorded only while still 0, so an other-class first character is
      // followed by the next one of its class.
      if (start_[kOther] == 0) {
        start_[kOther] = p;
        present_[kOther] = 1;
      }
    } else {
      // Overwritten each time, so with a repeated marker the last one sets the start.
      start_[cls] = p;
      present_[cls] = 1;
    }
  }
  return 0;
}

// Only drops borrowed pointers; neither the facade nor the repertoire is freed here.
KRStatus CKRFFontManager::reset() {
  graphics_ = nullptr;
  repertoire_ = nullptr;
  length_ = 0;
  std::fill(std::begin(start_), std::end(start_), uint16_t(0));
  std::fill(std::begin(present_), std::end(present_), uint8_t(0));
  return 0;
}

int CKRFFontManager::getMetricA(uint16_t font) {
  (void)font;
  return 2;
}

int CKRFFontManager::getMetricB(uint16_t font) {
  (void)font;
  return 2;
}

// Also 0 while the font's first image is not loaded, not just before init.
int CKRFFontManager::getLineHeight(uint16_t font) { return graphics_ ? graphics_->getImageHeight(font) : 0; }

int CKRFFontManager::getCharSpacing(uint16_t font) {
  (void)font;
  return 1;
}

int CKRFFontManager::getSpaceWidth(uint16_t font) { return graphics_ ? graphics_->getImageWidth(font) : 0; }

// The scan runs to the end of the repertoire, not of the class, so a character is found wherever
// it stands after the start, but not before it.
uint16_t CKRFFontManager::search(char16_t c, uint16_t from, uint16_t font) const {
  for (uint32_t p = from; p < length_; ++p) {
    if (repertoire_[p] != c) continue;
    // Added in 32 bits so that an overflow shows: font 65500 and position 40 give 65540, which 16
    // bits would wrap to glyph 4.
    uint32_t index = uint32_t(font) + p;
    // The index must stay a glyph index, never the "no glyph" answer.
    return index < kNoGlyph ? uint16_t(index) : kNoGlyph;
  }
  return kNoGlyph;
}

uint16_t CKRFFontManager::getGlyphIndex(char16_t c, uint16_t font) const {
  if (!repertoire_) return kNoGlyph;
  // The other case is tried only when the repertoire has no 'a' at all: then 'q' (0x71) is sought
  // as 'Q' (0x51). A single missing lower-case letter is not retried. Upper case works the same
  // way with 'A'.
  if (isLower(c)) {
    if (present_[kLower]) return search(c, start_[kLower], font);
    return search(char16_t(c - 0x20), 0, font);
  }
  if (isUpper(c)) {
    if (present_[kUpper]) return search(c, start_[kUpper], font);
    return search(char16_t(c + 0x20), 0, font);
  }
  if (isDigit(c)) return search(c, present_[kDigit] ? start_[kDigit] : 0, font);
  return search(c, present_[kOther] ? start_[kOther] : 0, font);
}

// drawChar and getCharWidth rely on this test before they use graphics_, so the null check must
// stay.
bool CKRFFontManager::hasGlyph(char16_t c, uint16_t font) const {
  if (!graphics_) return false;
  uint16_t index = getGlyphIndex(c, font);
  return index != kNoGlyph && graphics_->getImage(index) != nullptr;
}

int CKRFFontManager::drawChar(char16_t c, int x, int y, bool mirrored, uint16_t font, int alpha) {
  if (!hasGlyph(c, font)) return 0;
  graphics_->drawImage(getGlyphIndex(c, font), x, y, mirrored ? kMirrorFlag : 0, alpha);
  return 1;
}

int CKRFFontManager::getCharWidth(char16_t c, uint16_t font) {
  if (c == u' ' || !hasGlyph(c, font)) return getSpaceWidth(font);
  return graphics_->getImageWidth(getGlyphIndex(c, font));
}

// A glyph 7 pixels wide advances by 8; a character without one advances by the bare space width.
int CKRFFontManager::advance(char16_t c, uint16_t font) {
  int w = getCharWidth(c, font);
  if (hasGlyph(c, font)) w += getCharSpacing(font);
  return w;
}

// The spacing after the last glyph counts too: two glyphs of 7 pixels measure 16, not 15. The sum
// stops at 32767 so that it fits the result.
int16_t CKRFFontManager::getTextWidth(const char16_t* text, uint16_t font, uint16_t count) {
  if (!text) return 0;
  int32_t sum = 0;
  for (uint32_t i = 0; (count == kAllCharacters || i < count) && text[i]; ++i) {
    sum += advance(text[i], font);
    if (sum > INT16_MAX) return INT16_MAX;
  }
  return int16_t(sum);
}

uint16_t CKRFFontManager::findLineBreak(const char16_t* text, uint16_t start, int width, uint16_t font,
                                        bool breakAnywhere) {
  // The walk up to start keeps lineFrom from reading beyond the terminator. Block methods call
  // lineFrom directly, since their position is already known to be inside the text.
  if (!text) return 0;
  // The start must lie within the text.
  for (uint32_t i = 0; i < start; ++i)
    if (!text[i]) return 0;
  return lineFrom(text, start, width, font, breakAnywhere);
}

uint16_t CKRFFontManager::lineFrom(const char16_t* text, uint32_t start, int width, uint16_t font,
                                   bool breakAnywhere) {
  int32_t sum = 0;
  int32_t lastSpace = -1;
  uint32_t i = start;
  for (; text[i] && i < 0xFFFF; ++i) {
    char16_t c = text[i];
    // The newline is not counted, so a line starting on one has length 0 and the caller must step
    // over it.
    if (c == u'\n') return uint16_t(i - start);
    // Noted before the width test, so a space that itself overflows can end the line. With every
    // advance 10 and width 40, "abcd e" overflows at the space and gives 4; "ab cdef" overflows at
    // 'd' and goes back to the space, giving 2.
    if (c == u' ') lastSpace = int32_t(i);
    sum += advance(c, font);
    if (sum > width) {
      if (lastSpace > int32_t(start) && !breakAnywhere) return uint16_t(lastSpace - int32_t(start));
      // At least one character, so that a caller taking lines one after
      // the other always moves on.
      uint32_t n = i - start;
      return uint16_t(n >= 2 ? n - 1 : 1);
    }
  }
  return uint16_t(i - start);
}

uint16_t CKRFFontManager::findLineBreakBackward(const char16_t* text, uint16_t end, int width, uint16_t font,
                                                bool breakAnywhere) {
  if (!text || end == 0) return 0;
  for (uint32_t i = 0; i < end; ++i)
    if (!text[i]) return 0;  // the end lies past the text
  int32_t sum = 0;
  int32_t lastSpace = -1;
  for (int32_t i = int32_t(end) - 1; i >= 0; --i) {
    char16_t c = text[i];
    uint32_t after = uint32_t(end) - 1 - uint32_t(i);  // characters between i and the end
    if (c == u'\n') return uint16_t(after);
    if (c == u' ') lastSpace = i;
    sum += advance(c, font);
    if (sum > width) {
      // A space directly before the end is not accepted, as it would give an empty line. With
      // every advance 10, width 40 and end 7, "ab cdef" overflows at the space and gives 4, the
      // length of "cdef".
      if (lastSpace >= 0 && lastSpace < int32_t(end) - 1 && !breakAnywhere)
        return uint16_t(int32_t(end) - 1 - lastSpace);
      return uint16_t(after >= 2 ? after - 1 : 1);
    }
  }
  return end;
}

int CKRFFontManager::getAlignOffset(const char16_t* text, int width, int alignment, uint16_t font) {
  int tw = getTextWidth(text, font, kAllCharacters);
  // A text that is too wide starts at the left edge instead of getting a negative offset. A text
  // of 30 in a width of 101 is centred at 35 and right-aligned at 71.
  if (tw > width || alignment == 0) return 0;
  if (alignment == 1) return (width - tw) / 2;
  if (alignment == 2) return width - tw;
  return 0;
}

void CKRFFontManager::measureTextBlock(const char16_t* text, int width, uint16_t font, uint16_t* widestChars,
                                       uint16_t* lineCount, KRRect* size) {
  uint32_t count = 0;
  uint16_t mostChars = 0;
  int widest = 0;
  int32_t height = 0;
  if (text) {
    int lineHeight = getLineHeight(font);
    uint32_t pos = 0;
    // Each line is measured from where the last ended, so the block costs
    // one pass over the text.
    while (text[pos] && pos < 0xFFFF) {
      uint16_t n = lineFrom(text, pos, width, font, false);
      ++count;
      mostChars = std::max(mostChars, n);
      widest = std::max<int>(widest, getTextWidth(text + pos, font, n));
      height += lineHeight;
      // n is 0 only on a newline, which is skipped below, so each round moves on. A blank line
      // still counts and adds its height.
      pos += n;
      while (text[pos] == u' ') ++pos;
      if (text[pos] == u'\n') ++pos;
    }
  }
  if (widestChars) *widestChars = mostChars;
  if (lineCount) *lineCount = uint16_t(std::min<uint32_t>(count, 0xFFFF));
  if (size) {
    *size = KRRect{};
    size->width = int16_t(std::min(widest, int(INT16_MAX)));
    size->height = int16_t(std::min<int32_t>(height, INT16_MAX));
  }
}

void CKRFFontManager::drawTextLine(const char16_t* text, int x, int y, int width, int alignment, uint16_t font,
                                   int alpha) {
  if (!graphics_ || !text || !text[0]) return;
  // Tested over the full width before anything is measured, so text outside the dirty area costs
  // little.
  if (!graphics_->isRectDirty(x, y, width, getLineHeight(font))) return;
  int offset = getAlignOffset(text, width, alignment, font);
  uint32_t apostrophes = 0;
  for (const char16_t* p = text; *p; ++p) {
    if (offset > width) break;
    char16_t c = *p;
    if (c == kApostrophe) {
      // Odd occurrences open a quote (mirrored), even ones close it.
      drawChar(c, x + offset, y, (apostrophes++ % 2) == 0, font, alpha);
    } else if (c != u' ') {
      drawChar(c, x + offset, y, false, font, alpha);
    }
    offset += advance(c, font);
  }
}

void CKRFFontManager::drawTextBlock(const char16_t* text, int x, int y, int width, int height, int alignment,
                                    uint16_t font, int alpha) {
  if (!graphics_ || !text) return;
  int lineHeight = getLineHeight(font);
  int lineY = y;
  std::u16string line;  // sized to each line, whatever its length
  uint32_t pos = 0;
  while (text[pos] && pos < 0xFFFF) {
    uint16_t n = lineFrom(text, pos, width, font, false);
    // Copied because drawTextLine reads up to a terminator, which the middle of the text does not
    // have.
    line.assign(text + pos, n);
    drawTextLine(line.c_str(), x, lineY, width, alignment, font, alpha);
    pos += n;
    lineY += lineHeight;
    // Only the top of a line is tested, so the last one may reach below the height: with height 30
    // and lines of 12, lines at 0, 12 and 24 are drawn and 36 ends the loop.
    if (lineY > y + height) break;
    if (text[pos] == u' ' || text[pos] == u'\n') ++pos;
  }
}
