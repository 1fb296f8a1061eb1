#include "krf/gadgets/krf_gadget.h"

CKRFGadget::CKRFGadget() {}
CKRFGadget::CKRFGadget(CKRFObject* parent) : CKRFObject(parent) {}
CKRFGadget::~CKRFGadget() { delete[] text_; }
int16_t CKRFGadget::serialise(KRStream*) { return 0; }
void CKRFGadget::drawFocus(const KRRect&, int) {}
KRStatus CKRFGadget::create(const KRFGadgetTemplate*) { return 0; }
int CKRFGadget::handleKey(uint16_t, uint8_t) { return 2; }
int CKRFGadget::handlePen(uint32_t, int16_t, int16_t) { return 2; }
int CKRFGadget::handleText(const char16_t*) { return 2; }
void CKRFGadget::layout() {}
void CKRFGadget::remapIds(uint16_t, const uint16_t[4], const KRFAnchor&, const KRFAnchor&) {}
void CKRFGadget::setValue(uint32_t value) { value_ = value; }
void CKRFGadget::setText(const char16_t*) {}
void CKRFGadget::replaceText(const char16_t*, const char16_t*) {}
void CKRFGadget::redraw(int) {}
void CKRFGadget::invalidate() {}
bool CKRFGadget::needsRedraw() const { return false; }
void CKRFGadget::getRect(KRRect* rect) const { if (rect) *rect = rect_; }
KRRect CKRFGadget::absoluteRect() const { return rect_; }
void CKRFGadget::setFocus(uint8_t flag) { focused_ = flag; }
uint16_t CKRFGadget::getNeighbour(int direction) const { return direction >= 0 && direction < 4 ? neighbours_[direction] : 0xFFFF; }
void CKRFGadget::setNeighbour(int direction, uint16_t id) { if (direction >= 0 && direction < 4) neighbours_[direction] = id; }
void CKRFGadget::setAnchors(const KRFAnchor& x, const KRFAnchor& y) { xAnchor_ = x; yAnchor_ = y; }
void CKRFGadget::copyTemplateCommon(const KRFGadgetTemplate&) {}
void CKRFGadget::copyTemplatePlacement(const KRFGadgetTemplate&) {}
int16_t CKRFGadget::alignedX(int16_t) const { return xAnchor_.position; }

int KRFAlphaAdd(int own, int given) { int a = own + given - 255; return a < 0 ? 0 : (a > 255 ? 255 : a); }
int KRFAlphaScale(int own, int given) { return own * given / 255; }
char16_t* KRFCopyText(const char16_t*) { return nullptr; }
