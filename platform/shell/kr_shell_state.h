// The shell's own state, shared by the start-up and window sources.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

struct KRShellState {
  void* instance = nullptr;
  KRWindow mainWindow = 0;
  KRWindow menuBar = 0;
  int menuBarHeight = 0;
  std::u16string className;
  std::u16string title;
  std::u16string installKey;
  bool fullScreenWanted = false;
  bool fullScreenApplied = false;
  bool menuBarHidden = false;
  int fullScreenDepth = 0;
  int fullScreenSaved = 0;
  KRRect screen;
  KRRect workArea;
  int lastInputMode = 0;
  bool screenSuspended = false;
  bool started = false;
  bool stopping = false;
  uint32_t lastStep = 0;
  int initialOrientation = 0;   // found at window creation; restored at exit
  int layoutWantedMode = 1;     // 1 and 3 upright, 2 and 4 sideways, 5 either
};

KRShellState& KRShell();
// Cleared to its start; the powered flag lives apart and starts at 1.
void KRClearShellState();
bool& KRPoweredFlag();
