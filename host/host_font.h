// Platform fonts of a back end: a face at a pixel height, measured and drawn
// as one line of text into a 16-bit RGB565 pixel buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

struct FontRequest {
  std::u16string face;  // e.g. u"Tahoma"; the back end picks a close substitute
  int height = 12;      // pixel height of a line
  bool bold = false;
  bool italic = false;
};

class Font {
 public:
  virtual ~Font() = default;
  // Height of one line in pixels.
  virtual int lineHeight() const = 0;
  // Width in pixels of the text drawn in this font.
  virtual int measure(const char16_t* text, size_t length) const = 0;
  // Draws the text with its top-left corner at (x, y) in one colour on a
  // transparent background, clipped to the buffer.
  virtual void draw(const char16_t* text, size_t length, uint16_t* pixels, int width, int height,
                    int pitchPixels, int x, int y, uint16_t colour) const = 0;
};

}  // namespace host
