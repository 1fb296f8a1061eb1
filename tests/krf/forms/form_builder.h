// Hand-made "qFRM" resources and gadget records for the form tests, written
// field by field from the record layout.
#pragma once

#include <cstdint>
#include <vector>

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "support/krf_form_fixture.h"

namespace formtest {

using krftest::Bytes;
using krftest::put16;
using krftest::put8;

inline constexpr uint16_t kNone = 0xFFFF;

// Every field of a form resource; the defaults make a plain, opaque,
// frameless standard form of 100 x 60 pixels (layout entries 50 and 30).
struct FormDesc {
  uint16_t frame[8] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  uint8_t frameAlpha = 255;
  uint16_t titleImages[3] = {kNone, kNone, kNone};
  uint8_t titleAlpha = 255;
  uint16_t titleFont = kNone;
  uint8_t titleTextAlpha = 255;
  uint16_t titleString = kNone;
  uint8_t backgroundAlpha = 255;
  uint8_t colour[3] = {0, 0, 0};
  uint8_t focusAlpha = 255;
  uint8_t focusColour[3] = {0, 0, 0};
  uint16_t width = 50;
  uint16_t height = 30;
  uint16_t menu = kNone;
  uint16_t flags = 0;
  Bytes block;  // written with its length when flags bit 0 is set
  uint16_t padding = kNone;
  uint16_t focus = kNone;
  uint16_t count = 0;
  Bytes records;

  Bytes bytes() const {
    namespace r = krf_form_resource;
    Bytes b;
    for (int i = 0; i < 8; ++i) put16(b, r::kFrameImages + 2 * i, frame[i]);
    put8(b, r::kFrameAlpha, frameAlpha);
    for (int i = 0; i < 3; ++i) put16(b, r::kTitleImages + 2 * i, titleImages[i]);
    put8(b, r::kTitleAlpha, titleAlpha);
    put16(b, r::kTitleFont, titleFont);
    put8(b, r::kTitleTextAlpha, titleTextAlpha);
    put16(b, r::kTitleString, titleString);
    put8(b, r::kBackgroundAlpha, backgroundAlpha);
    for (int i = 0; i < 3; ++i) put8(b, r::kColour + i, colour[i]);
    put8(b, r::kFocusAlpha, focusAlpha);
    for (int i = 0; i < 3; ++i) put8(b, r::kFocusColour + i, focusColour[i]);
    put16(b, r::kContentWidth, width);
    put16(b, r::kContentHeight, height);
    put16(b, r::kMenu, menu);
    put16(b, r::kFlags, flags);
    if (flags & r::kFlagBlock) {
      put16(b, b.size(), uint16_t(block.size()));
      krftest::append(b, block);
    }
    put16(b, b.size(), padding);
    put16(b, b.size(), focus);
    put16(b, b.size(), count);
    krftest::append(b, records);
    return b;
  }
};

// One caption button of the full-screen frame's block.
struct CaptionDesc {
  uint8_t present = 0;
  uint16_t command = 0;
  uint16_t text = kNone;
  uint16_t font = kNone;
  uint8_t alpha = 255;
  uint16_t normal[3] = {kNone, kNone, kNone};
  uint16_t pressed[3] = {kNone, kNone, kNone};
};

// The full-screen frame's 45-byte block, then `extra` (the form's own data).
inline Bytes fullScreenBlock(uint16_t titleTile, uint8_t titleAlpha, uint16_t backgroundTile, const CaptionDesc& left,
                             const CaptionDesc& right, const Bytes& extra = {}) {
  namespace f = krf_form_resource::iform;
  Bytes b;
  put16(b, f::kTitleTile, titleTile);
  put8(b, f::kTitleAlpha, titleAlpha);
  put16(b, f::kBackgroundTile, backgroundTile);
  const CaptionDesc* buttons[2] = {&left, &right};
  for (int i = 0; i < 2; ++i) {
    const size_t at = f::kButtons + f::kButtonSize * i;
    const CaptionDesc& c = *buttons[i];
    put8(b, at + f::kPresent, c.present);
    put16(b, at + f::kCommand, c.command);
    put16(b, at + f::kText, c.text);
    put16(b, at + f::kFont, c.font);
    put8(b, at + f::kAlpha, c.alpha);
    for (int k = 0; k < 3; ++k) {
      put16(b, at + f::kNormal + 2 * k, c.normal[k]);
      put16(b, at + f::kPressed + 2 * k, c.pressed[k]);
    }
  }
  krftest::append(b, extra);
  return b;
}

// A full-screen form without title or caption buttons, plain background.
inline FormDesc fullScreenForm() {
  FormDesc s;
  s.flags = krf_form_resource::kFlagFullScreen;
  s.block = fullScreenBlock(kNone, 255, kNone, {}, {});
  return s;
}

// A graphic gadget record (kind 7) at layout entries (x, y) showing `image`
// at its own size.
inline Bytes graphicRecord(uint16_t id, uint16_t xIndex, uint16_t yIndex, uint16_t image) {
  namespace r = krf_record;
  Bytes b;
  put16(b, r::kId, id);
  put8(b, r::kKind, kKRFGadgetKindGraphic);
  put8(b, r::kXMode, 0);
  put16(b, r::kXAnchorId, 0);
  put16(b, r::kXValue, xIndex);
  put8(b, r::kYMode, 0);
  put16(b, r::kYAnchorId, 0);
  put16(b, r::kYValue, yIndex);
  put8(b, r::kAlignment, 0);
  for (int d = 0; d < 4; ++d) put16(b, r::kNeighbours + 2 * d, kNone);
  put16(b, r::graphic::kImage, image);
  put8(b, r::graphic::kAlpha, 255);
  put16(b, r::graphic::kWidth, kNone);
  put16(b, r::graphic::kHeight, kNone);
  b.resize(r::kFixedSize[kKRFGadgetKindGraphic]);
  return b;
}

}  // namespace formtest
