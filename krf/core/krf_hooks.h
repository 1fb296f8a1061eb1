// The framework's application hooks, as the platform calls them.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

// Declarations are enough here because the hooks take both types by pointer.
struct KRStartupRecord;
struct KRFWindowMessage;

int AppOnConfigure(KRStartupRecord* record);
KRStatus AppOnStart();
// Deletes the application object, so pointers got earlier from KRFGetApplication must not be used
// afterwards.
KRStatus AppOnStop();
int AppOnWindowMessage(KRFWindowMessage* message);
int AppOnMessageHandled(KRFWindowMessage* message);
KRStatus AppOnTimer();
int AppOnPenEvent(uint32_t kind, int16_t x, int16_t y);
int AppOnKeyEvent(uint16_t character, uint16_t keyCode, uint16_t modifiers);
int AppOnCommand(uint16_t command);
int AppOnActivate(int active);
int AppOnError(KRStatus status);
KRStatus AppOnFirstRun();
int AppOnRedraw();
int AppOnDisplayChange();
