// The application's two wheel models: made at start from the screen mode's
// layout table, their mapping tables completed a row per frame, deleted at
// stop. The wheel gadgets take the models of the started pair.
#pragma once

#include "host/kr_types.h"

class CKRFApplication;
class CAppBigWheel;
class CAppSmallWheel;
struct KRFLayoutTable;
struct AppWheelGeometry;

struct AppWheelModels {
  CAppBigWheel* big = nullptr;
  CAppSmallWheel* small = nullptr;
};

// The geometry of each wheel in a layout table.
AppWheelGeometry AppBigWheelGeometry(const KRFLayoutTable& layout);
AppWheelGeometry AppSmallWheelGeometry(const KRFLayoutTable& layout);

// Makes both models (owned by the pair, parented to the application) and
// makes them the current pair: 0; -50 without an application, its graphics
// or a layout table; -9 when a model or its mapping table cannot be had.
// On failure nothing is left made and the pair is empty.
KRStatus AppWheelModelsStart(CKRFApplication* application, AppWheelModels* models);
// One mapping row of each model (once per frame of the application's tick).
void AppWheelModelsTick(AppWheelModels* models);
// Deletes both models; the current pair is cleared when it was this one.
void AppWheelModelsStop(AppWheelModels* models);
// The pair the wheel gadgets use (null before a start).
AppWheelModels* AppCurrentWheelModels();
