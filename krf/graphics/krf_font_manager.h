// The framework's bitmap fonts. A font is the image (blob) index of its
// first glyph: the glyph of the character at position p of the repertoire
// is image font + p. Every text of the framework and the program is
// measured and drawn here, through the graphics facade.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFGraphics;

class CKRFFontManager : public CKRFObject {
 public:
  static constexpr uint16_t kNoGlyph = 0xFFFF;
  static constexpr uint16_t kAllCharacters = 0xFFFF;
  // drawChar's horizontal-mirror flag for the facade.
  static constexpr uint16_t kMirrorFlag = 0x1000;

  explicit CKRFFontManager(CKRFObject* parent);
  ~CKRFFontManager() override;

  // Takes the application's graphics facade and scans the repertoire (a
  // terminated wide text the caller keeps alive): -50, reported, without an
  // application, its graphics or a repertoire.
  virtual KRStatus init(const char16_t* repertoire);
  // Forgets the facade, the repertoire and the class starts; 0.
  virtual KRStatus reset();
  virtual int getMetricA(uint16_t font);
  virtual int getMetricB(uint16_t font);
  // The height of the font's first image.
  virtual int getLineHeight(uint16_t font);
  // The gap added after every drawn glyph: 1.
  virtual int getCharSpacing(uint16_t font);
  // The width of the font's first image: the advance of a space or of a
  // character without glyph.
  virtual int getSpaceWidth(uint16_t font);

  // font + the repertoire position of the character, kNoGlyph when the
  // repertoire lacks it (letters fall back to the other case when the
  // repertoire has none of their own case) or the index would not fit.
  uint16_t getGlyphIndex(char16_t c, uint16_t font) const;
  // Whether the character has a glyph that the image table holds.
  bool hasGlyph(char16_t c, uint16_t font) const;
  // Queues the glyph (mirrored horizontally when asked): 1 when drawn, 0
  // when the glyph is missing.
  int drawChar(char16_t c, int x, int y, bool mirrored, uint16_t font, int alpha);
  // A space or a character without glyph advances by the space width;
  // otherwise the glyph's width.
  int getCharWidth(char16_t c, uint16_t font);
  // Over at most `count` characters (kAllCharacters: all) up to the
  // terminator: the widths plus the spacing after each character with glyph.
  int16_t getTextWidth(const char16_t* text, uint16_t font, uint16_t count = kAllCharacters);
  // The number of characters from `start` that make one line of at most
  // `width` pixels: a newline ends the line; a line that overflows ends
  // before its last space (unless breakAnywhere), else takes the characters
  // before the overflowing one less one, at least one.
  uint16_t findLineBreak(const char16_t* text, uint16_t start, int width, uint16_t font, bool breakAnywhere);
  // The same backward: how many characters before `end` make one line.
  uint16_t findLineBreakBackward(const char16_t* text, uint16_t end, int width, uint16_t font, bool breakAnywhere);
  // 0 for alignment 0 or a text wider than the width; centred for 1;
  // right-aligned for 2.
  int getAlignOffset(const char16_t* text, int width, int alignment, uint16_t font);
  // The lines of the text broken at words: the count, the most characters
  // and the most pixels of a line, the total height. Any output may be null.
  void measureTextBlock(const char16_t* text, int width, uint16_t font, uint16_t* widestChars, uint16_t* lineCount,
                        KRRect* size);
  // One line aligned in `width` at (x, y), when that rectangle is dirty.
  void drawTextLine(const char16_t* text, int x, int y, int width, int alignment, uint16_t font, int alpha);
  // The lines of the text, one under the other, while they start within the
  // height.
  void drawTextBlock(const char16_t* text, int x, int y, int width, int height, int alignment, uint16_t font,
                     int alpha);

  CKRFGraphics* graphics() const { return graphics_; }
  const char16_t* repertoire() const { return repertoire_; }
  uint16_t repertoireLength() const { return length_; }
  // Class starts: 0 upper case, 1 lower case, 2 digits, 3 other.
  uint16_t classStart(int cls) const { return start_[cls]; }
  bool hasClass(int cls) const { return present_[cls] != 0; }

 private:
  enum { kUpper = 0, kLower = 1, kDigit = 2, kOther = 3 };
  // The advance of one character: its width, plus the spacing with glyph.
  int advance(char16_t c, uint16_t font);
  uint16_t search(char16_t c, uint16_t from, uint16_t font) const;
  // findLineBreak from a start already known to lie within the text.
  uint16_t lineFrom(const char16_t* text, uint32_t start, int width, uint16_t font, bool breakAnywhere);

  CKRFGraphics* graphics_ = nullptr;
  const char16_t* repertoire_ = nullptr;
  uint16_t length_ = 0;
  uint16_t start_[4] = {};
  uint8_t present_[4] = {};
};
