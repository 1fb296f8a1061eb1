// Types shared by every layer: status codes, rectangles, handles.
#pragma once

#include <cstdint>

// A status is 0 for success and a negative code for failure.
using KRStatus = int16_t;

inline constexpr KRStatus kKROk = 0;
inline constexpr KRStatus kKRErrGeneral = -1;
inline constexpr KRStatus kKRErrFull = -2;
inline constexpr KRStatus kKRErrBadPlane = -3;
inline constexpr KRStatus kKRErrSizeMismatch = -4;
inline constexpr KRStatus kKRErrNotFound = -5;
inline constexpr KRStatus kKRErrSpriteInactive = -8;
inline constexpr KRStatus kKRErrNoMemory = -9;
inline constexpr KRStatus kKRErrOverrun = -10;  // stream overrun, or a save that failed
inline constexpr KRStatus kKRErrQuitting = -11;
inline constexpr KRStatus kKRErrNoDatabase = -12;
inline constexpr KRStatus kKRErrChecksum = -13;
inline constexpr KRStatus kKRErrVersion = -14;
inline constexpr KRStatus kKRErrAlreadyRunning = -16;
inline constexpr KRStatus kKRErrColourDepth = -17;
inline constexpr KRStatus kKRErrNoSamples = -18;
inline constexpr KRStatus kKRErrMissingService = -50;

// Handler results.
enum : int { kKRHandled = 1, kKRNotHandled = 2 };

struct KRRect {
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
};

// A window handle; the program has one main window.
using KRWindow = uintptr_t;
