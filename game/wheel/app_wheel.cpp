// The wheel model's shared part: the mapping table and the renderer.
#include "game/wheel/app_wheel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace {
// The table entry that no row has reached yet: outside the disc.
constexpr int32_t kOutside = -16;
}  // namespace

CAppWheel::CAppWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry)
    : CKRFObject(parent), graphics_(graphics) {
  windowY_ = geometry.windowY;
  windowWidth_ = int16_t(std::max<int>(geometry.windowWidth, 0) & ~1);
  windowHeight_ = int16_t(std::max<int>(geometry.windowHeight, 0));
  centreY_ = geometry.centreY;
  size_t pairs = size_t(windowWidth_) * size_t(windowHeight_);
  table_ = new (std::nothrow) int32_t[pairs * 2 + 2];
  if (table_)
    for (size_t i = 0; i < pairs; ++i) {
      table_[2 * i] = 0;
      table_[2 * i + 1] = kOutside;
    }
}

CAppWheel::~CAppWheel() { delete[] table_; }

int CAppWheel::stripHeight() const {
  int r = stripRadius_;
  int shown = r - centreY_ + windowHeight_ + windowY_ + 1;
  return std::max(0, std::min(r, shown));
}

const int32_t* CAppWheel::mappingAt(int column, int row) const {
  if (!table_ || column < 0 || row < 0 || column >= windowWidth_ || row >= windowHeight_) return nullptr;
  return table_ + (size_t(row) * windowWidth_ + column) * 2;
}

uint8_t CAppWheel::specialFlag(int code) const { return code >= 1 && code <= 5 ? flags_[code - 1] : 0; }

void CAppWheel::setSpecialFlag(int code, uint8_t on) {
  if (code >= 1 && code <= 5) flags_[code - 1] = on ? 1 : 0;
}

void CAppWheel::mapRow(int32_t rim16, int32_t hNum, int32_t hDen) {
  if (!table_ || rowsDone_ >= windowHeight_) return;
  int32_t* row = table_ + size_t(rowsDone_) * windowWidth_ * 2;
  const int64_t dy = int64_t(windowY_ - centreY_ + rowsDone_) * 16;
  const int half = windowWidth_ / 2;
  const int64_t sw16 = stripWidth16_;
  for (int j = half; j >= 0; --j) {
    int64_t h = int64_t(half - j) * 16;
    if (hDen != 0) h = h * hNum / hDen;
    int32_t* entry = row + size_t(j) * 2;
    int mirrorIndex = windowWidth_ - 1 - j;
    int32_t* mirror = mirrorIndex >= 0 && mirrorIndex < windowWidth_ ? row + size_t(mirrorIndex) * 2 : nullptr;
    if (j >= windowWidth_) entry = nullptr;  // a window of width 0
    if (h == 0 && dy == 0) {
      if (entry) entry[0] = 0, entry[1] = rim16;
      if (mirror) mirror[0] = 0, mirror[1] = rim16;
      continue;
    }
    double hd = double(h), dyd = double(dy);
    int32_t d = int32_t(std::sqrt(hd * hd + dyd * dyd));
    int32_t a = int32_t((std::atan2(hd, dyd) + 3.14159265) * 2048.0 * 0.15915494327375637);
    a %= 2048;
    if (a < 0) a += 2048;
    if (entry) {
      entry[0] = int32_t(int64_t(a) * sw16 / 2048);
      entry[1] = rim16 - d;
    }
    if (mirror) {
      mirror[0] = int32_t(int64_t((2048 - a) % 2048) * sw16 / 2048);
      mirror[1] = rim16 - d;
    }
  }
  ++rowsDone_;
}

void CAppWheel::mapRows(int finish, int32_t rim16, int32_t hNum, int32_t hDen) {
  if (!table_) return;
  do mapRow(rim16, hNum, hDen);
  while (finish && rowsDone_ < windowHeight_);
}

bool CAppWheel::beginStrip(int stripPlane) {
  if (graphics_) graphics_->flip();
  stripChanged();
  if (KRGetPlane(stripPlane)) KRDeletePlane(stripPlane);
  int width = stripWidth(), height = stripHeight();
  if (width <= 0 || height <= 0) return false;
  if (KRCreatePlane(stripPlane, width, height, 0) < 0) return false;
  if (graphics_) return graphics_->drawToPlane(stripPlane) == 0;
  return KRDrawToPlane(stripPlane) == 0;
}

void CAppWheel::endStrip() {
  if (graphics_) {
    graphics_->flip();
    graphics_->drawToScreen();
    graphics_->invalidateAll();
  } else {
    KRDrawToScreen();
  }
}

void CAppWheel::stripChanged() {
  ++stripVersion_;
  kept_.valid = false;
}

KRStatus CAppWheel::renderStrip(int stripPlane, const KRRect& destination, int angle) {
  if (graphics_) graphics_->flip();
  lastRenderReused_ = false;
  const KRPlane* strip = KRGetPlane(stripPlane);
  KRPlane* target = KRGetDrawPlane();
  if (!strip || !strip->pixels16() || strip->bitsPerPixel != 16 || !target || !target->pixels16() ||
      target->bitsPerPixel != 16)
    return kKRErrGeneral;
  if (!table_ || stripWidth16_ <= 0 || strip->width <= 0 || strip->height <= 0) return 0;

  // A wheel that does not turn shows the same picture frame after frame,
  // and a slowing one the same angle for several: a render at most a step
  // from the one before keeps what it writes, and a render with everything
  // as the kept one puts that down again. A wheel turning fast is only
  // sampled.
  const RenderKey key{stripVersion_,    strip->pixels16(), rowsDone_,      angle & 255,   destination.x,
                      destination.y,    destination.width, target->width, target->height, target->pitch};
  if (kept_.valid && kept_.key == key) {
    replay(*target, destination);
    lastRenderReused_ = true;
    return 0;
  }
  RenderKey near = lastKey_;
  const int step = (key.angle - near.angle) & 255;
  near.angle = key.angle;
  const bool keep = near == key && (step <= 1 || step == 255);
  lastKey_ = key;
  kept_.valid = false;
  if (keep) {
    kept_.key = key;
    kept_.runs.clear();
    kept_.colours.clear();
    kept_.rim.clear();
  }
  sampleStrip(*strip, *target, destination, angle, keep ? &kept_ : nullptr);
  kept_.valid = keep;
  return 0;
}

bool CAppWheel::packTable() {
  // Strip x below 65536 sixteenths; strip y at most 32767, and whatever
  // lies further out than -16 is outside all the same.
  if (stripWidth16_ > 0xFFFF || stripRadius_ * 16 > 0x7FFF) return false;
  const size_t width = size_t(windowWidth_);
  if (packed_.size() != width * size_t(windowHeight_)) {
    packed_.assign(width * size_t(windowHeight_), 0);
    packedRows_ = 0;
  }
  for (; packedRows_ < rowsDone_; ++packedRows_) {
    const int32_t* pair = table_ + size_t(packedRows_) * width * 2;
    uint32_t* out = packed_.data() + size_t(packedRows_) * width;
    for (size_t j = 0; j < width; ++j, pair += 2) {
      const int32_t v = std::clamp<int32_t>(pair[1], kOutside, 0x7FFF);
      out[j] = uint32_t(pair[0] & 0xFFFF) | (uint32_t(uint16_t(int16_t(v))) << 16);
    }
  }
  return true;
}

void CAppWheel::replay(KRPlane& target, const KRRect& destination) const {
  uint16_t* dp = target.pixels16();
  const size_t dpitch = target.pitch;
  for (const Run& run : kept_.runs)
    std::copy_n(kept_.colours.data() + run.colours, run.count,
                dp + size_t(destination.y + run.row) * dpitch + destination.x + run.first);
  for (const RimPixel& p : kept_.rim) {
    uint16_t& d = dp[size_t(destination.y + p.row) * dpitch + destination.x + p.column];
    d = AppWheelMix(d, p.colour, p.weight);
  }
}

void CAppWheel::sampleStrip(const KRPlane& strip, KRPlane& target, const KRRect& destination, int angle,
                            KeptPicture* keep) {
  const int sw16 = stripWidth16_;
  const int stripW = strip.width, stripH = strip.height;
  const uint16_t* sp = strip.pixels16();
  const size_t spitch = strip.pitch;
  const int32_t offset = int32_t(int64_t(angle & 255) * sw16 / 256);
  // The second row of the strip, which smooths the rim.
  const uint16_t* rimRow = sp + (stripH > 1 ? spitch : 0);

  // Only the window's columns and rows that land inside the drawing plane.
  int firstColumn = std::max(0, -int(destination.x));
  int lastColumn = std::min<int>(std::min<int>(destination.width, windowWidth_), target.width - destination.x);
  int firstRow = std::max(0, -int(destination.y));
  int lastRow = std::min<int>(windowHeight_, target.height - destination.y);
  uint16_t* dp = target.pixels16();
  const size_t dpitch = target.pitch;

  // The table in half the memory where its values fit 16 bits each.
  const bool packed = packTable();
  // Down the window a band of columns at a time: the strip points a band
  // sees lie close together, so they stay in the cache from row to row.
  constexpr int kBand = 32;
  for (int bandStart = firstColumn; bandStart < lastColumn; bandStart += kBand) {
  const int bandEnd = std::min(lastColumn, bandStart + kBand);
  for (int row = firstRow; row < lastRow; ++row) {
    const int32_t* pair = table_ + (size_t(row) * windowWidth_ + bandStart) * 2;
    const uint32_t* packed = packed ? packed_.data() + size_t(row) * windowWidth_ + bandStart : nullptr;
    uint16_t* out = dp + size_t(destination.y + row) * dpitch + destination.x;
    Run* run = nullptr;
    for (int column = bandStart; column < bandEnd; ++column, pair += 2) {
      int32_t v, u0;
      if (packed) {
        const uint32_t e = *packed++;
        v = int32_t(e) >> 16;
        u0 = int32_t(e & 0xFFFF);
      } else {
        v = pair[1];
        u0 = pair[0];
      }
      if (v < -15) {
        run = nullptr;
        continue;
      }
      // Table columns lie in 0 .. strip width and so does the offset: one
      // wrap at most.
      int32_t u = u0 + offset;
      if (u >= sw16) u -= sw16;
      int c = u >> 4;
      if (c >= stripW) c = stripW - 1;
      int c1 = c + 1 >= stripW ? 0 : c + 1;
      uint32_t fx = uint32_t(u & 15) * 2;
      int r = v >> 4;
      uint32_t fy = uint32_t(v & 15) * 2;
      if (r < 0) {
        uint16_t a = rimRow[c], b = rimRow[c1];
        uint16_t rim = a == b ? a : AppWheelMix(a, b, fx);
        uint16_t& d = out[column];
        d = AppWheelMix(d, rim, fy);
        if (keep) {
          keep->rim.push_back(RimPixel{uint16_t(row), uint16_t(column), rim, uint8_t(fy)});
          run = nullptr;
        }
        continue;
      }
      if (r >= stripH) r = stripH - 1;  // the disc's centre lies past the strip
      const uint16_t* top = sp + size_t(r) * spitch;
      uint16_t p00 = top[c], p10 = top[c1], p01 = 0, p11 = 0;
      if (r + 1 < stripH) {
        p01 = top[spitch + c];
        p11 = top[spitch + c1];
      }
      uint16_t value;
      if (p00 == p10 && p00 == p01 && p00 == p11) {
        value = p00;
      } else {
        // The two rows mixed across, then down, all in the spread form.
        const uint32_t upper = AppWheelMixSpread(AppWheelSpread(p00), AppWheelSpread(p10), fx);
        const uint32_t lower = AppWheelMixSpread(AppWheelSpread(p01), AppWheelSpread(p11), fx);
        value = AppWheelFold(AppWheelMixSpread(upper, lower, fy));
      }
      out[column] = value;
      if (keep) {
        if (!run) {
          keep->runs.push_back(Run{uint16_t(row), uint16_t(column), 0, uint32_t(keep->colours.size())});
          run = &keep->runs.back();
        }
        ++run->count;
        keep->colours.push_back(value);
      }
    }
  }
  }
}
