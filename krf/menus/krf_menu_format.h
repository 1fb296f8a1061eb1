// The "qMNU" menu resource: the one definition of its layout, read by the
// menus and written by the data tool. Big-endian. Byte 0 is the kind, byte 1
// the placement flags; there is no version and no length field, the size
// follows from the kind and the item count.
#pragma once

#include <cstdint>

#include "host/bytes.h"

namespace krf_menu_resource {

inline constexpr uint32_t kType = KRFourCC("qMNU");

// Kinds (byte 0).
inline constexpr uint8_t kKindQuick = 0;       // two soft keys
inline constexpr uint8_t kKindBar = 1;         // drop-down menu bar
inline constexpr uint8_t kKindPopup = 2;       // popup list
inline constexpr uint8_t kKindButtonBar = 3;   // button bar across the screen
inline constexpr uint8_t kKindFullScreen = 4;  // full-screen list
inline constexpr uint8_t kKindLast = 4;

inline constexpr uint32_t kKind = 0;
inline constexpr uint32_t kPlacement = 1;

// Placement flags. Popups: where the anchor point lies on the menu; a value
// with none of the low four bits means kTop | kLeft.
inline constexpr uint8_t kPlaceTop = 0x1;     // top edge at the anchor y
inline constexpr uint8_t kPlaceBottom = 0x2;  // bottom edge at the anchor y
inline constexpr uint8_t kPlaceLeft = 0x4;    // left edge at the anchor x
inline constexpr uint8_t kPlaceRight = 0x8;   // right edge at the anchor x
inline constexpr uint8_t kPlaceDefault = kPlaceTop | kPlaceLeft;
// Bars: kPlaceTop at the top of the screen, kPlaceBottom at the bottom.
// Quick menu: bit 0 the soft keys at the top; bit 1 submenus open upward.
inline constexpr uint8_t kQuickAtTop = 0x1;
inline constexpr uint8_t kQuickSubmenusUp = 0x2;

// Kind 0, quick menu: 26 bytes.
namespace quick {
inline constexpr uint32_t kFont = 2;
inline constexpr uint32_t kLeftKey = 4;
inline constexpr uint32_t kRightKey = 15;
inline constexpr uint32_t kSize = 26;
// One soft key (11 bytes).
inline constexpr uint32_t kText = 0;          // string id, 0xFFFF none
inline constexpr uint32_t kCommand = 2;       // command id or submenu id
inline constexpr uint32_t kFlags = 4;         // u8
inline constexpr uint32_t kPressedImage = 5;  // 0xFFFF: the normal image
inline constexpr uint32_t kPressedAlpha = 7;
inline constexpr uint32_t kImage = 8;
inline constexpr uint32_t kAlpha = 10;
inline constexpr uint32_t kKeySize = 11;
inline constexpr uint8_t kFlagSubmenu = 0x2;
}  // namespace quick

// Kind 3, button bar: 13 + 26 n bytes.
namespace buttons {
inline constexpr uint32_t kBackgroundAlpha = 2;
inline constexpr uint32_t kBackground = 3;  // tiled; its height is the bar's
inline constexpr uint32_t kHighlightAlpha = 5;
inline constexpr uint32_t kHighlight = 6;
inline constexpr uint32_t kGap = 8;  // layout-table index, 0xFFFF for 0
inline constexpr uint32_t kDisabledAlpha = 10;
inline constexpr uint32_t kCount = 11;
inline constexpr uint32_t kItems = 13;
inline constexpr uint32_t kItemSize = 26;
// One item.
inline constexpr uint32_t kId = 0;
inline constexpr uint32_t kText = 2;
inline constexpr uint32_t kFlags = 4;  // u16
// An image item (flag bit 0 or 2).
inline constexpr uint32_t kImage = 6;
inline constexpr uint32_t kImageAlpha = 8;
inline constexpr uint32_t kFont = 9;
inline constexpr uint32_t kTextAlpha = 11;
// A button.
inline constexpr uint32_t kButtonImages = 12;  // left, middle (tiled), right
inline constexpr uint32_t kButtonAlpha = 18;
inline constexpr uint32_t kPressedImages = 19;
inline constexpr uint32_t kPressedAlpha = 25;
// Item flags.
inline constexpr uint16_t kFlagImage = 0x1;
inline constexpr uint16_t kFlagSubmenu = 0x4;  // and an image item
inline constexpr uint16_t kFlagsHidden = 0x20A;
inline constexpr uint16_t kFlagNoHighlight = 0x10;
inline constexpr uint16_t kFlagDisabled = 0x100;
}  // namespace buttons

// Kinds 1, 2 and 4 (menu bar, popup, full-screen popup): a 43-byte header
// and n items of 10 bytes.
namespace list {
inline constexpr uint32_t kFillAlpha = 2;  // colour A: the fill
inline constexpr uint32_t kFill = 3;
inline constexpr uint32_t kSelectionAlpha = 6;  // colour B: the selection bar
inline constexpr uint32_t kSelection = 7;
inline constexpr uint32_t kDisabledAlpha = 10;  // colour C: behind disabled entries
inline constexpr uint32_t kDisabled = 11;
inline constexpr uint32_t kFont = 14;
inline constexpr uint32_t kFontAlpha = 16;
inline constexpr uint32_t kDisabledFont = 17;  // 0xFFFF: the font above
inline constexpr uint32_t kDisabledFontAlpha = 19;
// Top-left, top, top-right, right, bottom-right, bottom, bottom-left, left;
// 0xFFFF at the first: no frame.
inline constexpr uint32_t kFrame = 20;
inline constexpr uint32_t kFrameAlpha = 36;
inline constexpr uint32_t kArrowLeft = 37;   // shown when submenus open to the left
inline constexpr uint32_t kArrowRight = 39;  // shown when they open to the right
inline constexpr uint32_t kCount = 41;
inline constexpr uint32_t kItems = 43;
inline constexpr uint32_t kItemSize = 10;
// One item.
inline constexpr uint32_t kId = 0;
inline constexpr uint32_t kText = 2;  // a popup's image item: the image
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kImageA = 6;
inline constexpr uint32_t kImageB = 8;
// Item flags.
inline constexpr uint16_t kFlagImage = 0x2;  // popup image item; full-screen separator
inline constexpr uint16_t kFlagSubmenu = 0x4;
inline constexpr uint16_t kFlagCheck = 0x8;
inline constexpr uint16_t kFlagSwitch = 0x28;  // with kFlagCheck: a full-screen switch
inline constexpr uint16_t kFlagDisabled = 0x100;
inline constexpr uint16_t kFlagHidden = 0x200;
inline constexpr uint16_t kFlagTicked = 0x400;
inline constexpr uint16_t kFlagCentred = 0x800;
inline constexpr uint16_t kBarHidden = 0x20B;  // a bar hides titles with any of these
}  // namespace list

// The readers take the fields in this order; the layout above holds them
// back to back.
static_assert(quick::kLeftKey == quick::kFont + 2 && quick::kRightKey == quick::kLeftKey + quick::kKeySize &&
              quick::kSize == quick::kRightKey + quick::kKeySize);
static_assert(quick::kCommand == quick::kText + 2 && quick::kFlags == quick::kCommand + 2 &&
              quick::kPressedImage == quick::kFlags + 1 && quick::kPressedAlpha == quick::kPressedImage + 2 &&
              quick::kImage == quick::kPressedAlpha + 1 && quick::kAlpha == quick::kImage + 2 &&
              quick::kKeySize == quick::kAlpha + 1);
static_assert(buttons::kBackground == buttons::kBackgroundAlpha + 1 &&
              buttons::kHighlightAlpha == buttons::kBackground + 2 && buttons::kHighlight == buttons::kHighlightAlpha + 1 &&
              buttons::kGap == buttons::kHighlight + 2 && buttons::kDisabledAlpha == buttons::kGap + 2 &&
              buttons::kCount == buttons::kDisabledAlpha + 1 && buttons::kItems == buttons::kCount + 2);
static_assert(buttons::kImageAlpha == buttons::kImage + 2 && buttons::kFont == buttons::kImageAlpha + 1 &&
              buttons::kTextAlpha == buttons::kFont + 2 && buttons::kButtonImages == buttons::kTextAlpha + 1 &&
              buttons::kButtonAlpha == buttons::kButtonImages + 6 && buttons::kPressedImages == buttons::kButtonAlpha + 1 &&
              buttons::kPressedAlpha == buttons::kPressedImages + 6 && buttons::kItemSize == buttons::kPressedAlpha + 1);
static_assert(list::kFill == list::kFillAlpha + 1 && list::kSelectionAlpha == list::kFill + 3 &&
              list::kDisabledAlpha == list::kSelectionAlpha + 4 && list::kFont == list::kDisabledAlpha + 4 &&
              list::kFontAlpha == list::kFont + 2 && list::kDisabledFont == list::kFontAlpha + 1 &&
              list::kDisabledFontAlpha == list::kDisabledFont + 2 && list::kFrame == list::kDisabledFontAlpha + 1 &&
              list::kFrameAlpha == list::kFrame + 16 && list::kArrowLeft == list::kFrameAlpha + 1 &&
              list::kArrowRight == list::kArrowLeft + 2 && list::kCount == list::kArrowRight + 2 &&
              list::kItems == list::kCount + 2);
static_assert(list::kText == list::kId + 2 && list::kFlags == list::kText + 2 && list::kImageA == list::kFlags + 2 &&
              list::kImageB == list::kImageA + 2 && list::kItemSize == list::kImageB + 2);

// The size of a resource of the kind holding `count` items; 0 for a kind
// above kKindLast.
inline constexpr uint32_t resourceSize(uint8_t kind, uint32_t count) {
  switch (kind) {
    case kKindQuick: return quick::kSize;
    case kKindButtonBar: return buttons::kItems + buttons::kItemSize * count;
    case kKindBar:
    case kKindPopup:
    case kKindFullScreen: return list::kItems + list::kItemSize * count;
    default: return 0;
  }
}

}  // namespace krf_menu_resource
