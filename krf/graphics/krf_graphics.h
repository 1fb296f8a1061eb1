// The framework's drawing service: screen mode, the deferred drawing pipe,
// images, sprite sets, planes, rectangles, lines, clipping, colours and
// platform text, and the update region that decides what each frame redraws.
//
// Alpha runs 0 to 255 here; 255 is handed to the platform as its opaque 256.
// Queued drawing (images, fills, gradients, queued planes) runs at flip();
// the facade flushes the pipe before it changes the drawing target or the
// clip and before any drawing it does at once, so both land in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

struct KRScreenModeEntry;
struct KRBlob;
class KRGraphicsPipe;
class CKRFResourceManager;

// The update region: 20 by 20 cells over the logical screen, a dirty bit per
// cell (one 32-bit mask per row, bit c = column c), an occlusion depth per
// cell for opaque forms, and the rectangle lists built from them.
struct KRFUpdateGrid {
  static constexpr int kCells = 20;
  // Most rectangles a list can hold: one per cell.
  static constexpr int kMaxRects = kCells * kCells;

  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  int16_t cellWidth = 0;   // screen width / 20, rounded up
  int16_t cellHeight = 0;  // screen height / 20, rounded up
  uint32_t dirtyRows[kCells] = {};
  uint8_t fullRedraw = 0;
  std::vector<KRRect> updateRects;   // the frame's merged dirty rectangles
  std::vector<KRRect> visibleRects;  // dirty and unhidden rectangles of the form being drawn
  // depth[column][row]: 0 not covered; else how many forms above the one
  // being drawn cover the cell wholly (saturates at 255).
  uint8_t depth[kCells][kCells] = {};
  uint32_t unhiddenRows[kCells] = {};  // bit c set = cell (c, row) has depth 0

  KRFUpdateGrid();

  // Screen size, cell size, depths 0, dirty rows clear, full redraw on.
  void setUp(int width, int height);

  // Cell primitives. column()/row() clamp to 0..19.
  int column(int x) const;
  int row(int y) const;
  int cellLeft(int column) const { return column * cellWidth; }
  int cellTop(int row) const { return row * cellHeight; }
  static uint32_t runMask(int first, int last);  // 0 when last < first
  // Sets the cells of columns first..last and rows first..last dirty
  // (inclusive; nothing when an end comes before its start).
  void markCells(int firstColumn, int lastColumn, int firstRow, int lastRow);
  // Whether any of those cells is dirty and unhidden.
  bool testCells(int firstColumn, int lastColumn, int firstRow, int lastRow) const;
  void setCell(int column, int row);
  bool isCellDirty(int column, int row) const;

  // Marks the cells from the one holding (x, y) to the one holding
  // (x + w, y + h) dirty; nothing during a full redraw.
  void invalidateRect(int x, int y, int w, int h);
  // True during a full redraw; else whether a dirty, unhidden cell lies in
  // the rectangle grown by one pixel before and two past its edges.
  bool isRectDirty(int x, int y, int w, int h) const;
  // The frame's update rectangles (nothing during a full redraw).
  void buildUpdateRects();
  // Full redraw off, every dirty row clear, update list empty.
  void clearUpdateRegion();

  // Occlusion for the two drawing passes.
  void addOccluder(const KRRect& r);
  void popOccluder();
  bool buildUnhiddenMasks();
  void buildVisibleRects();

 private:
  // Appends a rectangle cut to the screen; false when nothing remains or the
  // list is full.
  bool appendCut(std::vector<KRRect>& list, int x, int y, int w, int h);
};

class CKRFGraphics : public CKRFObject {
 public:
  explicit CKRFGraphics(CKRFObject* parent);
  ~CKRFGraphics() override;
  CKRFGraphics(const CKRFGraphics&) = delete;
  CKRFGraphics& operator=(const CKRFGraphics&) = delete;

  // Life. init chooses and sets the screen mode (-11 with alert 51 when none
  // fits), makes the pipe (-9), sets up the grid, resets the clip and takes
  // the application's resource manager (-50 without one).
  KRStatus init(const KRScreenModeEntry* modes, int count);
  // 0 with the chosen row; -11 (alert 51 shown) when no mode fits.
  KRStatus chooseScreenMode(const KRScreenModeEntry* modes, int count, int* row);
  void shutdown();

  // Screen.
  uint16_t getModeCode() const { return modeCode_; }
  int setOption(int option, int value);
  int setFullScreen(int flag);  // the previous state
  int getScreenWidth() const;
  int getScreenHeight() const;
  int getDeviceScreenWidth() const;
  int getDeviceScreenHeight() const;
  static uint16_t makeColour(uint8_t red, uint8_t green, uint8_t blue);

  // Images: entries of the platform's global image (blob) table.
  KRBlob* getImage(int index) const;
  int getImageWidth(int index) const;
  int getImageHeight(int index) const;
  // Flags 0x800 mirror vertically, 0x1000 horizontally.
  KRStatus drawImage(int index, int x, int y, uint16_t flags = 0, int alpha = 255);
  KRStatus drawImagePtr(const KRBlob* image, int x, int y, uint16_t flags = 0, int alpha = 255);

  // Rectangles (queued).
  KRStatus fillRect(int x, int y, int width, int height, uint16_t colour, uint16_t flags = 0, int alpha = 255);
  KRStatus fillRectRecord(const KRRect& r, uint16_t colour, uint16_t flags = 0, int alpha = 255);
  KRStatus fillGradientRect(int x, int y, int width, int height, uint16_t top, uint16_t bottom, int alpha = 255);
  KRStatus fillGradientRectRecord(const KRRect& r, uint16_t top, uint16_t bottom, int alpha = 255);
  // Left, right, top and bottom strips of the given thickness.
  KRStatus frameRect(int x, int y, int width, int height, int thickness, int alpha, uint16_t colour);
  KRStatus frameRectRecord(const KRRect& r, int thickness, int alpha, uint16_t colour);
  // A one-pixel line, drawn at once.
  void drawLine(int x1, int y1, int x2, int y2, uint16_t colour);

  // Clipping: a clip rectangle for drawing and sprites; no drawing clip with
  // sprites clipped to the target; no clipping at all.
  void setClipRect(int x, int y, int width, int height);
  void setClipRectRecord(const KRRect& r);
  void resetClipRect();
  void clearClipping();
  bool hasClipRect() const { return hasClip_; }
  const KRRect& clipRect() const { return clip_; }

  // Runs every queued command in order and empties the pipe.
  void flip();
  // -3 when the plane does not exist (the target is then unchanged).
  KRStatus drawToPlane(int planeId);
  void drawToScreen();
  // Copies the back buffer (null) or a rectangle of it to the window.
  void presentRect(const KRRect* rect = nullptr);
  void presentRectXYWH(int x, int y, int width, int height);

  // Planes and sprite sets.
  KRStatus loadImage(int planeId, int transparency = 0);
  void releaseImage(int planeId);
  KRStatus setPlaneTransparency(int planeId, int transparency);
  KRStatus loadBlobSet(int setId, int prepare = 1, int exact = 0);
  KRStatus cloneBlobSet(int sourceSetId, int newSetId, int baseBlobId);
  KRStatus releaseBlobSet(int setId);
  bool isBlobSetLoaded(int setId) const;
  KRStatus prepareBlobSet(int setId);
  KRStatus shiftBlobSetColour(int setId, int red, int green, int blue, int keySetId, uint16_t keyValue);
  bool isPlaneLoaded(int planeId) const;
  int getPlaneWidth(int planeId) const;
  int getPlaneHeight(int planeId) const;
  // At once: part of a plane, the whole plane at (0, 0), a rectangle of it.
  KRStatus drawPlane(int planeId, int sx, int sy, int width, int height, int x, int y);
  KRStatus drawWholePlane(int planeId);
  KRStatus drawPlaneRect(int planeId, const KRRect& source, int x, int y);
  // Queued.
  KRStatus queuePlane(int planeId, int sx, int sy, int width, int height, int x, int y);
  KRStatus queuePlaneRect(int planeId, const KRRect& source, int x, int y);
  KRStatus queuePlaneRotated(int planeId, int centreX, int centreY, int angle, uint16_t flags = 0, int alpha = 255);
  // Replaces plane `planeId` by a soft shadow of the source plane's opaque
  // pixels in an RGB565 colour, grown by `border`: -50 when the source is
  // missing, -9 without memory.
  KRStatus createShadowPlane(int planeId, int sourcePlaneId, uint16_t colour, int border, int minPercent,
                             int maxPercent);

  // Platform fonts and text.
  KRStatus setSystemFont(int id);
  void switchSystemFont(int slot);
  void restoreSystemFont();
  int getSystemFontHeight() const;
  int getSystemTextWidth(const char16_t* text) const;
  int getSystemTextWidth(const char16_t* text, int length) const;
  KRStatus drawSystemText(const char16_t* text, int x, int y, int alignment, int colourIndex);

  // Update grid.
  void initUpdateGrid();
  void invalidateAll() { grid_.fullRedraw = 1; }
  bool isFullRedraw() const { return grid_.fullRedraw != 0; }
  void invalidateRect(int x, int y, int width, int height) { grid_.invalidateRect(x, y, width, height); }
  void invalidateRectRecord(const KRRect& r) { grid_.invalidateRect(r.x, r.y, r.width, r.height); }
  bool isRectDirty(int x, int y, int width, int height) const { return grid_.isRectDirty(x, y, width, height); }
  bool isRectRecordDirty(const KRRect& r) const { return grid_.isRectDirty(r.x, r.y, r.width, r.height); }
  void buildUpdateRects() { grid_.buildUpdateRects(); }
  // Presents the update rectangles, or the whole screen during a full
  // redraw: only the rows whose pixels differ from what the window shows,
  // all at once; with evenUnchanged set, presentRect for each of them
  // whatever they show (a window that lost its picture).
  void presentUpdateRects(bool evenUnchanged = false);
  void clearUpdateRegion() { grid_.clearUpdateRegion(); }
  void addOccluder(const KRRect& r) { grid_.addOccluder(r); }
  void popOccluder() { grid_.popOccluder(); }
  bool buildUnhiddenMasks() { return grid_.buildUnhiddenMasks(); }
  void buildVisibleRects() { grid_.buildVisibleRects(); }
  // Opaque fill of each visible rectangle (the whole screen during a full
  // redraw).
  KRStatus fillUpdateRects(uint16_t colour);
  // Queues the matching part of a full-screen plane into each visible
  // rectangle; the whole plane at (0, 0) during a full redraw.
  KRStatus drawImageInUpdateRects(int planeId);
  // Copies each visible rectangle of the back buffer into the plane at the
  // same place; during a full redraw the given rectangle.
  KRStatus copyUpdateRectsToPlane(int planeId, const KRRect& whole);
  void markCells(int firstColumn, int lastColumn, int firstRow, int lastRow) {
    grid_.markCells(firstColumn, lastColumn, firstRow, lastRow);
  }
  bool testCells(int firstColumn, int lastColumn, int firstRow, int lastRow) const {
    return grid_.testCells(firstColumn, lastColumn, firstRow, lastRow);
  }
  void setCell(int column, int row) { grid_.setCell(column, row); }
  bool isCellDirty(int column, int row) const { return grid_.isCellDirty(column, row); }
  int cellColumn(int x) const { return grid_.column(x); }
  int cellRow(int y) const { return grid_.row(y); }
  int cellLeft(int column) const { return grid_.cellLeft(column); }
  int cellTop(int row) const { return grid_.cellTop(row); }
  const KRFUpdateGrid& updateGrid() const { return grid_; }
  const std::vector<KRRect>& updateRects() const { return grid_.updateRects; }
  const std::vector<KRRect>& visibleRects() const { return grid_.visibleRects; }

  KRGraphicsPipe* pipe() const { return pipe_.get(); }
  CKRFResourceManager* resourceManager() const { return resources_; }

 private:
  void flushPipe();
  static int platformAlpha(int alpha);

  uint16_t modeCode_ = 0xFFFF;
  std::unique_ptr<KRGraphicsPipe> pipe_;
  KRFUpdateGrid grid_;
  CKRFResourceManager* resources_ = nullptr;
  bool hasClip_ = false;
  KRRect clip_{};
};
