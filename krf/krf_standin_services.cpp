// Stand-ins for the framework services not built yet: each call answers 0
// and does nothing, except that the graphics take the first screen mode.
#include "krf/krf_services.h"
#include "platform/kr_graphics.h"

int CKRFMinimise::handlePen(uint32_t, int16_t, int16_t) { return 2; }  // stand-in
void CKRFMinimise::draw() {}                                           // stand-in

KRStatus CKRFResourceManager::init() { return 0; }  // stand-in
void CKRFResourceManager::shutdown() {}            // stand-in

KRStatus CKRFGraphics::init(const KRScreenModeEntry* modes, int count) {  // stand-in
  if (modes && count > 0) {
    modeCode_ = modes[0].modeCode;
    width_ = modes[0].width;
    height_ = modes[0].height;
  }
  return 0;
}
void CKRFGraphics::shutdown() {}             // stand-in
void CKRFGraphics::setOption(int, int) {}    // stand-in
void CKRFGraphics::markAllDirty() {}         // stand-in
void CKRFGraphics::buildUpdateRects() {}     // stand-in
void CKRFGraphics::flip() {}                 // stand-in
void CKRFGraphics::presentUpdateRects() {}   // stand-in
void CKRFGraphics::clearUpdateRegion() {}    // stand-in

KRStatus CKRFUI::init() { return 0; }                                 // stand-in
void CKRFUI::shutdown() {}                                           // stand-in
void CKRFUI::processClosedForms() {}                                 // stand-in
void CKRFUI::drawForms() {}                                          // stand-in
int CKRFUI::handleSystemEvent(KRFWindowMessage*) { return 2; }       // stand-in
int CKRFUI::handlePen(uint32_t, int16_t, int16_t) { return 2; }      // stand-in
int CKRFUI::handleKey(uint16_t, uint16_t, int) { return 2; }         // stand-in
void CKRFUI::setActiveAll(int) {}                                    // stand-in

void CKRFControls::onKeyMessage(uint16_t, uint32_t, int) {}  // stand-in
