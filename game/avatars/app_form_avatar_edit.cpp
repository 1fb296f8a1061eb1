// The avatar editor (2001): spinners for the gender and the six parts, a
// random choice, OK and Cancel, with the avatar animating beside them.
#include <new>

#include "game/avatars/app_avatar_forms.h"
#include "game/avatars/app_avatar_stage.h"
#include "game/forms/title/app_alert_form.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"

using namespace appavatar;

namespace {

constexpr const char* kSource = ".\\app_form_avatar_edit";
constexpr uint16_t kKeyRight = 39;

CKRFFormHandler* formsOf(CKRFApplication* app) {
  return (app && app->userInterface()) ? app->userInterface()->formHandler() : nullptr;
}

}  // namespace

CAppAvatarEditForm::CAppAvatarEditForm() = default;

// A form that never saw its closing event (it failed to open, or the
// program stops) gives its references back here.
CAppAvatarEditForm::~CAppAvatarEditForm() {
  // After a closing event no set is marked as held any more, so this second call releases nothing
  // twice.
  if (graphics_) releaseSets();
}

int CAppAvatarEditForm::heldSet(uint16_t setId) const { return setId < kMaxSet ? held_[setId] : 0; }

// Takes at most one reference per set, however often it is called. The mark is made only after the
// load succeeds, so a set that failed to load is never released.
KRStatus CAppAvatarEditForm::holdSet(uint16_t setId) {
  // The id indexes held_, which has kMaxSet entries; the highest id in the avatar lists, 127, is
  // the last that fits.
  if (setId >= kMaxSet) return kKRErrGeneral;
  if (held_[setId]) return 0;
  if (!graphics_) return kKRErrMissingService;
  KRStatus st = graphics_->loadBlobSet(setId);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);
  held_[setId] = 1;
  return 0;
}

// Stops at the first failure; the sets taken before it stay marked and go back with releaseSets.
// Sets of the other gender are kept as well, so switching back and forth loads each set once.
KRStatus CAppAvatarEditForm::loadGenderSets(uint32_t gender) {
  int count = 0;
  const uint16_t* sets = AppAvatarSets::forGender(gender, &count);
  for (int i = 0; i < count; ++i) {
    KRStatus st = holdSet(sets[i]);
    if (st < 0) return st;
  }
  return 0;
}

// Goes through all the sets even when one fails, and returns the first failure.
KRStatus CAppAvatarEditForm::releaseSets() {
  KRStatus first = 0;
  for (uint16_t id = 0; id < kMaxSet; ++id) {
    if (!held_[id]) continue;
    // The mark goes before the release, so a release that fails is not tried again by the
    // destructor.
    held_[id] = 0;
    KRStatus st = graphics_ ? graphics_->releaseBlobSet(id) : kKRErrMissingService;
    if (st < 0 && first == 0) first = KRFReported(this, kSource, __LINE__, st);
  }
  return first;
}

void CAppAvatarEditForm::fillSpinners() {
  if (auto* gender = dynamic_cast<CKRFGadgetSpinner*>(getGadget(kGenderSpinner))) {
    gender->removeAllItems();
    for (uint16_t text : kGenderTexts) gender->addItemResource(text);
  }
  for (int i = 0; i < CAppAvatar::kPartCount; ++i) {
    auto* spinner = dynamic_cast<CKRFGadgetSpinner*>(getGadget(uint16_t(kFirstPartSpinner + i)));
    if (!spinner) continue;
    spinner->removeAllItems();
    // Item k stands for part value k, and its text ids run on from the part's first: part 1 has 3
    // values, so 3011 to 3013, and part 2 starts at 3014.
    for (uint16_t k = 0; k < CAppAvatar::kPartRange[i]; ++k) spinner->addItemResource(uint16_t(kPartTextsFirst[i] + k));
  }
}

// Needs avatar_ to be set; open and handleControlEvent both check it before they call this.
void CAppAvatarEditForm::showParts() {
  setGadgetValue(kGenderSpinner, avatar_->gender());
  for (int i = 0; i < CAppAvatar::kPartCount; ++i) setGadgetValue(uint16_t(kFirstPartSpinner + i), avatar_->part(i));
}

void CAppAvatarEditForm::redrawAvatar() {
  if (CKRFGadget* g = getGadget(kAvatarGadget)) g->invalidate();
}

void CAppAvatarEditForm::closeSelf() {
  invalidate();
  markClosing();
}

KRStatus CAppAvatarEditForm::open(uint16_t id, uint32_t parameter) {
  CKRFApplication* app = AppAvatarStageApplication(this);
  CKRFFormHandler* forms = formsOf(app);
  if (!app || !forms || !forms->findForm(kUserFormId)) return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  if (!avatar_) avatar_ = AppAvatarStageOwnAvatar(app);
  if (!avatar_) return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  // Both changes come before the base open, so they remain when a later step fails or the player
  // cancels.
  avatar_->setEdited(1);
  avatar_->stopAnimation();
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);

  KRFGadgetTemplate t = CAppGadgetAvatar::makeTemplate(
      kAvatarGadget, KRFLayoutValue(applayout::kAvatarX), KRFLayoutValue(applayout::kDemoSmallButtonWidth),
      uint16_t(KRFLayoutValue(applayout::kAvatarWidth)), uint16_t(KRFLayoutValue(applayout::kAvatarHeight)), 1);
  t.x.anchorId = kFirstPartSpinner;
  t.x.mode = 2;
  t.x.offset = -1;
  // The vertical place is given relative to the first part spinner, with the layout's figure drop
  // as its offset.
  t.y.anchored = 1;
  t.y.anchorId = kFirstPartSpinner;
  t.y.mode = 3;
  t.y.offset = KRFLayoutValue(applayout::kAvatarFigureDrop);
  t.padding = padding();
  t.focusColour = focusColour();
  t.focusAlpha = focusAlpha();
  auto* gadget = new (std::nothrow) CAppGadgetAvatar();
  if (!gadget) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  if ((st = addGadget(&t, gadget)) < 0) return KRFReported(this, kSource, __LINE__, st);
  // The gadget keeps this pointer and no copy, so a changed part shows at the next draw. The
  // avatar must therefore outlive the gadget's use of it.
  gadget->setAvatar(avatar_);

  // Cancel restores the parts from this copy, so it is taken before the player can change
  // anything. The gender is not recorded.
  for (int i = 0; i < CAppAvatar::kPartCount; ++i) partsAtOpening_[i] = avatar_->part(i);
  // The spinners get their items first, since the values set by showParts refer to them.
  fillSpinners();
  showParts();
  // holdSet has already reported a failed load, so the status is passed on without a second
  // report.
  if ((st = loadGenderSets(avatar_->gender())) < 0) return st;
  app_nav::upperCaseTitle(this);
  fitToGadgets();
  app_nav::placeAboveSoftKeys(this);
  return 0;
}

int CAppAvatarEditForm::handleFormEvent(KRFFormEvent* event) {
  switch (event->kind) {
    case kKRFFormActivated:
      if (avatar_) setGadgetText(kNameLabel, avatar_->name());
      // Activation may come more than once; holdSet skips a set already held. The result is not
      // looked at, so the editor stays open without its backdrop set.
      holdSet(AppAvatarSets::kEditorSet);
      return 2;
    case kKRFFormClosing:
      releaseSets();
      return 2;
    default:
      return 2;
  }
}

int CAppAvatarEditForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!avatar_) return 2;
  const uint16_t id = event->gadgetId;
  if (event->type == kKRFGadgetEventSpinner) {
    if (id == kGenderSpinner) {
      avatar_->setGender(event->spinnerValue);
      // The gender is read back from the avatar because setGender ignores values other than 0 and
      // 1; the sets must match what will be drawn.
      loadGenderSets(avatar_->gender());
    } else if (id >= kFirstPartSpinner && id < kFirstPartSpinner + CAppAvatar::kPartCount) {
      // The spinner ids follow the part order: 2103 gives index 2, which is part 3.
      avatar_->setPart(id - kFirstPartSpinner, event->spinnerValue);
    } else if (id == kRandom) {
      // As a spinner event the random control draws the gender too, so the new gender's sets are
      // loaded before the redraw. As a button event, further down, it changes only the parts and
      // needs no other sets.
      avatar_->setGender(uint32_t(KRFRandom(2)));
      avatar_->randomiseParts();
      showParts();
      loadGenderSets(avatar_->gender());
    } else {
      return 2;
    }
    redrawAvatar();
    return 1;
  }
  if (event->type != kKRFGadgetEventButton) return 2;
  switch (id) {
    case kOk:
      // OK ends the editing as the Done command does: the form has no soft
      // keys of its own, and a player sent here to make an avatar must get
      // on to the journey rather than back to the same request.
      finish();
      return 1;
    case kCancel:
      // The gender chosen stays; the parts go back to what they were.
      for (int i = 0; i < CAppAvatar::kPartCount; ++i) avatar_->setPart(i, partsAtOpening_[i]);
      closeSelf();
      return 1;
    case kRandom:
      avatar_->randomiseParts();
      showParts();
      redrawAvatar();
      return 1;
    default:
      return 2;
  }
}

int CAppAvatarEditForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  if (event->commandId == kCommandPress) {
    // A press acts as the right arrow key on the gadget that has the focus. Without a focused
    // gadget nothing happens, but the command still returns 1.
    CKRFGadgetHandler* gadgets = gadgetHandler();
    CKRFGadget* focused = gadgets ? gadgets->getGadget(gadgets->getFocusId()) : nullptr;
    if (focused) focused->handleKey(kKeyRight, 1);
    return 1;
  }
  if (event->commandId == kCommandDone) {
    finish();
    return 1;
  }
  return 2;
}

void CAppAvatarEditForm::finish() {
  CKRFApplication* app = AppAvatarStageApplication(this);
  // The order of the two tests matters, because the second one clears the request. With the
  // options menu open it is never reached, and the user form's request stays pending.
  if (!AppAvatarStageForm(app, kOptionsMenuId) && AppAvatarStageNeedsAvatar(app, true))
    app_nav::openForm<CAppFullScreenAlertForm>(this, kJourneyModeMenuId);
  closeSelf();
}

int CAppAvatarEditForm::tick() {
  // The avatar stands still while the form is not interactive, as its tick is called only past
  // this check.
  if (!avatar_ || !isInteractive()) return 2;
  redrawAvatar();
  avatar_->tick();
  redrawAvatar();
  return 2;
}

int CAppAvatarEditForm::drawBackground() {
  if (!graphics_) return 2;
  // Centres the backdrop on the avatar's x: with content at 10, an avatar x of 60 and a stage
  // width of 80, it starts at 10 - 40 + 60 = 30 and its middle lies at 70.
  const int x = contentRect.x - KRFLayoutValue(applayout::kAvatarStageWidth) / 2 + KRFLayoutValue(applayout::kAvatarX);
  const int y = contentRect.y + KRFLayoutValue(applayout::kAvatarStageTop);
  graphics_->drawImage(kBackdropTopImage, x, y);
  graphics_->drawImage(kBackdropBottomImage, x, y + KRFLayoutValue(applayout::kAvatarFloorDrop));
  return 2;
}

KRStatus AppOpenAvatarEditorOn(CKRFFormHandler* forms, CAppAvatar* avatar) {
  if (!forms) return kKRErrMissingService;
  auto* editor = new (std::nothrow) CAppAvatarEditForm();
  if (!editor) return kKRErrNoMemory;
  // Set before the form opens, since open falls back to the user form's own avatar when it finds
  // null here.
  editor->setAvatar(avatar);
  return forms->openForm(kEditorFormId, editor, 0);
}
