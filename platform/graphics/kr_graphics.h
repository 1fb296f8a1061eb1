// Graphics start and stop, screen modes, the screen layout and its borders,
// the scaled copy and the flip to the window, and lines. Planes and the
// drawing core are in kr_plane.h, fonts and text in kr_font.h.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "platform/graphics/kr_plane.h"

// Creates the plane table (the start-up record's plane count, 32 when 0; -9
// without memory), sets the graphics mode to none, clears the drawing state,
// starts the sprite tables and computes the screen layout.
KRStatus KRStartGraphics();
// Stops the sprite sets, frees the plane table, deletes the screen and
// scaled-screen bitmaps and restores the display orientation.
void KRStopGraphics();
KRStatus KRStartFont();
void KRStopFont();

// The screen layout: where the logical screen lies in the device screen and
// at what scale (2048 = 1.0). A pen point (px, py) in window coordinates is
// at logical ((px + originX) x 2048 / scale, ...) when scaled, else at
// (px + originX, py + originY).
struct KRScreenLayout {
  int16_t originX = 0;  // added to pen coordinates; 0 or negative when centred
  int16_t originY = 0;
  int32_t scale = 2048;
  bool scaled = false;
  int deviceWidth = 0;   // device (window client) width
  int deviceHeight = 0;  // usable device height
  int windowHeight = 0;  // full client height
  int menuBarHeight = 0;
  KRRect logical;        // the logical screen rectangle
  KRRect scaledRect;     // the scaled screen rectangle (when scaled)
  KRRect borders[4];     // left, right, top, bottom (window coordinates; empty when unused)
};
const KRScreenLayout& KRGetScreenLayout();
void KRComputeScreenLayout();
// With the skip flag nothing is done once a device size is known.
void KRComputeScreenLayout(int skip);
void KRDrawScreenBorders();

// One row of an application's screen-mode table.
struct KRScreenModeEntry {
  uint16_t modeCode = 0;
  uint16_t bitsPerPixel = 16;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t deviceFilter = 0;  // 0 any device; 0xFFFF (-1) sound-device kinds 1 and 4
};

// Picks the row of the table that fits the device: 0 with a chosen row,
// -10 when some row's resources exist but none was chosen, -17 when no row
// can be used. Outputs start at 99 (none); the optional outputs may be null.
KRStatus KRChooseScreenMode(int count, const KRScreenModeEntry* table, int* mode, int* row, int* firstDepthRow,
                            int* firstAvailableRow);
// 3 same size; 2 turned by 90 degrees where the display can rotate; 1 a
// square mode whose side equals the device's width or height; else 0.
int KRScreenModeFit(int deviceWidth, int deviceHeight, int modeWidth, int modeHeight);
int KRScreenSupportsMode(int bitsPerPixel, int width, int height);
KRStatus KRSetScreenMode(int bitsPerPixel, int width, int height);
KRStatus KRSetScreenDepth(int bitsPerPixel);
// Where the mode choice learns whether a mode's resources exist: the
// resource manager's graphics-mode lists unless replaced (tests); null
// restores the resource manager.
using KRModeAvailableFunction = int (*)(int16_t mode);
void KRSetModeAvailableFunction(KRModeAvailableFunction f);
// Forgets the logical size: the layout follows the device again (tests).
void KRClearScreenMode();

// The back buffer (the screen plane of kr_plane.h); made the drawing plane.
KRStatus KRCreateScreenBitmap(int width, int height);
void KRDeleteScreenBitmap();
KRStatus KRCreateScaledScreenBitmap(int width, int height);
void KRDeleteScaledScreenBitmap();
// The scaled copy of the screen (unloaded when not scaled).
const KRPlane* KRGetScaledScreenPlane();

// Copies the back buffer, or a rectangle of it, to the window.
void KRFlipScreen(const KRRect* rect = nullptr);
void KRFlipScreenXYWH(int x, int y, int width, int height);
// Copies the rectangles of the back buffer to the window and presents, in
// one go, only the rows of each whose pixels differ from what the window
// shows; answers how many rectangles were presented.
int KRFlipScreenChanged(const KRRect* rects, int count);
// Copies a plane (whole, or the rectangle clipped to the logical screen) to
// the window like the screen copy; -3 for an unknown plane.
KRStatus KRFlipPlane(const KRRect* rect, int planeId);
// Copies a rectangle of 16-bit pixels into the other plane turned by 180
// degrees about the logical screen; -1 when a plane has no pixels.
KRStatus _BlitRotated180(const KRPlane* source, KRPlane* destination, const KRRect& rect);
// Point-samples `rect` (scaled coordinates, inclusive of its width and
// height) of the scaled plane from the source: destination (x, y) takes
// source ((x x 2048) / scale, (y x 2048) / scale); pixels past the source
// are skipped.
void KRScaleCopy16(const uint16_t* source, uint16_t* scaled, int sourceWidth, int sourceHeight, int sourcePitch,
                   int scaledPitch, int scale, const KRRect& rect);
void KRScaleCopy32(const uint32_t* source, uint32_t* scaled, int sourceWidth, int sourceHeight, int sourcePitch,
                   int scaledPitch, int scale, const KRRect& rect);

void KRSetBorderPlanes(int leftPlane, int rightPlane);
void KRSetBorderColour(uint32_t colour24);
int KRGetScreenWidth();
int KRGetScreenHeight();
int KRGetDeviceScreenWidth();
int KRGetDeviceScreenHeight();
int KRIsScreenLandscape();

// The window's own picture (device sized, RGB565) into which the screen and
// the borders are copied before they are presented.
const uint16_t* KRGetWindowFrame(int* width, int* height);

// A one-pixel line in an RGB565 colour on the drawing plane, clipped to it.
void KRDrawLine(int x0, int y0, int x1, int y1, uint16_t colour);
