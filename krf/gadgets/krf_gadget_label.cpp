#include "krf/gadgets/krf_gadget_label.h"

// Stub: filled in next.
CKRFGadgetLabel::CKRFGadgetLabel() { setName("gdtLbl"); }
CKRFGadgetLabel::CKRFGadgetLabel(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtLbl"); }

CKRFGadgetLabel::~CKRFGadgetLabel() { freeLines(); }
int16_t CKRFGadgetLabel::serialise(KRStream* stream) { return CKRFGadget::serialise(stream); }
void CKRFGadgetLabel::draw(const KRRect&, int) {}
KRStatus CKRFGadgetLabel::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
void CKRFGadgetLabel::layout() { CKRFGadget::layout(); }
void CKRFGadgetLabel::setValue(uint32_t) {}
void CKRFGadgetLabel::setText(const char16_t* text) { CKRFGadget::setText(text); }
void CKRFGadgetLabel::replaceText(const char16_t* t, const char16_t* r) { CKRFGadget::replaceText(t, r); }
void CKRFGadgetLabel::setFont(uint16_t font) { font_ = font; }
void CKRFGadgetLabel::measure() {}
void CKRFGadgetLabel::freeLines() { delete[] lines_; lines_ = nullptr; lineCapacity_ = 0; }
