#include "krf/gadgets/krf_gadget_button.h"

// Stub: filled in next.
CKRFGadgetButton::CKRFGadgetButton() { setName("gdtButton"); }
CKRFGadgetButton::CKRFGadgetButton(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtButton"); }

int16_t CKRFGadgetButton::serialise(KRStream* stream) { return CKRFGadget::serialise(stream); }
void CKRFGadgetButton::draw(const KRRect&, int) {}
void CKRFGadgetButton::drawFocus(const KRRect& rect, int alpha) { CKRFGadget::drawFocus(rect, alpha); }
KRStatus CKRFGadgetButton::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
int CKRFGadgetButton::handleKey(uint16_t, uint8_t) { return 2; }
int CKRFGadgetButton::handlePen(uint32_t, int16_t, int16_t) { return 2; }
void CKRFGadgetButton::layout() { CKRFGadget::layout(); }
void CKRFGadgetButton::setValue(uint32_t) {}
void CKRFGadgetButton::setText(const char16_t* text) { CKRFGadget::setText(text); }
void CKRFGadgetButton::replaceText(const char16_t* t, const char16_t* r) { CKRFGadget::replaceText(t, r); }
void CKRFGadgetButton::setFont(uint16_t font) { font_ = font; }
void CKRFGadgetButton::measure() {}
void CKRFGadgetButton::press() {}
void CKRFGadgetButton::setEnabled(int flag) { enabled_ = flag ? 1 : 0; }
int CKRFGadgetButton::chosenFrame() const { return kNormal; }
bool CKRFGadgetButton::inside(int16_t, int16_t) const { return false; }
