// Bitmap-font glyph sets rendered with FreeType from a TrueType font.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "host/host.h"
#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {
// The next code point of a UTF-8 text; false at its end or on a broken
// sequence.
bool nextCodePoint(const std::string& s, size_t& i, uint32_t& cp) {
  // The position i moves only after a whole sequence has been read, so on false it still points at
  // the start of the broken one.
  if (i >= s.size()) return false;
  const uint8_t c = uint8_t(s[i]);
  // The high bits of the first byte tell how many bytes follow: 0xC3 >> 5 is 6, so one follows. A
  // continuation byte (0x80 to 0xBF) in first place matches no case and gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
  cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    const uint8_t d = uint8_t(s[i + size_t(k)]);
    if ((d >> 6) != 2) return false;
    // Each following byte adds six bits: 0xC3 0xA9 starts as 3, and 3 << 6 | 0x29 gives 0xE9.
    cp = (cp << 6) | (d & 0x3F);
  }
  i += size_t(extra) + 1;
  return true;
}
}  // namespace

// The path fixed at compile time is the fallback for when the search finds nothing.
std::string defaultFontPath() {
  std::string found = host::findFontFile("DejaVu Sans");
  return found.empty() ? std::string(VANTELO_DEJAVU_FONT) : found;
}

// Draws one sprite per code point of the repertoire, all of the same height and each as wide as
// its advance. On failure the caller's list is left untouched, since the glyphs are gathered in a
// local one first.
bool renderFontGlyphs(const FontOptions& options, std::vector<SpriteSource>& out, std::string& error) {
  if (options.pixelSize < 4 || options.pixelSize > 256) {
    error = "glyph size must be 4 to 256 pixels";
    return false;
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) {
    error = "FreeType could not start";
    return false;
  }
  FT_Face face = nullptr;
  const std::string fontPath = options.fontPath.empty() ? defaultFontPath() : options.fontPath;
  if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    error = fontPath + ": not a font FreeType can read";
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(options.pixelSize));
  // FreeType gives these metrics in 64ths of a pixel, and adding 63 before the shift rounds up:
  // 769 becomes 13 pixels. The descender is normally negative, hence the sign change: -200 becomes
  // 4, for a line height of 17.
  const int ascent = int((face->size->metrics.ascender + 63) >> 6);
  const int descent = int((-face->size->metrics.descender + 63) >> 6);
  const int lineHeight = std::max(1, ascent + descent);
  std::vector<SpriteSource> glyphs;
  size_t i = 0;
  uint32_t cp = 0;
  bool ok = true;
  while (ok && i < options.repertoire.size()) {
    if (!nextCodePoint(options.repertoire, i, cp)) {
      error = "repertoire is not UTF-8 text";
      ok = false;
      break;
    }
    // The auto-hinter fits stems to whole pixels across as well as down: the
    // fonts' own hints are only applied vertically by FreeType, which leaves
    // the one-pixel stems of small sizes smeared over two faint columns.
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT)) {
      error = "glyph " + std::to_string(cp) + " could not be rendered";
      ok = false;
      break;
    }
    const FT_GlyphSlot g = face->glyph;
    // Rounded up likewise, and at least 1 so that a glyph with no advance still gets a picture.
    const int advance = std::max(1, int((g->advance.x + 63) >> 6));
    SpriteSource s;
    // Ids follow the order of the repertoire: with a base of 100, the third character becomes 102.
    // Inserting a character shifts the ids of those after it.
    s.id = uint16_t(options.baseId + glyphs.size());
    s.image = RgbaImage(advance, lineHeight);
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      // The baseline lies ascent rows down, and bitmap_top is the height of the glyph's top row
      // above it. With an ascent of 13 and a top of 9, drawing starts at row 4.
      const int y = ascent - g->bitmap_top + int(row);
      if (y < 0 || y >= lineHeight) continue;
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = g->bitmap_left + int(col);
        // Ink that reaches outside the cell, such as a left overhang with a negative bitmap_left,
        // is cut off.
        if (x < 0 || x >= advance) continue;
        // Rows are pitch bytes apart, which can be more than the width.
        const uint8_t cover = bm.buffer[int(row) * bm.pitch + int(col)];
        uint8_t* p = s.image.at(x, y);
        // The colour is the same at each drawn pixel, even where coverage is 0; the smooth edge
        // lives in alpha alone.
        p[0] = uint8_t(options.colour >> 16);
        p[1] = uint8_t(options.colour >> 8);
        p[2] = uint8_t(options.colour);
        p[3] = std::max(p[3], cover);
      }
    }
    glyphs.push_back(std::move(s));
  }
  // Errors in the loop break out instead of returning, so both paths get here. The face goes
  // before the library it belongs to.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!ok) return false;
  out = std::move(glyphs);
  return true;
}

// Glyphs go through the same writer as other sprites, so a font is stored as an ordinary sprite
// set.
bool writeFontBst(const FontOptions& options, const BstOptions& bst, std::vector<uint8_t>& out, std::string& error) {
  std::vector<SpriteSource> glyphs;
  if (!renderFontGlyphs(options, glyphs, error)) return false;
  return writeBst(glyphs, bst, out, error);
}

}  // namespace vtdata
