// The game's gadget and effect tests: the shared form fixture with a sprite
// map long enough for the game's picture ids, plain single-colour stand-ins
// for the pictures the game's gadgets draw (each of its own colour), the
// glyphs of font 150 (whose letters are also the board's letter pictures),
// a font manager over them, a root gadget handler spanning the screen, and
// small layout values for the entries the gadgets read.
#pragma once

#include <memory>
#include <vector>

#include "krf/core/krf_metrics.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_font_manager.h"
#include "support/krf_form_fixture.h"

namespace gametest {

using krftest::Bytes;

// Picture ids of the game, with the sizes the stand-ins have.
enum : uint16_t {
  kTile = 3327, kPressedTile = 3328, kFocusedTile = 3329,
  kButtonLeft = 450, kButtonMiddle, kButtonRight,
  kPressedLeft, kPressedMiddle, kPressedRight,
  kFocusedLeft, kFocusedMiddle, kFocusedRight,
  kFirstStripSprite = 658,  // to 667
  kFont = 150,
};
struct Art {
  uint16_t id, width, height;
};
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
// Font 150: every glyph 4 by 6; a character advances 5, a space 4.
inline constexpr int kGlyphWidth = 4, kLineHeight = 6, kAdvance = 5;
inline constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?";
inline constexpr uint16_t kGlyphColour = 0xFFFF;

// Distinct colours, never black or the glyph white.
inline uint16_t colourAt(size_t i) { return uint16_t(0x0841 * (i + 1) + 0x2000 * (i % 3)); }
inline uint16_t colourOf(uint16_t id) {
  for (size_t i = 0; i < std::size(kArt); ++i)
    if (kArt[i].id == id) return colourAt(i);
  return 0;
}

// A "qBST" set of plain pictures: picture i in palette colour i + 1.
inline Bytes plainSet(const Art* art, size_t count, const std::vector<uint16_t>& colours) {
  std::vector<krtest::BlobDesc> blobs;
  std::vector<uint16_t> palette{0};
  for (size_t i = 0; i < count; ++i) {
    krtest::BlobDesc b;
    b.id = art[i].id;
    b.width = art[i].width;
    b.height = art[i].height;
    b.pixels.assign(size_t(b.width) * b.height, uint8_t(i + 1));
    b.pixelField = uint16_t(b.pixels.size());
    blobs.push_back(std::move(b));
    palette.push_back(colours[i]);
  }
  return krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, palette, uint8_t(palette.size()), blobs);
}

// Layout values the gadgets read, small enough for the 240 x 320 screen.
struct LayoutValue {
  uint16_t index;
  int16_t value;
};
inline constexpr LayoutValue kLayout[] = {
    {783, 40},                                            // push button width
    {796, 2},  {797, 10}, {798, 3}, {799, 3}, {800, 1}, {801, 2},  // board button
    {862, 120}, {863, 320}, {864, 240},                    // the logical screen
};

class GameArtTest : public krftest::KRFFormFixture {
 protected:
  uint16_t SpriteMapLength() const override { return 4000; }

  void SetUp() override {
    krftest::KRFFormFixture::SetUp();
    if (HasFatalFailure()) return;
    for (const LayoutValue& v : kLayout) app->table.values[v.index] = v.value;
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < std::size(kArt); ++i) colours.push_back(colourAt(i));
    source->put(kKRTypeBst, kArtSet, plainSet(kArt, std::size(kArt), colours));
    std::vector<Art> glyphs;
    for (int p = 0; kRepertoire[p]; ++p) glyphs.push_back({uint16_t(kFont + p), kGlyphWidth, kLineHeight});
    source->put(kKRTypeBst, kGlyphSet,
                plainSet(glyphs.data(), glyphs.size(), std::vector<uint16_t>(glyphs.size(), kGlyphColour)));
    ASSERT_EQ(app->graphics()->loadBlobSet(kArtSet), 0);
    ASSERT_EQ(app->graphics()->loadBlobSet(kGlyphSet), 0);
    fonts = std::make_unique<CKRFFontManager>(app.get());
    ASSERT_EQ(fonts->init(kRepertoire), 0);
    app->setFontManager(fonts.get());
    root = std::make_unique<CKRFGadgetHandler>(form.get());
    root->setSize(krftest::kScreenWidth, krftest::kScreenHeight);
    clearScreen();
  }
  void TearDown() override {
    root.reset();
    if (app) {
      app->setFontManager(nullptr);
      app->graphics()->releaseBlobSet(kGlyphSet);
      app->graphics()->releaseBlobSet(kArtSet);
    }
    fonts.reset();
    krftest::KRFFormFixture::TearDown();
  }

  // Adds a new gadget of class T to the handler (the root by default);
  // null when adding failed.
  template <class T>
  T* add(const KRFGadgetTemplate& t, CKRFGadgetHandler* handler = nullptr) {
    T* g = new T();
    if ((handler ? handler : root.get())->addGadget(&t, g) < 0) return nullptr;
    return g;
  }

  void clearScreen() {
    app->graphics()->fillRect(0, 0, krftest::kScreenWidth, krftest::kScreenHeight, 0);
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
  // The screen cleared, then the gadget drawn as its handler draws it,
  // everything dirty.
  void drawAll(CKRFGadget* g, int alpha = 255) {
    clearScreen();
    app->graphics()->invalidateAll();
    g->redraw(alpha);
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
  // How many pixels of the rectangle (cut to the screen) have the colour.
  int count(const KRRect& r, uint16_t colour) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (x >= 0 && y >= 0 && x < krftest::kScreenWidth && y < krftest::kScreenHeight && pixel(x, y) == colour) ++n;
    return n;
  }
  // The first row (from the top) of the column range holding the colour,
  // or -1.
  int firstRowWith(int x0, int x1, uint16_t colour) const {
    for (int y = 0; y < krftest::kScreenHeight; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(x, y) == colour) return y;
    return -1;
  }
  // One frame step of the given ticks: the metrics, then the gadgets.
  void frame(uint32_t ticks) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
    root->update();
  }
  std::vector<uint32_t> eventTypes() const {
    std::vector<uint32_t> v;
    for (const KRFGadgetEvent& e : form->controls) v.push_back(e.type);
    return v;
  }

  std::unique_ptr<CKRFFontManager> fonts;
  std::unique_ptr<CKRFGadgetHandler> root;
};

}  // namespace gametest
