// The sdl back end's fonts: a face found through fontconfig (the asked face
// or its closest substitute, e.g. DejaVu Sans for "Tahoma"), rasterised by
// FreeType at a cell height of the asked pixel height, antialiased glyphs
// blended onto RGB565.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/sdl/sdl_backend.h"

namespace host {

namespace {

// All faces hang off one library handle, made on the first call and kept for the life of the
// process. A failed start leaves it null for good, because call_once does not run again, and
// openFont then answers null every time.
FT_Library freetype() {
  static FT_Library library = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  });
  return library;
}

bool fontconfigReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    ready = FcInit() == FcTrue;
    // Fontconfig's caches are given back at exit (every pattern of ours is
    // destroyed by then).
    if (ready) std::atexit(FcFini);
  });
  return ready;
}

// Fontconfig's best match for the families, in order, at that weight and
// slant; null when none. The caller destroys the pattern.
FcPattern* bestMatch(std::initializer_list<const char*> families, bool bold, bool italic) {
  if (!fontconfigReady()) return nullptr;
  FcConfig* config = nullptr;  // the current configuration
  FcPattern* pattern = FcPatternCreate();
  for (const char* family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to run before the match: they apply the configuration's rules and fill
  // in what the pattern leaves open, and FcFontMatch expects a pattern prepared that way.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// The file and face index of a match; false when it names no file.
bool matchFile(FcPattern* match, std::string& file, int& index) {
  // The path belongs to the match pattern, so it is copied into the string before the caller
  // destroys the pattern.
  FcChar8* path = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
  file = reinterpret_cast<const char*>(path);
  // A collection file holds several faces; without an index the first one is taken.
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return true;
}

// The file and face index fontconfig gives for the request; false when none.
bool matchFont(const FontRequest& request, std::string& file, int& index) {
  // Kept in a named string because bestMatch gets only a pointer into it.
  std::string family = toUtf8(request.face.empty() ? std::u16string(u"Tahoma") : request.face);
  // A sans-serif face stands in when the family itself is missing.
  FcPattern* match = bestMatch({family.c_str(), "DejaVu Sans", "sans-serif"}, request.bold, request.italic);
  bool ok = matchFile(match, file, index);
  if (match) FcPatternDestroy(match);
  return ok;
}

// Joins surrogate pairs so that measure and draw look up whole characters: D83D DE00 gives 0x10000
// + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner passes through as it is.
std::vector<char32_t> codePoints(const char16_t* text, size_t length) {
  std::vector<char32_t> out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// Owns its face and releases it at the end. Measuring and drawing take their advances from the
// same cached glyphs, so a text is drawn exactly as wide as it was measured.
class FreeTypeFont : public Font {
 public:
  FreeTypeFont(FT_Face face, bool bold, bool italic) : face_(face), bold_(bold), italic_(italic) {
    // FreeType's metrics are in 64ths of a pixel, and adding 63 rounds up so no part of a glyph's
    // cell is lost: 784 (12.25 pixels) gives 13. The descender is negative below the baseline,
    // hence the sign change in the next step.
    ascent_ = int((face_->size->metrics.ascender + 63) >> 6);
    int descent = int((-face_->size->metrics.descender + 63) >> 6);
    height_ = std::max(ascent_ + descent, 1);
    // A style is imitated only when the face found lacks it; otherwise a bold face would be
    // thickened twice.
    syntheticBold_ = bold_ && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    syntheticItalic_ = italic_ && !(face_->style_flags & FT_STYLE_FLAG_ITALIC);
  }
  ~FreeTypeFont() override { FT_Done_Face(face_); }

  int lineHeight() const override { return height_; }

  int measure(const char16_t* text, size_t length) const override {
    if (!text) return 0;
    int width = 0;
    for (char32_t c : codePoints(text, length)) width += glyph(c).advance;
    return width;
  }

  // Here y is the top of the line's cell, not the baseline, and the pitch counts pixels, not
  // bytes. Pixels outside the target are skipped one by one, so text may start at negative
  // positions or run off the edge.
  void draw(const char16_t* text, size_t length, uint16_t* pixels, int width, int height, int pitchPixels, int x,
            int y, uint16_t colour) const override {
    if (!text || !pixels) return;
    const int cr = colour >> 11, cg = (colour >> 5) & 63, cb = colour & 31;
    int penX = x;
    const int baseline = y + ascent_;
    for (char32_t c : codePoints(text, length)) {
      const Glyph& g = glyph(c);
      const int gx = penX + g.left, gy = baseline - g.top;
      for (int row = 0; row < g.rows; ++row) {
        const int py = gy + row;
        if (py < 0 || py >= height) continue;
        uint16_t* d = pixels + size_t(py) * pitchPixels;
        for (int col = 0; col < g.width; ++col) {
          const int px = gx + col;
          if (px < 0 || px >= width) continue;
          const int a = g.coverage[size_t(row) * g.width + col];
          if (a == 0) continue;
          if (a == 255) {
            d[px] = colour;
            continue;
          }
          const uint16_t p = d[px];
          const int r = p >> 11, gg = (p >> 5) & 63, b = p & 31;
          // Each channel moves from background to text colour by a/255 in its own 5 or 6 bit
          // range: red 0 towards 31 at coverage 128 gives 31 * 128 / 255 = 15. The result stays
          // between the two values, so no channel spills into its neighbour.
          d[px] = uint16_t(((r + (cr - r) * a / 255) << 11) | ((gg + (cg - gg) * a / 255) << 5) |
                           (b + (cb - b) * a / 255));
        }
      }
      penX += g.advance;
    }
  }

 private:
  struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
  };

  // Renders a character on first use and keeps it. The map's elements stay put when it grows, so
  // the returned reference holds for the font's life. A glyph that fails to load is kept too,
  // empty and with no advance.
  const Glyph& glyph(char32_t c) const {
    auto it = cache_.find(c);
    if (it != cache_.end()) return it->second;
    Glyph g;
    // A character the face lacks gives index 0, the face's own missing-character glyph.
    FT_UInt index = FT_Get_Char_Index(face_, c);
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
      FT_GlyphSlot slot = face_->glyph;
      // The slant and the thickening change the outline, so they come before rendering; thickening
      // can also widen the advance, so that is read afterwards.
      if (syntheticItalic_) FT_GlyphSlot_Oblique(slot);
      if (syntheticBold_) FT_GlyphSlot_Embolden(slot);
      // Rounded to the nearest pixel: 480 (7.5 pixels) gives 8.
      g.advance = int((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(size_t(g.width) * g.rows);
        // Brings coverage to 0..255, where draw takes 255 as solid. With 256 grey levels the
        // values stay unchanged; the lower bound of 1 prevents a division by zero.
        const int grays = std::max<int>(bm.num_grays - 1, 1);
        for (int row = 0; row < g.rows; ++row) {
          // Rows in FreeType's bitmap are pitch bytes apart, which may exceed the width or be
          // negative; the copy is packed tightly.
          const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
          for (int col = 0; col < g.width; ++col)
            g.coverage[size_t(row) * g.width + col] = uint8_t(std::min(255, src[col] * 255 / grays));
        }
      }
    }
    return cache_.emplace(c, std::move(g)).first->second;
  }

  FT_Face face_;
  bool bold_, italic_;
  bool syntheticBold_ = false, syntheticItalic_ = false;
  int ascent_ = 0;
  int height_ = 1;
  mutable std::unordered_map<char32_t, Glyph> cache_;
};

}  // namespace

// Gives an empty string when the family is not installed. The comparison ignores case and looks at
// the match's first family name only.
std::string findFontFile(const std::string& family, bool bold) {
  FcPattern* match = bestMatch({family.c_str()}, bold, false);
  std::string file;
  int index = 0;
  FcChar8* found = nullptr;
  // Only that family will do: fontconfig answers with a substitute otherwise.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found &&
      FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
    matchFile(match, file, index);
  }
  if (match) FcPatternDestroy(match);
  return file;
}

// Null means no font could be made, so callers have to check. On success the returned font owns
// the face.
std::unique_ptr<Font> SdlBackend::openFont(const FontRequest& request) {
  FT_Library library = freetype();
  if (!library || request.height <= 0 || request.height > 1000) return nullptr;
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
  if (!matchFont(request, file, index) || FT_New_Face(library, file.c_str(), index, &face) != 0) {
    // This face is upright and regular; bold and italic are then imitated, since the constructor
    // compares the request with the face's own style.
    static const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FT_New_Face(library, fallback, 0, &face) != 0) return nullptr;
  }
  // The asked height is the cell height (ascender plus descender), as the
  // handheld's fonts were sized.
  FT_Size_RequestRec size{};
  size.type = FT_SIZE_REQUEST_TYPE_CELL;
  // Sizes are in 64ths of a pixel, so a height of 20 is passed as 1280. A width of 0 keeps the
  // face's proportions.
  size.height = FT_Long(request.height) << 6;
  size.width = 0;
  if (FT_Request_Size(face, &size) != 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(request.height)) != 0) {
    // No font object owns the face yet, so it has to be released here.
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<FreeTypeFont>(face, request.bold, request.italic);
}

}  // namespace host
