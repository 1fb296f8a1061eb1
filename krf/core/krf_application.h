// The root object of the framework: owns every framework service, starts
// and stops them in a fixed order, and runs one frame step and one frame
// drawing for every step of the platform's frame timer.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_class_registry.h"
#include "krf/core/krf_object.h"
#include "krf/core/krf_services.h"

struct KRScreenModeEntry;
struct KRFWindowMessage;
struct KRStartupRecord;

// The metrics table of the chosen screen mode.
struct KRFLayoutTable {
  int16_t values[868];
};
// The table of the chosen mode, shared by all form, gadget and game code;
// valid until the next start.
extern const KRFLayoutTable* gKRFLayoutTable;

using KRFScaleFunction = int32_t (*)(int32_t value);

// The pair of screen-scale functions for N: value * N, and value / N as a
// signed 16-bit result (a shift, rounding down, for N = 128, 64 and 32;
// truncation for the others). Null for an N without a pair.
KRFScaleFunction KRFScaleToUnits(int n);
KRFScaleFunction KRFScaleFromUnits(int n);

uint16_t KRFGetDeviceType();

// The error report of a failing operation: to the application found above
// the object (or the object itself when it is the application).
void KRFReportError(const CKRFObject* object, const char* sourceFile, int line, KRStatus status);

class CKRFApplication : public CKRFObject {
 public:
  explicit CKRFApplication(CKRFObject* parent = nullptr);
  ~CKRFApplication() override;

  virtual int getScreenModes(const KRScreenModeEntry** table);
  virtual const KRFLayoutTable* selectScreenMode(uint16_t modeCode);
  virtual void onIdle() {}
  // Something moved this frame: the program keeps its frame rate up. The
  // framework counts no idle frames itself.
  virtual void resetIdleFrames() {}
  virtual KRStatus restart();
  virtual int tick() { return 0; }
  virtual KRStatus registerClasses();
  virtual KRStatus start();
  virtual KRStatus stop();
  virtual void drawFrame();
  virtual void redraw();
  virtual int handleSystemEvent(KRFWindowMessage* message);
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual int handleKey(uint16_t key, uint16_t modifiers);
  virtual int setActive(int active);
  virtual int handleCommandEvent(const void* event) {
    (void)event;
    return 2;
  }
  virtual void reportError(const char* sourceFile, int line, KRStatus status) {
    (void)sourceFile;
    (void)line;
    (void)status;
  }

  // One frame: called by the platform's timer hook.
  KRStatus step();

  void requestQuit() { quitRequest_ = 1; }
  bool isQuitting() const;
  void requestRestart() { restartRequest_ = 1; }
  void suspendScreen(int flag);
  int isScreenSuspended() const;
  void setFrameRate(int16_t tickPeriod, uint16_t frameSetting);
  KRStatus enableSound(int flag);

  // A new object of a registered class name, or null.
  CKRFObject* createByName(const char* name) const { return registry_.create(name); }
  KRFClassRegistry& classRegistry() { return registry_; }

  bool initialised() const { return initialised_ != 0; }
  bool active() const { return active_ != 0; }
  bool quitRequested() const { return quitRequest_ != 0; }
  bool restartRequested() const { return restartRequest_ != 0; }
  uint8_t closeFormFlag() const { return closeForm_; }

  CKRFLoadScreen* loadScreen() const { return loadScreen_; }
  CKRFMinimise* minimise() const { return minimise_; }
  CKRFAudioManager* audioManager() const { return audio_; }
  CKRFGraphics* graphics() const { return graphics_; }
  CKRFMetrics* metrics() const { return metrics_; }
  CKRFResourceManager* resourceManager() const { return resources_; }
  CKRFUI* userInterface() const { return ui_; }
  CKRFFontManager* fontManager() const { return fonts_; }
  CKRFControls* controls() const { return controls_; }

  KRFScaleFunction xToUnits = nullptr;
  KRFScaleFunction xFromUnits = nullptr;
  KRFScaleFunction yToUnits = nullptr;
  KRFScaleFunction yFromUnits = nullptr;

 protected:
  void advanceLoadScreen() {
    if (loadScreen_) loadScreen_->step();
  }

  uint8_t restartRequest_ = 0;
  uint8_t quitRequest_ = 0;
  uint8_t active_ = 1;
  uint8_t initialised_ = 0;
  uint8_t resized_ = 0;
  KRFClassRegistry registry_;
  CKRFLoadScreen* loadScreen_ = nullptr;
  CKRFMinimise* minimise_ = nullptr;
  CKRFAudioManager* audio_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  CKRFMetrics* metrics_ = nullptr;
  CKRFResourceManager* resources_ = nullptr;
  CKRFUI* ui_ = nullptr;
  CKRFFontManager* fonts_ = nullptr;
  CKRFControls* controls_ = nullptr;
  uint8_t closeForm_ = 0;
  // The next drawn frame is presented whole even where it did not change.
  bool presentEverything_ = false;
};

// The one application object, made by the hooks at start.
CKRFApplication* KRFGetApplication();

// What the program supplies to the framework's hooks: the start-up values
// and the factory of its application object.
struct KRFProgram {
  int (*fillStartupConfig)(KRStartupRecord* record);
  CKRFApplication* (*createApplication)();
};
void KRFSetProgram(const KRFProgram& program);
// Installs the framework's hooks into the platform.
void KRFInstallHooks();
