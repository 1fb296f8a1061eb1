// Graphics start and stop, the screen layout and its borders, and fonts.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

KRStatus KRStartGraphics();
void KRStopGraphics();
KRStatus KRStartFont();
void KRStopFont();

// The screen layout: where the logical screen lies in the device screen and
// at what scale (2048 = 1.0).
struct KRScreenLayout {
  int16_t originX = 0;  // added to pen coordinates
  int16_t originY = 0;
  int32_t scale = 2048;
  bool scaled = false;
  int deviceWidth = 0;
  int deviceHeight = 0;
};
const KRScreenLayout& KRGetScreenLayout();
void KRComputeScreenLayout();
void KRDrawScreenBorders();
void KRDeleteScaledScreenBitmap();

// One row of an application's screen-mode table.
struct KRScreenModeEntry {
  uint16_t modeCode = 0;
  uint16_t bitsPerPixel = 16;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t deviceFilter = 0;
};
