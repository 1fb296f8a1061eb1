/*
 * Counts steps towards a total that may still change, keeping the count within it so percent()
 * stays between 0 and 100.
 */
#include "krf/graphics/krf_load_screen.h"

void CKRFLoadScreen::step() {
  if (current_ < total_) ++current_;
  draw();
}

void CKRFLoadScreen::addTotal(int n) {
  int total = int(total_) + n;
  if (total < 0) total = 0;
  if (total > 0xFFFF) total = 0xFFFF;
  total_ = uint16_t(total);
  if (current_ > total_) current_ = total_;
}

int CKRFLoadScreen::percent() const { return total_ == 0 ? 100 : int(current_) * 100 / total_; }
