// The framework's drawing service.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/krf_object.h"

struct KRScreenModeEntry;

class CKRFGraphics : public CKRFObject {
 public:
  explicit CKRFGraphics(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeGraphics, this); }
  // modes must hold count rows; the chosen row is checked against 0 and count before it is used as
  // an index.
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
  // Set by init from the chosen row; when no row fits, it keeps its earlier value.
  uint16_t modeCode_ = 0;
  int width_ = 0;
  int height_ = 0;
};

