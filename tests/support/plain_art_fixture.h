// Plain artwork for the framework's drawing tests: sprite sets whose images
// are each one colour of their own (palette index i + 1 for image i), a
// bitmap font of equal glyphs loaded into a font manager, and the screen
// helpers that clear the screen and count pixels of one colour; and on
// them the gadget rig: a root gadget handler under the recording form that
// spans the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "krf/core/krf_metrics.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_font_manager.h"
#include "support/krf_form_fixture.h"

namespace krftest {

// One plain image: its id and size.
struct PlainArt {
  uint16_t id, width, height;
};

// The colour of image i of a plain set: distinct, never black or white.
inline uint16_t plainColourAt(size_t i) { return uint16_t(0x0841 * (i + 1) + 0x2000 * (i % 3)); }
// The colour of the image with that id in the art list, or 0 (black).
template <size_t N>
inline uint16_t plainColourOf(const PlainArt (&art)[N], uint16_t id) {
  for (size_t i = 0; i < N; ++i)
    if (art[i].id == id) return plainColourAt(i);
  return 0;
}

// A "qBST" set of plain images: image i filled with palette index i + 1,
// which holds colours[i].
inline Bytes plainArtSet(const PlainArt* art, size_t count, const std::vector<uint16_t>& colours) {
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

// A "qBST" font of equal glyphs: one per character of the repertoire, ids
// from firstId on, every pixel in the one colour.
inline Bytes plainGlyphSet(uint16_t firstId, const char16_t* repertoire, uint16_t width, uint16_t height,
                           uint16_t colour) {
  std::vector<krtest::BlobDesc> glyphs;
  for (int p = 0; repertoire[p]; ++p) {
    krtest::BlobDesc b;
    b.id = uint16_t(firstId + p);
    b.width = width;
    b.height = height;
    b.pixels.assign(size_t(b.width) * b.height, 1);
    b.pixelField = uint16_t(b.pixels.size());
    glyphs.push_back(std::move(b));
  }
  return krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {0, colour}, 2, glyphs);
}

// What a rig loads: a plain art set coloured plainColourAt(i), and a font of
// equal glyphs set in the application's font manager.
struct PlainArtRig {
  const PlainArt* art;
  size_t artCount;
  uint16_t artSet, glyphSet;
  uint16_t firstGlyph;
  const char16_t* repertoire;
  uint16_t glyphWidth, glyphHeight, glyphColour;
};

class PlainArtFixture : public KRFFormFixture {
 protected:
  // Puts and loads the rig's two sets and starts the font manager on them.
  // Check HasFatalFailure() after it.
  void loadPlainArt(const PlainArtRig& rig) {
    rig_ = rig;
    loaded_ = true;
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < rig.artCount; ++i) colours.push_back(plainColourAt(i));
    source->put(kKRTypeBst, rig.artSet, plainArtSet(rig.art, rig.artCount, colours));
    source->put(kKRTypeBst, rig.glyphSet,
                plainGlyphSet(rig.firstGlyph, rig.repertoire, rig.glyphWidth, rig.glyphHeight, rig.glyphColour));
    ASSERT_EQ(app->graphics()->loadBlobSet(rig.artSet), 0);
    ASSERT_EQ(app->graphics()->loadBlobSet(rig.glyphSet), 0);
    fonts = std::make_unique<CKRFFontManager>(app.get());
    ASSERT_EQ(fonts->init(rig.repertoire), 0);
    app->setFontManager(fonts.get());
  }
  // Undoes loadPlainArt (safe when it did not finish).
  void releasePlainArt() {
    if (app && loaded_) {
      app->setFontManager(nullptr);
      app->graphics()->releaseBlobSet(rig_.glyphSet);
      app->graphics()->releaseBlobSet(rig_.artSet);
    }
    fonts.reset();
    loaded_ = false;
  }

  // The whole screen black, shown, nothing dirty.
  void clearScreen() {
    app->graphics()->fillRect(0, 0, kScreenWidth, kScreenHeight, 0);
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
  // How many pixels of the rectangle (screen coordinates) have the colour.
  int count(const KRRect& r, uint16_t colour) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight && pixel(x, y) == colour) ++n;
    return n;
  }

  std::unique_ptr<CKRFFontManager> fonts;

 private:
  PlainArtRig rig_{};
  bool loaded_ = false;
};

// The plain art and font of rig(), a root gadget handler spanning the
// screen and a cleared screen.
class PlainGadgetFixture : public PlainArtFixture {
 protected:
  virtual PlainArtRig rig() const = 0;

  void SetUp() override {
    PlainArtFixture::SetUp();
    if (HasFatalFailure()) return;
    loadPlainArt(rig());
    if (HasFatalFailure()) return;
    root = std::make_unique<CKRFGadgetHandler>(form.get());
    root->setSize(kScreenWidth, kScreenHeight);
    clearScreen();
  }
  void TearDown() override {
    root.reset();
    releasePlainArt();
    PlainArtFixture::TearDown();
  }

  // Adds a new gadget of class T to the root (or the handler given); null
  // when adding failed.
  template <class T>
  T* add(const KRFGadgetTemplate& t, CKRFGadgetHandler* handler = nullptr) {
    T* g = new T();
    if ((handler ? handler : root.get())->addGadget(&t, g) < 0) return nullptr;
    return g;
  }
  // One frame step of the given ticks: the metrics, then the gadgets.
  void frame(uint32_t ticks) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
    root->update();
  }

  std::unique_ptr<CKRFGadgetHandler> root;
};

}  // namespace krftest
