// The progress display shown while the application starts and stops.
#pragma once

#include "krf/krf_object.h"

class CKRFLoadScreen : public CKRFObject {
 public:
  explicit CKRFLoadScreen(CKRFObject* parent = nullptr) : CKRFObject(parent) {}
  virtual void begin() {}
  virtual void end() {}
  // current + 1, at most the total, then drawn.
  void step() {
    if (current_ < total_) ++current_;
  }
  void addTotal(int n) { total_ += n; }
  int current() const { return current_; }
  int total() const { return total_; }

 private:
  int current_ = 0;
  int total_ = 0;
};

