// The full-screen menus over the title's backdrop, their entries and where
// each leads; the backdrop and the entry builder the title shares.
#include <iterator>

#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/forms/journey/app_sound_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_boardbutton.h"
#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_resource.h"
#include "layout/app_layout_index.h"

using namespace app_nav;

namespace {
constexpr const char* kSource = ".\\app_form_fullscreen_alert";

// Pictures: the backdrop, the logo's halves, the bottom strip, the entries'
// first image.
constexpr int kBackdrop = 0;
constexpr uint16_t kLogoLeft = 621, kLogoRight = 622, kStrip = 3330, kEntryImage = 3331;
constexpr uint16_t kEntryFont = 150;
// A caption holds at most 13 characters.
constexpr int kCaptionSize = 14;

using Entry = CAppMenuEntry;

// Each row gives an entry's id, the string of its caption, and the ids reached by up and down.
// Rows stand in screen order, and the links form a ring: here 1251 goes down to 1253, then 1252,
// then back to 1251. A row added, removed or moved needs the links of its neighbours changed too.
constexpr Entry kOptions[] = {{1251, 2010, 1252, 1253}, {1253, 2252, 1251, 1252}, {1252, 2009, 1253, 1251}};
constexpr Entry kJourneyModes[] = {
    {1271, 2258, 1274, 1272}, {1272, 2259, 1271, 1273}, {1273, 2260, 1272, 1274}, {1274, 2261, 1273, 1271}};
constexpr Entry kHelp[] = {{1322, 2316, 1321, 1323}, {1323, 2317, 1322, 1321}, {1321, 2392, 1323, 1322}};
constexpr Entry kContinueOrNew[] = {{1331, 2003, 1232, 1232}, {1232, 2000, 1331, 1331}};
constexpr Entry kRecords[] = {{1006, 2005, 1357, 1356}, {1356, 2392, 1006, 1357}, {1357, 2391, 1356, 1006}};

// One full-screen menu: the form id that selects it, its rows, and the entry that has the focus
// when it opens. The focus has to be the id of one of its own rows.
struct Menu {
  uint16_t id;
  const Entry* entries;
  int count;
  uint16_t focus;
};
// Counts come from the arrays, so a new row needs no change here. Journey modes start on their
// second row, 1272; the other menus start on their first.
constexpr Menu kMenus[] = {
    {app_forms::kOptionsMenu, kOptions, int(std::size(kOptions)), 1251},
    {app_forms::kJourneyModeMenu, kJourneyModes, int(std::size(kJourneyModes)), 1272},
    {app_forms::kHelpMenu, kHelp, int(std::size(kHelp)), 1322},
    {app_forms::kContinueMenu, kContinueOrNew, int(std::size(kContinueOrNew)), 1331},
    {app_forms::kRecordsMenu, kRecords, int(std::size(kRecords)), 1006},
};

// Gives null for a form id without a row. The form then opens with no entries, and showEntries
// does nothing.
const Menu* menuOf(uint16_t id) {
  for (const Menu& m : kMenus)
    if (m.id == id) return &m;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Shared by the title and the menus.

KRStatus AppAddMenuEntry(CKRFForm* form, const CAppMenuEntry& entry, int16_t y) {
  // Zeroed, so that a form without resources gets an empty caption instead of stray characters.
  // The template points at this array, which lasts only until the function returns.
  char16_t caption[kCaptionSize] = {};
  if (CKRFResourceManager* res = form->resources()) res->getString(entry.caption, caption, kCaptionSize);
  KRFGadgetTemplate t;
  t.id = entry.id;
  t.kind = CAppMenuEntry::kKind;
  t.x.position = KRFLayoutValue(applayout::kEntryX);
  t.x.mode = 0;
  t.y.position = y;
  t.y.mode = 3;
  t.neighbours[kKRFUp] = entry.up;
  t.neighbours[kKRFDown] = entry.down;
  t.button.caption = caption;
  t.button.normal[0] = kEntryImage;
  t.button.normalAlpha = t.button.pressedAlpha = t.button.focusedAlpha = 255;
  t.button.font = kEntryFont;
  t.button.minWidth = uint16_t(KRFLayoutValue(applayout::kEntryMinWidth));
  // The non-throwing new lets a lack of memory come back as a status, like the other failures
  // here.
  CAppGadgetBoardButton* button = new (std::nothrow) CAppGadgetBoardButton;
  if (!button) return kKRErrNoMemory;
  return form->addGadget(&t, button);
}

// Row i stands at firstY + i * step: with a first row at 100 and a step of 30, the third is at
// 160. The first failure ends the loop, and entries added before it stay in the form.
KRStatus AppAddMenuEntries(CKRFForm* form, const CAppMenuEntry* entries, int count, int16_t firstY) {
  const int16_t step = KRFLayoutValue(applayout::kEntryStep);
  for (int i = 0; i < count; ++i) {
    const KRStatus st = AppAddMenuEntry(form, entries[i], int16_t(firstY + i * step));
    if (st < 0) return st;
  }
  return 0;
}

// Shows or hides the gadgets, and after showing them makes sure that the focus is on one of them.
// Hiding leaves the focus as it is. An empty list returns at once, since ids[0] is read below.
void AppShowEntries(CKRFForm* form, const uint16_t* ids, int count, bool visible) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) form->showGadget(ids[i], visible ? 1 : 0);
  CKRFGadgetHandler* gadgets = form->gadgetHandler();
  if (!visible || !gadgets) return;
  const uint16_t focused = gadgets->getFocusId();
  // The first entry is the fallback; a focus already within the list is kept. For 1251, 1253, 1252
  // a focus on 1253 stays, while one on a gadget outside the list moves to 1251.
  uint16_t focus = ids[0];
  for (int i = 0; i < count; ++i)
    if (ids[i] == focused) focus = focused;
  gadgets->setFocus(focus);
}

void AppShowEntries(CKRFForm* form, const CAppMenuEntry* entries, int count, bool visible) {
  // Room for 16 ids; rows past that would be neither shown nor hidden. The longest list in use,
  // the title's, has seven.
  uint16_t ids[16];
  int n = 0;
  for (; n < count && n < int(std::size(ids)); ++n) ids[n] = entries[n].id;
  AppShowEntries(form, ids, n, visible);
}

int16_t AppFirstMenuEntryY() { return KRFLayoutValue(applayout::kEntryFirstY); }

// The common opening of the title and the menus: application check, base open, entries, focus.
// Each failure is reported under the caller's source name and returned. Null entries give a plain
// open that ignores the focus.
KRStatus AppOpenEntryForm(CKRFForm* form, uint16_t id, uint32_t parameter, const CAppMenuEntry* entries, int count,
                          int16_t firstY, uint16_t focus, const char* source) {
  if (!application(form)) {
    KRFReportError(form, source, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  // The qualified call reaches the base class directly. A virtual call would enter the caller's
  // own open again, which leads back here without end.
  KRStatus st = form->CKRFForm::open(id, parameter);
  if (st >= 0 && entries) st = AppAddMenuEntries(form, entries, count, firstY);
  if (st < 0) {
    KRFReportError(form, source, __LINE__, st);
    return st;
  }
  // The focus comes last because the entry it names exists only after the rows were added.
  if (entries && form->gadgetHandler()) form->gadgetHandler()->setFocus(focus);
  return 0;
}

// Lets go of the earlier set first, so one object holds at most one set. graphics_ is stored only
// after a successful load and so doubles as the mark that something is held.
void AppHeldBlobSet::hold(CKRFGraphics* graphics, uint16_t setId) {
  release();
  if (graphics && graphics->loadBlobSet(setId) >= 0) {
    graphics_ = graphics;
    setId_ = setId;
  }
}

// Clearing graphics_ makes a second call do nothing, so each successful load is matched by one
// release.
void AppHeldBlobSet::release() {
  if (graphics_) graphics_->releaseBlobSet(setId_);
  graphics_ = nullptr;
}

void AppDrawTitleBackdrop(CKRFForm* form) {
  CKRFGraphics* g = form->graphics();
  if (!g) return;
  g->drawImageInUpdateRects(kBackdrop);
  // The logo is two pictures that meet at the middle of the screen. With a width of 240 and a half
  // of 80, the left one starts at 40 and the right one at 120; both are drawn only when their
  // joint area is dirty.
  const int half = KRFLayoutValue(applayout::kLoadTitleHalfWidth);
  const int logoX = KRFLayoutValue(applayout::kLogicalWidth) / 2 - half;
  const int logoY = KRFLayoutValue(applayout::kLoadTitleY);
  if (g->isRectDirty(logoX, logoY, 2 * half, KRFLayoutValue(applayout::kLogoHeight))) {
    g->drawImage(kLogoLeft, logoX, logoY, 0, 255);
    g->drawImage(kLogoRight, KRFLayoutValue(applayout::kLogicalWidth) / 2, logoY, 0, 255);
  }
  // The strip's own height sets it flush with the bottom edge: 40 high on a screen of 320, it
  // starts at 280. Without a positive height it is left out.
  const int stripHeight = KRFImageHeight(g, kStrip);
  const int stripY = KRFLayoutValue(applayout::kLogicalHeight) - stripHeight;
  if (stripHeight > 0 && g->isRectDirty(0, stripY, KRFLayoutValue(applayout::kLogicalWidth), stripHeight))
    g->drawImage(kStrip, 0, stripY, 0, 255);
}

// ---------------------------------------------------------------------------
// CAppFullScreenAlertForm

CAppFullScreenAlertForm::CAppFullScreenAlertForm() = default;

CAppFullScreenAlertForm::~CAppFullScreenAlertForm() = default;

// The form id alone picks the menu. For an id outside the table the focus 0xFFFF is just a filler,
// as no focus is set without entries.
KRStatus CAppFullScreenAlertForm::open(uint16_t id, uint32_t parameter) {
  app_ = application(this);
  const Menu* menu = menuOf(id);
  // The menus start one step below the title's first entry.
  return AppOpenEntryForm(this, id, parameter, menu ? menu->entries : nullptr, menu ? menu->count : 0,
                          int16_t(AppFirstMenuEntryY() + KRFLayoutValue(applayout::kEntryStep)),
                          menu ? menu->focus : 0xFFFF, kSource);
}

// Only these three menus hide and show their entries as the form loses and regains activation. The
// journey modes and the continue menu are left as they are.
bool CAppFullScreenAlertForm::showsEntriesOnActivate() const {
  return id_ == app_forms::kOptionsMenu || id_ == app_forms::kHelpMenu || id_ == app_forms::kRecordsMenu;
}

void CAppFullScreenAlertForm::showEntries(bool visible) {
  const Menu* menu = menuOf(id_);
  if (!menu) return;
  showGadget(kHeading, visible ? 1 : 0);
  AppShowEntries(this, menu->entries, menu->count, visible);
}

// Only shows; a zero flag does nothing, and hiding is left to the deactivated event.
void CAppFullScreenAlertForm::setActive(int flag) {
  if (flag && isInteractive() && showsEntriesOnActivate()) showEntries(true);
}

int CAppFullScreenAlertForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

// The button set is held from the opened event to the closing one. The result is 2 even for events
// acted on here.
int CAppFullScreenAlertForm::handleFormEvent(KRFFormEvent* event) {
  switch (event->kind) {
    case kKRFFormOpened:
      buttonSet_.hold(graphics_, kButtonSet);
      break;
    case kKRFFormClosing:
      buttonSet_.release();
      break;
    case kKRFFormActivated:
      if (!closing_ && isInteractive() && showsEntriesOnActivate()) showEntries(true);
      break;
    case kKRFFormDeactivated:
      if (!closing_ && showsEntriesOnActivate()) showEntries(false);
      break;
    default:
      break;
  }
  return 2;
}

// A press counts as handled only when pressFocused returns 1; otherwise it goes on to the
// application, as do commands other than back.
int CAppFullScreenAlertForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind == kKRFMenuCommand && event->commandId == app_commands::kPress && pressFocused(this) == 1)
    return 1;
  if (event->kind == kKRFMenuCommand && event->commandId == app_commands::kBack) {
    closeForm(this);
    return 1;
  }
  return passToApplication(this, event);
}

int CAppFullScreenAlertForm::drawBackground() {
  AppDrawTitleBackdrop(this);
  return 1;
}

// Handles gadget events of type 1 and answers 2 to the rest. A form opened from here leaves this
// menu open; only ids 1 and 2 close it.
int CAppFullScreenAlertForm::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != 1) return 2;
  CAppUserForm* user = userForm(this);
  const uint16_t id = event->gadgetId;
  switch (id) {
    case 1:
    case 2:
      closeForm(this);
      return 1;
    case kSoundEntry:
      openForm<CAppSoundSettingsForm>(this, app_forms::kSoundSettings);
      return 1;
    case kAvatarEntry:
      if (user) AppOpenAvatarEditor(this, user);
      return 1;
    case kResetEntry:
      openForm<CAppAlertForm>(this, app_forms::kResetConfirm);
      return 1;
    case kHelp1:
      openForm<CAppAlertForm>(this, app_forms::kHelpPage2);
      return 1;
    case kHelp2:
      openForm<CAppAlertForm>(this, app_forms::kHelpPage3);
      return 1;
    case kHelp3:
      openForm<CAppAlertForm>(this, app_forms::kHelpPage1);
      return 1;
    case kContinue:
      // Without a saved game there is nothing to resume, whatever an earlier
      // save of the form stack left in the flag.
      if (user) user->resumeSavedGame = user->hasSavedGame() ? 1 : 0;
      AppStartPlay(this);
      return 1;
    case kStartAgain:
      openForm<CAppAlertForm>(this, app_forms::kNewJourneyConfirm);
      return 1;
    case kStatsEntry:
      if (CAppFormStats* stats = openForm<CAppFormStats>(this, app_forms::kStats)) stats->fillTable(0);
      return 1;
    case kSouvenirsEntry:
      openForm<CAppFormSouvenir>(this, app_forms::kSouvenir);
      return 1;
    case kMapEntry:
      if (CAppFormMap* map = openForm<CAppFormMap>(this, app_forms::kMap); map && user) {
        // A stop counts as done when no game is saved and its round is past 12. At stop index 3
        // with round 13 that gives 4 completed legs; with round 12, or with a saved game, it gives
        // 3.
        const bool stopDone = !user->hasSavedGame() && user->stopRound > 12;
        map->drawCompletedLegs(user->stopIndex + (stopDone ? 1 : 0));
      }
      return 1;
    default:
      break;
  }
  // The four journey entries need consecutive ids, because the mode is the distance from the
  // first: kJourneyFirst + 2 stores mode 2. It is stored before play starts.
  if (id >= kJourneyFirst && id < kJourneyFirst + 4) {
    if (user) user->journeyMode = uint32_t(id - kJourneyFirst);
    AppStartPlay(this);
    return 1;
  }
  return 2;
}

// Does nothing unless both the form handler and the user form can be reached from the given form.
void AppStartPlay(const CKRFForm* from) {
  CKRFFormHandler* forms = formHandler(from);
  CAppUserForm* user = userForm(from);
  if (forms && user) CAppFormMap::startPlay(forms, user);
}
