#include "krf/gadgets/krf_gadget_handler.h"

CKRFGadgetHandler::CKRFGadgetHandler(CKRFObject* parent) : CKRFGadget(parent) {}
CKRFGadgetHandler::~CKRFGadgetHandler() {}
int16_t CKRFGadgetHandler::serialise(KRStream*) { return 0; }
void CKRFGadgetHandler::draw(const KRRect&, int) {}
KRStatus CKRFGadgetHandler::create(const KRFGadgetTemplate*) { return 0; }
int CKRFGadgetHandler::handleKey(uint16_t, uint8_t) { return 2; }
int CKRFGadgetHandler::handlePen(uint32_t, int16_t, int16_t) { return 2; }
int CKRFGadgetHandler::handleText(const char16_t*) { return 2; }
void CKRFGadgetHandler::update() {}
void CKRFGadgetHandler::layout() {}
void CKRFGadgetHandler::remapIds(uint16_t, const uint16_t[4], const KRFAnchor&, const KRFAnchor&) {}
KRStatus CKRFGadgetHandler::addGadget(const KRFGadgetTemplate*, CKRFGadget* gadget) { delete gadget; return -1; }
KRStatus CKRFGadgetHandler::removeGadget(uint16_t) { return -1; }
void CKRFGadgetHandler::removeAllGadgets() {}
void CKRFGadgetHandler::setSize(int16_t width, int16_t height) { requestedWidth_ = width; requestedHeight_ = height; }
CKRFGadgetHandler::Node* CKRFGadgetHandler::findNode(uint16_t, bool) const { return nullptr; }
CKRFGadgetHandler::Node* CKRFGadgetHandler::getNodeAt(uint16_t) const { return nullptr; }
uint16_t CKRFGadgetHandler::indexOfId(uint16_t) const { return 0xFFFF; }
CKRFGadget* CKRFGadgetHandler::getGadget(uint16_t) const { return nullptr; }
bool CKRFGadgetHandler::getGadgetRect(uint16_t, KRRect*) const { return false; }
void CKRFGadgetHandler::setGadgetValue(uint16_t, uint32_t) {}
uint32_t CKRFGadgetHandler::getGadgetValue(uint16_t) const { return 0; }
void CKRFGadgetHandler::setGadgetText(uint16_t, const char16_t*) {}
const char16_t* CKRFGadgetHandler::getGadgetText(uint16_t) const { return nullptr; }
void CKRFGadgetHandler::replaceGadgetText(uint16_t, const char16_t*, const char16_t*) {}
void CKRFGadgetHandler::setGadgetFont(uint16_t, uint16_t) {}
void CKRFGadgetHandler::showGadget(uint16_t, int) {}
int CKRFGadgetHandler::isGadgetVisible(uint16_t) const { return 0; }
void CKRFGadgetHandler::setGadgetAnchors(uint16_t, const KRFAnchor&, const KRFAnchor&) {}
void CKRFGadgetHandler::layoutGadget(uint16_t) {}
uint16_t CKRFGadgetHandler::getGadgetNeighbour(uint16_t, int) const { return 0xFFFF; }
void CKRFGadgetHandler::selectInGroup(uint16_t, uint16_t) {}
void CKRFGadgetHandler::getChildrenBounds(KRRect* rect) const { if (rect) *rect = KRRect{}; }
void CKRFGadgetHandler::setFocus(uint16_t) {}
uint16_t CKRFGadgetHandler::getFocusId() const { return 0xFFFF; }
int CKRFGadgetHandler::moveFocus(uint16_t) { return 2; }
void CKRFGadgetHandler::moveFocusFrom(uint16_t) {}
CKRFGadget* CKRFGadgetHandler::findFirstFocusable() const { return nullptr; }
CKRFGadget* CKRFGadgetHandler::findNextInTabOrder(uint16_t) const { return nullptr; }
CKRFGadget* CKRFGadgetHandler::findFirstInTabOrder() const { return nullptr; }
int CKRFGadgetHandler::postGadgetEvent(KRFGadgetEvent*) { return 2; }
int CKRFGadgetHandler::postFormEvent(KRFFormEvent*) { return 2; }
CKRFGadgetHandler* CKRFGadgetHandler::getRootHandler() { return this; }
bool CKRFGadgetHandler::isFormInteractive() const { return false; }
void CKRFGadgetHandler::getAbsoluteOrigin(KRRect* rect) const { if (rect) *rect = client_; }
