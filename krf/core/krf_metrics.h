// The framework's frame metrics: the time between frame steps, which game
// objects read, clamped, to move at a steady speed whatever the frame rate.
// Ticks are hundredths of a second (KRGetTicks).
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFMetrics : public CKRFObject {
 public:
  explicit CKRFMetrics(CKRFObject* parent) : CKRFObject(parent) {
    setType(kKRFTypeMetrics, this);
    reset();
  }
  // Once per frame step.
  void step();
  // Ticks since the previous step, raised to min and then lowered to max.
  uint32_t getFrameTicks(uint32_t min, uint32_t max) const;
  // Seconds since the previous step, clamped the same way.
  uint32_t getFrameSeconds(uint32_t min, uint32_t max) const;
  void resetTicks();
  void resetSeconds();
  void reset();
  static uint32_t getTicks();
  static uint32_t getSeconds();

 private:
  uint32_t previousTick_ = 0;
  uint32_t ticksSince_ = 0;
  uint32_t previousSecond_ = 0;
  uint32_t secondsSince_ = 0;
};
