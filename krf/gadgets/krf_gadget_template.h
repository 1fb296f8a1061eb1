// Gadget records of a form resource and the templates they become.
//
// A "qFRM" resource ends with a run of big-endian gadget records, each a
// 22-byte header (id, kind, placement of both axes, alignment, the four
// neighbour ids) followed by the fields of its kind. The reader turns a
// record into a KRFGadgetTemplate: strings loaded as wide text, layout-table
// indexes turned into pixels, colour bytes into RGB565. Code that adds
// gadgets directly fills a template itself.
//
// The offsets and sizes below are the one definition of the record format:
// the gadget handler's readers and the data tool's writer both use them.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

// Record kinds.
enum : uint8_t {
  kKRFGadgetKindButton = 1,
  kKRFGadgetKindSliderbar = 2,
  kKRFGadgetKindLabel = 3,
  kKRFGadgetKindCheckbox = 4,
  kKRFGadgetKindTextEntry = 5,
  kKRFGadgetKindKeyboard = 6,
  kKRFGadgetKindGraphic = 7,
  kKRFGadgetKindURL = 8,
  kKRFGadgetKindList = 9,
  kKRFGadgetKindTimer = 10,
  kKRFGadgetKindScrollText = 11,
  kKRFGadgetKindTable = 12,
  kKRFGadgetKindSpinner = 13,
  kKRFGadgetKindGroup = 14,
  kKRFGadgetKindDivider = 15,
  kKRFGadgetKindLast = 15,
};

// The record header.
namespace krf_record {
inline constexpr uint32_t kHeaderSize = 22;
inline constexpr uint32_t kId = 0;
inline constexpr uint32_t kKind = 2;
inline constexpr uint32_t kXMode = 3;
inline constexpr uint32_t kXAnchorId = 4;
inline constexpr uint32_t kXValue = 6;
inline constexpr uint32_t kYMode = 8;
inline constexpr uint32_t kYAnchorId = 9;
inline constexpr uint32_t kYValue = 11;
inline constexpr uint32_t kAlignment = 13;
inline constexpr uint32_t kNeighbours = 14;  // up, right, down, left

// Mode byte: bit 7 anchored, low nibble the anchor mode.
inline constexpr uint8_t kModeAnchored = 0x80;
// X anchor modes: left, centre, right edge of the anchor gadget. Y modes:
// top, middle, bottom.
inline constexpr uint8_t kAnchorLeft = 0, kAnchorCentre = 1, kAnchorRight = 2;
inline constexpr uint8_t kAnchorTop = 0, kAnchorMiddle = 1, kAnchorBottom = 4;
// Absolute values 0xFFF0..0xFFFF are relative to the reading handler's
// client area; the low nibble picks half (1) or all (2 on X, 4 on Y).
inline constexpr uint16_t kSpecialFirst = 0xFFF0;

// Fixed record sizes by kind (0: the size depends on the record). The
// keyboard is 31 + 13 per key, the table 60 + 3 per column, the group 54 +
// its children.
inline constexpr uint32_t kFixedSize[16] = {0, 49, 31, 30, 45, 47, 0, 29, 41, 58, 37, 55, 0, 50, 0, 29};
inline constexpr uint32_t kKeyboardBase = 31, kKeyboardKeySize = 13;
inline constexpr uint32_t kTableBase = 60, kTableColumnSize = 3;
inline constexpr uint32_t kGroupBase = 54;

// Kind fields, as offsets from the record's start.
namespace button {  // kind 1; the spinner (13) shares offsets 22..48
inline constexpr uint32_t kCaption = 22, kNormal = 24, kNormalAlpha = 30, kPressed = 31, kPressedAlpha = 37,
                          kFocused = 38, kFocusedAlpha = 44, kFont = 45, kMinWidth = 47;
}
namespace slider {  // kind 2
inline constexpr uint32_t kTrack = 22, kTrackAlpha = 24, kFocusedTrack = 25, kFocusedTrackAlpha = 27, kThumb = 28,
                          kKeyStep = 30;
}
namespace label {  // kind 3
inline constexpr uint32_t kCaption = 22, kWidth = 24, kHeight = 26, kFont = 28;
}
namespace checkbox {  // kind 4
inline constexpr uint32_t kCaption = 22, kGroup = 24, kImages = 26, kAlpha = 30, kFocusedImages = 31,
                          kFocusedAlpha = 35, kSpacing = 36, kTextWidth = 38, kHeight = 40, kFont = 42, kFlags = 44;
}
namespace text_entry {  // kind 5
inline constexpr uint32_t kText = 22, kMaxLength = 24, kWidth = 26, kFrame = 28, kFrameAlpha = 34,
                          kFocusedFrame = 35, kFocusedFrameAlpha = 41, kCaret = 42, kOptions = 44, kFont = 45;
}
namespace keyboard {  // kind 6
inline constexpr uint32_t kColumns = 22, kRows = 23, kCellWidth = 24, kCellHeight = 26, kLabelFont = 28,
                          kKeyCount = 30, kKeys = 31;
// Within a key entry: three (u16 image, u8 alpha) pairs from kKeyImages.
inline constexpr uint32_t kKeyColumn = 0, kKeyRow = 1, kKeyLower = 2, kKeyUpper = 3, kKeyImages = 4, kKeyPairSize = 3;
}
namespace graphic {  // kind 7
inline constexpr uint32_t kImage = 22, kAlpha = 24, kWidth = 25, kHeight = 27;
}
namespace url {  // kind 8
inline constexpr uint32_t kWidth = 22, kFont = 24, kColours = 26, kCaption = 35, kUrl = 37, kAltCaption = 39;
}
namespace list {  // kind 9
inline constexpr uint32_t kWidth = 22, kHeight = 24, kPairs = 26, kByte38 = 38, kLayout39 = 39, kImages = 41,
                          kByte49 = 49, kPairs2 = 50;
}
namespace timer {  // kind 10
inline constexpr uint32_t kWidth = 22, kHeight = 24, kFont = 26, kStart = 28, kFlags = 32, kToken = 33, kFormat = 35;
}
namespace scroll_text {  // kind 11
inline constexpr uint32_t kText = 22, kWidth = 24, kHeight = 26, kFont = 28, kPairs = 30, kImages = 38, kAlpha = 46,
                          kPair3 = 47, kPair4 = 51;
}
namespace table {  // kind 12
inline constexpr uint32_t kWidth = 22, kHeight = 24, kPairs = 26, kImages = 38, kAlpha = 46, kPair3 = 47,
                          kPair4 = 51, kFlags = 55, kVisibleRows = 56, kFont = 57, kColumnCount = 59, kColumns = 60;
// Within a column entry.
inline constexpr uint32_t kColumnWidth = 0, kColumnAlignment = 1, kColumnFlags = 2;
}
namespace spinner {  // kind 13
inline constexpr uint32_t kLastItem = 49;
}
namespace group {  // kind 14
inline constexpr uint32_t kFrame = 22, kFrameAlpha = 38, kCaptionFont = 39, kCaptionAlpha = 41, kCaption = 42,
                          kBackgroundAlpha = 44, kBackground = 45, kWidth = 48, kHeight = 50, kChildCount = 52,
                          kChildren = 54;
}
namespace divider {  // kind 15
inline constexpr uint32_t kLeft = 22, kMiddle = 24, kRight = 26, kAlpha = 28;
}
}  // namespace krf_record

// One axis of a gadget's placement. Anchored: the position is computed from
// the anchor gadget's edge (mode) plus the offset when the gadget is laid
// out; unanchored: the position is final.
struct KRFAnchor {
  int16_t position = 0;
  uint8_t anchored = 0;
  uint16_t anchorId = 0;
  uint8_t mode = 0;
  int16_t offset = 0;
};

// An alpha and a colour of a record.
struct KRFAlphaColour {
  uint8_t alpha = 0;
  uint16_t colour = 0;
};

// One key of an on-screen keyboard record.
struct KRFKeyboardKey {
  uint8_t column = 0;
  uint8_t row = 0;
  uint8_t lower = 0;
  uint8_t upper = 0;  // 0: the same as lower
  uint16_t image[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t alpha[3] = {0, 0, 0};
};

// One table column as the table gadget takes it (the record's three bytes
// in reverse order).
struct KRFTableColumn {
  uint8_t flags = 0;  // bit 0: image column
  uint8_t alignment = 0;
  uint8_t widthPercent = 0;
};

// The in-memory description a gadget's create takes. Strings belong to
// whoever filled the template (the reader frees them after create), so a
// gadget copies what it keeps. Layout values are already pixels (0xFFFF
// kept where the kind keeps it), colours already RGB565.
struct KRFGadgetTemplate {
  uint16_t id = 0xFFFF;
  uint32_t kind = 0;
  KRFAnchor x;
  KRFAnchor y;
  uint32_t alignment = 0;
  int16_t padding = 0;
  uint16_t focusColour = 0;
  uint8_t focusAlpha = 255;
  uint16_t neighbours[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // up, right, down, left

  // Kinds 1 (button) and 13 (spinner).
  struct Button {
    const char16_t* caption = nullptr;
    uint16_t normal[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // left cap, middle, right cap
    uint8_t normalAlpha = 255;
    uint16_t pressed[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t pressedAlpha = 255;
    uint16_t focused[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t focusedAlpha = 255;
    uint16_t font = 0xFFFF;
    uint16_t minWidth = 0xFFFF;
    uint8_t lastItem = 0;  // spinner only
  } button;
  // Kind 2.
  struct Slider {
    uint16_t track = 0xFFFF;
    uint8_t trackAlpha = 255;
    uint16_t focusedTrack = 0xFFFF;
    uint8_t focusedTrackAlpha = 255;
    uint16_t thumb = 0xFFFF;
    uint8_t keyStep = 25;
  } slider;
  // Kind 3.
  struct Label {
    const char16_t* caption = nullptr;
    uint16_t width = 0xFFFF;
    uint16_t height = 0xFFFF;
    uint16_t font = 0xFFFF;
  } label;
  // Kind 4.
  struct Checkbox {
    const char16_t* caption = nullptr;
    uint16_t group = 0xFFFF;
    uint16_t images[2] = {0xFFFF, 0xFFFF};
    uint8_t alpha = 255;
    uint16_t focusedImages[2] = {0xFFFF, 0xFFFF};
    uint8_t focusedAlpha = 255;
    int16_t spacing = 0;
    uint16_t textWidth = 0xFFFF;
    uint16_t height = 0xFFFF;
    uint16_t font = 0xFFFF;
    uint8_t flags = 0;  // bit 0: sliding switch
  } checkbox;
  // Kind 5.
  struct TextEntry {
    const char16_t* text = nullptr;
    uint16_t maxLength = 0;
    uint16_t width = 0;
    uint16_t frame[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t frameAlpha = 255;
    uint16_t focusedFrame[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t focusedFrameAlpha = 255;
    uint16_t caret = 0xFFFF;
    uint8_t options = 0;
    uint16_t font = 0xFFFF;
  } textEntry;
  // Kind 6. The key array (new[]; null for 0 keys) passes to the keyboard
  // when the keyboard is added: its create keeps it only when it succeeds,
  // and the reader frees it otherwise.
  struct Keyboard {
    uint8_t columns = 0;
    uint8_t rows = 0;
    uint16_t cellWidth = 0;
    uint16_t cellHeight = 0;
    uint16_t labelFont = 0xFFFF;
    uint8_t keyCount = 0;
    KRFKeyboardKey* keys = nullptr;
  } keyboard;
  // Kind 7.
  struct Graphic {
    uint16_t image = 0xFFFF;
    uint8_t alpha = 255;
    uint16_t width = 0xFFFF;
    uint16_t height = 0xFFFF;
  } graphic;
  // Kind 8. Colours are indexes of the platform's 256-colour palette.
  struct Url {
    uint16_t width = 0xFFFF;
    uint16_t font = 0xFFFF;
    uint8_t colourIndex[3] = {0, 0, 0};
    const char16_t* caption = nullptr;
    const char16_t* url = nullptr;
    const char16_t* altCaption = nullptr;
  } url;
  // Kind 9; the list gadget gives each field its use.
  struct List {
    uint16_t width = 0;
    uint16_t height = 0;
    KRFAlphaColour pairs[3];
    uint8_t byte38 = 0;
    uint16_t layout39 = 0xFFFF;
    uint16_t images[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t byte49 = 0;
    KRFAlphaColour pairs2[2];
  } list;
  // Kind 10.
  struct Timer {
    uint16_t width = 0xFFFF;
    uint16_t height = 0xFFFF;
    uint16_t font = 0xFFFF;
    uint32_t start = 0;
    uint8_t flags = 0;  // bit 0: count up
    const char16_t* token = nullptr;
    const char16_t* format = nullptr;
  } timer;
  // Kind 11.
  struct ScrollText {
    const char16_t* text = nullptr;
    uint16_t width = 0xFFFF;
    uint16_t height = 0xFFFF;
    uint16_t font = 0xFFFF;
    KRFAlphaColour pairs[2];
    uint16_t images[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t alpha = 255;
    KRFAlphaColour pair3;
    KRFAlphaColour pair4;
  } scrollText;
  // Kind 12. The columns array belongs to the reader.
  struct Table {
    uint16_t width = 0;
    uint16_t height = 0xFFFF;
    KRFAlphaColour pairs[3];
    uint16_t images[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t alpha = 255;
    KRFAlphaColour pair3;
    KRFAlphaColour pair4;
    uint8_t flags = 0;  // bit 1: scroll bar
    uint8_t visibleRows = 0;
    uint16_t font = 0xFFFF;
    uint8_t columnCount = 0;
    const KRFTableColumn* columns = nullptr;
  } table;
  // Kind 14: a nested gadget handler.
  struct Group {
    uint16_t frame[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t frameAlpha = 0;
    uint16_t captionFont = 0xFFFF;
    uint8_t captionAlpha = 0;
    uint16_t captionId = 0xFFFF;
    uint8_t backgroundAlpha = 0;
    uint16_t background = 0;
    uint16_t width = 0xFFFF;
    uint16_t height = 0xFFFF;  // 0xFFFF: fit to the children
  } group;
  // Kind 15.
  struct Divider {
    uint16_t images[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // left cap, middle, right cap
    uint8_t alpha = 255;
  } divider;
};

// The layout table's value at an index, or `fallback` when there is no
// table or the index lies outside it.
int16_t KRFLayoutValue(uint16_t index, int16_t fallback = 0);
// Whether the index names an entry of the current layout table.
bool KRFLayoutIndexValid(uint16_t index);
