// The progress display shown while the application starts and stops: a
// count of steps done out of a total. The application adds to the total,
// begins the screen once a screen mode is set, steps it after each service
// and ends it; the program draws the progress.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFLoadScreen : public CKRFObject {
 public:
  explicit CKRFLoadScreen(CKRFObject* parent = nullptr) : CKRFObject(parent) {}

  // Draws the progress; the base draws nothing.
  virtual void draw() {}
  // Prepares the drawing (the screen can be drawn from now on).
  virtual KRStatus begin() { return 0; }
  virtual void end() {}

  // The current step + 1, never past the total, then draw().
  void step();
  // Adds n steps to the total (kept within 0..65535; the current step never
  // stays above it).
  void addTotal(int n);
  uint16_t current() const { return current_; }
  uint16_t total() const { return total_; }
  // current * 100 / total; 100 when the total is 0.
  int percent() const;

 private:
  uint16_t total_ = 0;
  uint16_t current_ = 0;
};
