// The framework services the application object owns. Until each is built
// in full, a thin stand-in answers its calls with 0.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/krf_audio.h"
#include "krf/krf_font_manager.h"
#include "krf/krf_graphics.h"
#include "krf/krf_load_screen.h"
#include "krf/krf_metrics.h"
#include "krf/krf_object.h"

struct KRScreenModeEntry;
struct KRFWindowMessage;

class CKRFMinimise : public CKRFObject {
 public:
  explicit CKRFMinimise(CKRFObject* parent = nullptr) : CKRFObject(parent) { setType(kKRFTypeMinimise, this); }
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual void draw();
};

class CKRFResourceManager : public CKRFObject {
 public:
  explicit CKRFResourceManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeResourceCache, this); }
  KRStatus init();
  void shutdown();
};

class CKRFUI : public CKRFObject {
 public:
  explicit CKRFUI(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeUserInterface, this); }
  virtual KRStatus init();
  virtual void shutdown();
  virtual void processClosedForms();
  virtual void drawForms();
  virtual int handleSystemEvent(KRFWindowMessage* message);
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual int handleKey(uint16_t key, uint16_t modifiers, int navigation);
  virtual void setActiveAll(int active);
};

class CKRFControls : public CKRFObject {
 public:
  explicit CKRFControls(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeControls, this); }
  void onKeyMessage(uint16_t keyCode, uint32_t lParam, int down);
};
