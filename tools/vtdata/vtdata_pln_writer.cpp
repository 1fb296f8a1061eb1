// "qPLN" images from RGBA pictures, in the four storage kinds.
#include <zlib.h>

#include <map>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {
// Rows follow each other without padding, two little-endian bytes per pixel: in a picture 10 wide,
// pixel (3, 2) starts at byte (2 * 10 + 3) * 2 = 46.
std::vector<uint8_t> rawPixels(const RgbaImage& image) {
  std::vector<uint8_t> px(size_t(image.width) * size_t(image.height) * 2);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      le::put16(px.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 2, to565(image.at(x, y)));
  return px;
}
}  // namespace

bool writePln(const RgbaImage& image, const PlnOptions& options, std::vector<uint8_t>& out, std::string& error) {
  // Comes first because the sizes are then narrowed to 16 bits and multiplied into buffer sizes.
  if (image.width <= 0 || image.height <= 0 || image.width > 32767 || image.height > 32767) {
    error = "picture size out of range";
    return false;
  }
  KRPlnHeader h;
  h.width = uint16_t(image.width);
  h.height = uint16_t(image.height);
  std::vector<uint8_t> data;
  switch (options.kind) {
    case kKRPlnKindRaw:
      data = rawPixels(image);
      break;
    case kKRPlnKindZlib: {
      std::vector<uint8_t> raw = rawPixels(image);
      // `len` goes in as the room available, the worst case for this input, and comes back as the
      // bytes used; the second resize drops the rest.
      uLongf len = compressBound(uLong(raw.size()));
      data.resize(len);
      if (compress2(data.data(), &len, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        error = "zlib compression failed";
        return false;
      }
      data.resize(len);
      break;
    }
    case kKRPlnKindJpeg:
      if (image.width > 0xFFFF || image.height > 0xFFFF) {
        error = "picture too large for the JPEG-style kind";
        return false;
      }
      data = jpegEncode(image, options.quality);
      break;
    case kKRPlnKindPalette: {
      const size_t count = size_t(image.width) * size_t(image.height);
      bool anyTransparent = false;
      // Keyed by the 565 value, so RGBA colours that reduce to the same value share one slot, and
      // the palette comes out in ascending order whatever the order of the pixels.
      std::map<uint16_t, int> colours;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          const uint8_t* p = image.at(x, y);
          // Alpha 127 counts as transparent, 128 as opaque. The colour of a transparent pixel is
          // dropped and takes no slot.
          if (options.transparency && p[3] < 128)
            anyTransparent = true;
          else
            colours.emplace(to565(p), 0);
        }
      // 256 opaque colours fit alone, but with one transparent pixel they need 257 slots and are
      // refused.
      const size_t slots = colours.size() + (anyTransparent ? 1 : 0);
      if (slots > 256) {
        error = "picture has " + std::to_string(colours.size()) + " colours; the palette kind holds 256" +
                std::string(anyTransparent ? " including the transparent one" : "");
        return false;
      }
      std::vector<uint16_t> palette;
      for (auto& [c, index] : colours) {
        index = int(palette.size());
        palette.push_back(c);
      }
      if (anyTransparent) {
        h.flags |= kKRPlnFlagTransparent;
        // The transparent slot goes last, so it shifts no colour's index; with at most 256 slots
        // it is 255 or less and fits the byte.
        h.transparentIndex = uint8_t(palette.size());
        palette.push_back(0);
      }
      if (palette.empty()) palette.push_back(0);
      std::vector<uint8_t> indices(count);
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          const uint8_t* p = image.at(x, y);
          // The transparency test must match the one in the first pass: a colour not collected
          // there would be inserted here with index 0.
          indices[size_t(y) * size_t(image.width) + size_t(x)] =
              (options.transparency && p[3] < 128) ? h.transparentIndex : uint8_t(colours[to565(p)]);
        }
      // The count is a single byte, so a full palette of 256 is stored as 0.
      h.paletteCount = uint8_t(palette.size() == 256 ? 0 : palette.size());
      data.resize(palette.size() * 2);
      for (size_t i = 0; i < palette.size(); ++i) le::put16(data.data() + i * 2, palette[i]);
      std::vector<uint8_t> lz = lzCompress(indices.data(), uint32_t(indices.size()));
      data.insert(data.end(), lz.begin(), lz.end());
      break;
    }
    default:
      error = "unknown storage kind";
      return false;
  }
  // The flags byte holds both the storage kind and the transparent bit.
  h.flags = uint8_t((h.flags & kKRPlnFlagTransparent) | options.kind);
  h.dataOffset = uint16_t(kKRPlnHeaderSize);
  // For the palette kind this length covers the palette and the compressed indices together.
  h.dataLength = uint32_t(data.size());
  out.assign(kKRPlnHeaderSize, 0);
  KRWritePlnHeader(h, out.data());
  out.insert(out.end(), data.begin(), data.end());
  return true;
}

}  // namespace vtdata
