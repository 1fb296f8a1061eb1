#include "krf/gadgets/krf_gadget_divider.h"

// Stub: filled in next.
CKRFGadgetDivider::CKRFGadgetDivider() { setName("gdtDvdr"); }
CKRFGadgetDivider::CKRFGadgetDivider(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtDvdr"); }

void CKRFGadgetDivider::draw(const KRRect&, int) {}
KRStatus CKRFGadgetDivider::create(const KRFGadgetTemplate* tmpl) { return CKRFGadget::create(tmpl); }
void CKRFGadgetDivider::layout() { CKRFGadget::layout(); }
