/*
 * Runs the confirmation and information boxes and the pause menu, all as one class that branches
 * on the form id. Button presses and soft-key commands are reduced to yes, no, OK or back, and the
 * answer methods carry out what that means for the open box. The app_nav helpers find the
 * application, user form and game form by climbing from a form to its handler, so they yield null
 * for a form that is not beneath one. Saving and leaving stores the game in the user form first,
 * closes the forms above it, opens the title and then saves the user.
 */
#include "game/forms/title/app_alert_form.h"

#include <new>

#include "game/avatars/app_avatar_forms.h"
#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/journey/app_sound_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/forms/user/app_user_setup.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_alert.h"
#include "layout/app_layout_index.h"

namespace {
constexpr const char* kSource = ".\\app_form_alert";

}  // namespace

// ---------------------------------------------------------------------------
// Helpers shared by the boxes and menus.

namespace app_nav {
// The ancestor is looked up by its type id, which is what makes the static cast valid.
CKRFFormHandler* formHandler(const CKRFForm* form) {
  return form ? static_cast<CKRFFormHandler*>(form->findAncestor(kKRFTypeFormHandler)) : nullptr;
}

CAppApplication* application(const CKRFForm* form) {
  return form ? static_cast<CAppApplication*>(form->findAncestor(kKRFTypeApplication)) : nullptr;
}

// Forms are found by id and then cast, so id kUser must be opened with a CAppUserForm and nothing
// else. The same holds for gameForm and kGame.
CAppUserForm* userForm(const CKRFForm* form) {
  CKRFFormHandler* forms = formHandler(form);
  return forms ? static_cast<CAppUserForm*>(forms->findForm(app_forms::kUser)) : nullptr;
}

CAppGameForm* gameForm(const CKRFForm* form) {
  CKRFFormHandler* forms = formHandler(form);
  return forms ? static_cast<CAppGameForm*>(forms->findForm(app_forms::kGame)) : nullptr;
}

int16_t currentUserIndex(const CKRFForm* form) {
  CAppApplication* app = application(form);
  CAppPreferences* prefs = app ? app->preferences() : nullptr;
  return prefs ? prefs->getCurrentUser() : int16_t(-1);
}

void closeForm(CKRFForm* form) {
  form->invalidate();
  form->markClosing();
}

bool closeFormsAbove(const CKRFForm* from, uint16_t id) {
  CKRFFormHandler* forms = formHandler(from);
  // The handler would close every form when none has the id: the hidden
  // user form must stay, so nothing closes then.
  if (!forms || !forms->findForm(id)) return false;
  forms->closeFormsAbove(id, 0);
  return true;
}

// The form's flag and the wheels are paused separately, and either wheel may be absent. resumeGame
// must undo the same three.
void pauseGame(CAppGameForm* game) {
  if (!game) return;
  game->setPaused(true);
  if (CAppGadgetWheel* w = game->bigWheel()) w->setPaused(1);
  if (CAppGadgetSmallWheel* w = game->smallWheel()) w->setPaused(1);
}

void resumeGame(CAppGameForm* game) {
  // A game that is not paused is left alone, without a redraw. This lets every box use the same
  // closing path, whether or not a game lies beneath it.
  if (!game || !game->isPaused()) return;
  game->setPaused(false);
  if (CAppGadgetWheel* w = game->bigWheel()) w->setPaused(0);
  if (CAppGadgetSmallWheel* w = game->smallWheel()) w->setPaused(0);
  if (CKRFGraphics* g = game->graphics()) g->invalidateAll();
}

void upperCaseTitle(CKRFForm* form) {
  const char16_t* title = form->getTitle();
  if (!title) return;
  // The title is read-only, so a copy is changed and handed back. The copy is freed straight after
  // setTitle, which therefore must not keep the pointer.
  char16_t* copy = KRFCopyText(title);
  if (!copy) return;
  KRStrToUpper(copy);
  form->setTitle(copy);
  delete[] copy;
}

void placeAboveSoftKeys(CKRFForm* form) {
  const int bottom = KRFLayoutValue(applayout::kSoftKeysTop) - KRFLayoutValue(applayout::kBoxBottomGap);
  // move takes a distance, not a position. With soft keys at 300 and a gap of 4 the bottom edge
  // belongs at 296; a box at y 50 and 100 high ends at 150 and moves down by 146.
  form->move(0, int16_t(bottom - (form->frameRect.y + form->frameRect.height)), 1);
}

// Stands in for a real button press: an event of type 1 for the focused gadget goes straight to
// the form's own handler, whose result is returned.
int pressFocused(CKRFForm* form) {
  CKRFGadgetHandler* gadgets = form->gadgetHandler();
  if (!gadgets) return 2;
  KRFGadgetEvent e;
  e.gadgetId = gadgets->getFocusId();
  e.type = 1;
  return form->handleControlEvent(&e);
}

int passToApplication(const CKRFForm* form, KRFMenuCommandEvent* event) {
  CAppApplication* app = application(form);
  return app ? app->handleCommandEvent(event) : 2;
}
}  // namespace app_nav

using namespace app_nav;

// ---------------------------------------------------------------------------
// CAppAlertForm

CAppAlertForm::CAppAlertForm() = default;

KRStatus CAppAlertForm::open(uint16_t id, uint32_t parameter) {
  const KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  upperCaseTitle(this);
  // Fitted before the height is tested below, since that test depends on the final size.
  fitToGadgets();
  // The help pages all stand above the soft keys, whatever their height,
  // so paging through them never moves the box between the middle and the
  // bottom.
  const bool helpPage = id >= app_forms::kHelpPage1 && id <= app_forms::kHelpPage3;
  if (id != app_forms::kPauseMenu && (helpPage || frameRect.height > KRFLayoutValue(applayout::kLogicalHeight) / 4))
    placeAboveSoftKeys(this);
  // Done as the box opens, so the saved game is gone whichever way the player leaves the box.
  if (id == app_forms::kRestoreFailed) dropUnusableSavedGame();
  return 0;
}

// Meant for a box that is already open. The text must be set before the box is fitted, and the box
// fitted before it is centred; a tall one is then moved down from the centre.
void CAppAlertForm::showNotice(const char16_t* caption, const char16_t* text) {
  setTitle(caption);
  upperCaseTitle(this);
  setGadgetText(kTextGadget, text);
  fitToGadgets();
  centre();
  if (frameRect.height > KRFLayoutValue(applayout::kLogicalHeight) / 4) placeAboveSoftKeys(this);
}

namespace {
// The notice callback; user is the application that AppTakeNotices registered. It returns true
// once the box is open with its text, and false when there is no form handler, the program is
// quitting or the box did not open.
bool showNoticeBox(const std::u16string& text, const std::u16string& caption, void* user) {
  auto* app = static_cast<CAppApplication*>(user);
  CKRFUI* ui = app ? app->userInterface() : nullptr;
  CKRFFormHandler* forms = ui ? ui->formHandler() : nullptr;
  if (!forms || app->isQuitting()) return false;
  auto* box = new (std::nothrow) CAppAlertForm;
  // A box that does not open is deleted by the handler.
  if (forms->openForm(CAppApplication::kAlertFormId, box, 0) < 0) return false;
  box->showNotice(caption.c_str(), text.c_str());
  return true;
}
}  // namespace

void AppTakeNotices(CAppApplication* app) {
  // The application is registered as a bare pointer, so this must be called with null before the
  // application is destroyed.
  if (app) KRSetNoticeHandler(&showNoticeBox, app);
  else KRSetNoticeHandler(nullptr, nullptr);
}

void CAppAlertForm::dropUnusableSavedGame() {
  CAppUserForm* user = userForm(this);
  if (!user) return;
  // Read before the discard, which may clear what is tested here. The user is saved just when
  // there was something to drop.
  const bool had = user->hasSavedGame() || user->resumeSavedGame;
  user->discardSavedGame();
  // The drop must outlive the program too, or the next start would offer
  // the same unreadable game again.
  if (had) user->saveUser(currentUserIndex(this));
}

// Becoming inactive hides nothing here; hiding the buttons is left to the deactivated event in
// handleFormEvent.
void CAppAlertForm::setActive(int flag) {
  if (id_ != app_forms::kPauseMenu) return;
  if (flag && isInteractive()) showPauseButtons(true);
}

int CAppAlertForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

void CAppAlertForm::showPauseButtons(bool visible) {
  AppShowEntries(this, kPauseButtons, int(std::size(kPauseButtons)), visible);
}

int CAppAlertForm::handleFormEvent(KRFFormEvent* event) {
  // A closing form shows nothing again (its gadgets may outlive the fonts
  // while the program stops).
  if (id_ != app_forms::kPauseMenu || closing_) return 2;
  // The buttons are hidden while another form is in front and return when the menu is active and
  // interactive again. The event is still reported as unhandled (2).
  if (event->kind == kKRFFormDeactivated) showPauseButtons(false);
  else if (event->kind == kKRFFormActivated && isInteractive()) showPauseButtons(true);
  return 2;
}

int CAppAlertForm::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != 1) return 2;
  // The pause menu is separated first because ids overlap: button 1 is resume there but OK in an
  // information box.
  if (id_ == app_forms::kPauseMenu) return pressPauseButton(event->gadgetId);
  // A box's buttons stand for its soft keys; button 1 of the information
  // boxes is their OK.
  switch (event->gadgetId) {
    case app_commands::kYes: answerYes(); return 1;
    case app_commands::kNo: answerNo(); return 1;
    case app_commands::kOk:
    case kButtonGadget: answerOk(); return 1;
    case app_commands::kBack: resumeAndClose(); return 1;
    default: return 2;
  }
}

int CAppAlertForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind == kKRFMenuCommand) {
    switch (event->commandId) {
      // A press that the focused gadget does not handle falls through to the application, like any
      // command not answered here.
      case app_commands::kPress:
        if (pressFocused(this) == 1) return 1;
        break;
      case app_commands::kYes: answerYes(); return 1;
      case app_commands::kNo: answerNo(); return 1;
      case app_commands::kOk: answerOk(); return 1;
      case app_commands::kBack:
        // With no puzzles there is nothing to go back to, so back acts as OK, which quits.
        if (id_ == app_forms::kNoPuzzles) answerOk();
        else resumeAndClose();
        return 1;
      default: break;
    }
  }
  return passToApplication(this, event);
}

// The sound settings and the confirmations open over the pause menu, which stays open, and the
// game stays paused beneath them. The plain answer no then leads back to the menu.
int CAppAlertForm::pressPauseButton(uint16_t id) {
  switch (id) {
    case kResume:
    case kClose: resumeAndClose(); return 1;
    case kSound: openForm<CAppSoundSettingsForm>(this, app_forms::kSoundSettings); return 1;
    case kSaveLeave: openForm<CAppAlertForm>(this, app_forms::kSaveLeaveConfirm); return 1;
    case kSaveHelp: openForm<CAppAlertForm>(this, app_forms::kSaveHelpConfirm); return 1;
    case kQuit: openForm<CAppAlertForm>(this, app_forms::kQuitConfirm); return 1;
    case kQuitNow:
      if (CAppApplication* app = application(this)) app->requestQuit();
      return 1;
    default: return 2;
  }
}

void CAppAlertForm::closeSelf() { closeForm(this); }

// Closing just marks the form, so it can still be used to look up the game afterwards. With no
// paused game open this is a plain close.
void CAppAlertForm::resumeAndClose() {
  closeSelf();
  resumeGame(gameForm(this));
}

void CAppAlertForm::answerYes() {
  CAppUserForm* user = userForm(this);
  switch (id_) {
    case app_forms::kQuitConfirm:
      if (CAppApplication* app = application(this)) app->requestQuit();
      return;
    case app_forms::kNewJourneyConfirm:
      if (user) {
        // A new journey drops the saved game and returns to the first stop and round, but keeps
        // the statistics and souvenirs. The reset further down clears those too and asks for an
        // avatar again.
        user->freeSavedForm(0);
        user->stopIndex = 0;
        user->stopRound = 0;
        user->resumeSavedGame = 0;
        user->roadsideDone = 0;
      }
      // With the title open, everything above it closes, this box included. Without it, the box
      // must close itself before the mode menu opens.
      if (!closeFormsAbove(this, app_forms::kTitle)) closeSelf();
      openForm<CAppFullScreenAlertForm>(this, app_forms::kJourneyModeMenu);
      return;
    case app_forms::kSaveLeaveConfirm:
      saveAndLeave();
      return;
    case app_forms::kSaveHelpConfirm:
      // The help menu opens after the game has been left, so it is not closed along with the other
      // forms. If nothing could be saved it does not open.
      if (saveAndLeave()) openForm<CAppFullScreenAlertForm>(this, app_forms::kHelpMenu);
      return;
    case app_forms::kResetConfirm:
      closeSelf();
      if (!user) return;
      user->clearStatistics();
      user->freeSavedForm(0);
      user->stopIndex = 0;
      user->stopRound = 0;
      user->resumeSavedGame = 0;
      user->roadsideDone = 0;
      user->needsAvatar = 1;
      for (uint8_t& taken : user->souvenirTaken) taken = 0;
      return;
    default:
      return;
  }
}

// Declining a new journey closes everything above the title, not just this box. If the title is
// not open, the code goes on to the plain close at the end.
void CAppAlertForm::answerNo() {
  if (id_ == app_forms::kNewJourneyConfirm && closeFormsAbove(this, app_forms::kTitle)) return;
  // The missing puzzle book's box has nothing beneath it: any way out of it
  // ends the program.
  if (id_ == app_forms::kNoPuzzles) {
    answerOk();
    return;
  }
  closeSelf();
}

void CAppAlertForm::answerOk() {
  // Closed before the id is looked at, so every box goes away on OK; two of them then have
  // something more to do.
  closeSelf();
  switch (id_) {
    case app_forms::kNoAvatar:
      if (CAppUserForm* user = userForm(this)) AppOpenAvatarEditor(this, user);
      return;
    case app_forms::kNoPuzzles:
      // Nothing lies beneath this box: the program cannot play without its
      // puzzles, and its text says that it closes.
      if (CAppApplication* app = application(this)) app->requestQuit();
      return;
    default:
      return;
  }
}

// True means the user was saved, even when the game had already ended and was not stored. False
// means a form was missing and the box merely closed.
bool CAppAlertForm::saveAndLeave() {
  CAppUserForm* user = userForm(this);
  CAppGameForm* game = gameForm(this);
  if (!user || !game) {
    closeSelf();
    return false;
  }
  // A message box open over the game is settled first, so that the stored
  // game goes on when it is read back; the box that ends the game has
  // already led on to the title.
  CKRFFormHandler* forms = formHandler(this);
  CAppDinkyForm* box = forms ? static_cast<CAppDinkyForm*>(forms->findForm(CAppDinkyForm::kFormId)) : nullptr;
  // A message box that is already closing is not settled again. A true result from
  // settleBeforeSave means the game is over, so storing it and opening the title are skipped.
  bool gameOver = box && !box->isClosing() && box->settleBeforeSave();
  if (!gameOver) {
    // The game must be stored before the next line closes it with everything else above the user
    // form. The user form itself stays open, since it holds the stored game until saveUser below.
    user->storeForm(0, game);
    closeFormsAbove(this, app_forms::kUser);
    openForm<CAppTitleForm>(this, app_forms::kTitle);
  }
  user->saveUser(currentUserIndex(this));
  return true;
}

// ---------------------------------------------------------------------------
// The forms of other parts that the boxes and menus lead to.

void AppOpenAvatarEditor(const CKRFForm* from, CAppUserForm* user) {
  // A null user is allowed here: the editor is then opened with a null avatar. Without a form
  // handler nothing opens.
  if (CKRFFormHandler* forms = formHandler(from)) AppOpenAvatarEditorOn(forms, user ? user->ownAvatar() : nullptr);
}

void AppOpenPlayersList(const CKRFForm* from) { openForm<CAppSelectUserForm>(from, app_forms::kSelectUser); }
