// The headless screen as a PPM picture, for looking at a screen after a
// change: written as <folder>/<name>.ppm when VANTELO_SCREEN_SHOTS names a
// folder, nothing otherwise. False when the file cannot be written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/headless/headless_backend.h"

inline bool WriteScreenShot(const host::HeadlessBackend::Frame& f, const std::string& name) {
  const char* folder = std::getenv("VANTELO_SCREEN_SHOTS");
  if (!folder || !*folder) return true;
  const std::string path = std::string(folder) + "/" + name + ".ppm";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", f.width, f.height);
  for (uint16_t p : f.pixels) {
    const uint8_t rgb[3] = {uint8_t((p >> 11) << 3 | (p >> 13)), uint8_t(((p >> 5) & 63) << 2 | ((p >> 9) & 3)),
                            uint8_t((p & 31) << 3 | ((p >> 2) & 7))};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0;
}
