// The form base.
#include "krf/forms/krf_form.h"

#include "krf/forms/krf_form_core.h"

CKRFForm::CKRFForm() { setType(kKRFTypeForm, this); }
CKRFForm::CKRFForm(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeForm, this); }
CKRFForm::~CKRFForm() {
  delete core_;
  delete[] title_;
}
uint32_t CKRFForm::getSerialisedSize() { return 0; }
KRStatus CKRFForm::saveCustomState(uint32_t, uint32_t, CKRFRsrcDatabase*, uint8_t*) { return 0; }
KRStatus CKRFForm::loadCustomState(uint32_t, uint32_t, CKRFRsrcDatabase*, uint8_t*) { return 0; }
KRStatus CKRFForm::open(uint16_t, uint32_t) { return kKRErrNotFound; }
void CKRFForm::update() {}
void CKRFForm::setActive(int) {}
int CKRFForm::handleKey(uint16_t, uint16_t, uint8_t) { return 2; }
int CKRFForm::handlePen(uint32_t, int16_t, int16_t) { return 2; }
int CKRFForm::handleText(const char16_t*) { return 2; }
int CKRFForm::handleClose() { return 2; }
KRStatus CKRFForm::reload() { return open(id_, parameter_); }
void CKRFForm::prepareDraw() {}
void CKRFForm::draw() {}
void CKRFForm::activate() {}
void CKRFForm::deactivate() {}
bool CKRFForm::isInteractive() const { return inactiveCount_ == 0; }
bool CKRFForm::canTakeDefaultKeys() const { return true; }
void CKRFForm::move(int16_t, int16_t, uint8_t) {}
void CKRFForm::centre() {}
void CKRFForm::fitToGadgets() {}
void CKRFForm::setTitle(const char16_t*) {}
void CKRFForm::setTitleFromResource(uint16_t) {}
void CKRFForm::setColour(uint16_t colour) { colour_ = colour; }
void CKRFForm::invalidate() {}
bool CKRFForm::isDirty() const { return false; }
void CKRFForm::fillContentRect(const KRRect&, uint16_t, int) {}
void CKRFForm::fillGradientContentRect(const KRRect&, uint16_t, uint16_t, int) {}
void CKRFForm::frameContentRect(const KRRect&, int, int, uint16_t) {}
void CKRFForm::invalidateContentRect(const KRRect&) {}
bool CKRFForm::isContentRectDirty(const KRRect&) const { return false; }
KRStatus CKRFForm::addGadget(const KRFGadgetTemplate*, CKRFGadget*) { return -1; }
KRStatus CKRFForm::removeGadget(uint16_t) { return -1; }
void CKRFForm::setGadgetValue(uint16_t, uint32_t) {}
void CKRFForm::setGadgetText(uint16_t, const char16_t*) {}
void CKRFForm::replaceGadgetText(uint16_t, const char16_t*, const char16_t*) {}
uint32_t CKRFForm::getGadgetValue(uint16_t) const { return 0; }
const char16_t* CKRFForm::getGadgetText(uint16_t) const { return nullptr; }
CKRFGadget* CKRFForm::getGadget(uint16_t) const { return nullptr; }
bool CKRFForm::getGadgetRect(uint16_t, KRRect*) const { return false; }
void CKRFForm::setGadgetAnchors(uint16_t, const KRFAnchor&, const KRFAnchor&) {}
void CKRFForm::showGadget(uint16_t, int) {}
int CKRFForm::isGadgetVisible(uint16_t) const { return 0; }
void CKRFForm::selectInGroup(uint16_t, uint16_t) {}
uint16_t CKRFForm::getGadgetNeighbour(uint16_t, int) const { return 0xFFFF; }
CKRFGadget* CKRFForm::findFirstFocusable() const { return nullptr; }
void CKRFForm::focusFirstGadget() {}
void CKRFForm::removeMenus() {}
void CKRFForm::closeSubmenus() {}
void CKRFForm::setMenuItemFlags(uint16_t, uint16_t) {}
void CKRFForm::toggleMenu() {}
KRStatus CKRFForm::saveState(KRStream*, CKRFRsrcDatabase*) { return 0; }
KRStatus CKRFForm::restoreState(KRStream*, CKRFRsrcDatabase*) { return 0; }
