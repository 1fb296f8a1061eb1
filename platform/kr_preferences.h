// The settings database and the framework's own settings records.
#pragma once

#include <cstdint>

#include "host/kr_types.h"

// The two "KR" records, in memory.
struct KRFrameworkSettings {
  // Unsaved part (12 bytes on file).
  uint16_t frameSetting = 10;
  int16_t tickPeriod = -1;  // hundredths between frame steps; 0 or less: timer off
  uint32_t acknowledgedState = 512;
  uint32_t requestedState = 512;  // 256 ends the message loop

  // Saved part (200 bytes on file; the bytes not named here are 0).
  uint32_t soundMode = 0;  // 1: no sample is played; 3 when the record was absent
  uint8_t firstRunDone = 0;
  uint8_t volumesSet = 0;
  uint16_t musicVolume = 0;    // 0-256
  uint16_t effectsVolume = 0;  // 0-256
  uint8_t musicOff = 0;
  uint8_t effectsOff = 0;
  uint16_t language = 0;  // a Windows locale id
  uint32_t wantedOrientation = 0;
};

KRFrameworkSettings& KRGetFrameworkSettings();

KRStatus KROpenPreferences();
KRStatus KRClosePreferences();
KRStatus _ReadFrameworkSettings();
KRStatus _WriteFrameworkSettings();
