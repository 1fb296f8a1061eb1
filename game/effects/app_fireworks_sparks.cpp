/*
 * Keeps a pool of short-lived points of light moving, and adds their colours into the screen's
 * pixels. init belongs before the first tick or draw, since it finds the application whose screen
 * size, clock and unit conversions they use. addSpark fills the pool; tick ages, moves and fades
 * what is alive and marks the changed boxes dirty; draw turns the survivors into plots, which
 * queue clips and flushPlots adds into the plane in batches. A spark's life is the sole sign that
 * it exists, so setting it to 0 is how tick removes one.
 */
#include "game/effects/app_fireworks_sparks.h"

#include <algorithm>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace {

// Frame ticks as the sparks count them.
constexpr uint32_t kMinTicks = 1, kMaxTicks = 20;
// Sparks live this many pixels inside the screen's edges.
constexpr int kBorder = 4;
// The dirty box around a spark's pixel.
constexpr int kBoxOffset = 4, kBoxSize = 8;
// The shape's top left corner from the spark's pixel.
constexpr int kShapeOffset = 3;

// The channels of an RGB565 colour spread apart so that each has room for
// its carry: blue in bits 0-4, red in 11-15, green in 21-26.
constexpr uint32_t kSpreadMask = 0x07E0F81F;
// Bits 5, 16 and 27, just above the three channels, come out as 0 and can catch a carry when two
// spread colours are added. White, 0xFFFF, spreads to 0x07E0F81F.
uint32_t spread(uint16_t c) { return (uint32_t(c) | uint32_t(c) << 16) & kSpreadMask; }

// The colour of a shape level: 1 a quarter or so, 2 half, 3 the colour.
uint16_t levelColour(uint16_t c, uint8_t level) {
  switch (level) {
    case 1:
      return uint16_t((c & 0xE79D) >> 1);
    case 2:
      // The mask clears the lowest bit of red and of green, which the shift would otherwise push
      // into the top of the channel below. White becomes 0x7BEF: red 15, green 31, blue 15.
      return uint16_t((c & 0xF7DF) >> 1);
    case 3:
      return c;
    default:
      return 0;
  }
}

}  // namespace

CKRFApplication* AppFindApplication(const CKRFObject* object) {
  CKRFObject* app = object ? object->findAncestor(kKRFTypeApplication) : nullptr;
  return app ? static_cast<CKRFApplication*>(app) : KRFGetApplication();
}

int32_t AppScaleUnits(int32_t (*scale)(int32_t), int32_t value) { return scale ? scale(value) : value; }

// Adds the three channels in one sum, then fills a channel with ones where its carry bit shows.
// Red 0xF800 plus 0x0800 sets bit 16, so red is filled again and the result stays 0xF800 instead
// of wrapping to black.
uint16_t AppAddColourSaturated(uint16_t pixel, uint16_t colour) {
  uint32_t s = spread(pixel) + spread(colour);
  if (s & 0x00000020) s |= 0x0000001F;  // blue carried
  if (s & 0x00010000) s |= 0x0000F800;  // red carried
  if (s & 0xF8000000) s |= 0x07E00000;  // green carried
  s &= kSpreadMask;
  return uint16_t(s | s >> 16);
}

// A negative fade darkens. White with a fade of -1 gives red 30, green 61 and blue 30; a channel
// already at 0 stays there.
uint16_t AppFadeColour(uint16_t colour, int fade) {
  int r = std::clamp((colour >> 11) + fade, 0, 31);
  int g = std::clamp(((colour >> 5) & 0x3F) + 2 * fade, 0, 63);
  int b = std::clamp((colour & 0x1F) + fade, 0, 31);
  return uint16_t(r << 11 | g << 5 | b);
}

// clang-format off
const CAppObjectSparks::Shape CAppObjectSparks::kPlus = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 2, 0, 0, 0},
    {0, 0, 2, 3, 2, 0, 0},
    {0, 0, 0, 2, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
const CAppObjectSparks::Shape CAppObjectSparks::kDiamond = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0},
    {0, 0, 2, 3, 2, 0, 0},
    {0, 1, 3, 3, 3, 1, 0},
    {0, 0, 2, 3, 2, 0, 0},
    {0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
const CAppObjectSparks::Shape CAppObjectSparks::kDisc = {
    {0, 0, 1, 1, 1, 0, 0},
    {0, 1, 2, 3, 2, 1, 0},
    {1, 2, 3, 3, 3, 2, 1},
    {1, 3, 3, 3, 3, 3, 1},
    {1, 2, 3, 3, 3, 2, 1},
    {0, 1, 2, 3, 2, 1, 0},
    {0, 0, 1, 1, 1, 0, 0},
};
// clang-format on

CAppObjectSparks::CAppObjectSparks(CKRFObject* parent) : CKRFObject(parent) { setType(kAppTypeSparks, this); }

void CAppObjectSparks::init() {
  application_ = AppFindApplication(this);
  ring_ = 0;
  plotCount_ = 0;
  for (Spark& s : sparks_) s = Spark{};
  const CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  chooseShapes(g ? g->getModeCode() : 0);
}

// The higher threshold is tested first, because a mode that passes it passes the lower one too. A
// code of 0, which init passes without graphics, ends in single pixels.
void CAppObjectSparks::chooseShapes(uint16_t mode) {
  shapesOn_ = 1;
  if (mode >= 74) {
    small_ = &kDiamond;
    large_ = &kDisc;
  } else if (mode >= 67) {
    small_ = &kPlus;
    large_ = &kDiamond;
  } else {
    shapesOn_ = 0;
    small_ = large_ = nullptr;
  }
}

int CAppObjectSparks::pixelX(const Spark& s) const {
  return AppScaleUnits(application_ ? application_->xFromUnits : nullptr, s.x);
}

int CAppObjectSparks::pixelY(const Spark& s) const {
  return AppScaleUnits(application_ ? application_->yFromUnits : nullptr, s.y);
}

void CAppObjectSparks::invalidateBox(const Spark& s) {
  CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  // The box runs from 4 pixels before the spark to 3 after it, so it covers the 3 pixels a shape
  // reaches to either side.
  if (g) g->invalidateRect(pixelX(s) - kBoxOffset, pixelY(s) - kBoxOffset, kBoxSize, kBoxSize);
}

void CAppObjectSparks::addSpark(int32_t x, int32_t y, int32_t vx, int32_t vy, int16_t life, uint16_t colour,
                                int16_t fade, uint8_t shape) {
  Spark& s = sparks_[ring_];
  ring_ = uint16_t((ring_ + 1) % kPoolSize);
  // With the ring full, the oldest slot is taken over even if its spark still lives. Its box must
  // be marked before the fields change, or its last image would stay on the screen.
  if (s.alive()) invalidateBox(s);
  s.x = x;
  s.y = y;
  s.vx = vx;
  s.vy = vy;
  s.life = life;
  s.colour = colour;
  s.fade = fade;
  s.shape = shape;
  invalidateBox(s);
}

int CAppObjectSparks::tick() {
  const CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  const int width = g ? g->getScreenWidth() : 0;
  const int height = g ? g->getScreenHeight() : 0;
  auto toX = application_ ? application_->xToUnits : nullptr;
  auto toY = application_ ? application_->yToUnits : nullptr;
  // The limits are converted to units once, so the loop can compare positions directly. On a
  // screen 240 pixels wide, with no conversion, x lives from 4 to 235.
  const int32_t left = AppScaleUnits(toX, kBorder), right = AppScaleUnits(toX, width - kBorder);
  const int32_t top = AppScaleUnits(toY, kBorder), bottom = AppScaleUnits(toY, height - kBorder);
  const CKRFMetrics* metrics = application_ ? application_->metrics() : nullptr;
  const int dt = int(metrics ? metrics->getFrameTicks(kMinTicks, kMaxTicks) : kMinTicks);
  int alive = 0;
  for (Spark& s : sparks_) {
    if (!s.alive()) continue;
    // Marked before the move, while the position is still that of the last drawing. A spark that
    // dies below needs no second box, as this one already clears it.
    invalidateBox(s);
    s.life = int16_t(std::max(0, s.life - dt));
    if (!s.alive()) continue;
    // Sideways speed runs down to 0 and stops there.
    s.vx = s.vx > 0 ? std::max(0, s.vx - kAppFireworkSideDrag) : std::min(0, s.vx + kAppFireworkSideDrag);
    // The speed changes before the position does, and a positive vy moves the spark down. A vy of
    // -40 becomes -24, so y drops by 24 in this frame.
    s.vy += kAppFireworkGravity;
    s.y += s.vy;
    s.x += s.vx;
    s.colour = AppFadeColour(s.colour, s.fade);
    if (s.x < left || s.x >= right || s.y < top || s.y >= bottom || s.colour == 0) {
      s.life = 0;
      continue;
    }
    invalidateBox(s);
    ++alive;
  }
  return alive;
}

int CAppObjectSparks::liveCount() const {
  return int(std::count_if(std::begin(sparks_), std::end(sparks_), [](const Spark& s) { return s.alive(); }));
}

// ---------------------------------------------------------------------------
// Drawing

void CAppObjectSparks::queue(const KRPlane& plane, int x, int y, uint16_t colour) {
  // Only pixels of the plane are queued: a spark near an edge, or one put
  // there before its first tick, writes nothing beside it.
  if (x < 0 || y < 0 || x >= plane.width || y >= plane.height) return;
  plots_[plotCount_++] = Plot{int16_t(x), int16_t(y), colour};
  // Emptying the buffer as soon as it is full keeps the next write in range. A disc has 37 lit
  // cells, so 1000 of them can need 37000 plots, well over the 10000 held.
  if (plotCount_ >= kMaxPlots) flushPlots(plane);
}

void CAppObjectSparks::plot(const KRPlane& plane, int px, int py, uint16_t colour, uint8_t shape) {
  // This test must come before the shapes are dereferenced, since both pointers are null when
  // shapes are off.
  if (!shapesOn_) {
    queue(plane, px, py, colour);
    return;
  }
  const Shape& grid = shape == kLarge ? *large_ : *small_;
  const uint16_t levels[4] = {0, levelColour(colour, 1), levelColour(colour, 2), colour};
  for (int row = 0; row < kShapeSize; ++row)
    for (int column = 0; column < kShapeSize; ++column) {
      uint8_t level = grid[row][column];
      if (level != 0 && level < 4 && levels[level] != 0)
        queue(plane, px - kShapeOffset + column, py - kShapeOffset + row, levels[level]);
    }
}

void CAppObjectSparks::flushPlots(const KRPlane& plane) {
  uint16_t* pixels = plane.pixels16();
  for (uint16_t i = 0; i < plotCount_; ++i) {
    const Plot& p = plots_[i];
    // The pitch is counted in 16-bit pixels here, not bytes, and queue has already kept x and y
    // within the plane.
    uint16_t& d = pixels[size_t(p.y) * plane.pitch + size_t(p.x)];
    d = AppAddColourSaturated(d, p.colour);
  }
  plotCount_ = 0;
}

void CAppObjectSparks::draw() {
  CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  if (g) g->flip();  // what is queued lands first
  plotCount_ = 0;
  const KRPlane* plane = KRGetDrawPlane();
  if (!plane || plane->bitsPerPixel != 16 || !plane->pixels16() || plane->width <= 0 || plane->height <= 0) return;
  for (const Spark& s : sparks_)
    if (s.alive()) plot(*plane, pixelX(s), pixelY(s), s.colour, s.shape);
  // Writes the last, partly filled batch; queue flushes by itself just when the buffer is full.
  flushPlots(*plane);
}
