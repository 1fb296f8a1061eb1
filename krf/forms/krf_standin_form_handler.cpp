// Stand-in for the form handler until the form stack is built: no form is
// ever open, so every call does nothing and the routed ones answer 2.
#include "krf/forms/krf_form_handler.h"

CKRFFormHandler::CKRFFormHandler(CKRFObject* parent) : CKRFObject(parent) {  // stand-in
  setType(kKRFTypeFormHandler, this);
}
CKRFFormHandler::~CKRFFormHandler() = default;                             // stand-in
void CKRFFormHandler::closeAllForms() {}                                   // stand-in
int CKRFFormHandler::handleKey(uint16_t, uint16_t, int) { return 2; }      // stand-in
int CKRFFormHandler::handlePen(uint32_t, int16_t, int16_t) { return 2; }   // stand-in
int CKRFFormHandler::handleText(const char16_t*) { return 2; }             // stand-in
void CKRFFormHandler::setActiveAll(int) {}                                 // stand-in
void CKRFFormHandler::drawForms() {}                                       // stand-in
void CKRFFormHandler::processClosedForms() {}                              // stand-in
uint16_t CKRFFormHandler::getTopFormId() const { return 0xFFFF; }          // stand-in
