// The title screen (form 1000) with its menu entries over the stage
// backdrop and the title music, and the about box (1100).
#pragma once

#include <cstdint>

#include "game/forms/title/app_alert_form.h"
#include "krf/forms/krf_form.h"

class CAppApplication;

class CAppTitleForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1000;
  // Entries: play, records, options, help, about, players, quit.
  static constexpr uint16_t kPlay = 1001, kRecords = 1006, kOptions = 1002, kHelp = 1003, kAbout = 1004,
                            kPlayers = 1007, kQuit = 1005;
  static constexpr int kEntryCount = 7;
  // The board-button tiles' sprite set and the title music.
  static constexpr uint16_t kButtonSet = 125;
  static constexpr uint16_t kMusic = 4005;

  CAppTitleForm();
  ~CAppTitleForm() override;

  // Builds the entries and focuses play; -50 without the application.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  void setActive(int flag) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleKeyEvent(KRFKeyEvent* event) override { (void)event; return 2; }
  int handlePenEvent(KRFPenEvent* event) override { (void)event; return 2; }
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int tick() override { return 2; }
  int drawBackground() override;
  int drawForeground() override { return 1; }

  // The entries top to bottom.
  static const CAppMenuEntry kEntries[kEntryCount];

 private:
  void showEntries(bool visible);
  void play();

  CAppApplication* app_ = nullptr;
  AppHeldBlobSet buttonSet_;
};

class CAppAboutForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1100;
  static constexpr uint16_t kClose = 1, kDetails = 1106, kText = 1105;

  CAppAboutForm();
  ~CAppAboutForm() override;

  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

 private:
  CAppApplication* app_ = nullptr;
  bool imageHeld_ = false;
};
