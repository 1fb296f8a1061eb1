// The rig of the text-entry, keyboard and table tests: the shared form
// fixture plus artwork of known sizes (each image a colour of its own), a
// bitmap font of equal glyphs, a root gadget handler under the recording
// form, and builders of the form resource and the gadget records that the
// record readers take.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/services/krf_ui.h"
#include "support/gadget_record.h"
#include "support/krf_form_fixture.h"
#include "support/plain_art_fixture.h"

namespace entrytest {

using krftest::Bytes;
using krftest::put16;
using krftest::put8;

// Artwork ids (all below the sprite map's 512).
enum : uint16_t {
  kFrameLeft = 200, kFrameMiddle, kFrameRight,
  kFocusLeft, kFocusMiddle, kFocusRight,
  kCaret,
  kKey = 210, kKeyLit, kKeyDown, kKeyWide, kKeyTall,
  kArrowUp = 220, kArrowUpPressed, kArrowDown, kArrowDownPressed, kCellPicture,
  kFont = 240,
  kNoArt = 0xFFFF,
};
using Art = krftest::PlainArt;
inline constexpr Art kArt[] = {
    {kFrameLeft, 4, 10},  {kFrameMiddle, 5, 10},    {kFrameRight, 3, 10},   {kFocusLeft, 4, 10},
    {kFocusMiddle, 5, 10}, {kFocusRight, 3, 10},    {kCaret, 2, 8},         {kKey, 10, 10},
    {kKeyLit, 10, 10},    {kKeyDown, 10, 10},       {kKeyWide, 25, 10},     {kKeyTall, 10, 25},
    {kArrowUp, 6, 5},     {kArrowUpPressed, 6, 5},  {kArrowDown, 6, 5},     {kArrowDownPressed, 6, 5},
    {kCellPicture, 8, 12},
};
inline constexpr uint16_t kArtSet = 4;
inline constexpr uint16_t kGlyphSet = 5;
// Every glyph is 4 by 6: a character advances 5, a space 4. The font has
// no "#" and no "!".
inline constexpr int kGlyphWidth = 4, kLineHeight = 6, kAdvance = 5;
inline constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'%.-";
inline constexpr uint16_t kGlyphColour = 0xFFFF;

inline uint16_t colourAt(size_t i) { return krftest::plainColourAt(i); }
inline uint16_t colourOf(uint16_t id) { return krftest::plainColourOf(kArt, id); }

// A template at (x, y), left-aligned, with the padding given.
inline KRFGadgetTemplate placed(uint16_t id, int16_t x, int16_t y, int16_t padding = 0) {
  KRFGadgetTemplate t;
  t.id = id;
  t.x.position = x;
  t.y.position = y;
  t.padding = padding;
  t.focusColour = 0x001F;
  t.focusAlpha = 255;
  return t;
}

// ---------------------------------------------------------------------------
// Records (layout indexes: the fixture's entry i holds 2 * i pixels)

// A record of `size` bytes with its header: absolute x and y indexes,
// left-aligned, no neighbours.
inline Bytes recordHeader(uint16_t id, uint8_t kind, uint16_t xIndex, uint16_t yIndex, size_t size) {
  return krftest::gadgetRecordHeader(id, kind, xIndex, yIndex, size);
}

struct KeyDesc {
  uint8_t column, row;
  char lower, upper;
  uint16_t normal = kNoArt, lit = kNoArt, down = kNoArt;
};
inline Bytes keyboardRecord(uint16_t id, uint8_t columns, uint8_t rows, uint16_t cellIndex,
                            const std::vector<KeyDesc>& keys, uint16_t labelFont = kFont) {
  namespace f = krf_record::keyboard;
  Bytes b = recordHeader(id, kKRFGadgetKindKeyboard, 5, 60,
                         krf_record::kKeyboardBase + krf_record::kKeyboardKeySize * keys.size());
  put8(b, f::kColumns, columns);
  put8(b, f::kRows, rows);
  put16(b, f::kCellWidth, cellIndex);
  put16(b, f::kCellHeight, cellIndex);
  put16(b, f::kLabelFont, labelFont);
  put8(b, f::kKeyCount, uint8_t(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    const size_t at = f::kKeys + krf_record::kKeyboardKeySize * i;
    put8(b, at + f::kKeyColumn, keys[i].column);
    put8(b, at + f::kKeyRow, keys[i].row);
    put8(b, at + f::kKeyLower, uint8_t(keys[i].lower));
    put8(b, at + f::kKeyUpper, uint8_t(keys[i].upper));
    const uint16_t images[3] = {keys[i].normal, keys[i].lit, keys[i].down};
    for (size_t j = 0; j < 3; ++j) {
      put16(b, at + f::kKeyImages + f::kKeyPairSize * j, images[j]);
      put8(b, at + f::kKeyImages + f::kKeyPairSize * j + 2, 255);
    }
  }
  return b;
}

inline Bytes textEntryRecord(uint16_t id, uint16_t maxLength, uint16_t widthIndex, uint8_t options) {
  namespace f = krf_record::text_entry;
  Bytes b = recordHeader(id, kKRFGadgetKindTextEntry, 5, 5, krf_record::kFixedSize[kKRFGadgetKindTextEntry]);
  put16(b, f::kText, 0xFFFF);
  put16(b, f::kMaxLength, maxLength);
  put16(b, f::kWidth, widthIndex);
  const uint16_t frame[3] = {kFrameLeft, kFrameMiddle, kFrameRight};
  const uint16_t focused[3] = {kFocusLeft, kFocusMiddle, kFocusRight};
  for (uint32_t i = 0; i < 3; ++i) {
    put16(b, f::kFrame + 2 * i, frame[i]);
    put16(b, f::kFocusedFrame + 2 * i, focused[i]);
  }
  put8(b, f::kFrameAlpha, 255);
  put8(b, f::kFocusedFrameAlpha, 255);
  put16(b, f::kCaret, kCaret);
  put8(b, f::kOptions, options);
  put16(b, f::kFont, kFont);
  return b;
}

struct ColumnDesc {
  uint8_t percent, alignment, flags;
};
inline Bytes tableRecord(uint16_t id, uint16_t widthIndex, uint16_t heightIndex, uint8_t visibleRows, uint8_t flags,
                         const std::vector<ColumnDesc>& columns) {
  namespace f = krf_record::table;
  Bytes b = recordHeader(id, kKRFGadgetKindTable, 5, 5,
                         krf_record::kTableBase + krf_record::kTableColumnSize * columns.size());
  put16(b, f::kWidth, widthIndex);
  put16(b, f::kHeight, heightIndex);
  for (uint32_t i = 0; i < 3; ++i) put8(b, f::kPairs + 4 * i, 255);
  const uint16_t images[4] = {kArrowUp, kArrowUpPressed, kArrowDown, kArrowDownPressed};
  for (uint32_t i = 0; i < 4; ++i) put16(b, f::kImages + 2 * i, images[i]);
  put8(b, f::kAlpha, 255);
  put8(b, f::kFlags, flags);
  put8(b, f::kVisibleRows, visibleRows);
  put16(b, f::kFont, kFont);
  put8(b, f::kColumnCount, uint8_t(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    const size_t at = f::kColumns + krf_record::kTableColumnSize * i;
    put8(b, at + f::kColumnWidth, columns[i].percent);
    put8(b, at + f::kColumnAlignment, columns[i].alignment);
    put8(b, at + f::kColumnFlags, columns[i].flags);
  }
  return b;
}

// A "qFRM" resource without frame or title, 200 pixels wide, as high as its
// gadgets, holding `count` records.
inline Bytes formResource(uint16_t count, const Bytes& records, uint16_t focus = 0xFFFF) {
  namespace fr = krf_form_resource;
  Bytes b(fr::kHeaderSize, 0);
  for (uint32_t i = 0; i < 8; ++i) put16(b, fr::kFrameImages + 2 * i, 0xFFFF);
  for (uint32_t i = 0; i < 3; ++i) put16(b, fr::kTitleImages + 2 * i, 0xFFFF);
  put16(b, fr::kTitleFont, 0xFFFF);
  put16(b, fr::kTitleString, 0xFFFF);
  put8(b, fr::kFocusAlpha, 255);
  put16(b, fr::kContentWidth, 100);
  put16(b, fr::kContentHeight, 0xFFFF);
  put16(b, fr::kMenu, 0xFFFF);
  Bytes tail(6, 0);
  put16(tail, 0, 0xFFFF);  // the form's own padding
  put16(tail, 2, focus);
  put16(tail, 4, count);
  krftest::append(b, tail);
  krftest::append(b, records);
  return b;
}

// ---------------------------------------------------------------------------

class EntryFixture : public krftest::PlainGadgetFixture {
 protected:
  krftest::PlainArtRig rig() const override {
    return {kArt, std::size(kArt), kArtSet, kGlyphSet, kFont, kRepertoire, kGlyphWidth, kLineHeight, kGlyphColour};
  }
  void TearDown() override {
    if (app && app->userInterface() && app->userInterface()->formHandler())
      app->userInterface()->formHandler()->closeAllForms();
    if (app && app->userInterface() && app->userInterface()->formHandler())
      app->userInterface()->formHandler()->removeClosedForms();
    krftest::PlainGadgetFixture::TearDown();
  }

  // Opens form `id` from its resource on the form handler (the top form,
  // which typed keys reach); null when it does not open.
  krftest::RecordingForm* openForm(uint16_t id, Bytes resource) {
    putForm(id, std::move(resource));
    auto* f = new krftest::RecordingForm(app.get());
    if (app->userInterface()->formHandler()->openForm(id, f, 0) < 0) return nullptr;
    return f;
  }
  CKRFFormHandler* forms() const { return app->userInterface()->formHandler(); }

  // The gadget drawn as its handler draws it, everything dirty, at `alpha`.
  void drawAll(CKRFGadget* g, int alpha = 255) {
    clearScreen();
    app->graphics()->invalidateAll();
    g->redraw(alpha);
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }
  // A tap (pen down then up) at a point of the screen.
  void tap(int x, int y) {
    forms()->handlePen(1, int16_t(x), int16_t(y));
    forms()->handlePen(0, int16_t(x), int16_t(y));
  }
};

}  // namespace entrytest
