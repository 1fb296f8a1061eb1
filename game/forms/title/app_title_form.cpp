/*
 * Runs the title screen and the about box reached from it. The title builds its entries from one
 * table with the helpers it shares with the full-screen menus, shows them while it is active and
 * hides them when it is not. A chosen entry leads to another form, and play first looks at the
 * user's progress to pick which. The about box puts the program's name and version into its text
 * when it opens and holds an image until it closes.
 */
#include "game/forms/title/app_title_form.h"

#include "game/core/app_application.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_audio.h"
#include "krf/services/krf_resource.h"
#include "platform/shell/kr_device.h"

using namespace app_nav;

namespace {
constexpr const char* kTitleSource = ".\\app_form_title";
constexpr const char* kAboutSource = ".\\app_form_about";
// Strings of the title's captions.
constexpr uint16_t kPlayText = 2008, kRecordsText = 2390, kOptionsText = 1103, kHelpText = 2007, kAboutText = 2150,
                   kPlayersText = 2151, kQuitText = 1011;
// The about box: the program's name and its version, joined in place of
// the token.
constexpr uint16_t kNameString = 1000, kVersionString = 1001;
constexpr int kNameSize = 100, kVersionSize = 10;
}  // namespace

// The players' list stands between the about box and quit.
const CAppMenuEntry CAppTitleForm::kEntries[kEntryCount] = {
    {kPlay, kPlayText, kQuit, kRecords},        {kRecords, kRecordsText, kPlay, kOptions},
    {kOptions, kOptionsText, kRecords, kHelp},  {kHelp, kHelpText, kOptions, kAbout},
    {kAbout, kAboutText, kHelp, kPlayers},      {kPlayers, kPlayersText, kAbout, kQuit},
    {kQuit, kQuitText, kPlayers, kPlay},
};

// ---------------------------------------------------------------------------
// CAppTitleForm

CAppTitleForm::CAppTitleForm() { setName("frmtitle"); }

CAppTitleForm::~CAppTitleForm() = default;

// Entries begin at the shared first row, one step higher than in the full-screen menus, with the
// focus on play. A missing application is caught inside AppOpenEntryForm.
KRStatus CAppTitleForm::open(uint16_t id, uint32_t parameter) {
  app_ = application(this);
  return AppOpenEntryForm(this, id, parameter, kEntries, kEntryCount, AppFirstMenuEntryY(), kPlay, kTitleSource);
}

// Left empty on purpose of the event flow: the activated and deactivated events below show and
// hide the entries.
void CAppTitleForm::setActive(int flag) { (void)flag; }

int CAppTitleForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

void CAppTitleForm::showEntries(bool visible) {
  AppShowEntries(this, kEntries, kEntryCount, visible);
}

int CAppTitleForm::handleFormEvent(KRFFormEvent* event) {
  switch (event->kind) {
    case kKRFFormOpened:
      buttonSet_.hold(graphics_, kButtonSet);
      if (CKRFAudioManager* audio = app_ ? app_->audioManager() : nullptr) {
        // Sounds still running are stopped first; in the other order the call would silence the
        // music just started.
        audio->stopAllSounds();
        audio->playSample(kMusic, 8, 0, 256, 30, true);
      }
      break;
    case kKRFFormClosing:
      buttonSet_.release();
      break;
    // A closing title shows nothing again (its gadgets may outlive the
    // fonts while the program stops).
    case kKRFFormActivated:
      if (!closing_ && isInteractive()) showEntries(true);
      break;
    case kKRFFormDeactivated:
      if (!closing_) showEntries(false);
      break;
    // After a restore the focus goes back to play, whichever entry had it before.
    case kKRFFormAfterRestore:
      if (gadgets_) gadgets_->setFocus(kPlay);
      break;
    default:
      break;
  }
  return 2;
}

// The order of the tests matters. A missing avatar comes before everything else; then a user with
// no saved game at stop 0, round 0 chooses a journey mode. Any progress leads to the continue
// menu: stop 0 with round 3 is enough. Without a user form nothing happens.
void CAppTitleForm::play() {
  CAppUserForm* user = userForm(this);
  if (!user) return;
  if (user->needsAvatar) openForm<CAppAlertForm>(this, app_forms::kNoAvatar);
  else if (!user->hasSavedGame() && user->stopIndex == 0 && user->stopRound == 0)
    openForm<CAppFullScreenAlertForm>(this, app_forms::kJourneyModeMenu);
  else
    openForm<CAppFullScreenAlertForm>(this, app_forms::kContinueMenu);
}

int CAppTitleForm::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != 1) return 2;
  switch (event->gadgetId) {
    case kPlay: play(); return 1;
    case kRecords: openForm<CAppFullScreenAlertForm>(this, app_forms::kRecordsMenu); return 1;
    case kOptions: openForm<CAppFullScreenAlertForm>(this, app_forms::kOptionsMenu); return 1;
    case kHelp: openForm<CAppFullScreenAlertForm>(this, app_forms::kHelpMenu); return 1;
    case kAbout: openForm<CAppAboutForm>(this, app_forms::kAbout); return 1;
    case kPlayers: AppOpenPlayersList(this); return 1;
    case kQuit: openForm<CAppAlertForm>(this, app_forms::kQuitConfirm); return 1;
    default: return 2;
  }
}

// Unlike in the menus, the result of the press is not looked at, and the command goes on to the
// application in each case. Back has no handling of its own here either.
int CAppTitleForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind == kKRFMenuCommand && event->commandId == app_commands::kPress) pressFocused(this);
  return passToApplication(this, event);
}

int CAppTitleForm::drawBackground() {
  AppDrawTitleBackdrop(this);
  return 1;
}

// ---------------------------------------------------------------------------
// CAppAboutForm

CAppAboutForm::CAppAboutForm() = default;

// Covers a box destroyed without a closing event. That event clears imageHeld_, so the image is
// not released a second time.
CAppAboutForm::~CAppAboutForm() {
  if (imageHeld_ && graphics_) graphics_->releaseImage(0);
}

KRStatus CAppAboutForm::open(uint16_t id, uint32_t parameter) {
  app_ = application(this);
  if (!app_) {
    KRFReportError(this, kAboutSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  const KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kAboutSource, __LINE__, st);
    return st;
  }
  // The order counts: the title text is changed before the box is fitted to its gadgets, and the
  // box is placed last, since a later change of size could spoil its position.
  upperCaseTitle(this);
  fitToGadgets();
  placeAboveSoftKeys(this);
  return 0;
}

int CAppAboutForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

int CAppAboutForm::handleFormEvent(KRFFormEvent* event) {
  if (event->kind == kKRFFormOpened) {
    // Both start out empty, so without resources the token is replaced by an empty text.
    char16_t name[kNameSize] = {};
    char16_t version[kVersionSize] = {};
    if (resources_) {
      resources_->getString(kNameString, name, kNameSize);
      resources_->getString(kVersionString, version, kVersionSize);
    }
    // Sized for both parts in full: 99 and 9 characters with one terminator take 109 of the 110
    // places.
    char16_t joined[kNameSize + kVersionSize] = {};
    KRStrCopy(joined, name);
    KRStrCat(joined, version);
    replaceGadgetText(kText, u"#v", joined);
    // The flag is set only when the load succeeds, so a failed load is never followed by a
    // release.
    if (graphics_ && graphics_->loadImage(0) >= 0) imageHeld_ = true;
  } else if (event->kind == kKRFFormClosing) {
    if (imageHeld_ && graphics_) graphics_->releaseImage(0);
    imageHeld_ = false;
  }
  return 2;
}

// Both buttons close the box; the details button first brings up the build details.
int CAppAboutForm::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != 1) return 2;
  if (event->gadgetId == kDetails) {
    KRShowBuildDetails(u"Dec 19 2008", u"15:18:12");
    closeForm(this);
    return 1;
  }
  if (event->gadgetId == kClose) {
    closeForm(this);
    return 1;
  }
  return 2;
}

// Only back is handled. Other commands return 2 and, unlike on the title, are not passed to the
// application from here.
int CAppAboutForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind == kKRFMenuCommand && event->commandId == app_commands::kBack) {
    closeForm(this);
    return 1;
  }
  return 2;
}
