#include "krf/gadgets/krf_gadget_sliderbar.h"

// Stub: filled in next.
CKRFGadgetSliderbar::CKRFGadgetSliderbar() { setName("gdtSdrbr"); }
CKRFGadgetSliderbar::CKRFGadgetSliderbar(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtSdrbr"); }

int16_t CKRFGadgetSliderbar::serialise(KRStream* stream) { return CKRFGadget::serialise(stream); }
void CKRFGadgetSliderbar::draw(const KRRect&, int) {}
void CKRFGadgetSliderbar::drawFocus(const KRRect& rect, int alpha) { CKRFGadget::drawFocus(rect, alpha); }
KRStatus CKRFGadgetSliderbar::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
int CKRFGadgetSliderbar::handleKey(uint16_t, uint8_t) { return 2; }
int CKRFGadgetSliderbar::handlePen(uint32_t, int16_t, int16_t) { return 2; }
void CKRFGadgetSliderbar::layout() { CKRFGadget::layout(); }
void CKRFGadgetSliderbar::setValue(uint32_t value) { value_ = value; }
void CKRFGadgetSliderbar::measure() {}
void CKRFGadgetSliderbar::notifyChanged() {}
int CKRFGadgetSliderbar::trackLeft(int x) const { return x; }
