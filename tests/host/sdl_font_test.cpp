// The sdl back end's fonts: fontconfig finds a face for "Tahoma" and
// FreeType draws it, antialiased, inside the buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/host.h"

namespace {

std::unique_ptr<host::Backend> sdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return host::makeSdlBackend();
}

TEST(SdlFont, TahomaOrItsSubstituteMeasuresAndDraws) {
  auto b = sdl();
  ASSERT_TRUE(b);
  host::FontRequest r;
  r.face = u"Tahoma";
  r.height = 14;
  auto f = b->openFont(r);
  ASSERT_TRUE(f);
  EXPECT_GE(f->lineHeight(), 13);
  EXPECT_LE(f->lineHeight(), 16);
  const std::u16string text = u"Hello, Wheel";
  int w = f->measure(text.data(), text.size());
  EXPECT_GT(w, 40);
  EXPECT_LT(w, 140);
  EXPECT_EQ(f->measure(text.data(), 0), 0);
  EXPECT_GT(f->measure(u"WWWW", 4), f->measure(u"iiii", 4));

  // Drawn into a buffer with a guard band: nothing outside the given size.
  const int bw = 64, bh = 16, pitch = 80;
  std::vector<uint16_t> pixels(size_t(pitch) * (bh + 4), 0);
  f->draw(text.data(), text.size(), pixels.data(), bw, bh, pitch, -5, 2, 0xFFFF);
  int lit = 0, partial = 0;
  for (int y = 0; y < bh + 4; ++y)
    for (int x = 0; x < pitch; ++x) {
      uint16_t p = pixels[size_t(y) * pitch + x];
      if (x >= bw || y >= bh) {
        EXPECT_EQ(p, 0) << x << "," << y;
        continue;
      }
      if (p == 0xFFFF) ++lit;
      else if (p != 0) ++partial;
    }
  EXPECT_GT(lit, 0);
  EXPECT_GT(lit + partial, 60);
  EXPECT_GT(partial, 10);  // antialiased edges

  r.bold = true;
  auto bold = b->openFont(r);
  ASSERT_TRUE(bold);
  EXPECT_GE(bold->measure(text.data(), text.size()), w);
  r.height = 36;
  auto big = b->openFont(r);
  ASSERT_TRUE(big);
  EXPECT_GT(big->measure(text.data(), text.size()), 2 * w);
}

}  // namespace
