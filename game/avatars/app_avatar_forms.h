// The avatar's forms: the editor (2001), where the player picks gender and
// parts; a preview showing the avatar under its name; and the name-and-
// gender form. The editor edits its avatar in place; the user's save
// database gets it at the next save of the user.
#pragma once

#include <cstdint>

#include "game/avatars/app_avatar.h"
#include "krf/forms/krf_form.h"

class CKRFFormHandler;

namespace appavatar {
inline constexpr uint16_t kEditorFormId = 2001;
inline constexpr uint16_t kUserFormId = 1190;
inline constexpr uint16_t kOptionsMenuId = 1250;
inline constexpr uint16_t kJourneyModeMenuId = 1270;
// Gadgets of the editor.
inline constexpr uint16_t kOk = 1, kCancel = 2;
inline constexpr uint16_t kGenderSpinner = 2099;
inline constexpr uint16_t kFirstPartSpinner = 2101;  // 2101-2106: parts 1-6
inline constexpr uint16_t kRandom = 2161;
inline constexpr uint16_t kNameLabel = 2162;
inline constexpr uint16_t kAvatarGadget = 2170;
// Gadgets of the name-and-gender form.
inline constexpr uint16_t kNameField = 1210, kGenderChoice = 2100, kStore = 1206;
// Commands.
inline constexpr uint16_t kCommandPress = 1001, kCommandDone = 1010;
// Texts: the genders, then the items of each part's spinner.
inline constexpr uint16_t kGenderTexts[2] = {3001, 3002};
inline constexpr uint16_t kPartTextsFirst[CAppAvatar::kPartCount] = {3011, 3014, 3024, 3029, 3034, 3046};
// The backdrop behind the avatar (pictures of the editor's set).
inline constexpr uint16_t kBackdropTopImage = 3322, kBackdropBottomImage = 3323;
}  // namespace appavatar

class CAppAvatarEditForm : public CKRFForm {
 public:
  CAppAvatarEditForm();
  ~CAppAvatarEditForm() override;

  // The avatar to edit; without one the editor takes the user form's own.
  void setAvatar(CAppAvatar* avatar) { avatar_ = avatar; }
  CAppAvatar* avatar() const { return avatar_; }

  // -50 without the application, the form handler, the user form or an
  // avatar; the base open's failure; the first sprite-set failure.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int tick() override;
  int drawBackground() override;

  // How many references the editor holds on a sprite set (0 or 1).
  int heldSet(uint16_t setId) const;
  const uint8_t* partsAtOpening() const { return partsAtOpening_; }

 private:
  // The gender's sets, each taken once: 0 or the first failure.
  KRStatus loadGenderSets(uint32_t gender);
  KRStatus holdSet(uint16_t setId);
  // Every reference the editor took, given back once.
  KRStatus releaseSets();
  void fillSpinners();
  void showParts();
  void redrawAvatar();
  void closeSelf();
  // Closes; a user still asked to make an avatar then chooses the journey
  // (unless the options menu opened the editor).
  void finish();

  CAppAvatar* avatar_ = nullptr;
  uint8_t partsAtOpening_[CAppAvatar::kPartCount] = {};
  // The sets the editor holds a reference on (ids below kMaxSet).
  static constexpr uint16_t kMaxSet = 128;
  uint8_t held_[kMaxSet] = {};
};

// Opens the editor on an avatar (the user form's own when null).
KRStatus AppOpenAvatarEditorOn(CKRFFormHandler* forms, CAppAvatar* avatar);

// A preview: the avatar under its name. Button 1 opens the editor and
// closes, button 2 closes.
class CAppAvatarPreviewForm : public CKRFForm {
 public:
  static constexpr uint16_t kEdit = 1, kClose = 2;
  CAppAvatarPreviewForm();
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int tick() override;

 private:
  CAppAvatar* avatar_ = nullptr;
};

// The name-and-gender form: text field 1210 with the avatar's name and
// spinner 2100 with the gender. Buttons 1 and 1206 store the name and
// close, 2 closes; the spinner sets the gender at once.
class CAppAvatarRenameForm : public CKRFForm {
 public:
  CAppAvatarRenameForm();
  void setAvatar(CAppAvatar* avatar) { avatar_ = avatar; }
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;

 private:
  CAppAvatar* avatar_ = nullptr;
};
