// The graphics facade: screen mode, pipe, drawing forwarders and the
// presentation of the update region.
#include "krf/graphics/krf_graphics.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "host/host.h"
#include "krf/core/krf_application.h"
#include "krf/services/krf_resource.h"
#include "platform/shell/kr_alert.h"
#include "platform/graphics/kr_blit.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_font.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_pipe.h"
#include "platform/storage/kr_resource.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {
constexpr const char* kSource = ".\\krf_graphics";
constexpr uint32_t kPipeBytes = 8192;
constexpr uint16_t kOpaqueFill = 0;  // fill flags of an opaque fill

}  // namespace

CKRFGraphics::CKRFGraphics(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeGraphics, this); }

// Lets go of the pipe only. The screen bitmap, the planes and the sprite sets are released by
// shutdown.
CKRFGraphics::~CKRFGraphics() {
  if (pipe_) pipe_->setFollowDrawingState(false);
  pipe_.reset();
}

// Maps the framework's 0 to 255 onto the platform's scale, where full is 256: 255 becomes 256, 254
// stays 254 and -5 becomes 0.
int CKRFGraphics::platformAlpha(int alpha) {
  if (alpha >= 255) return 256;
  return alpha < 0 ? 0 : alpha;
}

// Runs the queued commands now. Methods here that draw directly, or change the clip, the target or
// pixels that queued commands may use, call it first, so that earlier drawing lands in order and
// under the state it was queued for. Without a pipe it does nothing.
void CKRFGraphics::flushPipe() {
  if (pipe_) pipe_->flush();
}

// ---------------------------------------------------------------------------
// Life

KRStatus CKRFGraphics::chooseScreenMode(const KRScreenModeEntry* modes, int count, int* row) {
  // The start value 99 fails the range test below for a table of up to 99 rows, so a choice the
  // platform never filled in is not taken for a row.
  int mode = 99, chosen = 99;
  KRStatus st = (modes && count > 0) ? KRChooseScreenMode(count, modes, &mode, &chosen, nullptr, nullptr)
                                     : KRStatus(kKRErrColourDepth);
  // Every failure, an empty table included, ends in the same quitting status after the alert, and
  // *row is written only on success.
  if (st < 0 || chosen < 0 || chosen >= count) {
    // Usually the data set is missing: no data file names a screen mode.
    auto install = host::registryValue("InstallDir");
    std::fprintf(stderr, "vantelo: no screen mode fits this window with the data files found (InstallDir: %s)\n",
                 install ? install->c_str() : "not set");
    KRAlert(51);
    return kKRErrQuitting;
  }
  *row = chosen;
  return kKROk;
}

// The steps build on each other: the mode, then the screen bitmap of that size, then the pipe,
// then the grid and the clip, and last the resource manager. The first failure is reported and
// returned, and the later steps are not run.
KRStatus CKRFGraphics::init(const KRScreenModeEntry* modes, int count) {
  int row = 0;
  KRStatus st = chooseScreenMode(modes, count, &row);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  // The row is within the table, because chooseScreenMode fails for an index outside it.
  const KRScreenModeEntry& e = modes[row];
  modeCode_ = e.modeCode;
  KRSetGraphicsMode(int16_t(modeCode_));
  if ((st = KRSetScreenMode(e.bitsPerPixel, e.width, e.height)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  if ((st = KRCreateScreenBitmap(e.width, e.height)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  pipe_.reset(new (std::nothrow) KRGraphicsPipe(kPipeBytes));
  // The object can exist while its command buffer could not be allocated. Dropping it then keeps
  // the rule the drawing methods rely on: a non-null pipe_ has a buffer.
  if (!pipe_ || !pipe_->buffer()) {
    pipe_.reset();
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  // Comes after the mode change, because the grid is sized from the current screen.
  initUpdateGrid();
  resetClipRect();
  CKRFObject* app = findAncestor(kKRFTypeApplication);
  resources_ = app ? static_cast<CKRFApplication*>(app)->resourceManager() : nullptr;
  if (!resources_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  return kKROk;
}

// Copes with an init that stopped early, since both the pipe and the resource manager may still be
// null.
void CKRFGraphics::shutdown() {
  if (pipe_) {
    // The pipe goes before the planes and sprite sets, so no queued command is left naming one of
    // them, and the flush inside releaseBlobSet finds nothing to do.
    pipe_->setFollowDrawingState(false);
    pipe_.reset();
  }
  KRDeleteScreenBitmap();
  KRDeleteAllPlanes();
  if (resources_) {
    // Every plane is gone, so no image is held any longer; each sprite set
    // still loaded is released once.
    resources_->forgetImages();
    for (int id : resources_->loadedBlobSets()) releaseBlobSet(id);
  }
}

// ---------------------------------------------------------------------------
// Screen

int CKRFGraphics::setOption(int, int) { return 0; }

// Returns the earlier state so that a caller can put it back; any nonzero flag means full screen.
int CKRFGraphics::setFullScreen(int flag) {
  int previous = KRIsFullScreen();
  KRSetFullScreen(flag ? 1 : 0);
  return previous;
}

int CKRFGraphics::getScreenWidth() const { return KRGetScreenWidth(); }
int CKRFGraphics::getScreenHeight() const { return KRGetScreenHeight(); }
int CKRFGraphics::getDeviceScreenWidth() const { return KRGetDeviceScreenWidth(); }
int CKRFGraphics::getDeviceScreenHeight() const { return KRGetDeviceScreenHeight(); }

// Packs five bits of red, six of green and five of blue, dropping the low bits: 255, 128, 0 gives
// 0xF800 + 0x0400 = 0xFC00, and a red of 7 or less becomes 0.
uint16_t CKRFGraphics::makeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return uint16_t(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

// ---------------------------------------------------------------------------
// Images

KRBlob* CKRFGraphics::getImage(int index) const {
  // A blob record can exist without being loaded. Treating it as no image makes its size 0, keeps
  // drawImage from queuing it and makes the font manager see a missing glyph.
  KRBlob* b = KRGetBlob(index);
  return (b && b->loaded) ? b : nullptr;
}

int CKRFGraphics::getImageWidth(int index) const {
  const KRBlob* b = getImage(index);
  return b ? b->width : 0;
}

int CKRFGraphics::getImageHeight(int index) const {
  const KRBlob* b = getImage(index);
  return b ? b->height : 0;
}

KRStatus CKRFGraphics::drawImage(int index, int x, int y, uint16_t flags, int alpha) {
  // A missing image counts as success with nothing drawn, so a caller that stops on errors carries
  // on.
  if (!pipe_ || !getImage(index)) return kKROk;
  return pipe_->drawBlob(index, x, y, flags, platformAlpha(alpha));
}

KRStatus CKRFGraphics::drawImagePtr(const KRBlob* image, int x, int y, uint16_t flags, int alpha) {
  // Unlike drawImage, this does not look at the loaded flag; a caller that needs the check gets
  // its pointer from getImage.
  if (!pipe_ || !image) return kKROk;
  return pipe_->drawBlobPtr(image, x, y, flags, platformAlpha(alpha));
}

// ---------------------------------------------------------------------------
// Rectangles and lines

KRStatus CKRFGraphics::fillRect(int x, int y, int width, int height, uint16_t colour, uint16_t flags, int alpha) {
  if (!pipe_) return kKROk;
  return pipe_->fillRectangle(colour, x, y, width, height, flags, platformAlpha(alpha));
}

KRStatus CKRFGraphics::fillRectRecord(const KRRect& r, uint16_t colour, uint16_t flags, int alpha) {
  return fillRect(r.x, r.y, r.width, r.height, colour, flags, alpha);
}

KRStatus CKRFGraphics::fillGradientRect(int x, int y, int width, int height, uint16_t top, uint16_t bottom,
                                        int alpha) {
  if (!pipe_) return kKROk;
  return pipe_->fillGradientRectangle(top, bottom, x, y, width, height, 0, platformAlpha(alpha));
}

KRStatus CKRFGraphics::fillGradientRectRecord(const KRRect& r, uint16_t top, uint16_t bottom, int alpha) {
  return fillGradientRect(r.x, r.y, r.width, r.height, top, bottom, alpha);
}

// Draws four bars inside the rectangle: with x 10, width 50 and thickness 2 the right bar starts
// at 58. The first failing bar stops the rest. Here alpha stands before colour, the reverse of
// fillRect, and swapped arguments would still compile.
KRStatus CKRFGraphics::frameRect(int x, int y, int width, int height, int thickness, int alpha, uint16_t colour) {
  KRStatus st = fillRect(x, y, thickness, height, colour, 0, alpha);
  if (st >= 0) st = fillRect(x + width - thickness, y, thickness, height, colour, 0, alpha);
  if (st >= 0) st = fillRect(x, y, width, thickness, colour, 0, alpha);
  if (st >= 0) st = fillRect(x, y + height - thickness, width, thickness, colour, 0, alpha);
  return st;
}

KRStatus CKRFGraphics::frameRectRecord(const KRRect& r, int thickness, int alpha, uint16_t colour) {
  return frameRect(r.x, r.y, r.width, r.height, thickness, alpha, colour);
}

void CKRFGraphics::drawLine(int x1, int y1, int x2, int y2, uint16_t colour) {
  // The line is drawn at once and not queued, so what was queued earlier has to run first or it
  // would cover the line.
  flushPipe();
  KRDrawLine(x1, y1, x2, y2, colour);
}

// ---------------------------------------------------------------------------
// Clipping, target, flip and present

void CKRFGraphics::setClipRect(int x, int y, int width, int height) {
  // Queued commands must still run under the old clip. The platform keeps one clip for plane
  // copies and another for blobs, and both are set below so that they agree.
  flushPipe();
  KRSetRect(&clip_, x, y, width, height);
  hasClip_ = true;
  KRSetClipRectangle(clip_);
  KRClipBlobsToRectangle(clip_);
}

void CKRFGraphics::setClipRectRecord(const KRRect& r) { setClipRect(r.x, r.y, r.width, r.height); }

// Goes back to the default that init sets: no clip for plane copies, and blobs clipped to the
// plane.
void CKRFGraphics::resetClipRect() {
  flushPipe();
  hasClip_ = false;
  clip_ = KRRect{};
  KRClearClipRectangle();
  KRClipBlobsToPlane();
}

// Differs from resetClipRect only in the last call, which turns blob clipping off instead of
// limiting blobs to the plane.
void CKRFGraphics::clearClipping() {
  flushPipe();
  hasClip_ = false;
  clip_ = KRRect{};
  KRClearClipRectangle();
  KRNoBlobClipping();
}

// Only runs the queue. Showing the result on the screen is left to the present methods.
void CKRFGraphics::flip() { flushPipe(); }

KRStatus CKRFGraphics::drawToPlane(int planeId) {
  // Tested before the flush, so an unknown plane leaves both the queue and the target as they
  // were.
  if (!KRGetPlane(planeId, 0)) return kKRErrBadPlane;
  flushPipe();
  return KRDrawToPlane(planeId);
}

void CKRFGraphics::drawToScreen() {
  flushPipe();
  KRDrawToScreen();
}

// A null rectangle stands for the whole screen, which is how presentUpdateRects shows a full
// redraw.
void CKRFGraphics::presentRect(const KRRect* rect) {
  flushPipe();
  KRFlipScreen(rect);
}

void CKRFGraphics::presentRectXYWH(int x, int y, int width, int height) {
  flushPipe();
  KRFlipScreenXYWH(x, y, width, height);
}

// ---------------------------------------------------------------------------
// Planes and sprite sets

KRStatus CKRFGraphics::setPlaneTransparency(int planeId, int transparency) {
  return KRSetPlaneAttribute(planeId, transparency);
}

KRStatus CKRFGraphics::loadImage(int planeId, int transparency) {
  if (!resources_) return kKROk;
  // Applied before the load and also when the plane is already there; its status does not stop the
  // load.
  setPlaneTransparency(planeId, transparency);
  if (!KRGetPlane(planeId, 0)) flushPipe();  // a queued command may name the slot being refilled
  return resources_->loadImage(planeId);
}

void CKRFGraphics::releaseImage(int planeId) {
  if (!resources_) return;
  flushPipe();  // queued drawing of the plane runs before it may go
  resources_->releaseImage(planeId);
}

KRStatus CKRFGraphics::loadBlobSet(int setId, int prepare, int exact) {
  if (!resources_) return kKRErrMissingService;
  return resources_->loadBlobSet(setId, prepare, exact);
}

KRStatus CKRFGraphics::cloneBlobSet(int sourceSetId, int newSetId, int baseBlobId) {
  if (!resources_) return kKRErrMissingService;
  return resources_->cloneBlobSet(sourceSetId, newSetId, baseBlobId);
}

KRStatus CKRFGraphics::releaseBlobSet(int setId) {
  if (!resources_) return kKRErrMissingService;
  flushPipe();  // queued drawing of its blobs runs before they go
  return resources_->releaseBlobSet(setId);
}

bool CKRFGraphics::isBlobSetLoaded(int setId) const { return KRFindBlobSet(setId) != nullptr; }
KRStatus CKRFGraphics::prepareBlobSet(int setId) { return KRPrepareBlobSet(setId); }
KRStatus CKRFGraphics::shiftBlobSetColour(int setId, int red, int green, int blue, int keySetId, uint16_t keyValue) {
  // Blobs already queued are drawn in their old colours before the set is changed.
  flushPipe();
  return KRShiftBlobSetColour(setId, red, green, blue, keySetId, keyValue);
}

// With 0 as second argument the lookup answers null for a plane that is not loaded;
// createShadowPlane passes 1 to get a slot it can fill.
bool CKRFGraphics::isPlaneLoaded(int planeId) const { return KRGetPlane(planeId, 0) != nullptr; }

int CKRFGraphics::getPlaneWidth(int planeId) const {
  const KRPlane* p = KRGetPlane(planeId, 0);
  return p ? p->width : 0;
}

int CKRFGraphics::getPlaneHeight(int planeId) const {
  const KRPlane* p = KRGetPlane(planeId, 0);
  return p ? p->height : 0;
}

KRStatus CKRFGraphics::drawPlane(int planeId, int sx, int sy, int width, int height, int x, int y) {
  flushPipe();
  // The platform takes the destination before the size, while this method takes the size first, so
  // the arguments change places here and in queuePlane.
  return KRSpriteDrawPlane(planeId, sx, sy, x, y, width, height);
}

KRStatus CKRFGraphics::drawWholePlane(int planeId) {
  flushPipe();
  return KRDrawPlane(planeId);
}

KRStatus CKRFGraphics::drawPlaneRect(int planeId, const KRRect& source, int x, int y) {
  flushPipe();
  const KRPlane* p = KRGetPlane(planeId, 0);
  if (!p) return kKRErrBadPlane;
  return KRSpriteDrawRect(p, source, x, y);
}

// Keeps its place among the queued commands without a flush, unlike drawPlane. The plane is read
// when the queue runs, which is why loadImage and releaseImage flush before its slot changes.
KRStatus CKRFGraphics::queuePlane(int planeId, int sx, int sy, int width, int height, int x, int y) {
  if (!pipe_) return kKROk;
  return pipe_->drawPlane(planeId, sx, sy, x, y, width, height);
}

KRStatus CKRFGraphics::queuePlaneRect(int planeId, const KRRect& source, int x, int y) {
  if (!pipe_) return kKROk;
  return pipe_->drawPlaneRect(planeId, source, x, y);
}

KRStatus CKRFGraphics::queuePlaneRotated(int planeId, int centreX, int centreY, int angle, uint16_t flags,
                                         int alpha) {
  if (!pipe_) return kKROk;
  return pipe_->drawPlaneRotated(planeId, centreX, centreY, flags, platformAlpha(alpha), angle);
}

KRStatus CKRFGraphics::createShadowPlane(int planeId, int sourcePlaneId, uint16_t colour, int border,
                                         int minPercent, int maxPercent) {
  const KRPlane* source = KRGetPlane(sourcePlaneId, 0);
  if (!source) return kKRErrMissingService;
  KRPlane* slot = KRGetPlane(planeId, 1);
  if (!slot) return kKRErrBadPlane;
  const KRRGB rgb = KRSplitRGB565(colour);
  // Red goes to bits 8 to 15, green to 16 to 23 and blue to 24 to 31, with the low byte 0: red
  // 0x10, green 0x20 and blue 0x30 give 0x30201000.
  const uint32_t packed = (uint32_t(rgb.red) << 8) | (uint32_t(rgb.green) << 16) | (uint32_t(rgb.blue) << 24);
  // Built apart from the slot, so that running out of memory leaves the slot's old content alone.
  KRPlane* shadow = KRCreateShadowPlane(source, 0, 0, source->width, source->height, border, packed, minPercent,
                                        maxPercent);
  if (!shadow) return kKRErrNoMemory;
  flushPipe();  // queued commands naming the slot run against its old pixels
  // The slot is reset and then filled field by field, so a field added to KRPlane needs its own
  // line here. The two moves hand the pixels over to the slot, and only the emptied shadow is
  // deleted.
  KRInitPlane(slot);
  slot->loaded = shadow->loaded;
  slot->width = shadow->width;
  slot->height = shadow->height;
  slot->pitch = shadow->pitch;
  slot->transparentIndex = shadow->transparentIndex;
  slot->bitsPerPixel = shadow->bitsPerPixel;
  slot->flags = shadow->flags;
  slot->image = std::move(shadow->image);
  slot->mask = std::move(shadow->mask);
  KRDeletePlaneBitmaps(shadow);
  delete shadow;
  return kKROk;
}

// ---------------------------------------------------------------------------
// Platform fonts

KRStatus CKRFGraphics::setSystemFont(int id) { return KRSetFont(id); }
void CKRFGraphics::switchSystemFont(int slot) { KRSwitchFont(slot); }
void CKRFGraphics::restoreSystemFont() { KRRestoreFont(); }
int CKRFGraphics::getSystemFontHeight() const { return KRGetFontHeight(); }

int CKRFGraphics::getSystemTextWidth(const char16_t* text) const {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return KRGetTextWidth(text, n);
}

// No terminator is looked for here, so the length must not go beyond the text.
int CKRFGraphics::getSystemTextWidth(const char16_t* text, int length) const {
  if (!text || length <= 0) return 0;
  return KRGetTextWidth(text, size_t(length));
}

KRStatus CKRFGraphics::drawSystemText(const char16_t* text, int x, int y, int alignment, int colourIndex) {
  if (!text) return kKROk;
  // Text is drawn directly, so queued backgrounds have to be on the target first.
  flushPipe();
  return KRDrawText(text, x, y, alignment, colourIndex);
}

// ---------------------------------------------------------------------------
// Update region

void CKRFGraphics::initUpdateGrid() { grid_.setUp(KRGetScreenWidth(), KRGetScreenHeight()); }

void CKRFGraphics::presentUpdateRects(bool evenUnchanged) {
  // This path flips each rectangle by itself through presentRect, which flushes. The other path
  // hands all rectangles over in one call that bypasses presentRect, so it needs its own flush.
  if (evenUnchanged) {
    if (grid_.fullRedraw) {
      presentRect(nullptr);
      return;
    }
    for (const KRRect& r : grid_.updateRects) presentRect(&r);
    return;
  }
  flushPipe();
  if (grid_.fullRedraw) {
    const KRRect all{0, 0, int16_t(grid_.screenWidth), int16_t(grid_.screenHeight)};
    KRFlipScreenChanged(&all, 1);
    return;
  }
  // With no update rectangles nothing is presented, though the queue has already been run.
  if (!grid_.updateRects.empty()) KRFlipScreenChanged(grid_.updateRects.data(), int(grid_.updateRects.size()));
}

KRStatus CKRFGraphics::fillUpdateRects(uint16_t colour) {
  // A full redraw takes precedence over the lists. Otherwise filling goes by visibleRects, while
  // presenting goes by updateRects. The first failing fill ends the loop.
  if (grid_.fullRedraw) return fillRect(0, 0, grid_.screenWidth, grid_.screenHeight, colour, kOpaqueFill, 255);
  for (const KRRect& r : grid_.visibleRects) {
    KRStatus st = fillRectRecord(r, colour, kOpaqueFill, 255);
    if (st < 0) return st;
  }
  return kKROk;
}

KRStatus CKRFGraphics::drawImageInUpdateRects(int planeId) {
  if (grid_.fullRedraw) {
    const KRPlane* p = KRGetPlane(planeId, 0);
    if (!p) return kKRErrBadPlane;
    return queuePlane(planeId, 0, 0, p->width, p->height, 0, 0);
  }
  for (const KRRect& r : grid_.visibleRects) {
    // Source and destination are the same point, so the plane acts as a backdrop aligned with the
    // screen's top left corner: a rectangle at 40, 30 shows the plane's pixels from 40, 30.
    KRStatus st = queuePlane(planeId, r.x, r.y, r.width, r.height, r.x, r.y);
    if (st < 0) return st;
  }
  return kKROk;
}

KRStatus CKRFGraphics::copyUpdateRectsToPlane(int planeId, const KRRect& whole) {
  if (!KRGetPlane(planeId, 0)) return kKRErrBadPlane;
  // Must come before the target changes: queued drawing belongs to the old target, and run later
  // it would go into the plane.
  flushPipe();
  KRPlane* previous = KRGetDrawPlane();
  const KRPlane* screen = KRGetScreenPlane();
  KRStatus st = KRDrawToPlane(planeId);
  // Returns before the clip is touched, so there is nothing to put back.
  if (st < 0) return st;
  // The copy goes through the plane-copy clip; lift it for the copy.
  KRRect savedClip;
  const int clipped = KRGetClipRectangle(&savedClip);
  if (clipped) KRClearClipRectangle();
  // The given rectangle matters only for a full redraw; otherwise just the visible rectangles are
  // copied, each to the same place in the plane.
  if (grid_.fullRedraw) {
    KRSpriteDraw(screen, whole.x, whole.y, whole.x, whole.y, whole.width, whole.height);
  } else {
    for (const KRRect& r : grid_.visibleRects) KRSpriteDraw(screen, r.x, r.y, r.x, r.y, r.width, r.height);
  }
  // Puts back the caller's clip and then its draw target, so that later drawing does not go on
  // into the plane.
  if (clipped) KRSetClipRectangle(savedClip);
  if (previous) KRDrawToPlanePtr(previous);
  return kKROk;
}
