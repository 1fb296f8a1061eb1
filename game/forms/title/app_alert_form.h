// The small boxes and the full-screen menus around the play.
//
// CAppAlertForm is every plain confirmation or information box (quit, new
// journey, save and leave, reset, the notices) and the pause menu (1296):
// its texts and buttons come from its form resource; its soft keys send
// yes (1005), no (1006), OK (1007) and back (1002).
//
// CAppFullScreenAlertForm is a menu over the title's backdrop (options,
// journey mode, help, continue or start again, the journey's records): its
// entries are board buttons built at open time, one under the other.
#pragma once

#include <cstdint>
#include <new>

#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"

class CAppApplication;
class CAppUserForm;
class CAppGameForm;
class CKRFFormHandler;
class CKRFGraphics;

// Form ids of this part of the program.
namespace app_forms {
inline constexpr uint16_t kTitle = 1000;
inline constexpr uint16_t kGame = 1010;
inline constexpr uint16_t kSoundSettings = 1040;
inline constexpr uint16_t kAbout = 1100;
inline constexpr uint16_t kUser = 1190;
inline constexpr uint16_t kSelectUser = 1191;
inline constexpr uint16_t kAlert = 1194;
inline constexpr uint16_t kFatalAlert = 1196;
inline constexpr uint16_t kRestoreFailed = 1240;
inline constexpr uint16_t kOptionsMenu = 1250;
inline constexpr uint16_t kStats = 1257;
inline constexpr uint16_t kJourneyModeMenu = 1270;
inline constexpr uint16_t kPauseMenu = 1296;
inline constexpr uint16_t kHelpMenu = 1320;
inline constexpr uint16_t kHelpPage1 = 1324;
inline constexpr uint16_t kHelpPage2 = 1325;
inline constexpr uint16_t kHelpPage3 = 1326;
inline constexpr uint16_t kQuitConfirm = 1330;
inline constexpr uint16_t kContinueMenu = 1332;
inline constexpr uint16_t kNewJourneyConfirm = 1333;
inline constexpr uint16_t kSaveLeaveConfirm = 1334;
inline constexpr uint16_t kMessageBox = 1339;
inline constexpr uint16_t kSouvenir = 1350;
inline constexpr uint16_t kRecordsMenu = 1355;
inline constexpr uint16_t kMap = 1360;
inline constexpr uint16_t kSaveHelpConfirm = 1365;
inline constexpr uint16_t kJourneyEnd = 1370;
inline constexpr uint16_t kAvatarEditor = 2001;
inline constexpr uint16_t kNoAvatar = 2185;
inline constexpr uint16_t kResetConfirm = 2186;
inline constexpr uint16_t kNoPuzzles = 3100;
}  // namespace app_forms

// Soft-key commands of the boxes and menus.
namespace app_commands {
inline constexpr uint16_t kPress = 1001;  // presses the focused entry
inline constexpr uint16_t kBack = 1002;
inline constexpr uint16_t kPause = 1003;
inline constexpr uint16_t kSkip = 1004;
inline constexpr uint16_t kYes = 1005;
inline constexpr uint16_t kNo = 1006;
inline constexpr uint16_t kOk = 1007;
inline constexpr uint16_t kSpin = 1009;
}  // namespace app_commands

class CAppAlertForm : public CKRFForm {
 public:
  // The pause menu's buttons.
  static constexpr uint16_t kResume = 1, kClose = 2, kSound = 1251, kSaveLeave = 1221, kSaveHelp = 1003,
                            kQuit = 1297, kQuitNow = 1208;
  // The information box's text (its value is a string id) and button.
  static constexpr uint16_t kTextGadget = 20, kButtonGadget = 1;

  CAppAlertForm();

  // The base open; the title upper-cased; fitted to the gadgets and, for a
  // help page or when taller than a quarter of the screen (the pause menu
  // excepted), its bottom edge set above the soft keys.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  // The pause menu shows its buttons when the program comes back while it
  // is interactive; the other boxes ignore it.
  void setActive(int flag) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  // A notice of the program's own (the build details, a program message)
  // in this box: the caption as its title (upper-cased), the text, and the
  // box fitted and placed again for it.
  void showNotice(const char16_t* caption, const char16_t* text);

  // The pause menu's five visible buttons, in order.
  static constexpr uint16_t kPauseButtons[5] = {kResume, kSound, kSaveLeave, kSaveHelp, kQuit};

 private:
  // Yes, no and OK of each box.
  void answerYes();
  void answerNo();
  void answerOk();
  // Button presses of the pause menu; 2 when the id is not one of them.
  int pressPauseButton(uint16_t id);
  // Closes the box and, with a paused game open, resumes it.
  void resumeAndClose();
  void showPauseButtons(bool visible);
  // Stores the game into the user's saved game and leaves to the title;
  // false when the user form or the game form is not open.
  bool saveAndLeave();
  void closeSelf();
  // The box telling that a saved game could not be read drops that game
  // (and saves the user), so that continuing does not fail again and again.
  void dropUnusableSavedGame();
};

// A sprite set a form holds from its opening to its closing (or its end).
class AppHeldBlobSet {
 public:
  AppHeldBlobSet() = default;
  ~AppHeldBlobSet() { release(); }
  AppHeldBlobSet(const AppHeldBlobSet&) = delete;
  AppHeldBlobSet& operator=(const AppHeldBlobSet&) = delete;
  // A reference on the set (nothing held when it does not load).
  void hold(CKRFGraphics* graphics, uint16_t setId);
  void release();
  bool held() const { return graphics_ != nullptr; }

 private:
  CKRFGraphics* graphics_ = nullptr;
  uint16_t setId_ = 0;
};

// One entry of the title or a full-screen menu: a board button with its
// caption string and its up and down neighbours.
struct CAppMenuEntry {
  // The board button's gadget kind.
  static constexpr uint32_t kKind = 16;
  uint16_t id, caption, up, down;
};

class CAppFullScreenAlertForm : public CKRFForm {
 public:
  // Entry ids of the menus.
  static constexpr uint16_t kSoundEntry = 1251, kAvatarEntry = 1253, kResetEntry = 1252;
  static constexpr uint16_t kJourneyFirst = 1271;  // 1271..1274: the four journey modes
  static constexpr uint16_t kHelp1 = 1322, kHelp2 = 1323, kHelp3 = 1321;
  static constexpr uint16_t kContinue = 1331, kStartAgain = 1232;
  static constexpr uint16_t kStatsEntry = 1006, kSouvenirsEntry = 1356, kMapEntry = 1357;
  // The menu's heading over its entries; it hides with them under a box.
  static constexpr uint16_t kHeading = 11;
  // Sprite set of the board-button tiles.
  static constexpr uint16_t kButtonSet = 125;

  CAppFullScreenAlertForm();
  ~CAppFullScreenAlertForm() override;

  // Builds the menu's entries and focuses its first choice; -50 without
  // the application.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  void setActive(int flag) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int drawBackground() override;

 private:
  void showEntries(bool visible);
  bool showsEntriesOnActivate() const;

  CAppApplication* app_ = nullptr;
  AppHeldBlobSet buttonSet_;
};

// Adds an entry at y, its caption read into 13 characters; the entries of
// a list one under the other from firstY, one layout step apart.
KRStatus AppAddMenuEntry(CKRFForm* form, const CAppMenuEntry& entry, int16_t y);
KRStatus AppAddMenuEntries(CKRFForm* form, const CAppMenuEntry* entries, int count, int16_t firstY);
// A page's entries shown again or hidden. Shown again, the focus stays on
// the entry that had it when the page was left (a page's entries are
// hidden, never removed, while another page is over it), else it goes to
// the first entry.
void AppShowEntries(CKRFForm* form, const uint16_t* ids, int count, bool visible);
void AppShowEntries(CKRFForm* form, const CAppMenuEntry* entries, int count, bool visible);
// The title's first entry's y; the menus start one step lower.
int16_t AppFirstMenuEntryY();
// The title's and the menus' open: -50 without the application, the base
// open's failure, then the entries added one under the other from firstY
// and the focus set; failures reported under the form's source name.
KRStatus AppOpenEntryForm(CKRFForm* form, uint16_t id, uint32_t parameter, const CAppMenuEntry* entries, int count,
                          int16_t firstY, uint16_t focus, const char* source);

// Starting play (a journey mode chosen, or continuing): every form above
// the user form closes and the journey map opens at the current stop.
void AppStartPlay(const CKRFForm* from);

// The title's and the full-screen menus' backdrop: the full-screen picture,
// the logo's two halves and the bottom strip, drawn where the screen is
// dirty.
void AppDrawTitleBackdrop(CKRFForm* form);

// From now on (app) or no longer (null) the notices the platform shows
// while the program runs (KRShowNotice: the build details, a program
// message) open as the application's alert box (form 1194) over the game
// instead of the system's message box.
void AppTakeNotices(CAppApplication* app);

// Opens the avatar editor on the user's own avatar.
void AppOpenAvatarEditor(const CKRFForm* from, CAppUserForm* user);
// Opens the players' list (the select-user form).
void AppOpenPlayersList(const CKRFForm* from);

// Helpers shared by the boxes and menus.
namespace app_nav {
CKRFFormHandler* formHandler(const CKRFForm* form);
CAppApplication* application(const CKRFForm* form);
CAppUserForm* userForm(const CKRFForm* form);
CAppGameForm* gameForm(const CKRFForm* form);
// The preferences' current user (-1 when unknown).
int16_t currentUserIndex(const CKRFForm* form);
// Invalidated and marked closing.
void closeForm(CKRFForm* form);
// Every form above the first with that id closes; false (nothing closed)
// when no form has the id.
bool closeFormsAbove(const CKRFForm* from, uint16_t id);
// The game's pause: its flag and both wheels; resuming redraws the screen.
void pauseGame(CAppGameForm* game);
void resumeGame(CAppGameForm* game);
void upperCaseTitle(CKRFForm* form);
// Moved (clamped) so that its bottom edge lies above the soft keys.
void placeAboveSoftKeys(CKRFForm* form);
// Sends the form a button event for its focused gadget.
int pressFocused(CKRFForm* form);
// A command the form leaves goes to the application.
int passToApplication(const CKRFForm* form, KRFMenuCommandEvent* event);
// Opens form `id` of class T (parameter as given); null when it did not
// open.
template <class T>
T* openForm(const CKRFForm* from, uint16_t id, uint32_t parameter = 0) {
  CKRFFormHandler* forms = formHandler(from);
  if (!forms) return nullptr;
  T* form = new (std::nothrow) T;
  if (!form) return nullptr;
  // A failing open deletes the form.
  if (forms->openForm(id, form, parameter) < 0) return nullptr;
  return form;
}
}  // namespace app_nav
