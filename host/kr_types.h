// Types shared by every layer: status codes, rectangles, handles.
#pragma once

#include <cstdint>

// A status is 0 for success and a negative code for failure.
using KRStatus = int16_t;

enum : int16_t {
  kKROk = 0,
  kKRErrGeneral = -1,
  kKRErrFull = -2,
  kKRErrBadPlane = -3,
  kKRErrSizeMismatch = -4,
  kKRErrNotFound = -5,
  kKRErrSpriteInactive = -8,
  kKRErrNoMemory = -9,
  kKRErrOverrun = -10,  // stream overrun, or a save that failed
  kKRErrQuitting = -11,
  kKRErrNoDatabase = -12,
  kKRErrChecksum = -13,
  kKRErrVersion = -14,
  kKRErrAlreadyRunning = -16,
  kKRErrColourDepth = -17,
  kKRErrNoSamples = -18,
  kKRErrMissingService = -50,
};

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
