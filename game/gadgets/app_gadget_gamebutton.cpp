/*
 * Keeps a button's size in step with its caption and font. Changes made here run inside
 * KRFRemeasure, and layout() ends in measure(), which leaves the size itself to the derived
 * class's measureSize().
 */
#include "game/gadgets/app_gadget_gamebutton.h"

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_support.h"

CAppGadgetGameButton::CAppGadgetGameButton(CKRFObject* parent, const char* tag, const char* source)
    : CKRFGadgetButton(parent), source_(source) {
  setName(tag);
}

KRStatus CAppGadgetGameButton::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadgetButton::create(tmpl);
  if (st < 0) return st;
  enabled_ = 1;
  layout();
  return 0;
}

void CAppGadgetGameButton::layout() {
  CKRFGadget::layout();
  measure();
}

void CAppGadgetGameButton::setText(const char16_t* text) {
  KRFRemeasure(this, [&] { CKRFGadget::setText(text); });
}

void CAppGadgetGameButton::replaceText(const char16_t* token, const char16_t* replacement) {
  KRFRemeasure(this, [&] { CKRFGadget::replaceText(token, replacement); });
}

void CAppGadgetGameButton::setFont(uint16_t font) {
  KRFRemeasure(this, [&] { font_ = font; });
}

int16_t CAppGadgetGameButton::serialise(KRStream* stream) {
  // A local copy is read, so the flag takes effect through setEnabled() only after the width and
  // the caption have also been read.
  uint8_t enabled = enabled_;
  KRStatus st = KRFReported(this, source_, __LINE__, KRStreamSerialiseByte(stream, enabled, 1));
  if (st < 0) return st;
  if ((st = KRFReported(this, source_, __LINE__, KRStreamSerialiseWord(stream, minWidth_, 1))) < 0) return st;
  if ((st = KRFReported(this, source_, __LINE__, KRFSerialiseCaption(stream, this, 1))) < 0) return st;
  if (KRStreamDirection(stream) == 1) {
    setEnabled(enabled);
    // The change is empty: the caption is already in place and only the measuring is wanted.
    KRFRemeasure(this, [] {});
  }
  return 0;
}
