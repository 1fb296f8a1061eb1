// The loading panel (form 1341): a framed panel with the stop's name and a
// progress bar, drawn at once on every step while the game screen is built
// inside one frame step.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CAppApplication;

class CAppLoadingForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1341;
  static constexpr uint16_t kText = 20, kStopName = 21;
  // Panel tiles: corners (top left, top right, bottom left, bottom right),
  // then the top, bottom, left and right edges; the bar empty and full.
  static constexpr uint16_t kCornerTopLeft = 3372, kEdgeTop = 3376, kEdgeBottom = 3377, kEdgeLeft = 3378,
                            kEdgeRight = 3379;
  static constexpr uint16_t kBarEmpty = 519, kBarFull = 520;

  CAppLoadingForm();
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int drawBackground() override;
  int drawForeground() override;

  void addSteps(uint16_t n) { total_ = uint16_t(total_ + n); }
  // One more step done (held at the total); the panel is drawn at once.
  void stepProgress();
  uint16_t totalSteps() const { return total_; }
  uint16_t stepsDone() const { return done_; }
  // 0 to 100; a total of 0 counts as done.
  int percent() const;
  KRRect panelRect() const;

 private:
  CAppApplication* app_ = nullptr;
  uint16_t total_ = 0;
  uint16_t done_ = 0;
};
