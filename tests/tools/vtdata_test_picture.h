// A procedural test picture (gradients and shapes) shared by the image
// tests, the benchmarks and the fuzz seeds; no outside image files.
#pragma once

#include <cstdint>

#include "tools/vtdata/vtdata_image.h"

namespace vttest {

// Smooth gradients with a few hard-edged shapes; with `holes`, a disc in the
// middle is transparent (alpha 0).
inline vtdata::RgbaImage picture(int w, int h, bool holes = false) {
  vtdata::RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = uint8_t((x + y) * 255 / (w + h));
      p[3] = 255;
      // A dark bar, a bright square and a checker band.
      if (y > h / 8 && y < h / 8 + h / 10) p[0] = p[1] = p[2] = 30;
      if (x > w / 2 && x < w / 2 + w / 4 && y > h / 2 && y < h / 2 + w / 4) {
        p[0] = 250;
        p[1] = 240;
        p[2] = 40;
      }
      if (y > (h * 3) / 4 && ((x / 8 + y / 8) & 1)) p[0] = p[1] = p[2] = 200;
      if (holes) {
        const int dx = x - w / 2, dy = y - h / 2, r = (w < h ? w : h) / 4;
        if (dx * dx + dy * dy < r * r) p[3] = 0;
      }
    }
  return img;
}

// A few flat colours only (fits a palette), with transparent corners.
inline vtdata::RgbaImage flatPicture(int w, int h, int colours = 6) {
  vtdata::RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      const int c = ((x / 3) + (y / 2)) % colours;
      p[0] = uint8_t(40 * c);
      p[1] = uint8_t(255 - 30 * c);
      p[2] = uint8_t(16 * c);
      p[3] = ((x < 2 && y < 2) || (x == w - 1 && y == h - 1)) ? 0 : 255;
    }
  return img;
}

}  // namespace vttest
