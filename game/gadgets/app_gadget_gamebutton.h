// What the game's two push buttons share over the framework's button: the
// same press, key and pen handling and the same saved state (the enabled
// flag, the minimum width and the caption), each with a size of its own.
// The board button draws its caption as letter tiles; the push button has a
// fixed width.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget_button.h"

class CAppGadgetGameButton : public CKRFGadgetButton {
 public:
  // The enabled flag, the minimum width, the caption (length with
  // terminator, 0 for none, then its characters); the caption read is
  // terminated and measured. The base gadget's fields are not part of it.
  int16_t serialise(KRStream* stream) override;
  // The button template's fields, the caption, enabled; laid out.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void layout() override;
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  void setFont(uint16_t font) override;

  // The button's own size, then its position from the alignment.
  void measure() { measureSize(); }

 protected:
  CAppGadgetGameButton(CKRFObject* parent, const char* tag, const char* source);
  virtual void measureSize() = 0;

  const char* source_;
};
