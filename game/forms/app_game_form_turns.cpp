// The game form's turns: buttons, power meter and spin, the wedge's outcome,
// letters, the specials, solving, paying and passing the turn.
#include "game/forms/app_game_form.h"

void CAppGameForm::updateButtons() {}
void CAppGameForm::showKeyboard() {}
void CAppGameForm::showCategory(bool now) { (void)now; }
// Neither argument is read, so a null text is accepted. The casts to void keep compilers from
// warning about unused parameters.
void CAppGameForm::showMessage(const char16_t* text, uint32_t hold) {
  (void)text;
  (void)hold;
}
void CAppGameForm::startPowerMeter() {}
void CAppGameForm::stepPowerMeter() {}
void CAppGameForm::spinWheel() {}
void CAppGameForm::launchWheels() {}
void CAppGameForm::spinBigWheel() {}
void CAppGameForm::spinSmallWheel() {}
void CAppGameForm::wheelStopped() {}
void CAppGameForm::buyVowel() {}
void CAppGameForm::callLetter(char16_t c) { (void)c; }
void CAppGameForm::spendWedgePrize(bool yes) { (void)yes; }
void CAppGameForm::useTurnPrize(bool yes) { (void)yes; }
void CAppGameForm::answerJackpotOffer(bool yes) { (void)yes; }
void CAppGameForm::resolveMystery(bool take) { (void)take; }
void CAppGameForm::startSolve() {}
void CAppGameForm::solveFailed() {}
void CAppGameForm::puzzleSolved() {}
// The flag has no effect on the form's state here, and currentPlayer_ keeps its value.
void CAppGameForm::nextTurn(bool prizeSettled) { (void)prizeSettled; }
void CAppGameForm::roundOver() {}
void CAppGameForm::checkLettersLeft() {}
void CAppGameForm::refreshAvatarGadgets() {}
// Leaves currentPlayer_ as it is; moveHighlightTo is the method that stores a new player there, so
// a caller that relies on the change must go through that one.
void CAppGameForm::makePlayerCurrent(uint8_t player) { (void)player; }
