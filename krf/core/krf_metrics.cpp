// The framework's frame metrics.
#include "krf/core/krf_metrics.h"

#include "platform/shell/kr_device.h"

namespace {
uint32_t clampTo(uint32_t v, uint32_t min, uint32_t max) {
  if (v < min) v = min;
  // The upper bound is applied last and wins if the two cross: 5 with min 10 and max 8 gives 8.
  if (v > max) v = max;
  return v;
}
}  // namespace

void CKRFMetrics::step() {
  uint32_t now = getTicks();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  ticksSince_ = now - previousTick_;
  previousTick_ = now;
  uint32_t seconds = getSeconds();
  // Counts changes of the whole second, not elapsed time: ticks 199 to 200 give 1, ticks 100 to
  // 199 give 0.
  secondsSince_ = seconds - previousSecond_;
  if (seconds != previousSecond_) previousSecond_ = seconds;
}

uint32_t CKRFMetrics::getFrameTicks(uint32_t min, uint32_t max) const { return clampTo(ticksSince_, min, max); }
uint32_t CKRFMetrics::getFrameSeconds(uint32_t min, uint32_t max) const { return clampTo(secondsSince_, min, max); }

void CKRFMetrics::resetTicks() {
  // Moving the base to now keeps the time before the reset out of the next step.
  previousTick_ = getTicks();
  ticksSince_ = 0;
}

void CKRFMetrics::resetSeconds() {
  previousSecond_ = getSeconds();
  secondsSince_ = 0;
}

void CKRFMetrics::reset() {
  resetTicks();
  resetSeconds();
}

uint32_t CKRFMetrics::getTicks() { return KRGetTicks(); }
uint32_t CKRFMetrics::getSeconds() { return KRGetTicks() / 100; }
