// The hooks through which the platform reaches the application. The
// framework installs its table before WinMain; without one every hook
// answers as it would with no application object.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

struct KRStartupRecord;

struct KRFWindowMessage {
  KRWindow window = 0;
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
};

struct KRAppHooks {
  int (*onConfigure)(KRStartupRecord* record);
  KRStatus (*onStart)();
  KRStatus (*onStop)();
  int (*onWindowMessage)(KRFWindowMessage* message);
  int (*onMessageHandled)(KRFWindowMessage* message);
  KRStatus (*onTimer)();
  int (*onPenEvent)(uint32_t kind, int16_t x, int16_t y);
  int (*onKeyEvent)(uint16_t character, uint16_t keyCode, uint16_t modifiers);
  int (*onCommand)(uint16_t command);
  int (*onActivate)(int active);
  int (*onError)(KRStatus status);
  KRStatus (*onFirstRun)();
  int (*onRedraw)();
  int (*onDisplayChange)();
};

void KRSetAppHooks(const KRAppHooks* hooks);
// The installed table, or the table of answers without an application.
const KRAppHooks& KRGetAppHooks();
