// Stand-ins for the framework services not built yet: each call answers 0
// and does nothing.
#include "krf/krf_services.h"

int CKRFMinimise::handlePen(uint32_t, int16_t, int16_t) { return 2; }  // stand-in
void CKRFMinimise::draw() {}                                           // stand-in

KRStatus CKRFResourceManager::init() { return 0; }  // stand-in
void CKRFResourceManager::shutdown() {}            // stand-in

KRStatus CKRFUI::init() { return 0; }                                 // stand-in
void CKRFUI::shutdown() {}                                           // stand-in
void CKRFUI::processClosedForms() {}                                 // stand-in
void CKRFUI::drawForms() {}                                          // stand-in
int CKRFUI::handleSystemEvent(KRFWindowMessage*) { return 2; }       // stand-in
int CKRFUI::handlePen(uint32_t, int16_t, int16_t) { return 2; }      // stand-in
int CKRFUI::handleKey(uint16_t, uint16_t, int) { return 2; }         // stand-in
void CKRFUI::setActiveAll(int) {}                                    // stand-in

void CKRFControls::onKeyMessage(uint16_t, uint32_t, int) {}  // stand-in
