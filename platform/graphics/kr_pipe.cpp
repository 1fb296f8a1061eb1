// The drawing pipe.
#include "platform/graphics/kr_pipe.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/graphics/kr_blit.h"
#include "platform/graphics/kr_rotation.h"

namespace {

// Copying bytes avoids alignment and aliasing trouble in the raw buffer. put and get must use the
// same type and offset for a field, as nothing in the buffer records either.
template <typename T>
void put(uint8_t* p, uint32_t offset, T value) {
  std::memcpy(p + offset, &value, sizeof(T));
}

template <typename T>
T get(const uint8_t* p, uint32_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof(T));
  return v;
}

// The one pipe that the draw-state hook currently serves, or null. The pointer is not owned.
KRGraphicsPipe* gFollowing = nullptr;

}  // namespace

// A size of 0 still allocates one byte. If allocation fails, size_ becomes 0 and allocate refuses
// every command. A new pipe takes the hook over from whichever pipe had it.
KRGraphicsPipe::KRGraphicsPipe(uint32_t size) : buffer_(new (std::nothrow) uint8_t[size ? size : 1]) {
  size_ = buffer_ ? size : 0;
  setFollowDrawingState(true);
}

// Gives up the hook so that it cannot call into a destroyed pipe. Commands still queued are not
// run here, so flush first if they matter.
KRGraphicsPipe::~KRGraphicsPipe() { setFollowDrawingState(false); }

void KRGraphicsPipe::setFollowDrawingState(bool on) {
  if (on) {
    // The previous pipe loses its flag as well, so that switching it off or destroying it later
    // does not remove the new owner's hook.
    if (gFollowing && gFollowing != this) gFollowing->follows_ = false;
    gFollowing = this;
    follows_ = true;
    KRSetDrawStateHook(&KRGraphicsPipe::stateHook, this);
  } else if (follows_) {
    follows_ = false;
    if (gFollowing == this) {
      gFollowing = nullptr;
      KRSetDrawStateHook(nullptr, nullptr);
    }
  }
}

void KRGraphicsPipe::stateHook(void* user) {
  auto* pipe = static_cast<KRGraphicsPipe*>(user);
  // The flushing_ test matters because drawing a command may itself fire the hook. Commands do not
  // record their target plane, so queued ones go to whatever plane is current when they run.
  if (pipe && !pipe->flushing_ && pipe->position_ > 0) pipe->flush();
}

// Discards queued commands without drawing them.
void KRGraphicsPipe::reset() { position_ = 0; }

// Reserves n bytes at the end of the queue, or returns null. The bytes are not cleared: the caller
// must fill them in, above all the size at offset 4, by which flush finds the next command. The
// pointer holds only until the buffer is reused after a flush.
uint8_t* KRGraphicsPipe::allocate(uint32_t n) {
  if (!buffer_ || n > size_) return nullptr;
  if (size_ - position_ < n) {
    // No flush is started from inside a flush, since restarting at offset 0 would overwrite
    // commands still being walked.
    if (!autoFlush_ || flushing_) return nullptr;
    // This leaves position_ at 0, and n was checked against size_, so the command now fits. With
    // 64 bytes, 40 used and 28 wanted, only 24 are free, so the queue is drawn first.
    flush();
  }
  uint8_t* p = buffer_.get() + position_;
  position_ += n;
  return p;
}

KRStatus KRGraphicsPipe::drawBlob(int blobId, int x, int y, uint16_t flags, int alpha) {
  // An invisible draw is reported as success and takes no room in the queue.
  if (alpha <= 0) return kKROk;
  uint8_t* c = allocate(kKRPipeDrawBlobSize);
  if (!c) return kKRErrFull;
  put<uint32_t>(c, 0, kKRPipeDrawBlob);
  put<uint32_t>(c, 4, kKRPipeDrawBlobSize);
  put<uint32_t>(c, 8, uint32_t(blobId));
  // Bit 0 of the flags is cleared before queuing. Positions are cut to signed 16 bits, so they
  // must lie in -32768..32767, while alpha is capped at 65535.
  put<uint16_t>(c, 12, uint16_t(flags & ~1u));
  put<int16_t>(c, 14, int16_t(x));
  put<int16_t>(c, 16, int16_t(y));
  put<uint16_t>(c, 18, uint16_t(std::min(alpha, 0xFFFF)));
  return kKROk;
}

KRStatus KRGraphicsPipe::drawBlobPtr(const KRBlob* blob, int x, int y, uint16_t flags, int alpha) {
  if (alpha <= 0 || !blob) return kKROk;
  // A command can carry only an id, so this path is taken only if looking the id up gives back
  // this very blob.
  if (KRGetBlob(blob->id) == blob) return drawBlob(blob->id, x, y, flags, alpha);
  // An unregistered blob is drawn at once; earlier commands must go first to keep the drawing
  // order.
  flush();
  KRDrawBlobPtr(blob, x, y, flags, alpha);
  return kKROk;
}

KRStatus KRGraphicsPipe::fillRectangle(uint16_t colour, int x, int y, int width, int height, uint16_t flags,
                                       int alpha) {
  if (alpha <= 0 || width <= 0 || height <= 0) return kKROk;
  uint8_t* c = allocate(kKRPipeFillRectSize);
  if (!c) return kKRErrFull;
  put<uint32_t>(c, 0, kKRPipeFillRect);
  put<uint32_t>(c, 4, kKRPipeFillRectSize);
  // The 16-bit colour is stored as 32 bits, which puts x at offset 12. run depends on this layout.
  put<uint32_t>(c, 8, colour);
  put<int16_t>(c, 12, int16_t(x));
  put<int16_t>(c, 14, int16_t(y));
  put<uint16_t>(c, 16, uint16_t(std::min(width, 0xFFFF)));
  put<uint16_t>(c, 18, uint16_t(std::min(height, 0xFFFF)));
  put<uint16_t>(c, 20, flags);
  put<uint16_t>(c, 22, uint16_t(std::min(alpha, 0xFFFF)));
  return kKROk;
}

KRStatus KRGraphicsPipe::fillRectangleRect(uint16_t colour, const KRRect& r, uint16_t flags, int alpha) {
  return fillRectangle(colour, r.x, r.y, r.width, r.height, flags, alpha);
}

KRStatus KRGraphicsPipe::fillGradientRectangle(uint16_t top, uint16_t bottom, int x, int y, int width, int height,
                                               uint16_t flags, int alpha) {
  if (alpha <= 0 || width <= 0 || height <= 0) return kKROk;
  uint8_t* c = allocate(kKRPipeGradientRectSize);
  if (!c) return kKRErrFull;
  put<uint32_t>(c, 0, kKRPipeGradientRect);
  put<uint32_t>(c, 4, kKRPipeGradientRectSize);
  // Two colour words push the remaining fields 4 bytes further than in a plain fill; otherwise
  // their order is the same, so run decodes both with one base offset.
  put<uint32_t>(c, 8, top);
  put<uint32_t>(c, 12, bottom);
  put<int16_t>(c, 16, int16_t(x));
  put<int16_t>(c, 18, int16_t(y));
  put<uint16_t>(c, 20, uint16_t(std::min(width, 0xFFFF)));
  put<uint16_t>(c, 22, uint16_t(std::min(height, 0xFFFF)));
  put<uint16_t>(c, 24, flags);
  put<uint16_t>(c, 26, uint16_t(std::min(alpha, 0xFFFF)));
  return kKROk;
}

KRStatus KRGraphicsPipe::fillGradientRectangleRect(uint16_t top, uint16_t bottom, const KRRect& r, uint16_t flags,
                                                   int alpha) {
  return fillGradientRectangle(top, bottom, r.x, r.y, r.width, r.height, flags, alpha);
}

KRStatus KRGraphicsPipe::drawPlaneRotated(int planeId, int centreX, int centreY, uint16_t flags, int alpha,
                                          int angle) {
  // An angle outside 0..255 or a missing plane draws nothing and still reports success.
  if (alpha <= 0 || angle < 0 || angle > 255 || !KRGetPlane(planeId, 0)) return kKROk;
  const KRRotationEntry& e = KRGetRotationTable()[angle];
  uint8_t* c = allocate(kKRPipeRotatedPlaneSize);
  if (!c) return kKRErrFull;
  put<uint32_t>(c, 0, kKRPipeRotatedPlane);
  put<uint32_t>(c, 4, kKRPipeRotatedPlaneSize);
  put<uint32_t>(c, 8, uint32_t(KRPlaneIndexFromId(planeId)));
  put<int16_t>(c, 12, int16_t(centreX));
  put<int16_t>(c, 14, int16_t(centreY));
  put<uint16_t>(c, 16, flags);
  put<uint16_t>(c, 18, uint16_t(std::min(alpha, 0xFFFF)));
  put<int16_t>(c, 20, e.sine);
  // The table holds the negated cosine, so it is negated again here; an unrotated plane is then
  // sine 0 and cosine 256.
  put<int16_t>(c, 22, int16_t(-e.negCosine));
  put<int16_t>(c, 24, int16_t(angle));
  put<int16_t>(c, 26, 0);
  return kKROk;
}

KRStatus KRGraphicsPipe::drawPlane(int planeId, int sx, int sy, int dx, int dy, int width, int height, uint16_t last) {
  if (!KRGetPlane(planeId, 0)) return kKROk;
  uint8_t* c = allocate(kKRPipePlaneCopySize);
  if (!c) return kKRErrFull;
  put<uint32_t>(c, 0, kKRPipePlaneCopy);
  put<uint32_t>(c, 4, kKRPipePlaneCopySize);
  // The index is queued, not a pointer, so the plane is looked up again at drawing time and may be
  // gone by then.
  put<uint32_t>(c, 8, uint32_t(KRPlaneIndexFromId(planeId)));
  put<int16_t>(c, 12, int16_t(sx));
  put<int16_t>(c, 14, int16_t(sy));
  put<int16_t>(c, 16, int16_t(dx));
  put<int16_t>(c, 18, int16_t(dy));
  put<int16_t>(c, 20, int16_t(width));
  put<int16_t>(c, 22, int16_t(height));
  put<uint16_t>(c, 24, last);
  put<uint16_t>(c, 26, 0);
  return kKROk;
}

KRStatus KRGraphicsPipe::drawPlaneRect(int planeId, const KRRect& source, int dx, int dy, uint16_t last) {
  return drawPlane(planeId, source.x, source.y, dx, dy, source.width, source.height, last);
}

// Draws one command. size is the command's own claim, already checked by flush to lie within the
// queue; each case also checks that it covers the fields it reads.
void KRGraphicsPipe::run(const uint8_t* c, uint32_t size) {
  const uint32_t opcode = get<uint32_t>(c, 0);
  KRPlane* target = KRGetDrawPlane();
  switch (opcode) {
    case kKRPipeDrawBlob:
      if (size < kKRPipeDrawBlobSize) return;
      KRDrawBlob(int(get<uint32_t>(c, 8)), get<int16_t>(c, 14), get<int16_t>(c, 16), get<uint16_t>(c, 12),
                 get<uint16_t>(c, 18));
      return;
    case kKRPipeFillRect:
    case kKRPipeGradientRect: {
      const bool gradient = opcode == kKRPipeGradientRect;
      if (size < (gradient ? kKRPipeGradientRectSize : kKRPipeFillRectSize) || !target) return;
      const uint32_t base = gradient ? 16 : 12;
      const int x = get<int16_t>(c, base), y = get<int16_t>(c, base + 2);
      const int w = get<uint16_t>(c, base + 4), h = get<uint16_t>(c, base + 6);
      const uint16_t flags = get<uint16_t>(c, base + 8);
      const int alpha = get<uint16_t>(c, base + 10);
      // Clips to the target in int, where 16-bit fields cannot overflow. With x = -10 and w = 50,
      // columns 0 to 39 are filled.
      const int x0 = std::max(x, 0), y0 = std::max(y, 0);
      const int x1 = std::min(x + w, int(target->width)), y1 = std::min(y + h, int(target->height));
      if (x1 <= x0 || y1 <= y0) return;
      if (gradient) {
        KRLLFillGradient16(x0, y0, x1, y1, uint16_t(get<uint32_t>(c, 8)), uint16_t(get<uint32_t>(c, 12)), flags, alpha);
      } else if (target->bitsPerPixel == 32) {
        const uint32_t p = get<uint32_t>(c, 8);
        // Widens RGB565 to 8 bits a channel with full alpha, leaving the low bits zero: 0xCB26
        // becomes 0xFFC86430.
        const uint32_t wide = 0xFF000000u | (((p >> 8) & 0xF8u) << 16) | (((p >> 3) & 0xFCu) << 8) | ((p << 3) & 0xF8u);
        KRLLFillRectAlpha32(x0, y0, x1, y1, wide, flags, alpha);
      } else {
        KRLLFillRectAlpha16(x0, y0, x1, y1, uint16_t(get<uint32_t>(c, 8)), flags, alpha);
      }
      return;
    }
    case kKRPipeRotatedPlane: {
      if (size < kKRPipeRotatedPlaneSize) return;
      const KRPlane* plane = KRGetPlane(int(get<uint32_t>(c, 8)), 0);
      if (!plane) return;  // deleted since it was queued
      const int cx = get<int16_t>(c, 12), cy = get<int16_t>(c, 14);
      const uint16_t flags = get<uint16_t>(c, 16);
      const int alpha = get<uint16_t>(c, 18);
      const int sine = get<int16_t>(c, 20), cosine = get<int16_t>(c, 22), angle = get<int16_t>(c, 24);
      // With no rotation, no flags and full strength (255 and 256 both count), a straight copy
      // centred on the point replaces the rotating path.
      if (sine == 0 && cosine == 256 && (alpha == 255 || alpha == 256) && flags == 0)
        KRSpriteDraw(plane, 0, 0, cx - plane->width / 2, cy - plane->height / 2, plane->width, plane->height);
      else
        KRDrawPlaneRotatedPtr(plane, cx, cy, angle, sine, cosine, alpha, flags);
      return;
    }
    case kKRPipePlaneCopy: {
      if (size < kKRPipePlaneCopySize) return;
      const KRPlane* plane = KRGetPlane(int(get<uint32_t>(c, 8)), 0);
      if (!plane) return;
      KRSpriteDraw(plane, get<int16_t>(c, 12), get<int16_t>(c, 14), get<int16_t>(c, 16), get<int16_t>(c, 18),
                   get<int16_t>(c, 20), get<int16_t>(c, 22));
      return;
    }
    default:
      return;  // unknown commands are skipped by their size
  }
}

void KRGraphicsPipe::flush() {
  // A nested call returns at once, leaving the outer walk to finish.
  if (flushing_ || !buffer_) return;
  flushing_ = true;
  uint32_t at = 0;
  // At least the 8 bytes of opcode and size must remain. position_ is read afresh each time round.
  while (at + 8 <= position_) {
    const uint8_t* c = buffer_.get() + at;
    const uint32_t size = get<uint32_t>(c, 4);
    // A command that claims less than its header or more than what is queued
    // ends the walk: nothing after it can be trusted.
    if (size < 8 || size > position_ - at) break;
    run(c, size);
    at += size;
  }
  flushing_ = false;
  // Empties the queue even when the walk stopped early, so the commands after a bad one are
  // dropped, not retried.
  reset();
}
