// The game's application object and the functions the framework asks of
// the program: its start-up values and its application factory.
#pragma once

#include <string>
#include <string_view>

#include "game/wheel/app_wheel_models.h"
#include "krf/core/krf_application.h"

struct KRStartupRecord;

// The glyph order of the program's font images: glyph set images follow
// it (the data set's [[font]] entries list the same characters).
extern const char16_t kAppGlyphRepertoire[];

class CKRFHighscores;
class CAppPreferences;
class CQuestionDB;
class CAppAlertForm;
class CAppUserForm;
class CKRFFormHandler;

class CAppApplication : public CKRFApplication {
 public:
  // Form ids the application opens.
  static constexpr uint16_t kTitleFormId = 1000;
  static constexpr uint16_t kUserFormId = 1190;
  static constexpr uint16_t kSelectUserFormId = 1191;
  static constexpr uint16_t kAlertFormId = 1194;
  static constexpr uint16_t kFatalAlertFormId = 1196;
  static constexpr uint16_t kQuitConfirmFormId = 1330;
  static constexpr uint16_t kNoPuzzlesFormId = 3100;
  // Pending user operations.
  enum : uint32_t { kOpNone = 0, kOpSwitch = 1, kOpRename = 2, kOpCreate = 3 };
  // The name of the first user of a fresh install.
  static constexpr char16_t kFirstUserName[] = u"Ruvanto";
  // What a save that could not be read is renamed with, and the text that
  // tells the player ("#a" the player's name).
  static constexpr char kSetAsideSuffix[] = ".damaged";
  static constexpr uint16_t kSaveSetAsideString = 2241;
  // The same for a save that came back without its unreadable saved game.
  static constexpr uint16_t kGameSetAsideString = 2243;
  // Quiet frames after which the game steps every 100 ms instead of 20 ms.
  static constexpr uint32_t kIdleFrameLimit = 25;

  CAppApplication();
  ~CAppApplication() override;
  int getScreenModes(const KRScreenModeEntry** table) override;
  const KRFLayoutTable* selectScreenMode(uint16_t modeCode) override;
  void onIdle() override;
  void resetIdleFrames() override { idleFrames_ = 0; }
  int tick() override;
  KRStatus registerClasses() override;
  KRStatus start() override;
  KRStatus stop() override;
  int handleCommandEvent(const void* event) override;
  void reportError(const char* sourceFile, int line, KRStatus status) override;

  // Requests of forms: each only stores its arguments (a later request
  // replaces an earlier one); the next frame step carries it out.
  void requestSwitchUser(int16_t userIndex, uint16_t formId);
  void requestRenameUser(std::u16string_view newName, int16_t userIndex);
  void requestCreateUser(std::u16string_view name, int16_t userIndex, uint16_t returnForm, int16_t previousUser,
                         uint32_t avatarKind);
  void setPendingAlert(uint32_t code);

  // Saves the current user through the user form (when it is open).
  KRStatus saveCurrentUser();
  // Writes the settings (which name the current user) to storage now, so
  // that they match the user's save just written.
  KRStatus writeSettings();
  // Opens the alert form 1194 with the title, text and button strings.
  CAppAlertForm* showAlertForm(uint16_t titleId, uint16_t textId, uint16_t buttonId);
  // Opens the fatal alert 1196; requests quitting when it cannot be opened.
  void showFatalAlert();

  uint32_t idleFrames() const { return idleFrames_; }
  uint32_t pendingOperation() const { return pendingOp_; }
  uint32_t pendingAlert() const { return pendingAlert_; }
  // The player whose save was set aside and who is still to be told.
  const std::u16string& pendingNotice() const { return pendingNotice_; }
  CKRFHighscores* highscores() const { return highscores_; }
  CAppPreferences* preferences() const { return preferences_; }
  CQuestionDB* puzzleDatabase() const { return puzzles_; }
  CAppBigWheel* bigWheel() const { return wheels_.big; }
  CAppSmallWheel* smallWheel() const { return wheels_.small; }

 private:
  KRStatus loadGraphicsSets();
  void releaseGraphicsSets();
  CKRFFormHandler* forms() const;
  // A new form of class T opened with the id; null when it did not open.
  template <class T>
  T* openForm(uint16_t id);
  void openSelectUserForm();
  // The open user form (1190), or null.
  CAppUserForm* userForm() const;
  // Every form marked closing and removed at once.
  void removeAllForms();
  // The name of a user's save database; false when the index has none.
  bool saveNameOf(int16_t userIndex, std::u16string& out) const;
  // The user's form stack from its save database (no fallback form).
  KRStatus restoreUser(const std::u16string& saveName, int deleteAfter);
  KRStatus loadUsers(bool preferencesRead);
  int runSwitchUser();
  int runRenameUser();
  int runCreateUser();
  void runPendingAlert();
  void enterRestoredUser(int16_t userIndex, uint16_t formId);
  // No current user: the user form afresh, the title and the user list.
  void showUsersAfresh();
  // Renames the save of a user that could not be read so that nothing
  // writes over it, and keeps the name for the notice; false when no file
  // of that name exists.
  bool setAsideSave(std::u16string_view userName, uint16_t noticeText = kSaveSetAsideString);
  // The current user came back without its saved game, which did not read:
  // the file as it was is set aside and the user saved anew at once.
  void keepAsideUnreadableGame();
  void showPendingNotice();

  uint32_t idleFrames_ = 0;
  uint32_t pendingOp_ = kOpNone;
  int16_t opUser_ = -1;
  uint16_t opForm_ = 0;
  char16_t opName_[11] = {};
  uint16_t opReturnForm_ = 0;
  int16_t opPreviousUser_ = -1;
  uint32_t opAvatarKind_ = 0;
  uint32_t pendingAlert_ = 0;
  std::u16string pendingNotice_;
  uint16_t pendingNoticeText_ = kSaveSetAsideString;
  CKRFHighscores* highscores_ = nullptr;
  CAppPreferences* preferences_ = nullptr;
  AppWheelModels wheels_;
  CQuestionDB* puzzles_ = nullptr;
};

int AppFillStartupConfig(KRStartupRecord* record);
CKRFApplication* CreateApplication();
