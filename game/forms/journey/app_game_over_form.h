// The game-over box (form 1295, "frmgo"): the game form opens it when a game
// ends, with a message chosen by the end reason. Its OK leads on: the
// letters won are announced first; then the roadside round after the second
// game of an odd stop, the souvenir earned after the second game of an even
// stop or after the roadside round, and the statistics after a first game.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CAppApplication;
class CAppUserForm;

class CAppGameOverForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1295;
  static constexpr uint16_t kMessage = 20;
  static constexpr uint16_t kOk = 1007;
  // Messages by end reason, and the letters-won announcement.
  static constexpr uint16_t kAloneOutOfTurns = 2340, kBonusNotSolved = 2341, kComputerLeads = 2342,
                            kBonusDone = 2343, kLettersWon = 2450, kRoadsideDone = 2460;

  CAppGameOverForm();
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  // Fills the message gadget for the text id (some ids carry numbers from
  // the user form's last game).
  void setMessage(uint16_t textId);
  bool roadsideDone() const { return roadsideDone_ != 0; }

 private:
  // Title, then the souvenir of the current stop, earned now.
  void showEarnedSouvenir();

  CAppApplication* app_ = nullptr;
  CAppUserForm* user_ = nullptr;
  uint8_t roadsideDone_ = 0;
};
