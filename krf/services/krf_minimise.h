// The on-screen close button. The game places it and supplies its drawing;
// a pen lifted on it quits the program.
#pragma once

#include <cstdint>

#include "krf/core/krf_object.h"

class CKRFGraphics;

class CKRFMinimise : public CKRFObject {
 public:
  // Takes the graphics facade of its parent application.
  explicit CKRFMinimise(CKRFObject* parent = nullptr);

  // Pen kinds 1 down and 0 up; the rectangle includes its far edges. 1 when
  // the pen was for the button, 2 otherwise.
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  // The game's drawing; nothing here.
  virtual void draw() {}

  void setRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
  }
  bool pressed() const { return pressed_ != 0; }
  uint16_t x() const { return x_; }
  uint16_t y() const { return y_; }
  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }

 protected:
  bool contains(int x, int y) const;
  void invalidate();

  CKRFGraphics* graphics_ = nullptr;
  uint8_t pressed_ = 0;
  uint16_t x_ = 0;
  uint16_t y_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
};
