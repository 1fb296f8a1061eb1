// The statistics box (form 1257, "frmstats"): the last game's figures, each
// shown once and then zeroed in the user form, or the journey's summary with
// the letters collected for the roadside round. After the last stop every
// way out of it ends the journey.
#pragma once

#include <cstdint>
#include <string>

#include "krf/forms/krf_form.h"

class CAppUserForm;
class CKRFGadgetTable;

class CAppFormStats : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1257;
  static constexpr uint16_t kText = 20, kLettersText = 21, kTable = 1259;
  static constexpr uint16_t kLastGameTitle = 2365, kJourneyTitle = 2005;
  static constexpr uint16_t kJourneyEndAlert = 1370;
  static constexpr uint16_t kLastGameMenu = 7, kJourneyEndMenu = 6;
  // Row labels.
  static constexpr uint16_t kRowWinnings = 2345, kRowFirstBank = 2346, kRowSecondBank = 2347,
                            kRowFirstTossUp = 2348, kRowSecondTossUp = 2349, kRowNormal = 2350,
                            kRowJackpot = 2351, kRowMystery = 2352, kRowBonus = 2353, kRowRoadside = 2369;
  static constexpr uint16_t kRowTotal = 2354, kRowMiles = 2355, kRowBestGame = 2356, kRowBestStop = 2357,
                            kRowStop = 2358;
  enum : int { kModeJourney = 0, kModeLastGame = 1 };

  CAppFormStats();
  int16_t serialise(KRStream* stream) override;
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int drawForeground() override;

  void fillTable(int mode);
  void markJourneyEnd();
  bool journeyEnd() const { return journeyEnd_ != 0; }
  bool lettersShown() const { return lettersShown_ != 0; }

  // "$" and the number with "," between groups of three digits.
  static std::u16string groupThousands(uint32_t value);

 private:
  CAppUserForm* userForm() const;
  void addRow(CKRFGadgetTable* table, uint16_t label, const std::u16string& value);
  // Closing the box: after the last stop this ends the journey.
  void leave();
  void endJourney();
  // The box's bottom edge just above the soft keys.
  void placeAboveSoftKeys();

  uint8_t lettersShown_ = 0;
  uint8_t journeyEnd_ = 0;
};
