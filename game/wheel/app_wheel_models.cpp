// The application's wheel models.
#include "game/wheel/app_wheel_models.h"

#include <new>

#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_small.h"
#include "krf/core/krf_application.h"

namespace {
AppWheelModels* gCurrent = nullptr;

// Both wheels' window: the screen's width from layout[776] down.
AppWheelGeometry windowOf(const KRFLayoutTable& layout) {
  AppWheelGeometry g;
  g.windowY = layout.values[776];
  g.windowWidth = layout.values[864];
  g.windowHeight = layout.values[775];
  return g;
}
}  // namespace

AppWheelGeometry AppBigWheelGeometry(const KRFLayoutTable& layout) {
  const int16_t* v = layout.values;
  AppWheelGeometry g = windowOf(layout);
  g.radius = v[751];
  g.stripWidth = v[750];
  g.centreY = int16_t(v[749] + v[776] + v[751]);
  return g;
}

AppWheelGeometry AppSmallWheelGeometry(const KRFLayoutTable& layout) {
  const int16_t* v = layout.values;
  AppWheelGeometry g = windowOf(layout);
  g.radius = int16_t(v[715] / 2);
  g.verticalRadius = int16_t(v[715] / 10);
  g.rimRows = v[716];
  g.centreY = int16_t(v[717] + v[776]);
  return g;
}

KRStatus AppWheelModelsStart(CKRFApplication* application, AppWheelModels* models) {
  if (!models) return kKRErrMissingService;
  models->big = nullptr;
  models->small = nullptr;
  if (!application || !application->graphics() || !gKRFLayoutTable) return kKRErrMissingService;
  const KRFLayoutTable& layout = *gKRFLayoutTable;
  auto* big = new (std::nothrow) CAppBigWheel(application, application->graphics(), AppBigWheelGeometry(layout));
  auto* small =
      new (std::nothrow) CAppSmallWheel(application, application->graphics(), AppSmallWheelGeometry(layout));
  if (!big || !small || big->status() < 0 || small->status() < 0) {
    delete big;
    delete small;
    return kKRErrNoMemory;
  }
  models->big = big;
  models->small = small;
  gCurrent = models;
  return 0;
}

void AppWheelModelsTick(AppWheelModels* models) {
  if (!models) return;
  if (models->big) models->big->prepareMapping(0);
  if (models->small) models->small->prepareMapping(0);
}

void AppWheelModelsStop(AppWheelModels* models) {
  if (!models) return;
  delete models->big;
  delete models->small;
  models->big = nullptr;
  models->small = nullptr;
  if (gCurrent == models) gCurrent = nullptr;
}

AppWheelModels* AppCurrentWheelModels() { return gCurrent; }
