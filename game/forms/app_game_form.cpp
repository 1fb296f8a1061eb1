// The game form's data, its round sequence, the phase machine its tick runs,
// how pen, keys, buttons and soft-key commands reach it, and the game's end.
#include "game/forms/app_game_form.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"

// The form becomes the fireworks' parent, which gives a search for an ancestor, such as the
// application, a way up from them.
CAppGameForm::CAppGameForm() : fireworks_(this) { setName(kClassName); }

// Gives null instead of throwing when memory runs out, so the caller must test the result.
CKRFObject* CAppGameForm::make() { return new (std::nothrow) CAppGameForm(); }

// Both outputs are written just when the result is true; for an unknown round they keep what the
// caller had in them. Round 4 gives kJackpot with layout 2.
bool CAppGameForm::roundTypeOf(uint16_t roundNumber, uint32_t* roundType, int* wheelLayout) {
  // Wheel layout -1: the toss-ups leave the wheel as it is.
  static constexpr struct {
    uint32_t type;
    int layout;
  } kRounds[] = {{kTossUp, -1}, {kTossUp, -1}, {kNormal, 1}, {kJackpot, 2}, {kMystery, 3}, {kBonus, 4}};
  // Round numbers count from 1 and the table from 0. The bound of 6 is the table's length and must
  // change with it.
  if (roundNumber >= 1 && roundNumber <= 6) {
    *roundType = kRounds[roundNumber - 1].type;
    *wheelLayout = kRounds[roundNumber - 1].layout;
    return true;
  }
  if (roundNumber == kRoadsideRound) {
    *roundType = kRoadside;
    *wheelLayout = 0;
    return true;
  }
  return false;
}

void CAppGameForm::startRound() {}
void CAppGameForm::startRoadsideRound() {}
void CAppGameForm::endGame(uint32_t reason) { endReason_ = reason; }
int CAppGameForm::applySkipRule() { return 2; }
int CAppGameForm::handleControlEvent(KRFGadgetEvent* event) {
  (void)event;
  return 2;
}
int CAppGameForm::handleKeyEvent(KRFKeyEvent* event) {
  (void)event;
  return 2;
}
int CAppGameForm::handlePenEvent(KRFPenEvent* event) {
  (void)event;
  return 2;
}
int CAppGameForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  (void)event;
  return 2;
}
int CAppGameForm::tick() { return 2; }

// The text stays terminated after each letter, so lettersCalled_ needs room for kLettersCalledMax
// letters and a closing 0. When full it is left unchanged and the result is false.
bool CAppGameForm::appendLetterCalled(char16_t c) {
  if (lettersCalledCount_ >= kLettersCalledMax) return false;
  lettersCalled_[lettersCalledCount_++] = c;
  lettersCalled_[lettersCalledCount_] = 0;
  return true;
}

// Null empties the text, and letters past the maximum are dropped. The old text is cleared first,
// so the argument must not point into lettersCalled_ itself.
void CAppGameForm::setLettersCalled(const char16_t* text) {
  lettersCalledCount_ = 0;
  lettersCalled_[0] = 0;
  for (; text && *text && lettersCalledCount_ < kLettersCalledMax; ++text) appendLetterCalled(*text);
}

// Writes the given letters, then up to kCollectedMax collected ones. The buffer must hold both and
// a closing 0, which the returned length leaves out. A null collected adds nothing.
uint8_t CAppGameForm::buildRoadsideLetters(const char16_t* collected, char16_t* out) {
  uint8_t n = 0;
  for (; n < kRoadsideGivenLength; ++n) out[n] = kRoadsideGiven[n];
  for (uint8_t k = 0; collected && collected[k] && k < kCollectedMax; ++k) out[n++] = collected[k];
  out[n] = 0;
  return n;
}

CAppDinkyForm* CAppGameForm::openMessageBox(uint16_t textId, uint16_t menu) {
  (void)textId;
  (void)menu;
  return nullptr;
}

CAppDinkyForm* CAppGameForm::openMessageBoxText(const char16_t* text, uint16_t menu) {
  (void)text;
  (void)menu;
  return nullptr;
}

void CAppGameForm::closeFormsAbove() {
  CKRFUI* ui = application_ ? application_->userInterface() : nullptr;
  if (ui && ui->formHandler()) ui->formHandler()->closeFormsAbove(kFormId, 0);
}

// Without metrics the smallest step is returned, so time still advances for a caller that passes a
// min above 0.
uint32_t CAppGameForm::frameTicks(uint32_t min, uint32_t max) const {
  CKRFMetrics* m = application_ ? application_->metrics() : nullptr;
  return m ? m->getFrameTicks(min, max) : min;
}

void CAppGameForm::resetIdleFrames() {
  if (application_) application_->resetIdleFrames();
}

void CAppGameForm::redrawRect(int16_t x, int16_t y, int16_t w, int16_t h) {
  invalidateContentRect(KRRect{x, y, w, h});
}

CAppAvatar* CAppGameForm::avatarOf(int player) const {
  (void)player;
  return nullptr;
}
void CAppGameForm::endAvatarReactions() {}
void CAppGameForm::playAvatarPose2() {}
bool CAppGameForm::anyoneAnnouncing() const { return false; }
bool CAppGameForm::isBoardIdle() const { return true; }
uint8_t CAppGameForm::leader() const { return 0; }
// Sets currentPlayer_ without checking the number, so the caller must pass a valid player.
void CAppGameForm::moveHighlightTo(uint8_t player) { currentPlayer_ = player; }
// An id that is not one of the four gives null, and a known one gives whatever its pointer holds,
// so test the result before use.
CAppGadgetMyButton* CAppGameForm::button(uint16_t id) const {
  switch (id) {
    case kVowelButton: return vowelButton_;
    case kSpinButton: return spinButton_;
    case kSolveButton: return solveButton_;
    case kPrizeButton: return prizeButton_;
    default: return nullptr;
  }
}
void CAppGameForm::stepRoundStart() {}
void CAppGameForm::stepTurn() {}
void CAppGameForm::stepWheels() {}
void CAppGameForm::stepReveal() {}
void CAppGameForm::stepSolving() {}
void CAppGameForm::stepRoundOver() {}
void CAppGameForm::stepBeforeSolve() {}
void CAppGameForm::recordStatistics() {}
