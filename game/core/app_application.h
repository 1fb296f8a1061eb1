// The game's application object and the functions the framework asks of
// the program: its start-up values and its application factory.
#pragma once

#include "krf/core/krf_application.h"

struct KRStartupRecord;

// The glyph order of the program's font images: glyph set images follow
// it (the data set's [[font]] entries list the same characters).
extern const char16_t kAppGlyphRepertoire[];

class CAppApplication : public CKRFApplication {
 public:
  CAppApplication();
  ~CAppApplication() override;
  int getScreenModes(const KRScreenModeEntry** table) override;
  const KRFLayoutTable* selectScreenMode(uint16_t modeCode) override;
  int tick() override;
  // The framework's start, then, until the game's own screens exist, the
  // form demonstration: its sprite and glyph sets, the font manager, the
  // backdrop and the demo form.
  KRStatus start() override;
  KRStatus stop() override;
  void reportError(const char* sourceFile, int line, KRStatus status) override;

  uint32_t frames() const { return frames_; }

 private:
  KRStatus openDemo();

  uint32_t frames_ = 0;
};

int AppFillStartupConfig(KRStartupRecord* record);
CKRFApplication* CreateApplication();
