// The game form's opening: its gadgets, contestants and avatars, its
// pictures and sprite sets, its form events, and a game in progress written
// to a stream and read back.
#include "game/forms/app_game_form.h"

CAppGameForm::~CAppGameForm() = default;
int16_t CAppGameForm::serialise(KRStream* stream) {
  (void)stream;
  return 0;
}
KRStatus CAppGameForm::open(uint16_t id, uint32_t parameter) { return CKRFForm::open(id, parameter); }
int CAppGameForm::handleFormEvent(KRFFormEvent* event) {
  (void)event;
  return 1;
}
void CAppGameForm::addAvatarGadget(uint16_t gadgetId, int16_t x, CAppAvatar* avatar) {
  (void)gadgetId;
  (void)x;
  (void)avatar;
}
void CAppGameForm::makeAvatarsDistinct() {}
KRStatus CAppGameForm::loadSpriteSets() { return 1; }
KRStatus CAppGameForm::loadAvatarSets() { return 1; }
