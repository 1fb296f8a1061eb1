// The souvenir box (form 1350, "frmsouv"): the souvenir of one stop with its
// picture, or the notice that it is still to be earned. Opened from the menu
// it browses the ten stops; after a stop's games it shows the souvenir just
// earned and its OK leads to the statistics.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CAppUserForm;

class CAppFormSouvenir : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1350;
  static constexpr uint16_t kText = 20, kPicture = 1351, kPrevious = 1352, kNext = 1353;
  static constexpr uint16_t kFirstSouvenirImage = 3361, kNotEarnedImage = 3371;
  static constexpr int kSouvenirSet = 130, kMarkSet = 132;
  static constexpr uint16_t kFirstStopNameString = 2393, kFirstSouvenirString = 2403, kNotEarnedString = 2413,
                            kEarnedString = 2414, kEarnedTitle = 2415;
  static constexpr uint16_t kOkMenu = 6;

  CAppFormSouvenir();
  int16_t serialise(KRStream* stream) override;
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleKeyEvent(KRFKeyEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  void showEarnedSouvenir(int stop);
  void showStop(int stop);
  int shownStop() const { return shownStop_; }
  bool earnedMode() const { return earnedMode_ != 0; }

 private:
  CAppUserForm* userForm() const;
  void browse(int delta);
  // The focus on the wanted arrow when it is shown, else on the other one
  // when that is: never on an arrow hidden at the first or last stop.
  void focusShownArrow(uint16_t wanted);
  // The earned souvenir's way on: the statistics of the last game, marked
  // as the journey's end after the last stop.
  void goOn();
  // The souvenir of the last stop was just earned (or the last stop is done).
  bool lastStopDone(const CAppUserForm* user) const;

  uint8_t shownStop_ = 0;
  uint8_t earnedMode_ = 0;
};
