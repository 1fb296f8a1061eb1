#include "game/players/app_game_player.h"

CAppGamePlayer::CAppGamePlayer(CKRFObject* parent) : CKRFObject(parent) { setName("plyr"); }
CAppGamePlayer::~CAppGamePlayer() = default;
int16_t CAppGamePlayer::serialise(KRStream*) { return 0; }
int CAppGamePlayer::tick() { return 2; }
int CAppGamePlayer::draw() { return 0; }
void CAppGamePlayer::setup(uint32_t index, uint8_t human, uint32_t) {
  index_ = index;
  human_ = human;
}
void CAppGamePlayer::useTurn() {}
void CAppGamePlayer::bankRoundScore() {}
void CAppGamePlayer::goBankrupt() {}
void CAppGamePlayer::clearRoundScore() {}
void CAppGamePlayer::setHighlight(uint8_t on) { highlight_ = on; }
void CAppGamePlayer::announceLetter(uint16_t letter) { letter_ = letter; }
void CAppGamePlayer::setCentred(uint8_t on) { centred_ = on; }
uint16_t CAppGamePlayer::chooseVowel() { return u'A'; }
uint16_t CAppGamePlayer::chooseConsonant() { return u'B'; }
CAppGamePlayer::Move CAppGamePlayer::decide(const Situation&) { return kMoveNone; }
uint16_t CAppGamePlayer::chooseLetter(const char16_t* letters, int, const char16_t*, uint32_t, uint8_t) {
  return letters ? letters[0] : u'A';
}
bool CAppGamePlayer::advanceTyping(uint32_t) { return false; }
KRRect CAppGamePlayer::panelRect() const { return {}; }
KRRect CAppGamePlayer::turnsRect() const { return {}; }
KRRect CAppGamePlayer::bubbleRect() const { return {}; }
void CAppGamePlayer::invalidatePanel() {}
bool CAppGamePlayer::isPanelDirty() const { return false; }
void CAppGamePlayer::invalidateTurns() {}
bool CAppGamePlayer::isTurnsDirty() const { return false; }
void CAppGamePlayer::invalidateBubble() {}
bool CAppGamePlayer::isBubbleDirty() const { return false; }
void CAppGamePlayer::setLoseTurnFlash(uint8_t on) { loseTurnFlash_ = on; }
