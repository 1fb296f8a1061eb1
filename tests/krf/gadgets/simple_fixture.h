// The simple gadgets' test rig: the shared form fixture plus artwork whose
// images each have a colour of their own, a bitmap font of equal glyphs and
// a root gadget handler under the recording form that spans the screen.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "krf/core/krf_metrics.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_font_manager.h"
#include "support/gadget_record.h"
#include "support/krf_form_fixture.h"
#include "support/plain_art_fixture.h"

namespace simpletest {

using krftest::Bytes;

// Artwork ids; every image is one plain colour (palette index = its row in
// kArt). kMissing names no image at all.
enum : uint16_t {
  kButtonLeft = 300, kButtonMiddle, kButtonRight,
  kPressedLeft, kPressedMiddle, kPressedRight,
  kFocusedLeft, kFocusedMiddle, kFocusedRight,
  kBoxOff = 310, kBoxOn, kBoxFocusedOff, kBoxFocusedOn,
  kSlideFrame = 320, kSlideStrip,
  kTrack = 330, kThumb, kFocusedTrack,
  kPicture = 340, kWidePicture,
  kDividerLeft = 350, kDividerMiddle, kDividerRight,
  kFont = 400,
  kMissing = 499,
};
using Art = krftest::PlainArt;
inline constexpr Art kArt[] = {
    {kButtonLeft, 8, 10},   {kButtonMiddle, 6, 10},   {kButtonRight, 8, 10},   {kPressedLeft, 8, 10},
    {kPressedMiddle, 6, 10}, {kPressedRight, 8, 10},  {kFocusedLeft, 8, 10},   {kFocusedMiddle, 6, 10},
    {kFocusedRight, 8, 10}, {kBoxOff, 12, 12},        {kBoxOn, 12, 12},        {kBoxFocusedOff, 12, 12},
    {kBoxFocusedOn, 12, 12}, {kSlideFrame, 20, 10},   {kSlideStrip, 50, 10},   {kTrack, 100, 6},
    {kThumb, 6, 12},        {kFocusedTrack, 100, 6},  {kPicture, 14, 12},      {kWidePicture, 30, 4},
    {kDividerLeft, 6, 4},   {kDividerMiddle, 5, 4},   {kDividerRight, 7, 4},
};
inline constexpr uint16_t kArtSet = 2;
inline constexpr uint16_t kGlyphSet = 3;
// Every glyph is 4 by 6: a character advances 5, a space 4.
inline constexpr int kGlyphWidth = 4, kLineHeight = 6, kAdvance = 5, kSpace = 4;
inline constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?";
inline constexpr uint16_t kGlyphColour = 0xFFFF;

// Palette index i + 1 of the art: distinct, never black or the glyph white.
inline uint16_t colourAt(size_t i) { return krftest::plainColourAt(i); }
inline uint16_t colourOf(uint16_t id) { return krftest::plainColourOf(kArt, id); }

inline Bytes plainSet(const std::vector<krtest::BlobDesc>& blobs, const std::vector<uint16_t>& palette) {
  return krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, palette, uint8_t(palette.size()), blobs);
}

// A template placed at (x, y) with the given alignment and padding.
inline KRFGadgetTemplate placed(uint16_t id, int16_t x, int16_t y, uint32_t alignment = 0, int16_t padding = 0) {
  KRFGadgetTemplate t;
  t.id = id;
  t.x.position = x;
  t.y.position = y;
  t.alignment = alignment;
  t.padding = padding;
  return t;
}

// A gadget record of the kind at its fixed size: the header at layout
// indexes x and y (pixels 2x, 2y), alignment 0, no neighbours; the kind's
// fields zero for the caller to set.
inline Bytes gadgetRecord(uint16_t id, uint8_t kind, uint16_t x, uint16_t y) {
  return krftest::gadgetRecordHeader(id, kind, x, y);
}

class SimpleGadgetTest : public krftest::PlainGadgetFixture {
 protected:
  krftest::PlainArtRig rig() const override {
    return {kArt, std::size(kArt), kArtSet, kGlyphSet, kFont, kRepertoire, kGlyphWidth, kLineHeight, kGlyphColour};
  }

  // The gadget drawn as its handler draws it, everything dirty.
  void drawAll(CKRFGadget* g, int alpha = 255) {
    app->graphics()->invalidateAll();
    g->redraw(alpha);
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
  // The gadget drawn with nothing dirty.
  void drawClean(CKRFGadget* g, int alpha = 255) {
    app->graphics()->clearUpdateRegion();
    g->redraw(alpha);
    app->graphics()->flip();
  }
  // The colour an image gets drawn at this alpha over black.
  uint16_t blended(uint16_t image, int alpha) {
    clearScreen();
    app->graphics()->drawImage(image, 0, 0, 0, alpha);
    app->graphics()->flip();
    uint16_t c = pixel(0, 0);
    clearScreen();
    return c;
  }
  // Reads `count` records from a buffer of exactly their size (so that
  // ASan sees a read past them) into the root: the reader's status.
  KRStatus readRecords(const Bytes& data, uint16_t count, uint32_t* used = nullptr) {
    std::vector<uint8_t> exact(data.begin(), data.end());
    uint8_t* p = exact.empty() ? nullptr : new uint8_t[exact.size()];
    if (p) std::copy(exact.begin(), exact.end(), p);
    KRStatus st = 99;
    uint32_t n = root->readGadgetList(count, p, uint32_t(exact.size()), 0, 0, 255, &st);
    delete[] p;
    if (used) *used = n;
    return st;
  }
  // Every shortening of a one-record list fails with -4 and makes nothing.
  void expectEveryTruncationRefused(const Bytes& record, uint16_t id) {
    for (size_t n = 0; n < record.size(); ++n) {
      root->removeAllGadgets();
      EXPECT_EQ(readRecords(Bytes(record.begin(), record.begin() + long(n)), 1), kKRErrSizeMismatch) << n;
      EXPECT_EQ(root->findNode(id, true), nullptr) << n;
    }
  }
  std::vector<uint32_t> eventTypes() const {
    std::vector<uint32_t> v;
    for (const KRFGadgetEvent& e : form->controls) v.push_back(e.type);
    return v;
  }
};

}  // namespace simpletest
