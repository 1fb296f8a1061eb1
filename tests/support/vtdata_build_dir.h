// What the `vtdata build` tests lay out in their temp folder: a plain PNG
// for the sprite sets to name, a layout source of the one 1:1 mode, and the
// resources read back from the built data file.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/kr_database.h"
#include "tools/vtdata/vtdata_image.h"

namespace vttest {

// The head of a layout source: mode 68 alone, at scale 1:1; the entries
// follow it.
inline constexpr const char* kOneModeLayout = "\nmodes = [68]\n[scale]\n68 = [1, 1]\n";

// The big-endian 16-bit value at `at`.
inline uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t((b.at(at) << 8) | b.at(at + 1)); }

// A w by h PNG at path, every channel of every pixel `fill`.
inline bool writePlainPng(const std::string& path, int w, int h, uint8_t fill, std::string& error) {
  vtdata::RgbaImage img(w, h);
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = fill;
  return vtdata::writePng(path, img, error);
}

// The layout source: the one-mode head, then the entries.
inline void writeLayout(const std::string& path, const char* entries) {
  std::ofstream(path) << kOneModeLayout << entries;
}

// Resource (type, id) of the data file at path; empty when the file does
// not open.
inline std::vector<uint8_t> readResource(const std::string& path, uint32_t type, uint16_t id) {
  CKRResourceDatabaseWin32 db;
  std::vector<uint8_t> out;
  if (db.openPath(path, false) != kKROk) return out;
  const uint32_t size = db.getResourceSize(type, id);
  out.resize(size);
  db.readResource(type, id, size, out.data());
  db.close();
  return out;
}

}  // namespace vttest
