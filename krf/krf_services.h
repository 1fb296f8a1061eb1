// The framework services the application object owns. Until each is built
// in full, a thin stand-in answers its calls with 0.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/krf_audio.h"
#include "krf/krf_metrics.h"
#include "krf/krf_object.h"

struct KRScreenModeEntry;
struct KRFWindowMessage;

class CKRFLoadScreen : public CKRFObject {
 public:
  explicit CKRFLoadScreen(CKRFObject* parent = nullptr) : CKRFObject(parent) {}
  virtual void begin() {}
  virtual void end() {}
  // current + 1, at most the total, then drawn.
  void step() {
    if (current_ < total_) ++current_;
  }
  void addTotal(int n) { total_ += n; }
  int current() const { return current_; }
  int total() const { return total_; }

 private:
  int current_ = 0;
  int total_ = 0;
};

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

class CKRFGraphics : public CKRFObject {
 public:
  explicit CKRFGraphics(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeGraphics, this); }
  KRStatus init(const KRScreenModeEntry* modes, int count);
  void shutdown();
  uint16_t getModeCode() const { return modeCode_; }
  int logicalWidth() const { return width_; }
  int logicalHeight() const { return height_; }
  void setOption(int option, int value);
  void markAllDirty();
  void buildUpdateRects();
  void flip();
  void presentUpdateRects();
  void clearUpdateRegion();

 private:
  uint16_t modeCode_ = 0;
  int width_ = 0;
  int height_ = 0;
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

class CKRFFontManager : public CKRFObject {
 public:
  explicit CKRFFontManager(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeFontManager, this); }
};

class CKRFControls : public CKRFObject {
 public:
  explicit CKRFControls(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeControls, this); }
  void onKeyMessage(uint16_t keyCode, uint32_t lParam, int down);
};
