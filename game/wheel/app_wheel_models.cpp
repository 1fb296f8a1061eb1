// The application's wheel models.
#include "game/wheel/app_wheel_models.h"

#include <new>

#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_small.h"
#include "krf/core/krf_application.h"
#include "layout/app_layout_index.h"

namespace {
// Points at the caller's struct, not at a copy, so that struct must stay in place until
// AppWheelModelsStop.
AppWheelModels* gCurrent = nullptr;

// Both wheels' window: the screen's width from the wheel window's top down.
AppWheelGeometry windowOf(const KRFLayoutTable& layout) {
  AppWheelGeometry g;
  g.windowY = layout.values[applayout::kWheelWindowY];
  g.windowWidth = layout.values[applayout::kLogicalWidth];
  g.windowHeight = layout.values[applayout::kWheelWindowHeight];
  return g;
}
}  // namespace

AppWheelGeometry AppBigWheelGeometry(const KRFLayoutTable& layout) {
  const int16_t* v = layout.values;
  AppWheelGeometry g = windowOf(layout);
  g.radius = v[applayout::kBigWheelRadius];
  g.stripWidth = v[applayout::kBigWheelStripWidth];
  // The centre lies one radius below the wheel's top edge: top 10, window 100 and radius 200 give
  // 310.
  g.centreY =
      int16_t(v[applayout::kBigWheelTopBelowWindow] + v[applayout::kWheelWindowY] + v[applayout::kBigWheelRadius]);
  return g;
}

AppWheelGeometry AppSmallWheelGeometry(const KRFLayoutTable& layout) {
  const int16_t* v = layout.values;
  AppWheelGeometry g = windowOf(layout);
  g.radius = int16_t(v[applayout::kSmallWheelWidth] / 2);
  // A tenth of the width is a fifth of the horizontal radius: width 200 gives radii 100 and 20,
  // the flat ellipse of the low view.
  g.verticalRadius = int16_t(v[applayout::kSmallWheelWidth] / 10);
  g.rimRows = v[applayout::kSmallWheelRimRows];
  g.centreY = int16_t(v[applayout::kSmallWheelCentreBelowWindow] + v[applayout::kWheelWindowY]);
  return g;
}

KRStatus AppWheelModelsStart(CKRFApplication* application, AppWheelModels* models) {
  if (!models) return kKRErrMissingService;
  // Emptied before the other checks, so that each later failure leaves null pointers. Models
  // already in the pair are overwritten and not deleted; stop a started pair before starting it
  // again.
  models->big = nullptr;
  models->small = nullptr;
  if (!application || !application->graphics() || !gKRFLayoutTable) return kKRErrMissingService;
  const KRFLayoutTable& layout = *gKRFLayoutTable;
  auto* big = new (std::nothrow) CAppBigWheel(application, application->graphics(), AppBigWheelGeometry(layout));
  auto* small =
      new (std::nothrow) CAppSmallWheel(application, application->graphics(), AppSmallWheelGeometry(layout));
  // The null tests come first because status() needs an object. One failed model discards both,
  // and delete accepts the null one.
  if (!big || !small || big->status() < 0 || small->status() < 0) {
    delete big;
    delete small;
    return kKRErrNoMemory;
  }
  // The pair is filled and made current only once both models are good, so the gadgets cannot meet
  // half a pair.
  models->big = big;
  models->small = small;
  gCurrent = models;
  return 0;
}

void AppWheelModelsTick(AppWheelModels* models) {
  if (!models) return;
  // The null tests let the tick go on after a failed start or a stop.
  if (models->big) models->big->prepareMapping(0);
  if (models->small) models->small->prepareMapping(0);
}

void AppWheelModelsStop(AppWheelModels* models) {
  if (!models) return;
  delete models->big;
  delete models->small;
  models->big = nullptr;
  models->small = nullptr;
  // Stopping a pair that is no longer current leaves the newer one in use.
  if (gCurrent == models) gCurrent = nullptr;
}

AppWheelModels* AppCurrentWheelModels() { return gCurrent; }
