// The message box of a round (form 1339): the game's questions and notices
// during play, answered with the soft keys. The text id it shows decides
// what each answer does to the game form below it. It is saved with the
// form stack under the class name "frmdinky" and keeps its text id.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CAppApplication;
class CAppUserForm;

class CAppDinkyForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1339;
  // The text gadget.
  static constexpr uint16_t kTextGadget = 20;
  // Soft-key menus: skip, yes and no, OK, spin.
  static constexpr uint16_t kMenuSkip = 4, kMenuYesNo = 5, kMenuOk = 6, kMenuSpin = 9;
  // Texts with a follow-up of their own.
  static constexpr uint16_t kRoundTitle = 2375, kSpinPrompt = 2376, kJackpotOffer = 2293, kKeepTurn = 2295,
                            kWedgePrize = 2297, kMysteryOffer = 2299, kRstlneShown = 2377, kBonusLetters = 2378,
                            kRoadsideWedge = 2452, kRoadsideLetters = 2453, kRoadsideSolved = 2454,
                            kRoadsideTimeUp = 2455, kRoadsideSpinAgain = 2456;

  CAppDinkyForm();

  // The text id, minimum stream version 1.
  int16_t serialise(KRStream* stream) override;
  // Placed at its row above the game; -50 without the application or the
  // user form.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  // Enter on the spin prompt launches the wheels.
  int handleKeyEvent(KRFKeyEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  // Shows the string and remembers its id (which picks the follow-up).
  void setTextId(uint16_t textId);
  // Shows a ready text; the remembered id stays.
  void setText(const char16_t* text);
  // The box's soft-key menu.
  void setMenu(uint16_t menuId);
  uint16_t textId() const { return textId_; }

  // Before the game below is stored (save and leave): a notice takes its
  // OK or skip, so that the stored game goes on when it is read back (the
  // questions and the spin prompt are asked again by the game itself).
  // True when the box ends the game (the roadside round's end): its way on
  // was taken to the title and the souvenir, and there is no game left to
  // store.
  bool settleBeforeSave();

 private:
  void answer(uint16_t command);
  // OK: the banners cleared, the game redrawn, the box closed, then the
  // text's own follow-up.
  void acknowledge();
  void closeSelf();

  CAppApplication* app_ = nullptr;
  CAppUserForm* user_ = nullptr;
  uint16_t textId_ = 0;
};
