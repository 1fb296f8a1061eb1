#include "game/players/app_game_keyboard.h"

CAppGameKeyboard::CAppGameKeyboard(CKRFObject* parent) : CKRFObject(parent) { setName("keybd"); }
CAppGameKeyboard::~CAppGameKeyboard() = default;
int16_t CAppGameKeyboard::serialise(KRStream*) { return 0; }
KRStatus CAppGameKeyboard::create(int16_t x, int16_t y) {
  x_ = x;
  y_ = y;
  return 0;
}
void CAppGameKeyboard::layoutKeys() {}
void CAppGameKeyboard::setVisible(uint8_t on) { visible_ = on; }
void CAppGameKeyboard::reset(bool, bool, const char16_t*) {}
void CAppGameKeyboard::disableLetter(uint16_t) {}
void CAppGameKeyboard::disableVowels() {}
void CAppGameKeyboard::disableConsonants() {}
int CAppGameKeyboard::handlePen(const KRFPenEvent&) { return 2; }
int CAppGameKeyboard::handleKey(const KRFKeyEvent&) { return 2; }
void CAppGameKeyboard::draw() {}
KRRect CAppGameKeyboard::bandRect() const { return {}; }
void CAppGameKeyboard::invalidate() {}
bool CAppGameKeyboard::isVowelKey(int) { return false; }
void CAppGameKeyboard::sendLetter(uint16_t) {}
