// The data tool's image writers: PNG reading and writing, the three-stream
// LZ compressor, the JPEG-style encoder, "qPLN" images of all four storage
// kinds, "qBST" sprite sets and bitmap-font glyph sets. The layouts come
// from the program's own format headers (platform/kr_image_format.h,
// platform/kr_blob_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_image_format.h"

namespace vtdata {

// An 8-bit RGBA picture, rows top first, 4 bytes per pixel (R, G, B, A).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
  uint8_t* at(int x, int y) { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
  const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

bool readPng(const std::string& path, RgbaImage& out, std::string& error);
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

// A whole three-stream LZ stream (header included) that unpacks to the input.
std::vector<uint8_t> lzCompress(const uint8_t* data, uint32_t size);

// A JPEG-style stream (header included) of the picture at a quality 1..100.
std::vector<uint8_t> jpegEncode(const RgbaImage& image, int quality);
// The same coded picture as a standard baseline JFIF file (markers, tables,
// byte stuffing), for comparison with other decoders.
std::vector<uint8_t> jpegStreamToJfif(const std::vector<uint8_t>& stream);

// "qPLN" images. Pixels with alpha below 128 are transparent; only the
// palette kind records a transparent index (it needs one free palette slot).
struct PlnOptions {
  uint8_t kind = kKRPlnKindRaw;  // kKRPlnKind...
  int quality = 75;              // the JPEG-style kind
  bool transparency = true;      // palette kind: name a transparent index when any pixel is transparent
};
bool writePln(const RgbaImage& image, const PlnOptions& options, std::vector<uint8_t>& out, std::string& error);

// "qBST" sprite sets. Transparent pixels (alpha 0; alpha below 128 for
// RGB565) form the run-list masks. Formats 17 and 19 store palette indices
// unless zlib is chosen (then the pixels themselves); format 32 sets use the
// 32-bit entry layout (no masks, the alpha in each pixel) and load on 32-bit
// screens.
struct SpriteSource {
  uint16_t id = 0;
  RgbaImage image;
};
struct BstOptions {
  uint8_t format = kKRBlobFormat565;
  uint8_t compression = kKRBlobStoreNone;  // none, kKRBlobStoreLz or kKRBlobStoreZlib
};
bool writeBst(const std::vector<SpriteSource>& sprites, const BstOptions& options, std::vector<uint8_t>& out,
              std::string& error);

// Bitmap-font glyphs rendered with FreeType: one sprite per character of the
// repertoire (UTF-8), id base + position, every glyph the line's height and
// its advance wide, white with the coverage as alpha.
struct FontOptions {
  std::string fontPath;  // empty: defaultFontPath()
  int pixelSize = 16;
  std::string repertoire;  // UTF-8
  uint16_t baseId = 0;
  uint32_t colour = 0xFFFFFF;
};
// DejaVu Sans as fontconfig finds it, else VANTELO_DEJAVU_FONT.
std::string defaultFontPath();
bool renderFontGlyphs(const FontOptions& options, std::vector<SpriteSource>& out, std::string& error);
// The glyphs as a "qBST" set (format 19 keeps the edges smooth).
bool writeFontBst(const FontOptions& options, const BstOptions& bst, std::vector<uint8_t>& out, std::string& error);

// The writers over PNG files: one picture for an image, one PNG per sprite
// (id and path) for a set.
bool writePlnFromPng(const std::string& path, const PlnOptions& options, std::vector<uint8_t>& out,
                     std::string& error);
bool writeBstFromPngs(const std::vector<std::pair<uint16_t, std::string>>& sprites, const BstOptions& options,
                      std::vector<uint8_t>& out, std::string& error);

// RGB565 and RGBA4444 from 8-bit channels, and back (bits repeated).
inline uint16_t to565(const uint8_t* p) {
  return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}
inline uint16_t to4444(const uint8_t* p) {
  return uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
}
inline void from565(uint16_t v, uint8_t* p) {
  uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  p[0] = uint8_t((r << 3) | (r >> 2));
  p[1] = uint8_t((g << 2) | (g >> 4));
  p[2] = uint8_t((b << 3) | (b >> 2));
}

}  // namespace vtdata
