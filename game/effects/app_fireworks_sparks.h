// The fireworks' sparks: a fixed ring of 1000 that never allocates, moved
// each frame and drawn by adding their colour, saturating per channel,
// straight into the drawing plane. A spark is a single pixel or a small
// 7 by 7 shape of three brightness levels, chosen by the screen mode.
//
// Positions and speeds are in the application's logical units; each spark
// marks the 8 by 8 box around its pixel dirty where it was and where it
// goes, so only those cells are redrawn.
#pragma once

#include <cstdint>

#include "krf/core/krf_object.h"

class CKRFApplication;
struct KRPlane;

inline constexpr uint16_t kAppTypeFireworks = 4098;
inline constexpr uint16_t kAppTypeFirework = 4099;
inline constexpr uint16_t kAppTypeSparks = 4100;
// Units a frame every particle's falling speed gains, and its sideways speed
// loses.
inline constexpr int32_t kAppFireworkGravity = 16;
inline constexpr int32_t kAppFireworkSideDrag = 2;

// The application above the object (or the framework's one).
CKRFApplication* AppFindApplication(const CKRFObject* object);
// Pixels to units or back by one of the application's conversions; the
// value as it is when there is none.
int32_t AppScaleUnits(int32_t (*scale)(int32_t), int32_t value);

// pixel + colour in RGB565, each channel saturating at its full value.
uint16_t AppAddColourSaturated(uint16_t pixel, uint16_t colour);
// Each channel of the colour moved by `fade` (green, being twice as fine,
// by 2 x fade) and kept within its range.
uint16_t AppFadeColour(uint16_t colour, int fade);

class CAppObjectSparks : public CKRFObject {
 public:
  static constexpr int kPoolSize = 1000;
  static constexpr int kMaxPlots = 10000;
  static constexpr int kShapeSize = 7;
  // Shape flags.
  enum : uint8_t { kSmall = 0, kLarge = 1 };
  // A grid of levels: 0 nothing, 1 dim, 2 half, 3 full.
  using Shape = uint8_t[kShapeSize][kShapeSize];
  static const Shape kPlus;
  static const Shape kDiamond;
  static const Shape kDisc;

  struct Spark {
    int32_t x = 0;
    int32_t y = 0;
    int32_t vx = 0;
    int32_t vy = 0;
    int16_t life = 0;  // ticks; 0 or less is dead
    int16_t fade = 0;
    uint16_t colour = 0;
    uint8_t shape = kSmall;
    bool alive() const { return life > 0; }
  };

  explicit CAppObjectSparks(CKRFObject* parent);

  // Empties the pool and picks the shapes for the screen mode: the 480 and
  // 800 pixel modes draw diamonds and discs, the 240 and 320 pixel modes
  // pluses and diamonds, older modes single pixels.
  void init();
  // The shapes init picks for a screen mode code.
  void chooseShapes(uint16_t modeCode);
  // Puts the spark in the next slot of the ring, alive or not.
  void addSpark(int32_t x, int32_t y, int32_t vx, int32_t vy, int16_t life, uint16_t colour, int16_t fade,
                uint8_t shape);
  // One frame: every live spark ages, slows sideways, falls, fades, and dies
  // when it leaves the screen (less a 4 pixel border) or goes black. The
  // number still alive.
  int tick();
  // Flushes the drawing pipe and adds every live spark into the drawing
  // plane; nothing falls outside the plane.
  void draw();

  const Spark& spark(int slot) const { return sparks_[slot]; }
  uint16_t ringIndex() const { return ring_; }
  bool shapesEnabled() const { return shapesOn_ != 0; }
  const Shape* smallShape() const { return small_; }
  const Shape* largeShape() const { return large_; }
  int liveCount() const;

 private:
  struct Plot {
    int16_t x;
    int16_t y;
    uint16_t colour;
  };
  // The spark's pixel.
  int pixelX(const Spark& s) const;
  int pixelY(const Spark& s) const;
  void invalidateBox(const Spark& s);
  void plot(const KRPlane& plane, int px, int py, uint16_t colour, uint8_t shape);
  void queue(const KRPlane& plane, int x, int y, uint16_t colour);
  void flushPlots(const KRPlane& plane);

  CKRFApplication* application_ = nullptr;
  uint16_t ring_ = 0;
  Spark sparks_[kPoolSize];
  uint16_t plotCount_ = 0;
  Plot plots_[kMaxPlots];
  uint8_t shapesOn_ = 0;
  const Shape* small_ = nullptr;
  const Shape* large_ = nullptr;
};
