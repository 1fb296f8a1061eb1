// The process shell: the start-up record, the single-instance rule, the main
// window and its window procedure, the start levels, the message loop with
// its frame timer, activation, power, full screen, display orientation and
// the orderly shutdown.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "host/kr_types.h"

struct KRStartupRecord {
  uint16_t submissionStringId = 0;
  int (*fullScreenRequest)(int request) = nullptr;
  int16_t submissionParameter = 0;
  uint8_t highscoreVersion = 0;
  uint8_t highscoreOldestRevision = 0;
  uint16_t installKeyStringId = 0;
  uint16_t iconId = 0;
  uint16_t acceleratorId = 0;
  uint16_t classNameStringId = 0;
  uint16_t titleStringId = 0;
  int16_t menuBarId = 0;
  KRWindow menuBars[10] = {};
  uint32_t creatorCode = 0;
  uint16_t spriteMapLength = 0;
  uint16_t spriteSetSlots = 0;
  uint16_t planeCount = 0;
  uint16_t blackPaletteIndex = 0;
  int (*menuBarCallback)(KRWindow menuBar) = nullptr;
  char16_t musicFolder[128] = {};
  // The data files the application cannot start without (database names
  // without ".pdb", a null entry ends the list; none when null): start
  // level 2 ends the start naming any that is missing or damaged.
  const char* const* dataFiles = nullptr;
};

// The record the application filled before start.
KRStartupRecord& KRGetStartupRecord();

// The whole process life; the command line is not read. Answers the exit
// status: 0 after a normal end, the failing status's magnitude after a
// start that failed.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showMode);

KRStatus KRStartApplication(int level);
KRStatus KRStopApplication();
int KROnError(KRStatus status);

void* KRGetInstance();
KRWindow KRGetMainWindow();
void KRCloseWindow();
void KRStartTicks(int16_t period);
void KRStopTicks();
void KRSetFrameSetting(uint16_t setting);
int KRSetActive(int active);
KRStatus KREnableSound(int on);

int KRSetFullScreen(int on);
int KRIsFullScreen();
int KRIsMenuBarHidden();
void KRRestoreFullScreen();
void KRSuspendFullScreen();
void KRSuspendScreen(int flag);
int KRIsScreenSuspended();
void KRRedrawScreen();
int KRIsStopping();
void KRClearFirstRunFlag();
void KRDisplayChanged();

int KRCanRotateDisplay();
int KRGetDisplayOrientation();
int KRSetDisplayOrientation(int orientation, int force);
int KRRestoreDisplayOrientation();
// The orientation remembered to be restored at exit (0 when none).
int KRGetRememberedOrientation();
int KRAdjustDisplayOrientation(int width, int height);
int KRCheckDisplayOrientation();
// The orientation the screen layout wants (1 and 3 upright, 2 and 4
// sideways, 5 either way).
int KRGetLayoutWantedMode();
void KRSetLayoutWantedMode(int mode);

int KRSetInputMode(int mode);
int KRRestoreInputMode();
int KRCloseInputMode();
int KRIsDeviceModel(const char16_t* model, int show);
int KRIsAxiaA108();
int KRCheckDeviceSupported();
KRStatus KRCreateMenuBar(KRWindow window, int16_t id);

struct KRScreenLayout;
// A pen position of the window (x low, y high 16 bits of the message's
// second parameter) in logical screen coordinates: the layout's origin is
// added and, on a scaled screen, the sum divided by the scale (2048 = 1.0).
void KRMapPenPoint(const KRScreenLayout& layout, uint32_t lParam, int16_t& x, int16_t& y);

// The window procedure of the main window.
intptr_t KRWndProc(KRWindow window, uint32_t message, uint32_t wParam, uint32_t lParam);

// Clears the whole shell state, as at process start (tests).
void KRResetShell();
