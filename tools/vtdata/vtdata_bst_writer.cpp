// "qBST" sprite sets from RGBA pictures, with run-list masks from their
// transparent pixels.
#include <zlib.h>

#include <map>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {

// Tests alpha as finely as the format can keep it. 565 has no alpha bits, so the cut is at half;
// 4444 keeps the top four, so 15 counts as transparent and 16 does not.
bool isTransparent(const uint8_t* p, uint8_t format) {
  if (format == kKRBlobFormat565) return p[3] < 128;
  if (format == kKRBlobFormat4444) return (p[3] >> 4) == 0;
  return p[3] == 0;
}

uint32_t pixelValue(const uint8_t* p, uint8_t format) {
  if (format == kKRBlobFormat565) return to565(p);
  if (format == kKRBlobFormat4444) return to4444(p);
  return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// Runs alternate transparent and opaque from a transparent one, carrying on
// across rows; a run longer than 255 is 255, an empty run of the other kind,
// and the rest.
std::vector<uint8_t> runList(const RgbaImage& img, uint8_t format) {
  std::vector<uint8_t> runs;
  bool expectOpaque = false;
  for (int y = 0; y < img.height; ++y) {
    int x = 0;
    while (x < img.width) {
      const bool opaque = !isTransparent(img.at(x, y), format);
      // Runs are measured within one row, so a row that starts with the kind the last one ended
      // with needs an empty run between them. Two rows of three opaque pixels give 0, 3, 0, 3.
      if (opaque != expectOpaque) {
        runs.push_back(0);
        expectOpaque = !expectOpaque;
      }
      int len = 0;
      while (x + len < img.width && !isTransparent(img.at(x + len, y), format) == opaque) ++len;
      x += len;
      // The 0 is an empty run of the other kind, so the next byte carries on with the same kind:
      // 300 becomes 255, 0, 45. A run of exactly 255 stays one byte.
      while (len > 255) {
        runs.push_back(255);
        runs.push_back(0);
        len -= 255;
      }
      runs.push_back(uint8_t(len));
      expectOpaque = !expectOpaque;
    }
  }
  return runs;
}

}  // namespace

// Works in two passes: the first builds all masks and the shared palette, the second writes the
// pixels, which need the finished palette indexes. out is first touched after the last check, so a
// failure leaves it as it was.
bool writeBst(const std::vector<SpriteSource>& sprites, const BstOptions& options, std::vector<uint8_t>& out,
              std::string& error) {
  const uint8_t format = options.format;
  if (format != kKRBlobFormat565 && format != kKRBlobFormat4444 && format != kKRBlobFormat8888) {
    error = "pixel format must be 17, 19 or 32";
    return false;
  }
  if (sprites.size() > 0x7FFF) {
    error = "too many sprites";
    return false;
  }
  const bool layout32 = format == kKRBlobFormat8888;
  KRBstHeader h;
  h.format = format;
  h.compression = options.compression;
  h.blobCount = int16_t(sprites.size());
  // direct means that pixels are stored by value instead of as palette indexes; the 32-bit format
  // always does so.
  const bool direct = layout32 || h.directPixels();

  // The palette for indexed sets: every stored value.
  std::map<uint32_t, int> colours;
  std::vector<std::vector<uint8_t>> masks(sprites.size());
  for (size_t i = 0; i < sprites.size(); ++i) {
    const RgbaImage& img = sprites[i].image;
    if (img.width > 0x7FFF || img.height > 0x7FFF) {
      error = "sprite " + std::to_string(sprites[i].id) + " is too large";
      return false;
    }
    bool anyTransparent = false;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.at(x, y);
        // Transparent pixels stay out of the palette because the mask covers them. The 32-bit
        // format gets no mask, as each pixel carries its own alpha.
        if (!layout32 && isTransparent(p, format))
          anyTransparent = true;
        else if (!direct)
          colours.emplace(pixelValue(p, format), 0);
      }
    if (anyTransparent) masks[i] = runList(img, format);
  }
  std::vector<uint16_t> palette;
  if (!direct) {
    if (colours.size() > 256) {
      error = "sprites hold " + std::to_string(colours.size()) +
              " colours; a palette holds 256 (store the set with zlib instead)";
      return false;
    }
    // The map is sorted by value, so the palette does not depend on the order of the sprites.
    for (auto& [c, index] : colours) {
      index = int(palette.size());
      palette.push_back(uint16_t(c));
    }
    // The count is a single byte in which 0 stands for 256. An empty palette, as when every pixel
    // is transparent, therefore gets one dummy entry below.
    h.paletteCount = uint8_t(palette.size() == 256 ? 0 : palette.size());
    if (palette.empty()) {
      palette.push_back(0);
      h.paletteCount = 1;
    }
  } else if (h.paletteEntries() > 0) {
    // Without zlib a count of 0 would mean 256 entries: store one unused entry.
    palette.push_back(0);
    h.paletteCount = 1;
  }

  std::vector<uint8_t> entries, blobData;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const RgbaImage& img = sprites[i].image;
    KRBstEntry e;
    e.id = sprites[i].id;
    e.width = uint16_t(img.width);
    e.height = uint16_t(img.height);
    const bool masked = !masks[i].empty();
    if (masked) {
      if (masks[i].size() > 0xFFFF) {
        error = "sprite " + std::to_string(e.id) + ": run list too long";
        return false;
      }
      e.hasMask = 1;
      e.runListBytes = uint16_t(masks[i].size());
      // A sprite's run list goes directly before its pixels, and the sprites follow one another in
      // the order of their entries.
      blobData.insert(blobData.end(), masks[i].begin(), masks[i].end());
    }
    uint32_t stored = 0, bytes = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.at(x, y);
        if (masked && isTransparent(p, format)) continue;
        const uint32_t v = pixelValue(p, format);
        ++stored;
        if (layout32 || (direct && format == kKRBlobFormat8888)) {
          uint8_t b[4];
          le::put32(b, v);
          blobData.insert(blobData.end(), b, b + 4);
          bytes += 4;
        } else if (direct) {
          uint8_t b[2];
          le::put16(b, uint16_t(v));
          blobData.insert(blobData.end(), b, b + 2);
          bytes += 2;
        } else {
          // The first pass entered every pixel that gets here, using the same transparency test.
          // If the two tests differed, operator[] would quietly add the colour with index 0.
          blobData.push_back(uint8_t(colours[v]));
          bytes += 1;
        }
      }
    if (layout32) {
      e.pixelLength32 = bytes;
    } else {
      // The field counts bytes for direct pixels but pixels for indexed ones, so a sprite can
      // store 32767 direct 16-bit pixels or 65535 indexed ones.
      const uint32_t field = direct ? bytes : stored;
      if (field > 0xFFFF) {
        error = "sprite " + std::to_string(e.id) + " holds too many pixels for its entry";
        return false;
      }
      e.pixelField = uint16_t(field);
    }
    uint8_t raw[kKRBstEntrySize];
    KRWriteBstEntry(e, layout32, raw);
    entries.insert(entries.end(), raw, raw + kKRBstEntrySize);
  }

  std::vector<uint8_t> storedData;
  if (h.compression == kKRBlobStoreNone) {
    storedData = blobData;
  } else if (h.compression == kKRBlobStoreZlib) {
    // compressBound gives the worst-case size; compress2 then sets len to the real one, and the
    // second resize cuts the buffer to it.
    uLongf len = compressBound(uLong(blobData.size()));
    storedData.resize(len);
    if (compress2(storedData.data(), &len, blobData.data(), uLong(blobData.size()), 9) != Z_OK) {
      error = "zlib compression failed";
      return false;
    }
    storedData.resize(len);
  } else {
    storedData = lzCompress(blobData.data(), uint32_t(blobData.size()));
  }
  h.unpackedSize = uint32_t(blobData.size());
  h.storedSize = uint32_t(storedData.size());
  // The palette starts right behind the header, so it must be the first thing appended below,
  // followed by the entries and the stored data.
  h.paletteOffset = uint16_t(kKRBstHeaderSize);
  out.assign(kKRBstHeaderSize, 0);
  KRWriteBstHeader(h, out.data());
  for (uint16_t c : palette) {
    uint8_t b[2];
    le::put16(b, c);
    out.insert(out.end(), b, b + 2);
  }
  out.insert(out.end(), entries.begin(), entries.end());
  out.insert(out.end(), storedData.begin(), storedData.end());
  return true;
}

}  // namespace vtdata
