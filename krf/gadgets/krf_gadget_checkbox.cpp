#include "krf/gadgets/krf_gadget_checkbox.h"

// Stub: filled in next.
CKRFGadgetCheckbox::CKRFGadgetCheckbox() { setName("gdtChkBox"); }
CKRFGadgetCheckbox::CKRFGadgetCheckbox(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtChkBox"); }

CKRFGadgetCheckbox::~CKRFGadgetCheckbox() { freeLines(); }
int16_t CKRFGadgetCheckbox::serialise(KRStream* stream) { return CKRFGadget::serialise(stream); }
void CKRFGadgetCheckbox::draw(const KRRect&, int) {}
void CKRFGadgetCheckbox::drawFocus(const KRRect& rect, int alpha) { CKRFGadget::drawFocus(rect, alpha); }
KRStatus CKRFGadgetCheckbox::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
int CKRFGadgetCheckbox::handleKey(uint16_t, uint8_t) { return 2; }
int CKRFGadgetCheckbox::handlePen(uint32_t, int16_t, int16_t) { return 2; }
void CKRFGadgetCheckbox::update() {}
void CKRFGadgetCheckbox::layout() { CKRFGadget::layout(); }
void CKRFGadgetCheckbox::setText(const char16_t* text) { CKRFGadget::setText(text); }
void CKRFGadgetCheckbox::replaceText(const char16_t* t, const char16_t* r) { CKRFGadget::replaceText(t, r); }
void CKRFGadgetCheckbox::measure() {}
void CKRFGadgetCheckbox::toggle() {}
bool CKRFGadgetCheckbox::inside(int16_t, int16_t) const { return false; }
int CKRFGadgetCheckbox::slideTravel() const { return 0; }
void CKRFGadgetCheckbox::slideBack() {}
void CKRFGadgetCheckbox::resetIdle() {}
void CKRFGadgetCheckbox::freeLines() { delete[] lines_; lines_ = nullptr; lineCapacity_ = 0; }
