// The two frame renderers.
#include "krf/forms/krf_form_core.h"

#include "krf/forms/krf_form.h"

CKRFFormCore::CKRFFormCore(CKRFForm* form) : CKRFObject(form), form_(form) {}
CKRFFormCore::~CKRFFormCore() = default;
int CKRFFormCore::imageWidth(uint16_t) const { return 0; }
int CKRFFormCore::imageHeight(uint16_t) const { return 0; }
int CKRFFormCore::screenWidth() const { return 0; }
int CKRFFormCore::screenHeight() const { return 0; }
void CKRFFormCore::placeGadgets() {}

void CKRFFormCoreStandard::setSize(uint16_t, uint16_t) {}
void CKRFFormCoreStandard::draw() {}
void CKRFFormCoreStandard::layout() {}
void CKRFFormCoreStandard::measureTitle() {}

void CKRFFormCoreIForm::setSize(uint16_t, uint16_t) {}
int32_t CKRFFormCoreIForm::loadFromResource(uint16_t, const uint8_t*) { return kKRErrSizeMismatch; }
void CKRFFormCoreIForm::draw() {}
void CKRFFormCoreIForm::layout() {}
int CKRFFormCoreIForm::handlePen(uint32_t, int16_t, int16_t) { return 2; }
void CKRFFormCoreIForm::layoutButton(CaptionButton&, int) {}
void CKRFFormCoreIForm::drawButton(const CaptionButton&) {}
