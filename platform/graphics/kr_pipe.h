// The drawing pipe: sprites, fills, rotated planes, plane copies and
// gradients queued as commands in one buffer and run in order against the
// current drawing plane when the pipe is flushed.
//
// Queued commands hold blob ids and plane table indices, never pointers, so a
// sprite set or plane freed before the flush makes its command draw nothing
// rather than read freed memory. A pipe that follows the drawing state (the
// default) flushes itself before the drawing plane or the clip changes and
// before drawing done at once, so queued and immediate drawing land in order.
#pragma once

#include <cstdint>
#include <memory>

#include "host/kr_types.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"

// Command opcodes and sizes (a header {u32 opcode, u32 size} and its payload,
// native byte order).
enum : uint32_t {
  kKRPipeDrawBlob = 1,       // 20: id u32, flags u16, x i16, y i16, alpha u16
  kKRPipeFillRect = 2,       // 24: colour u32, x, y i16, width, height u16, flags u16, alpha u16
  kKRPipeRotatedPlane = 3,   // 28: plane index u32, cx, cy i16, flags u16, alpha u16, sine, cosine, angle i16
  kKRPipePlaneCopy = 4,      // 28: plane index u32, sx, sy, dx, dy, width, height i16, last u16
  kKRPipeGradientRect = 5,   // 28: top u32, bottom u32, x, y i16, width, height u16, flags u16, alpha u16
};
enum : uint32_t {
  kKRPipeDrawBlobSize = 20,
  kKRPipeFillRectSize = 24,
  kKRPipeRotatedPlaneSize = 28,
  kKRPipePlaneCopySize = 28,
  kKRPipeGradientRectSize = 28,
};

// Flags of rotated planes.
enum : uint16_t { kKRRotateIgnoreMask = 0x8000, kKRRotateAdditive = 0x4000 };

class KRGraphicsPipe {
 public:
  explicit KRGraphicsPipe(uint32_t size = 8192);
  ~KRGraphicsPipe();
  KRGraphicsPipe(const KRGraphicsPipe&) = delete;
  KRGraphicsPipe& operator=(const KRGraphicsPipe&) = delete;

  void reset();
  // Reserves n bytes at the write position; when fewer are free, flushes
  // first if auto-flush is on, else answers null (also for n past the size).
  uint8_t* allocate(uint32_t n);

  KRStatus drawBlob(int blobId, int x, int y, uint16_t flags, int alpha);
  // A blob given by its record: queued by its id when the map entry of that
  // id is this blob; otherwise (a blob outside the map) the pipe is flushed
  // and the blob drawn at once, in order.
  KRStatus drawBlobPtr(const KRBlob* blob, int x, int y, uint16_t flags, int alpha);
  KRStatus fillRectangle(uint16_t colour, int x, int y, int width, int height, uint16_t flags, int alpha);
  KRStatus fillRectangleRect(uint16_t colour, const KRRect& r, uint16_t flags, int alpha);
  KRStatus fillGradientRectangle(uint16_t top, uint16_t bottom, int x, int y, int width, int height, uint16_t flags,
                                 int alpha);
  KRStatus fillGradientRectangleRect(uint16_t top, uint16_t bottom, const KRRect& r, uint16_t flags, int alpha);
  KRStatus drawPlaneRotated(int planeId, int centreX, int centreY, uint16_t flags, int alpha, int angle);
  KRStatus drawPlane(int planeId, int sx, int sy, int dx, int dy, int width, int height, uint16_t last = 0);
  KRStatus drawPlaneRect(int planeId, const KRRect& source, int dx, int dy, uint16_t last = 0);

  // Runs every queued command in order, then resets.
  void flush();

  void setAutoFlush(bool on) { autoFlush_ = on; }
  bool autoFlush() const { return autoFlush_; }
  // Whether the pipe flushes itself on drawing-state changes (default on; the
  // pipe made last is the one that follows the state).
  void setFollowDrawingState(bool on);

  uint32_t size() const { return size_; }
  uint32_t used() const { return position_; }
  uint32_t freeBytes() const { return size_ - position_; }
  const uint8_t* buffer() const { return buffer_.get(); }

 private:
  static void stateHook(void* user);
  void run(const uint8_t* command, uint32_t size);

  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
  bool autoFlush_ = true;
  bool flushing_ = false;
  bool follows_ = false;
};

// Draws a plane rotated about (centreX, centreY) on the 16-bit drawing plane
// at once (sine and cosine x 256; flags 0x8000 ignore the mask, 0x4000
// additive): -3 for a null plane or no drawing plane, -1 when the drawing
// plane has no pixels, else 0.
KRStatus KRDrawPlaneRotatedPtr(const KRPlane* plane, int centreX, int centreY, int angle, int sine, int cosine,
                               int alpha, uint16_t flags);
// The same by plane id with the table's sine and cosine of the angle; an id
// carrying 0x4000 ignores the mask.
KRStatus KRDrawPlaneRotated(int planeId, int centreX, int centreY, int angle, int alpha, int additive);
