#include "game/core/app_application.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "game/avatars/app_avatar.h"
#include "game/board/app_puzzle_db.h"
#include "game/core/app_classes.h"
#include "game/core/app_load_screen.h"
#include "game/core/app_minimise.h"
#include "game/core/app_preferences.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/forms/user/app_user_setup.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_controls.h"
#include "krf/services/krf_database.h"
#include "krf/services/krf_highscores.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_db_name.h"
#include "platform/storage/kr_preferences.h"
#include "game/core/app_exe_resources.h"
#include "game/core/app_font_manager.h"
#include "host/host.h"
#include "host/bytes.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "data/app_data_files.h"  // written by data/CMakeLists.txt
#include "layout/app_layout_index.h"
#include "platform/shell/kr_alert.h"
#include "platform/storage/kr_resource.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"

namespace {

const KRScreenModeEntry kScreenModes[] = {
    {67, 16, 240, 240, 0}, {68, 16, 240, 320, 0}, {69, 16, 320, 240, 0}, {70, 16, 320, 320, 0},
    {74, 16, 480, 640, 0}, {75, 16, 640, 480, 0}, {90, 16, 480, 800, 0}, {91, 16, 800, 480, 0},
};

struct ModeScales {
  uint16_t code;
  int nx, ny;
};
const ModeScales kModeScales[] = {{67, 86, 86}, {68, 86, 64}, {69, 64, 86}, {70, 64, 64},
                                  {74, 43, 32}, {75, 32, 43}, {90, 43, 26}, {91, 26, 43}};

constexpr char kSource[] = ".\\app_application";

// The glyph sets of the fonts 0, 150, 300, 755 and 3176.
constexpr int kGlyphSets[] = {910, 911, 912, 913, 914};

// What the preferences answer when no valid record exists.
constexpr KRStatus kNoPreferenceRecord = -4;

}  // namespace

const char16_t kAppGlyphRepertoire[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$'-,.?:/+()={}@abcdefghijklmnopqrstuvwxyz"
    u"\u00C0\u00C8\u00CC\u00D2\u00D9\u00E0\u00E8\u00EC\u00F2\u00F9\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD"
    u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C2\u00CA\u00CE\u00D4\u00DB\u00E2\u00EA\u00EE\u00F4\u00FB"
    u"\u00C3\u00D1\u00D5\u00E3\u00F1\u00F5\u00C4\u00CB\u00CF\u00D6\u00DC\u0178\u00E4\u00EB\u00EF\u00F6"
    u"\u00FC\u00FF\u00C5\u00E5\u00C6\u00E6\u00EE\u00A3\u00C7\u00E7\u00D0\u00F0\u00D8\u00F8\u00BF\u00A1"
    u"\u00DF&\"#";

CAppApplication::CAppApplication() = default;

CAppApplication::~CAppApplication() { CAppApplication::stop(); }

int CAppApplication::getScreenModes(const KRScreenModeEntry** table) {
  if (table) *table = kScreenModes;
  return int(std::size(kScreenModes));
}

// The tables come from data/layout/layout.toml (written by vtlayout at build
// time), one per mode code.
const KRFLayoutTable* CAppApplication::selectScreenMode(uint16_t modeCode) {
  const ModeScales* scales = nullptr;
  for (const ModeScales& m : kModeScales)
    if (m.code == modeCode) scales = &m;
  if (!scales) return nullptr;
  for (int i = 0; i < kAppLayoutModeCount; ++i) {
    if (kAppLayoutModes[i] != modeCode) continue;
    xToUnits = KRFScaleToUnits(scales->nx);
    xFromUnits = KRFScaleFromUnits(scales->nx);
    yToUnits = KRFScaleToUnits(scales->ny);
    yFromUnits = KRFScaleFromUnits(scales->ny);
    return &kAppLayoutTables[i];
  }
  return nullptr;
}

// One step per 20 ms while something moves, per 100 ms once 25 steps passed
// quietly.
void CAppApplication::onIdle() {
  if (idleFrames_ < kIdleFrameLimit) ++idleFrames_;
  if (idleFrames_ >= kIdleFrameLimit)
    setFrameRate(10, 10);
  else
    setFrameRate(2, 2);
}

KRStatus CAppApplication::registerClasses() {
  KRStatus st = CKRFApplication::registerClasses();
  if (st < 0) {
    KRFReportError(this, kSource, 935, st);
    return st;
  }
  return AppRegisterGameClasses(registry_);
}

// Command 1000 asks whether to quit.
int CAppApplication::handleCommandEvent(const void* event) {
  const auto* e = static_cast<const KRFMenuCommandEvent*>(event);
  if (!e || e->kind != 1 || e->commandId != 1000 || !ui_) return 2;
  openForm<CAppAlertForm>(kQuitConfirmFormId);
  return 1;
}

CKRFFormHandler* CAppApplication::forms() const { return ui_ ? ui_->formHandler() : nullptr; }

template <class T>
T* CAppApplication::openForm(uint16_t id) {
  CKRFFormHandler* handler = forms();
  if (!handler) return nullptr;
  T* form = new (std::nothrow) T;
  if (!form || handler->openForm(id, form, 0) < 0) return nullptr;  // a failing open deletes it
  return form;
}

void CAppApplication::openSelectUserForm() { openForm<CAppSelectUserForm>(kSelectUserFormId); }

CAppUserForm* CAppApplication::userForm() const {
  CKRFFormHandler* handler = forms();
  return handler ? static_cast<CAppUserForm*>(handler->findForm(kUserFormId)) : nullptr;
}

void CAppApplication::removeAllForms() {
  if (CKRFFormHandler* handler = forms()) {
    handler->closeAllForms();
    handler->removeClosedForms();
  }
}

bool CAppApplication::saveNameOf(int16_t userIndex, std::u16string& out) const {
  std::u16string name;
  if (!preferences_ || !preferences_->getUserName(userIndex, name)) return false;
  out = AppUserSaveDatabaseName(name);
  return true;
}

KRStatus CAppApplication::restoreUser(const std::u16string& saveName, int deleteAfter) {
  CKRFFormHandler* handler = forms();
  if (!handler) return kKRErrMissingService;
  return handler->restoreFormStack(KRFourCC("KRZP"), saveName, deleteAfter, 0xFFFF);
}

// The start: the framework between the load screen and the game's own
// services, then the users (or the missing-puzzles alert).
KRStatus CAppApplication::start() {
  KRStatus st;
#define APP_FAIL(status)                            \
  do {                                              \
    st = (status);                                  \
    KRFReportError(this, kSource, __LINE__, st);    \
    return st;                                      \
  } while (0)
  loadScreen_ = new (std::nothrow) CAppLoadScreen(this);
  if (!loadScreen_) APP_FAIL(kKRErrNoMemory);
  loadScreen_->addTotal(16);
  if ((st = CKRFApplication::start()) < 0) APP_FAIL(st);

  controls_ = new (std::nothrow) CKRFControls(this);
  if (!controls_) APP_FAIL(kKRErrNoMemory);
  if ((st = controls_->init(1)) < 0) APP_FAIL(st);
  advanceLoadScreen();
  advanceLoadScreen();  // nothing else to prepare

  if ((st = loadGraphicsSets()) < 0) APP_FAIL(st);

  fonts_ = new (std::nothrow) CAppFontManager(this);
  if (!fonts_) APP_FAIL(kKRErrNoMemory);
  if ((st = fonts_->init(kAppGlyphRepertoire)) < 0) APP_FAIL(st);
  advanceLoadScreen();

  auto* minimise = new (std::nothrow) CAppMinimise(this);
  if (!minimise) APP_FAIL(kKRErrNoMemory);
  minimise_ = minimise;

  highscores_ = new (std::nothrow) CKRFHighscores(this);
  if (!highscores_) APP_FAIL(kKRErrNoMemory);
  if ((st = highscores_->init(1, 5, 900, 0)) < 0) APP_FAIL(st);
  advanceLoadScreen();

  preferences_ = new (std::nothrow) CAppPreferences(this);
  if (!preferences_) APP_FAIL(kKRErrNoMemory);
  st = preferences_->load();
  // -4: no valid record (a first run, or a damaged one).
  if (st < 0 && st != kNoPreferenceRecord) return st;
  const bool preferencesRead = st >= 0;
  advanceLoadScreen();

  if ((st = AppWheelModelsStart(this, &wheels_)) < 0) APP_FAIL(st);

  puzzles_ = new (std::nothrow) CQuestionDB(this);
  if (puzzles_ && puzzles_->open() >= 0) {
    loadUsers(preferencesRead);
  } else {
    openForm<CAppAlertForm>(kNoPuzzlesFormId);
  }
#undef APP_FAIL

  // The framework draws from here on: notices show as the game's own box.
  AppTakeNotices(this);
  loadScreen_->end();
  delete loadScreen_;
  loadScreen_ = nullptr;
  return kKROk;
}

KRStatus CAppApplication::loadGraphicsSets() {
  struct Load {
    bool image;
    int id;
    bool step;  // the load screen moves on after it
  };
  static constexpr Load kLoads[] = {{false, 0, false},   {false, 1, false},  {false, 128, true}, {false, 3, true},
                                    {false, 4, true},    {false, 5, false},  {false, 131, true}, {false, 121, true},
                                    {true, 0, false},    {false, 124, true}, {false, 8, false}};
  // A picture or sprite set that a data file holds but that does not
  // decode: the file is damaged, named so, and the start ends without the
  // generic alert.
  auto failed = [this](bool image, int id, KRStatus st, int line) {
    KRFReportError(this, kSource, line, st);
    const std::string file = KRGetResourceManager().filePathOf(KRFourCC(image ? "qPLN" : "qBST"), uint16_t(id));
    if (file.empty()) return st;
    KRShowDataFileAlert("Data file damaged", "The data file " + file + " is damaged (its " +
                                                 (image ? "picture " : "sprite set ") + std::to_string(id) +
                                                 " does not read).");
    return kKRErrQuitting;
  };
  for (const Load& l : kLoads) {
    const KRStatus st = l.image ? graphics_->loadImage(l.id) : graphics_->loadBlobSet(l.id);
    if (st < 0) return failed(l.image, l.id, st, __LINE__);
    if (l.step) advanceLoadScreen();
  }
  // The glyphs of the five fonts, one set each (the large modes remap them
  // to their own sizes).
  for (int id : kGlyphSets) {
    const KRStatus st = graphics_->loadBlobSet(id);
    if (st < 0) return failed(false, id, st, __LINE__);
  }
  return kKROk;
}

void CAppApplication::releaseGraphicsSets() {
  if (!graphics_) return;
  static constexpr int kSets[] = {0, 1, 128, 3, 4, 5, 131, 121, 124, 8};
  for (int id : kGlyphSets)
    if (graphics_->isBlobSetLoaded(id)) graphics_->releaseBlobSet(id);
  for (int id : kSets)
    if (graphics_->isBlobSetLoaded(id)) graphics_->releaseBlobSet(id);
  graphics_->releaseImage(0);
}

// The users are the save databases found; the one the preferences name
// becomes current and its forms come back.
KRStatus CAppApplication::loadUsers(bool preferencesRead) {
  std::u16string remembered;
  bool haveName = false;
  if (preferencesRead && preferences_->isValidUser(preferences_->getCurrentUser()))
    haveName = preferences_->getUserName(preferences_->getCurrentUser(), remembered);

  preferences_->clearUsers();
  {
    CKRFRsrcDatabase db;
    std::u16string name;
    const std::u16string suffix(CAppPreferences::kSaveSuffix);
    for (bool first = true; db.findDatabase(KRFourCC("KRZP"), KRFourCC("USER"), first, name) >= 0; first = false) {
      // A save is the escaped user name followed by the suffix; a name
      // that only holds the suffix somewhere, or does not unescape, is
      // no user's, and a name met twice is one user.
      std::u16string plain;
      if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
          !KRUnescapeDatabaseName(name, plain))
        continue;
      plain.resize(plain.size() - suffix.size());
      int16_t index = -1;
      if (preferences_->findUser(plain) < 0) preferences_->addUser(plain, &index);
    }
  }
  preferences_->setCurrentUser(-1);

  KRStatus restored = kKRErrGeneral;
  CKRFFormHandler* handler = forms();
  if (!handler) return kKRErrMissingService;
  if (haveName) {
    const int16_t current = preferences_->findUser(remembered);
    preferences_->setCurrentUser(current);
    std::u16string save, name;
    if (current < 0) {
      // Not listed: a file of that name that cannot even be listed is
      // still the user's save.
      setAsideSave(remembered);
    } else if (saveNameOf(current, save)) {
      restored = restoreUser(save, 0);
      // A save that does not bring its user back is kept aside, so that
      // the fresh start below cannot write over it.
      if ((restored < 0 || !userForm()) && preferences_->getUserName(current, name) && setAsideSave(name)) {
        restored = kKRErrGeneral;
        preferences_->deleteUser(current);
        preferences_->setCurrentUser(-1);
      } else if (restored >= 0 && preferencesRead) {
        keepAsideUnreadableGame();
      }
    }
  }
  const bool usable = restored >= 0 && handler->formCount() > 0 && userForm() && preferencesRead;
  if (!usable) {
    // Whatever came back of a stack that did not restore whole goes.
    handler->closeAllForms();
    handler->removeClosedForms();
    openForm<CAppUserForm>(kUserFormId);
  }
  if (handler->getTopFormId() == kUserFormId) openForm<CAppTitleForm>(kTitleFormId);
  if (!usable && userForm()) {
    int16_t index = -1;
    const int16_t previous = preferences_->getCurrentUser();
    if (!preferences_->addUser(kFirstUserName, &index)) {
      setPendingAlert(3);
    } else {
      CAppAvatar* avatar = userForm()->ownAvatar();
      requestCreateUser(kFirstUserName, index, kTitleFormId, previous, avatar ? avatar->gender() : 0);
    }
  }
  return kKROk;
}

int CAppApplication::tick() {
  if (pendingAlert_) {
    runPendingAlert();
    return 0;
  }
  int result = 0;
  switch (pendingOp_) {
    case kOpSwitch: result = runSwitchUser(); break;
    case kOpRename: result = runRenameUser(); break;
    case kOpCreate: result = runCreateUser(); break;
    default: break;
  }
  // The player hears of a save set aside once the screen it ends on is
  // built, over it.
  if (pendingOp_ == kOpNone && !pendingAlert_ && !pendingNotice_.empty()) showPendingNotice();
  AppWheelModelsTick(&wheels_);
  return result;
}

void CAppApplication::showUsersAfresh() {
  if (preferences_) preferences_->setCurrentUser(-1);
  removeAllForms();
  openForm<CAppUserForm>(kUserFormId);
  openForm<CAppTitleForm>(kTitleFormId);
  openSelectUserForm();
}

// The alert over the user list. The current user stays current, its forms
// brought back from the save written just before, so that leaving the
// list after a refused name goes on with that user's journey; only when
// that cannot be is there no current user.
void CAppApplication::runPendingAlert() {
  static constexpr uint16_t kTexts[] = {0, 2238, 2237, 2236, 2239, 2240, 800, 802, 801};
  const uint32_t code = pendingAlert_;
  pendingAlert_ = 0;
  pendingOp_ = kOpNone;
  std::u16string save;
  bool kept = false;
  if (preferences_ && saveNameOf(preferences_->getCurrentUser(), save)) {
    saveCurrentUser();
    removeAllForms();
    kept = restoreUser(save, 0) >= 0 && userForm();
  }
  if (kept) enterRestoredUser(preferences_->getCurrentUser(), kSelectUserFormId);
  else showUsersAfresh();
  if (code < std::size(kTexts)) showAlertForm(2235, kTexts[code], 1012);
}

bool CAppApplication::setAsideSave(std::u16string_view userName, uint16_t noticeText) {
  std::string movedTo;
  if (krdb::setAside(AppUserSaveDatabaseName(userName), kSetAsideSuffix, &movedTo) != kKROk) return false;
  std::fprintf(stderr, "vantelo: the save of %s could not be read whole; it is kept as %s\n",
               host::toUtf8(std::u16string(userName)).c_str(), movedTo.c_str());
  pendingNotice_ = userName;
  pendingNoticeText_ = noticeText;
  return true;
}

void CAppApplication::keepAsideUnreadableGame() {
  CAppUserForm* user = userForm();
  std::u16string name;
  if (!user || !user->savedGameUnreadable() || !preferences_ ||
      !preferences_->getUserName(preferences_->getCurrentUser(), name))
    return;
  user->forgetUnreadableSavedGame();
  if (setAsideSave(name, kGameSetAsideString)) saveCurrentUser();
}

void CAppApplication::showPendingNotice() {
  const std::u16string name = std::move(pendingNotice_);
  pendingNotice_.clear();
  if (CAppAlertForm* box = showAlertForm(2235, pendingNoticeText_, 1012))
    box->replaceGadgetText(CAppAlertForm::kTextGadget, u"#a", name.c_str());
}

// The user whose forms were just restored becomes current: the title and
// the user list over its user form, then every form above the one asked
// for closed; the settings then name it.
void CAppApplication::enterRestoredUser(int16_t userIndex, uint16_t formId) {
  CKRFFormHandler* handler = forms();
  preferences_->setCurrentUser(userIndex);
  keepAsideUnreadableGame();
  handler->closeFormsAbove(kUserFormId, 0);
  openForm<CAppTitleForm>(kTitleFormId);
  openSelectUserForm();
  handler->closeFormsAbove(formId, 0);
  writeSettings();
}

int CAppApplication::runSwitchUser() {
  pendingOp_ = kOpNone;
  std::u16string save;
  if (!preferences_ || !saveNameOf(opUser_, save)) return -1;
  removeAllForms();
  const KRStatus st = restoreUser(save, 0);
  CKRFFormHandler* handler = forms();
  if (st >= 0 && handler) {
    enterRestoredUser(opUser_, opForm_);
    return st;
  }
  // A save that could not be read is kept aside and its user leaves the
  // list; the list then shows the users as they are.
  std::u16string name;
  if (preferences_->getUserName(opUser_, name) && setAsideSave(name)) {
    const bool wasCurrent = opUser_ == preferences_->getCurrentUser();
    preferences_->deleteUser(opUser_);
    if (wasCurrent) preferences_->setCurrentUser(-1);
    const int16_t current = preferences_->getCurrentUser();
    if (preferences_->isValidUser(current)) requestSwitchUser(current, kSelectUserFormId);
    else showUsersAfresh();
    writeSettings();
    return st;
  }
  const int16_t current = preferences_->getCurrentUser();
  if (opUser_ == current) {
    showFatalAlert();
  } else if (preferences_->isValidUser(current)) {
    requestSwitchUser(current, kSelectUserFormId);
  } else {
    setPendingAlert(4);
  }
  return st;
}

int CAppApplication::runRenameUser() {
  pendingOp_ = kOpNone;
  std::u16string save;
  if (!preferences_ || !saveNameOf(opUser_, save)) {
    if (preferences_) requestSwitchUser(preferences_->getCurrentUser(), kSelectUserFormId);
    return -1;
  }
  const std::u16string newName(opName_);
  removeAllForms();
  // The old save stays until the user form has saved under the new name
  // (its rename deletes the old one then), so a stop in between loses
  // nothing.
  const KRStatus st = restoreUser(save, 0);
  if (st >= 0 && userForm()) {
    const KRStatus renamed = userForm()->renameUser(opUser_, newName);
    preferences_->setCurrentUser(opUser_);
    // The settings name the user by the name its save now has.
    if (renamed >= 0) writeSettings();
    requestSwitchUser(opUser_, kSelectUserFormId);
    return renamed;
  }
  setPendingAlert(1);
  requestSwitchUser(preferences_->getCurrentUser(), kSelectUserFormId);
  return st;
}

int CAppApplication::runCreateUser() {
  pendingOp_ = kOpNone;
  if (!preferences_) return -1;
  CKRFFormHandler* handler = forms();
  if (!handler) return kKRErrMissingService;
  // A save of that name may exist already: its forms come back into an
  // empty stack, never on top of the open one.
  const std::u16string save = AppUserSaveDatabaseName(opName_);
  KRStatus st = kKRErrNoDatabase;
  {
    CKRFRsrcDatabase db;
    if (db.valid() && db.open(save, KRFourCC("KRZP"), KRFourCC("USER"), false) == kKROk) {
      db.close();
      removeAllForms();
      st = restoreUser(save, 0);
    }
  }
  if (st >= 0 && userForm()) {
    // The creation is dropped, and the user whose stack is open now is the
    // current one, so no save is ever written over with another user's
    // forms.
    enterRestoredUser(opUser_, opReturnForm_);
    return st;
  }
  // The usual case: no save of that name. One that did not read is kept
  // aside before the new user's save takes its name.
  if (st != kKRErrNoDatabase) removeAllForms();
  setAsideSave(opName_);
  if (userForm()) {
    handler->closeFormsAbove(kUserFormId, 0);
  } else if (!openForm<CAppUserForm>(kUserFormId)) {
    showFatalAlert();
    return st;
  }
  CAppUserForm* user = userForm();
  if (!user) {
    showFatalAlert();
    return st;
  }
  const KRStatus result = user->selectUser(opUser_);
  if (CAppAvatar* avatar = user->ownAvatar()) {
    avatar->setGender(opAvatarKind_);
    avatar->randomiseParts();
  }
  if (result >= 0) writeSettings();
  requestSwitchUser(opUser_, opReturnForm_);
  return result;
}

KRStatus CAppApplication::stop() {
  AppTakeNotices(nullptr);
  // Nothing to show progress on once the graphics are gone (a second stop).
  auto* screen = graphics_ ? new (std::nothrow) CAppLoadScreen(this) : nullptr;
  if (screen) {
    screen->addTotal(13);
    if (screen->begin() < 0) {
      delete screen;
      screen = nullptr;
    }
  }
  delete loadScreen_;
  loadScreen_ = screen;
  // The user's save and the settings that name the user reach storage
  // together, before anything else of the stop can be cut short.
  saveCurrentUser();
  advanceLoadScreen();
  if (preferences_) {
    writeSettings();
    delete preferences_;
    preferences_ = nullptr;
  }
  advanceLoadScreen();
  delete minimise_;
  minimise_ = nullptr;
  advanceLoadScreen();
  if (highscores_) {
    highscores_->shutdown();
    delete highscores_;
    highscores_ = nullptr;
  }
  advanceLoadScreen();
  if (fonts_) {
    fonts_->reset();
    delete fonts_;
    fonts_ = nullptr;
  }
  advanceLoadScreen();
  if (controls_) {
    controls_->shutdown();
    delete controls_;
    controls_ = nullptr;
  }
  advanceLoadScreen();
  AppWheelModelsStop(&wheels_);
  if (puzzles_) {
    puzzles_->close();
    delete puzzles_;
    puzzles_ = nullptr;
  }
  advanceLoadScreen();
  // The forms go before the sprite sets they draw from.
  removeAllForms();
  releaseGraphicsSets();
  const KRStatus st = CKRFApplication::stop();
  if (loadScreen_) loadScreen_->end();
  delete loadScreen_;
  loadScreen_ = nullptr;
  return st;
}

void CAppApplication::requestSwitchUser(int16_t userIndex, uint16_t formId) {
  pendingOp_ = kOpSwitch;
  opUser_ = userIndex;
  opForm_ = formId;
}

void CAppApplication::requestRenameUser(std::u16string_view newName, int16_t userIndex) {
  pendingOp_ = kOpRename;
  opUser_ = userIndex;
  std::fill(std::begin(opName_), std::end(opName_), u'\0');
  newName.copy(opName_, std::size(opName_) - 1);
}

void CAppApplication::requestCreateUser(std::u16string_view name, int16_t userIndex, uint16_t returnForm,
                                        int16_t previousUser, uint32_t avatarKind) {
  pendingOp_ = kOpCreate;
  opUser_ = userIndex;
  std::fill(std::begin(opName_), std::end(opName_), u'\0');
  name.copy(opName_, std::size(opName_) - 1);
  opReturnForm_ = returnForm;
  opPreviousUser_ = previousUser;
  opAvatarKind_ = avatarKind;
}

void CAppApplication::setPendingAlert(uint32_t code) { pendingAlert_ = code; }

KRStatus CAppApplication::saveCurrentUser() {
  CAppUserForm* user = userForm();
  if (!user || !preferences_ || !preferences_->isValidUser(preferences_->getCurrentUser())) return kKROk;
  return user->saveUser(preferences_->getCurrentUser());
}

KRStatus CAppApplication::writeSettings() {
  if (!preferences_) return kKROk;
  const KRStatus st = preferences_->save();
  const KRStatus written = KRSavePreferences();
  return st < 0 ? st : written;
}

CAppAlertForm* CAppApplication::showAlertForm(uint16_t titleId, uint16_t textId, uint16_t buttonId) {
  CAppAlertForm* form = openForm<CAppAlertForm>(kAlertFormId);
  if (!form) return nullptr;
  form->setTitleFromResource(titleId);
  app_nav::upperCaseTitle(form);
  form->setGadgetValue(CAppAlertForm::kTextGadget, textId);
  form->setGadgetValue(CAppAlertForm::kButtonGadget, buttonId);
  return form;
}

void CAppApplication::showFatalAlert() {
  openForm<CAppAlertForm>(kFatalAlertFormId);
  CKRFFormHandler* handler = forms();
  if (!handler || !handler->findForm(kFatalAlertFormId)) requestQuit();
}

// Every failure the framework reports becomes one line on standard error,
// written with one call so that lines of other threads do not cut into it.
void CAppApplication::reportError(const char* sourceFile, int line, KRStatus status) {
  std::fprintf(stderr, "vantelo: %s:%d: failed with status %d\n", sourceFile && *sourceFile ? sourceFile : "?", line,
               int(status));
}

int AppFillStartupConfig(KRStartupRecord* record) {
  AppRegisterExeStrings();
  record->creatorCode = KRFourCC("KRZP");
  record->titleStringId = 7420;
  record->classNameStringId = 7421;
  record->installKeyStringId = 7423;
  record->iconId = 10;
  record->acceleratorId = 11;
  record->menuBarId = 7800;
  record->menuBarCallback = [](KRWindow) { return 0; };
  record->submissionStringId = 800;
  record->spriteMapLength = 5000;
  record->spriteSetSlots = 150;
  record->planeCount = 30;
  record->blackPaletteIndex = uint16_t(KRRGBToIndex(0, 0, 0));
  record->dataFiles = kAppDataFiles;
  return 0;
}

CKRFApplication* CreateApplication() { return new (std::nothrow) CAppApplication; }
