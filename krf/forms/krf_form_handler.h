// The stack of open forms of the user interface: keys, pens and text go to
// the top form; forms are updated and removed at the end of every frame
// step and drawn bottom to top. Only what the user interface calls is
// declared so far.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFFormHandler : public CKRFObject {
 public:
  explicit CKRFFormHandler(CKRFObject* parent);
  ~CKRFFormHandler() override;

  // Every form invalidated and marked closing.
  virtual void closeAllForms();
  // To the top form; 2 without forms.
  virtual int handleKey(uint16_t key, uint16_t modifiers, int navigation);
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  // Text input (null clears it); 2 without forms.
  virtual int handleText(const char16_t* text);
  virtual void setActiveAll(int active);
  // Top down prepareDraw, then bottom up draw.
  virtual void drawForms();
  // From the top down: a closing form is removed, every other updated.
  virtual void processClosedForms();
  // 0xFFFF when no form is open.
  virtual uint16_t getTopFormId() const;
};
