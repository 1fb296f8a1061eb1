// The form stack.
#include "krf/forms/krf_form_handler.h"

#include "krf/forms/krf_form.h"

CKRFFormHandler::CKRFFormHandler(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeFormHandler, this); }
CKRFFormHandler::~CKRFFormHandler() = default;
KRStatus CKRFFormHandler::openForm(uint16_t, CKRFForm* form, uint32_t) {
  delete form;
  return kKRErrNoMemory;
}
void CKRFFormHandler::closeForm(uint16_t) {}
void CKRFFormHandler::closeFormsAbove(uint16_t, int) {}
void CKRFFormHandler::closeAllForms() {}
int CKRFFormHandler::handleKey(uint16_t, uint16_t, int) { return 2; }
int CKRFFormHandler::handlePen(uint32_t, int16_t, int16_t) { return 2; }
int CKRFFormHandler::handleText(const char16_t*) { return 2; }
void CKRFFormHandler::setActiveAll(int) {}
void CKRFFormHandler::drawForms() {}
void CKRFFormHandler::processClosedForms() {}
uint16_t CKRFFormHandler::getTopFormId() const { return 0xFFFF; }
CKRFForm* CKRFFormHandler::getTopForm() const { return nullptr; }
CKRFForm* CKRFFormHandler::findForm(uint16_t) const { return nullptr; }
CKRFForm* CKRFFormHandler::getBottomForm() const { return nullptr; }
CKRFForm* CKRFFormHandler::getFormAbove(uint16_t) const { return nullptr; }
uint32_t CKRFFormHandler::formCount() const { return 0; }
KRStatus CKRFFormHandler::saveFormStack(uint32_t, const std::u16string&) { return kKRErrOverrun; }
KRStatus CKRFFormHandler::restoreFormStack(uint32_t, const std::u16string&, int, uint16_t) { return kKRErrNoDatabase; }
void CKRFFormHandler::removeForm(Node*) {}
CKRFFormHandler::Node* CKRFFormHandler::findNode(uint16_t) const { return nullptr; }
bool CKRFFormHandler::applicationStopping() const { return false; }
