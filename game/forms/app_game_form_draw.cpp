// The game form's drawing: the stop's backdrop, the panels, the round title,
// the side sparkle, the prize overlay, the banners and the fireworks.
#include "game/forms/app_game_form.h"

int CAppGameForm::drawBackground() { return 1; }
int CAppGameForm::drawForeground() { return 1; }
KRStatus CAppGameForm::buildBackdrop() { return 0; }
void CAppGameForm::startRoundTitle() {}
void CAppGameForm::animateRoundTitle() { titleRunning_ = 0; }
void CAppGameForm::drawRoundTitle() {}
void CAppGameForm::skipRoundTitle() { titleRunning_ = 0; }
void CAppGameForm::openPrizeOverlay() {}
void CAppGameForm::revealPrizeOverlay() {}
void CAppGameForm::animatePrizeOverlay() {}
void CAppGameForm::drawPrizeOverlay() {}
void CAppGameForm::startSparkle() {}
void CAppGameForm::stepSparkle() {}
void CAppGameForm::launchFireworks() {}
