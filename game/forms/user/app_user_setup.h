// The user setup forms around the user form: the user list (select), new
// user, rename and delete. They check names, change the preferences' user
// list and hand the real work (creating, switching, renaming a user) to the
// application as a pending user operation that its next frame step carries
// out. A fifth form, import, starts a listed user afresh; nothing opens it.
//
// None has a class name: they are never saved with the form stack.
#pragma once

#include <cstdint>
#include <string_view>

#include "krf/forms/krf_form.h"

class CAppApplication;
class CAppPreferences;
class CAppUserForm;
class CKRFFormHandler;
class CKRFGadgetList;

namespace appsetup {
inline constexpr uint16_t kSelectFormId = 1191;
inline constexpr uint16_t kRenameFormId = 1192;
inline constexpr uint16_t kDeleteFormId = 1193;
inline constexpr uint16_t kCreateFormId = 1195;
inline constexpr uint16_t kTitleFormId = 1000;
// Gadgets.
inline constexpr uint16_t kMessage = 20;         // a label holding "#a"
inline constexpr uint16_t kRenameField = 1209;
inline constexpr uint16_t kCreateField = 1210;
inline constexpr uint16_t kUserList = 1211;
inline constexpr uint16_t kGenderSpinner = 2100;
// Buttons.
inline constexpr uint16_t kOk = 1, kCancel = 2;
inline constexpr uint16_t kRename = 1200, kDelete = 1201, kChoose = 1202, kImportCancel = 1203, kDoRename = 1204,
                          kDoDelete = 1205, kDoCreate = 1206, kNewUser = 1207;
// Pending alert codes.
inline constexpr uint32_t kAlertNotDeleted = 2, kAlertNotAdded = 3, kAlertBadName = 6, kAlertNameTaken = 7,
                          kAlertListFull = 8;
// The list items' look, and the text for a user without a name.
inline constexpr uint16_t kListFont = 3176;
inline constexpr uint16_t kNoNameString = 2226;
// The names of the avatar's two genders.
inline constexpr uint16_t kGenderStrings[2] = {3001, 3002};
// The key code that starts an on-screen keyboard shifted.
inline constexpr uint16_t kShiftKey = 16;
}  // namespace appsetup

// What the setup forms share: the application, the form handler and the
// user form they work through.
class CAppUserSetupForm : public CKRFForm {
 public:
  // The base open, then the application and the form handler (-50 when
  // either is missing).
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int tick() override { return 0; }

  CAppApplication* appl() const { return app_; }
  CKRFFormHandler* formHandler() const { return forms_; }

 protected:
  CAppUserForm* userForm() const;
  CAppPreferences* preferences() const;
  // "#a" of gadget 20 becomes the name of user `index` (string 2226 when
  // it has none).
  void showUserName(int16_t index);
  // The text of a name field, or null when the field is missing.
  const char16_t* fieldText(uint16_t id) const;
  // Closes this form (by its id).
  void close();

  CAppApplication* app_ = nullptr;
  CKRFFormHandler* forms_ = nullptr;
};

// A setup form opened for one user: the open parameter is its index.
class CAppIndexedUserForm : public CAppUserSetupForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int16_t userIndex() const { return userIndex_; }

 protected:
  // Cancel (2) closes; the form's confirming button does its work, then
  // closes whatever the outcome. 1 for either, else 2.
  int handleConfirmButtons(KRFGadgetEvent* event, uint16_t confirmId);
  virtual void confirm() {}

  int16_t userIndex_ = -1;
};

// The user list (1191).
class CAppSelectUserForm : public CAppUserSetupForm {
 public:
  // Saves the current user, then lists the users and selects the current
  // one (or the first).
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;

  // Empties the list and fills it again, the current user (or the first)
  // selected.
  KRStatus fillList();
  // The selected user's index, -1 when none.
  int16_t selectedUser() const;
  // Every form above the user form closes, the current user is saved and
  // a switch to the selected user (then the title) is requested.
  KRStatus chooseSelected();

 private:
  CKRFGadgetList* list() const;
};

// New user (1195).
class CAppCreateUserForm : public CAppUserSetupForm {
 public:
  CAppCreateUserForm();
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  // Creates the user named in field 1210: 0 when the creation was
  // requested; 1 when the name was refused (the form stays); -50 without
  // the field or the user form; -1 when the preferences refused the user.
  KRStatus createUser();
};

// Rename (1192).
class CAppRenameUserForm : public CAppIndexedUserForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override {
    return handleConfirmButtons(event, appsetup::kDoRename);
  }
  // Requests the rename to field 1209's text: 0 when requested, 1 when the
  // name was refused, -50 without the field or the user form.
  KRStatus renameUser();

 protected:
  void confirm() override { renameUser(); }
};

// Delete (1193).
class CAppDeleteUserForm : public CAppIndexedUserForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override {
    return handleConfirmButtons(event, appsetup::kDoDelete);
  }
  // Removes the user and its save database, then switches to a remaining
  // user or, after the last, opens the new user form without its cancel
  // button. 0, -1 when the deletion failed (pending alert 2), -50.
  KRStatus deleteUser();

 protected:
  void confirm() override { deleteUser(); }
};

// Import: starts its user afresh (button 2) or closes (1203).
class CAppImportUserForm : public CAppIndexedUserForm {
 public:
  int handleControlEvent(KRFGadgetEvent* event) override;
};
