// The headless back end's font: fixed metrics for tests. A line is `height`
// pixels tall and every character max(1, height / 2) pixels wide; each
// character but the space is drawn as a box filling its whole cell.
#include <algorithm>

#include "host/headless/headless_backend.h"

namespace host {

namespace {

class FixedFont : public Font {
 public:
  explicit FixedFont(int height) : height_(std::max(height, 1)), advance_(std::max(height_ / 2, 1)) {}
  int lineHeight() const override { return height_; }
  int measure(const char16_t* text, size_t length) const override {
    (void)text;
    return int(length) * advance_;
  }
  void draw(const char16_t* text, size_t length, uint16_t* pixels, int width, int height, int pitchPixels, int x,
            int y, uint16_t colour) const override {
    if (!text || !pixels) return;
    const int y0 = std::max(y, 0), y1 = std::min(y + height_, height);
    for (size_t i = 0; i < length; ++i) {
      if (text[i] == u' ') continue;
      const int cx = x + int(i) * advance_;
      const int x0 = std::max(cx, 0), x1 = std::min(cx + advance_, width);
      for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) pixels[size_t(row) * pitchPixels + col] = colour;
    }
  }

 private:
  int height_;
  int advance_;
};

}  // namespace

std::unique_ptr<Font> HeadlessBackend::openFont(const FontRequest& request) {
  return std::make_unique<FixedFont>(request.height);
}

}  // namespace host
