// The game's gadget and effect tests: the simple gadgets' rig (the shared
// form fixture, a root handler spanning the screen, a font manager and the
// drawing helpers) with a sprite map long enough for the game's picture ids,
// plain single-colour stand-ins for the pictures the game's gadgets draw
// (each of its own colour), the glyphs of font 150 (whose letters are also
// the board's letter pictures), and small layout values for the entries the
// gadgets read.
#pragma once

#include <vector>

#include "krf/core/krf_stream.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace gametest {

using krftest::Bytes;

// Picture ids of the game, with the sizes the stand-ins have. The button
// frames stand in for the game screen's 450 to 458, which the rig's own
// font holds.
enum : uint16_t {
  kTile = 3327, kPressedTile = 3328, kFocusedTile = 3329,
  kButtonLeft = 600, kButtonMiddle, kButtonRight,
  kPressedLeft, kPressedMiddle, kPressedRight,
  kFocusedLeft, kFocusedMiddle, kFocusedRight,
  kFirstStripSprite = 658,  // to 667
  kFont = 150,
};
using Art = krftest::PlainArt;
inline constexpr Art kArt[] = {
    {kTile, 10, 12},        {kPressedTile, 8, 12},   {kFocusedTile, 10, 12},
    {kButtonLeft, 8, 10},   {kButtonMiddle, 6, 10},  {kButtonRight, 8, 10},
    {kPressedLeft, 8, 10},  {kPressedMiddle, 6, 10}, {kPressedRight, 8, 10},
    {kFocusedLeft, 8, 10},  {kFocusedMiddle, 6, 10}, {kFocusedRight, 8, 10},
    {658, 6, 4}, {659, 6, 4}, {660, 6, 4}, {661, 6, 4}, {662, 6, 4},
    {663, 6, 4}, {664, 6, 4}, {665, 6, 4}, {666, 6, 4}, {667, 6, 4},
};
inline constexpr uint16_t kArtSet = 20;
inline constexpr uint16_t kGlyphSet = 21;
// Font 150 over the rig's repertoire: every glyph 4 by 6, advancing 5.
inline constexpr int kGlyphWidth = simpletest::kGlyphWidth, kLineHeight = simpletest::kLineHeight;
inline constexpr uint16_t kGlyphColour = simpletest::kGlyphColour;

// Distinct colours, never black or the glyph white.
inline uint16_t colourAt(size_t i) { return krftest::plainColourAt(i); }
inline uint16_t colourOf(uint16_t id) { return krftest::plainColourOf(kArt, id); }

// A "qBST" set of plain pictures: picture i in colours[i].
inline Bytes plainSet(const Art* art, size_t count, const std::vector<uint16_t>& colours) {
  return krftest::plainArtSet(art, count, colours);
}

// A push button template at (x, y) with the stand-in frames, font 150 and
// a minimum width of 30.
inline KRFGadgetTemplate actionButton(uint16_t id, int16_t x, int16_t y, const char16_t* caption,
                                      uint32_t alignment = 0, int16_t padding = 0) {
  KRFGadgetTemplate t = simpletest::placed(id, x, y, alignment, padding);
  t.button.caption = caption;
  for (int i = 0; i < 3; ++i) {
    t.button.normal[i] = uint16_t(kButtonLeft + i);
    t.button.pressed[i] = uint16_t(kPressedLeft + i);
    t.button.focused[i] = uint16_t(kFocusedLeft + i);
  }
  t.button.font = kFont;
  t.button.minWidth = 30;
  return t;
}

// A gadget's state written through a measured memory stream, and read back.
inline Bytes save(CKRFGadget* g) {
  KRStream measure = KRStream::measure(4);
  EXPECT_EQ(g->serialise(&measure), 0);
  Bytes out(measure.position, 0xAA);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), 4);
  EXPECT_EQ(g->serialise(&w), 0);
  EXPECT_EQ(w.position, measure.position);
  return out;
}
inline int16_t load(CKRFGadget* g, const Bytes& data) {
  KRStream r = KRStream::readMemory(data.data(), uint16_t(data.size()), 4);
  return g->serialise(&r);
}

// Layout values the gadgets read, small enough for the 240 x 320 screen.
struct LayoutValue {
  uint16_t index;
  int16_t value;
};
inline constexpr LayoutValue kLayout[] = {
    {783, 40},                                                     // push button width
    {796, 2},   {797, 10},  {798, 3}, {799, 3}, {800, 1}, {801, 2},  // board button
    {862, 120}, {863, 320}, {864, 240},                            // the logical screen
};

class GameArtTest : public simpletest::SimpleGadgetTest {
 protected:
  uint16_t SpriteMapLength() const override { return 4000; }

  void SetUp() override {
    simpletest::SimpleGadgetTest::SetUp();
    if (HasFatalFailure()) return;
    for (const LayoutValue& v : kLayout) app->table.values[v.index] = v.value;
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < std::size(kArt); ++i) colours.push_back(colourAt(i));
    source->put(kKRTypeBst, kArtSet, plainSet(kArt, std::size(kArt), colours));
    std::vector<Art> glyphs;
    for (int p = 0; simpletest::kRepertoire[p]; ++p) glyphs.push_back({uint16_t(kFont + p), kGlyphWidth, kLineHeight});
    source->put(kKRTypeBst, kGlyphSet,
                plainSet(glyphs.data(), glyphs.size(), std::vector<uint16_t>(glyphs.size(), kGlyphColour)));
    ASSERT_EQ(app->graphics()->loadBlobSet(kArtSet), 0);
    ASSERT_EQ(app->graphics()->loadBlobSet(kGlyphSet), 0);
  }
  void TearDown() override {
    if (app) {
      app->graphics()->releaseBlobSet(kGlyphSet);
      app->graphics()->releaseBlobSet(kArtSet);
    }
    simpletest::SimpleGadgetTest::TearDown();
  }

  // The gadget drawn on a cleared screen, everything dirty.
  void drawAll(CKRFGadget* g, int alpha = 255) {
    clearScreen();
    simpletest::SimpleGadgetTest::drawAll(g, alpha);
  }
  // The first row (from the top) of the column range holding the colour,
  // or -1.
  int firstRowWith(int x0, int x1, uint16_t colour) const {
    for (int y = 0; y < krftest::kScreenHeight; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(x, y) == colour) return y;
    return -1;
  }
};

}  // namespace gametest
