// The game's application object and the functions the framework asks of
// the program: its start-up values and its application factory.
#pragma once

#include "krf/core/krf_application.h"

struct KRStartupRecord;

class CAppApplication : public CKRFApplication {
 public:
  CAppApplication();
  int getScreenModes(const KRScreenModeEntry** table) override;
  const KRFLayoutTable* selectScreenMode(uint16_t modeCode) override;
  int tick() override;
  void drawFrame() override;
  void reportError(const char* sourceFile, int line, KRStatus status) override;

  uint32_t frames() const { return frames_; }

 private:
  uint32_t frames_ = 0;
};

int AppFillStartupConfig(KRStartupRecord* record);
CKRFApplication* CreateApplication();
