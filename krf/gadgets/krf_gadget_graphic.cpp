#include "krf/gadgets/krf_gadget_graphic.h"

// Stub: filled in next.
CKRFGadgetGraphic::CKRFGadgetGraphic() { setName("gdtGrphc"); }
CKRFGadgetGraphic::CKRFGadgetGraphic(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtGrphc"); }

int16_t CKRFGadgetGraphic::serialise(KRStream* stream) { return CKRFGadget::serialise(stream); }
void CKRFGadgetGraphic::draw(const KRRect&, int) {}
KRStatus CKRFGadgetGraphic::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
void CKRFGadgetGraphic::layout() { CKRFGadget::layout(); }
void CKRFGadgetGraphic::setValue(uint32_t imageId) { value_ = imageId; }
