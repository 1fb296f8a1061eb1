// A headless frame (or a part of it) written as a PNG picture: RGB565
// widened to eight bits a channel, rows filtered with "none" and packed
// with zlib. For tests that leave pictures of the screens to look at.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/headless_backend.h"
#include "host/kr_types.h"

namespace screenshot {

inline void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The rectangle of the frame (the whole frame when it is empty) into the
// file; false when the file could not be written.
inline bool writePng(const std::string& path, const host::HeadlessBackend::Frame& f, KRRect part = {}) {
  if (part.width <= 0 || part.height <= 0) part = {0, 0, int16_t(f.width), int16_t(f.height)};
  if (part.x < 0 || part.y < 0 || part.x + part.width > f.width || part.y + part.height > f.height) return false;
  std::string raw;
  raw.reserve(size_t(part.height) * (size_t(part.width) * 3 + 1));
  for (int y = part.y; y < part.y + part.height; ++y) {
    raw.push_back(0);
    for (int x = part.x; x < part.x + part.width; ++x) {
      const uint16_t p = f.at(x, y);
      raw.push_back(char((p >> 11) << 3 | (p >> 13)));
      raw.push_back(char(((p >> 5) & 63) << 2 | ((p >> 9) & 3)));
      raw.push_back(char((p & 31) << 3 | ((p >> 2) & 7)));
    }
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 6) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string header;
  put32(header, uint32_t(part.width));
  put32(header, uint32_t(part.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace screenshot

// The headless screen as a PNG picture, for looking at a screen after a
// change: written as <folder>/<name>.png when VANTELO_SCREEN_SHOTS names a
// folder, nothing otherwise. False when the file cannot be written.
inline bool WriteScreenShot(const host::HeadlessBackend::Frame& f, const std::string& name) {
  const char* folder = std::getenv("VANTELO_SCREEN_SHOTS");
  if (!folder || !*folder) return true;
  return screenshot::writePng(std::string(folder) + "/" + name + ".png", f);
}
