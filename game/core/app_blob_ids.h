// The pictures the program draws from sprite sets it loads without knowing
// their contents otherwise, by set: the program's own constants and the
// list the data tool checks each built set against, so a set that lacks one
// is refused when the data set is built, not found missing on screen. A
// set's twin for the large screen modes (id + 1000) must hold the same.
#pragma once

#include <cstdint>
#include <span>

namespace appblobs {

// Set 0: the close button, the caption strip's sparkle frames and the
// board button's tiles.
inline constexpr uint16_t kCloseButton = 508, kCloseButtonPressed = 509;
inline constexpr uint16_t kCaptionSparkFirst = 658, kCaptionSparkLast = 667;
inline constexpr uint16_t kBoardTile = 3327, kBoardTilePressed = 3328, kBoardTileFocused = 3329;
inline constexpr uint16_t kSet0[] = {kCloseButton, kCloseButtonPressed, 658, 659, 660, 661, 662, 663, 664, 665, 666,
                                     kCaptionSparkLast, kBoardTile, kBoardTilePressed, kBoardTileFocused};
static_assert(kCaptionSparkLast - kCaptionSparkFirst == 9 && kSet0[2] == kCaptionSparkFirst);
// Sets 8 and 9: the load screen's title halves and sparkles, and its bar.
inline constexpr uint16_t kLoadTitleLeft = 621, kLoadTitleRight = 622, kLoadBarEmpty = 623, kLoadBarFull = 624,
                          kLoadOrnamentA = 625, kLoadOrnamentB = 626;
inline constexpr uint16_t kSet8[] = {kLoadTitleLeft, kLoadTitleRight, kLoadOrnamentA, kLoadOrnamentB};
inline constexpr uint16_t kSet9[] = {kLoadBarEmpty, kLoadBarFull};

// The offset of a set's twin for the large modes.
inline constexpr uint16_t kLargeTwin = 1000;

// The pictures set `set` must hold (none for a set not listed).
inline std::span<const uint16_t> requiredBlobs(uint16_t set) {
  if (set >= kLargeTwin) set = uint16_t(set - kLargeTwin);
  switch (set) {
    case 0: return kSet0;
    case 8: return kSet8;
    case 9: return kSet9;
    default: return {};
  }
}

}  // namespace appblobs
