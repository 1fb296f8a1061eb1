// The prize wheel model: a strip plane holding the wedges unrolled (x along
// the circumference, y from the rim inward), a mapping table giving for each
// pixel of the wheel's screen window the strip point seen there (in 1/16
// pixel), and a renderer that samples the strip through the table with
// bilinear filtering straight into the drawing plane at any of 256 angles.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFGraphics;
struct KRPlane;

// Where a wheel sits on the screen and how large it is. The window's x is 0;
// its width is rounded down to even by the model.
struct AppWheelGeometry {
  int16_t windowY = 0;
  int16_t windowWidth = 0;
  int16_t windowHeight = 0;
  int16_t centreY = 0;
  // The radius of the big wheel; the horizontal radius of the small one.
  int16_t radius = 0;
  // The big wheel's strip width in pixels (the small wheel's follows from
  // its vertical radius).
  int16_t stripWidth = 0;
  // The small wheel's vertical radius and the rows of its rim that show the
  // wedge colours.
  int16_t verticalRadius = 0;
  int16_t rimRows = 0;
};

class CAppWheel : public CKRFObject {
 public:
  // Allocates the mapping table (every entry outside the disc until its row
  // is mapped); status() tells whether that worked.
  CAppWheel(CKRFObject* parent, CKRFGraphics* graphics, const AppWheelGeometry& geometry);
  ~CAppWheel() override;

  // The next row of the mapping table; with finish set, all remaining rows.
  virtual void prepareMapping(int finish) = 0;
  // Records the layout and repaints the strip (the plane argument is not
  // used: each kind has its own plane).
  virtual int buildStrip(int plane, int layout) {
    (void)plane;
    (void)layout;
    return 0;
  }
  // Draws the wheel at the angle (0-255) with the window's rows from the
  // rectangle's top left; 0, or -1 without the strip or the drawing plane.
  virtual KRStatus render(int plane, const KRRect& destination, int angle) = 0;
  // Paints the plain picture of wedge k over it in the strip.
  virtual void replaceWedge(int k) { (void)k; }
  virtual uint32_t wedgeValueAt(int angle, int nudge) {
    (void)angle;
    (void)nudge;
    return 0;
  }

  // 0, or -9 when the mapping table could not be had.
  KRStatus status() const { return table_ ? 0 : kKRErrNoMemory; }
  bool mappingDone() const { return rowsDone_ >= windowHeight_; }
  uint16_t rowsDone() const { return rowsDone_; }
  int16_t windowY() const { return windowY_; }
  int16_t windowWidth() const { return windowWidth_; }
  int16_t windowHeight() const { return windowHeight_; }
  int16_t centreY() const { return centreY_; }
  uint16_t layout() const { return layout_; }
  int32_t stripWidth16() const { return stripWidth16_; }
  int32_t radius16() const { return radius16_; }
  // The strip's pixel width and height.
  int stripWidth() const { return stripWidth16_ / 16; }
  int stripHeight() const;
  // The pair (strip x, strip y) of a window pixel; null outside the window.
  const int32_t* mappingAt(int column, int row) const;

  // Availability of the specials 1 to 5 (set: still on the wheel).
  uint8_t specialFlag(int code) const;
  void setSpecialFlag(int code, uint8_t on);

  // Counts the changes of the strip's picture: whoever shows the wheel
  // draws it anew when the count moves on.
  uint32_t stripVersion() const { return stripVersion_; }
  // Whether the last render put down a kept picture instead of sampling the
  // strip anew (everything as when it was kept).
  bool lastRenderReused() const { return lastRenderReused_; }

 protected:
  // Maps row rowsDone_ of the window: h (the distance from the centre
  // column, in 1/16 pixel) is scaled by hNum / hDen before use and the strip
  // y is rim16 minus the distance from the centre.
  void mapRow(int32_t rim16, int32_t hNum, int32_t hDen);
  void mapRows(int finish, int32_t rim16, int32_t hNum, int32_t hDen);
  // Samples strip plane stripPlane through the table into the drawing plane.
  KRStatus renderStrip(int stripPlane, const KRRect& destination, int angle);
  // Makes the strip plane anew at the strip's size and makes it the drawing
  // target; false when it could not be made (the target is then the screen).
  bool beginStrip(int stripPlane);
  void endStrip();
  // The strip's picture changed (its kept renders are stale).
  void stripChanged();

  CKRFGraphics* graphics_ = nullptr;
  uint16_t rowsDone_ = 0;
  int32_t* table_ = nullptr;
  int16_t windowY_ = 0;
  int16_t windowWidth_ = 0;
  int16_t windowHeight_ = 0;
  int16_t centreY_ = 0;
  uint16_t layout_ = 0;
  uint8_t flags_[5] = {1, 1, 1, 1, 1};
  int32_t stripWidth16_ = 0;
  int32_t radius16_ = 0;
  // The radius the strip's height is measured against.
  int32_t stripRadius_ = 0;

 private:
  // What a render's picture follows from: two renders with equal keys put
  // down the same pixels (the rim's blends over what lies below).
  struct RenderKey {
    uint32_t stripVersion = 0;
    const uint16_t* strip = nullptr;
    uint16_t rowsDone = 0;
    int angle = -1;
    int16_t x = 0, y = 0, width = 0;
    int16_t targetWidth = 0, targetHeight = 0;
    uint16_t targetPitch = 0;
    bool operator==(const RenderKey&) const = default;
  };
  // The picture of a render: runs of opaque pixels (a window row, its first
  // column, how many, where their colours start) and the rim's pixels that
  // blend over the drawing plane.
  struct Run {
    uint16_t row, first, count;
    uint32_t colours;
  };
  struct RimPixel {
    uint16_t row, column, colour;
    uint8_t weight;
  };
  struct KeptPicture {
    bool valid = false;
    RenderKey key;
    std::vector<Run> runs;
    std::vector<uint16_t> colours;
    std::vector<RimPixel> rim;
  };
  // Samples the strip through the table into the target; with a picture
  // given, also records what it wrote there.
  void sampleStrip(const KRPlane& strip, KRPlane& target, const KRRect& destination, int angle, KeptPicture* keep);
  // Brings the packed table up to the rows mapped: each pair as one word,
  // strip x in the low half, strip y in the high; false when the values do
  // not fit (the pairs are read then).
  bool packTable();
  // Puts the kept picture down again.
  void replay(KRPlane& target, const KRRect& destination) const;

  uint32_t stripVersion_ = 0;
  std::vector<uint32_t> packed_;
  uint16_t packedRows_ = 0;
  RenderKey lastKey_;
  KeptPicture kept_;
  bool lastRenderReused_ = false;
};

// The spread form of an RGB565 colour (green moved to the upper half, so
// that each channel has room to be weighted), and back. Folding a mix of
// spread colours and spreading it again gives the mix itself.
inline uint32_t AppWheelSpread(uint16_t c) { return (uint32_t(c) | (uint32_t(c) << 16)) & 0x07E0F81Fu; }
inline uint16_t AppWheelFold(uint32_t s) { return uint16_t(s | (s >> 16)); }
// A mix of two spread colours by a weight out of 32.
inline uint32_t AppWheelMixSpread(uint32_t sa, uint32_t sb, uint32_t weight) {
  return (sa + (((sb - sa) * weight) >> 5)) & 0x07E0F81Fu;
}
// A mix of two RGB565 colours by a weight out of 32, done in the spread form.
inline uint16_t AppWheelMix(uint16_t a, uint16_t b, uint32_t weight) {
  return AppWheelFold(AppWheelMixSpread(AppWheelSpread(a), AppWheelSpread(b), weight));
}
