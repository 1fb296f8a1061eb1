// The user setup forms: list, new user, rename, delete and import.
#include "game/forms/user/app_user_setup.h"

#include <new>
#include <string>

#include "game/avatars/app_avatar.h"
#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/services/krf_database.h"
#include "krf/services/krf_resource.h"
#include "krf/services/krf_ui.h"

namespace {

const char kSource[] = ".\\app_forms_user_setup";
constexpr uint32_t kTypeUserDatabase = KRFourCC("USER");
constexpr uint32_t kButtonPressed = 1, kListPicked = 9, kSpinnerChanged = 13;

// 0 when the name may be used for a new user or a rename, else the alert:
// a name the game cannot take (empty, too long, a character outside the
// letters, digits, spaces and the safe signs), or one already in use in
// any case. A rename may change only the case of the user's own name.
uint32_t nameRefusal(CAppPreferences* prefs, std::u16string_view name, int16_t renamed = -1) {
  // The form of the name is checked first, so findUser is asked only about names the game can
  // take.
  if (!AppIsValidUserName(name)) return appsetup::kAlertBadName;
  // A negative result means nobody has the name. If user 2 is "Anna" and becomes "ANNA", findUser
  // gives 2, which equals renamed, and the spelling differs, so 0 is returned. "Anna" again is
  // refused as taken. For a new user renamed stays -1, which cannot equal an index found here.
  const int16_t same = prefs->findUser(name);
  if (same < 0) return 0;
  std::u16string own;
  if (same == renamed && prefs->getUserName(same, own) && own != name) return 0;
  return appsetup::kAlertNameTaken;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared.

KRStatus CAppUserSetupForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) return st;
  // The dynamic_cast gives null when the ancestor is not the game's own application, and that ends
  // in the missing service return below. Once this open has succeeded, app_ and forms_ are both
  // set, and the derived forms use them without testing again.
  app_ = dynamic_cast<CAppApplication*>(static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication)));
  forms_ = app_ && app_->userInterface() ? app_->userInterface()->formHandler() : nullptr;
  if (!app_ || !forms_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  return kKROk;
}

CAppUserForm* CAppUserSetupForm::userForm() const { return AppFindUserForm(forms_); }

// The preferences are reached through the user form and looked up afresh on each call, so they are
// null whenever that form is not found. A result that is not null therefore also means userForm()
// found its form.
CAppPreferences* CAppUserSetupForm::preferences() const {
  CAppUserForm* user = userForm();
  return user ? user->preferences() : nullptr;
}

void CAppUserSetupForm::showUserName(int16_t index) {
  CAppPreferences* prefs = preferences();
  std::u16string name;
  if (!prefs || !prefs->getUserName(index, name)) {
    // The buffer starts zeroed, so name becomes an empty string if no text is written into it.
    char16_t none[appuser::kNameSize] = {};
    KRResourceLock().getString(appsetup::kNoNameString, none, int(appuser::kNameSize));
    name = none;
  }
  replaceGadgetText(appsetup::kMessage, u"#a", name.c_str());
  centre();
}

// A missing gadget gives null and a gadget without text gives an empty string. Callers thus report
// a missing service for the first, while the second goes through the name check and gets its
// alert.
const char16_t* CAppUserSetupForm::fieldText(uint16_t id) const {
  if (!getGadget(id)) return nullptr;
  const char16_t* text = getGadgetText(id);
  return text ? text : u"";
}

// forms_ is null until open() has found it, hence the test. The handlers here call this last and
// touch no member afterwards.
void CAppUserSetupForm::close() {
  if (forms_) forms_->closeForm(id());
}

KRStatus CAppIndexedUserForm::open(uint16_t id, uint32_t parameter) {
  // The index is stored before the shared open runs, so it is in place for whatever follows.
  // Callers pass an int16_t widened to uint32_t, and the cast brings the same value back.
  userIndex_ = int16_t(parameter);
  return CAppUserSetupForm::open(id, parameter);
}

int CAppIndexedUserForm::handleConfirmButtons(KRFGadgetEvent* event, uint16_t confirmId) {
  if (!event || event->type != kButtonPressed) return 2;
  if (event->gadgetId != appsetup::kCancel && event->gadgetId != confirmId) return 2;
  // The work comes before the closing because it reads the form's fields and members. confirm()
  // returns nothing, so a refused rename sets its alert and the form still closes, unlike the new
  // user form, which stays open.
  if (event->gadgetId == confirmId) confirm();
  close();
  return 1;
}

// ---------------------------------------------------------------------------
// The user list.

CKRFGadgetList* CAppSelectUserForm::list() const {
  return dynamic_cast<CKRFGadgetList*>(getGadget(appsetup::kUserList));
}

KRStatus CAppSelectUserForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CAppUserSetupForm::open(id, parameter);
  if (st < 0) return st;
  CAppPreferences* prefs = preferences();
  // Testing prefs is enough before userForm() is used, since the preferences come from that form.
  if (prefs && prefs->isValidUser(prefs->getCurrentUser())) userForm()->saveUser(prefs->getCurrentUser());
  st = fillList();
  // With nothing selected, user 0 is shown. If there is no such user either, showUserName falls
  // back to the text for a missing name.
  showUserName(selectedUser() >= 0 ? selectedUser() : 0);
  return st < 0 ? st : KRStatus(kKROk);
}

KRStatus CAppSelectUserForm::fillList() {
  CKRFGadgetList* users = list();
  CAppPreferences* prefs = preferences();
  if (!users || !prefs) return kKRErrMissingService;
  users->removeAllItems();
  for (int16_t i = 0; i < prefs->getUserCount(); ++i) {
    std::u16string name;
    prefs->getUserName(i, name);
    // The item's id is the user's index. selectedUser() relies on this to turn the selection back
    // into a user, so the two must stay equal.
    const KRStatus st = users->addLabelItem(uint16_t(i), 1, appsetup::kListFont, name.c_str());
    if (st < 0) return st;
  }
  const int16_t current = prefs->getCurrentUser();
  users->selectItem(uint16_t(prefs->isValidUser(current) ? current : 0));
  return kKROk;
}

int16_t CAppSelectUserForm::selectedUser() const {
  CKRFGadgetList* users = list();
  CAppPreferences* prefs = preferences();
  if (!users || !prefs) return -1;
  const uint16_t id = users->getSelectedId();
  // An id that matches no user becomes -1, so callers need only test for a negative index.
  return prefs->isValidUser(id) ? int16_t(id) : int16_t(-1);
}

KRStatus CAppSelectUserForm::chooseSelected() {
  const int16_t index = selectedUser();
  CAppUserForm* user = userForm();
  if (index < 0 || !user) return kKRErrMissingService;
  forms_->closeFormsAbove(appuser::kFormId, 0);
  // The switch is only requested below, so the current user is still the one being left and the
  // save goes under that user's index.
  user->saveUser(user->preferences()->getCurrentUser());
  app_->requestSwitchUser(index, appsetup::kTitleFormId);
  return kKROk;
}

int CAppSelectUserForm::handleFormEvent(KRFFormEvent* event) {
  // Rename, delete and new user forms opened from here may have changed the users, so the list is
  // rebuilt when this form becomes active again. The rebuild also moves the selection back to the
  // current user.
  if (event && event->kind == kKRFFormActivated) fillList();
  return 2;
}

int CAppSelectUserForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!event) return 2;
  if (event->type == kListPicked && event->gadgetId == appsetup::kUserList) {
    if (CKRFGadgetList* users = list()) users->selectItem(event->listIndex);
    return 1;
  }
  if (event->type != kButtonPressed) return 2;
  // Both are fetched once for all the buttons. prefs may be null and index may be -1, so the cases
  // below test what they use.
  CAppPreferences* prefs = preferences();
  const int16_t index = selectedUser();
  switch (event->gadgetId) {
    case appsetup::kCancel:
      // Back to what lies beneath, the players as they are. With nobody
      // playing (the list rebuilt after a user could not be loaded) the one
      // selected plays, and with nobody at all a player must be made first.
      if (prefs && !prefs->isValidUser(prefs->getCurrentUser())) {
        if (index >= 0) {
          chooseSelected();
        } else if (auto* create = new (std::nothrow) CAppCreateUserForm;
                   forms_->openForm(appsetup::kCreateFormId, create, 0) == kKROk) {
          // Without the cancel button, this form's handler has only the create button left to
          // close it with.
          create->removeGadget(appsetup::kCancel);
        }
        return 1;
      }
      close();
      return 1;
    case appsetup::kOk:
    case appsetup::kChoose:
      if (index >= 0) chooseSelected();
      return 1;
    case appsetup::kRename:
      // The index travels as the open parameter and ends up in userIndex_ of the form being
      // opened.
      if (index >= 0) forms_->openForm(appsetup::kRenameFormId, new (std::nothrow) CAppRenameUserForm, uint32_t(index));
      return 1;
    case appsetup::kDelete:
      if (index >= 0) forms_->openForm(appsetup::kDeleteFormId, new (std::nothrow) CAppDeleteUserForm, uint32_t(index));
      return 1;
    case appsetup::kNewUser:
      // A full list is refused before a name is typed. addUser may still refuse later, which
      // createUser handles with an alert of its own.
      if (prefs && prefs->getUserCount() < int16_t(CAppPreferences::kMaxUsers))
        forms_->openForm(appsetup::kCreateFormId, new (std::nothrow) CAppCreateUserForm, 0);
      else
        app_->setPendingAlert(appsetup::kAlertListFull);
      return 1;
    default:
      return 2;
  }
}

// ---------------------------------------------------------------------------
// New user.

CAppCreateUserForm::CAppCreateUserForm() { languageNeutral_ = 1; }

KRStatus CAppCreateUserForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CAppUserSetupForm::open(id, parameter);
  if (st < 0) return st;
  // The gender spinner offers the avatar's two genders, at the one the
  // player's avatar has.
  CAppUserForm* user = userForm();
  if (auto* gender = dynamic_cast<CKRFGadgetSpinner*>(getGadget(appsetup::kGenderSpinner))) {
    // The spinner's value and the avatar's gender are passed to each other unchanged, here and in
    // handleControlEvent, so the order of the two strings must follow the avatar's gender numbers.
    gender->addItemResource(appsetup::kGenderStrings[0]);
    gender->addItemResource(appsetup::kGenderStrings[1]);
    if (user) gender->setValue(user->ownAvatar()->gender());
  }
  handleKey(appsetup::kShiftKey, 0, 0);
  return kKROk;
}

// The result decides whether the form stays: handleControlEvent keeps it open only for 1, a
// refused name that the player can correct. Success and the other failures close it.
KRStatus CAppCreateUserForm::createUser() {
  const char16_t* text = fieldText(appsetup::kCreateField);
  CAppUserForm* user = userForm();
  CAppPreferences* prefs = preferences();
  if (!text || !user || !prefs) return kKRErrMissingService;
  const std::u16string name(text);
  if (const uint32_t alert = nameRefusal(prefs, name)) {
    app_->setPendingAlert(alert);
    return 1;
  }
  // Read before addUser touches the list, so it is the user who was playing before the new one
  // existed.
  const int16_t previous = prefs->getCurrentUser();
  int16_t index = -1;
  if (!prefs->addUser(name, &index)) {
    app_->setPendingAlert(appsetup::kAlertNotAdded);
    return kKRErrGeneral;
  }
  // The player returns to the user list if this form was opened from it, otherwise to the title.
  const uint16_t back = forms_->findForm(appsetup::kSelectFormId) ? appsetup::kSelectFormId : appsetup::kTitleFormId;
  // The gender is taken from the avatar and not from the spinner, because each spinner change has
  // already been written there.
  app_->requestCreateUser(name, index, back, previous, user->ownAvatar()->gender());
  return kKROk;
}

int CAppCreateUserForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!event) return 2;
  if (event->type == kSpinnerChanged && event->gadgetId == appsetup::kGenderSpinner) {
    if (CAppUserForm* user = userForm()) user->ownAvatar()->setGender(event->spinnerValue);
    return 1;
  }
  if (event->type != kButtonPressed) return 2;
  if (event->gadgetId == appsetup::kCancel) {
    close();
    return 1;
  }
  if (event->gadgetId == appsetup::kDoCreate) {
    if (createUser() != 1) close();
    return 1;
  }
  return 2;
}

// ---------------------------------------------------------------------------
// Rename.

KRStatus CAppRenameUserForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CAppIndexedUserForm::open(id, parameter);
  if (st < 0) return st;
  showUserName(userIndex_);
  handleKey(appsetup::kShiftKey, 0, 0);
  return kKROk;
}

KRStatus CAppRenameUserForm::renameUser() {
  const char16_t* text = fieldText(appsetup::kRenameField);
  CAppPreferences* prefs = preferences();
  if (!text || !userForm() || !prefs) return kKRErrMissingService;
  const std::u16string name(text);
  if (const uint32_t alert = nameRefusal(prefs, name, userIndex_)) {
    app_->setPendingAlert(alert);
    return 1;
  }
  // The index came in as an open parameter and has not been checked before this point;
  // showUserName accepts one without a user.
  if (!prefs->isValidUser(userIndex_)) return kKRErrGeneral;
  // The preferences keep the old name here; only the request carries the new one.
  app_->requestRenameUser(name, userIndex_);
  return kKROk;
}

// ---------------------------------------------------------------------------
// Delete.

KRStatus CAppDeleteUserForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CAppIndexedUserForm::open(id, parameter);
  if (st < 0) return st;
  showUserName(userIndex_);
  return kKROk;
}

KRStatus CAppDeleteUserForm::deleteUser() {
  CAppUserForm* user = userForm();
  CAppPreferences* prefs = preferences();
  if (!user || !prefs) return kKRErrMissingService;
  // Both values are read before the list changes. A count of 1 here means nobody is left once the
  // user is gone, and current can still be compared with userIndex_, which is also an index into
  // the old list.
  const int16_t count = prefs->getUserCount();
  const int16_t current = prefs->getCurrentUser();
  KRStatus st = kKROk;
  std::u16string name;
  if (prefs->getUserName(userIndex_, name)) {
    // The save database is found by the user's name, so an empty name stops the deletion before
    // anything is removed.
    if (name.empty()) {
      st = kKRErrGeneral;
    } else {
      // The name was copied above because the database name is built from it, and after this call
      // the index no longer stands for the deleted user.
      prefs->deleteUser(userIndex_);
      CKRFRsrcDatabase* db = new (std::nothrow) CKRFRsrcDatabase;
      if (!db || !db->valid()) {
        KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
        st = kKRErrNoMemory;
      } else if (db->open(AppUserSaveDatabaseName(name), CAppUserForm::creatorCode(), kTypeUserDatabase, false) ==
                 kKROk) {
        // A database that does not open is not treated as an error: st stays kKROk and the user is
        // gone from the list all the same.
        db->deleteDatabase();
      }
      delete db;
    }
  }
  if (st < 0) app_->setPendingAlert(appsetup::kAlertNotDeleted);
  if (count < 2) {
    // With the last user gone nobody is current, and the new user form is the way on.
    prefs->setCurrentUser(-1);
    auto* create = new (std::nothrow) CAppCreateUserForm;
    if (forms_->openForm(appsetup::kCreateFormId, create, 0) == kKROk) create->removeGadget(appsetup::kCancel);
    return st;
  }
  // The deleted user's progress is still on the user form: with no
  // current user until the switch, nothing can save it under another
  // user's name.
  const bool wasCurrent = userIndex_ == current;
  if (wasCurrent) prefs->setCurrentUser(-1);
  // After the current user was deleted, the first of those remaining plays. Otherwise the current
  // index is asked for again, since the value read earlier belongs to the list before the
  // deletion.
  app_->requestSwitchUser(wasCurrent ? int16_t(0) : prefs->getCurrentUser(), appsetup::kSelectFormId);
  return st;
}

// ---------------------------------------------------------------------------
// Import.

int CAppImportUserForm::handleControlEvent(KRFGadgetEvent* event) {
  // The button ids work differently from the other forms here: kCancel hands the user to the user
  // form and leaves this form open, while kImportCancel is the one that closes it.
  if (!event || event->type != kButtonPressed) return 2;
  if (event->gadgetId == appsetup::kCancel) {
    CAppUserForm* user = userForm();
    if (user) user->selectUser(userIndex_);
    else if (app_) app_->setPendingAlert(appsetup::kAlertNotAdded);
    return 1;
  }
  if (event->gadgetId == appsetup::kImportCancel) {
    close();
    return 1;
  }
  return 2;
}
