// The avatar's name-and-gender form.
#include "game/avatars/app_avatar_forms.h"
#include "game/avatars/app_avatar_stage.h"
#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_support.h"

using namespace appavatar;

namespace {
// Edits an avatar's name and gender. open() fills the controls from the avatar, and the button
// events write the name back before closing the form. A gender choice is applied as soon as the
// spinner reports it, while the name waits for kOk or kStore.
constexpr const char* kSource = ".\\app_form_avatar_rename";
}

CAppAvatarRenameForm::CAppAvatarRenameForm() = default;

KRStatus CAppAvatarRenameForm::open(uint16_t id, uint32_t parameter) {
  // An avatar set beforehand is kept; otherwise the user's own is taken.
  if (!avatar_) avatar_ = AppAvatarStageOwnAvatar(AppAvatarStageApplication(this));
  if (!avatar_) return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);
  setGadgetText(kNameField, avatar_->name());
  if (auto* gender = dynamic_cast<CKRFGadgetSpinner*>(getGadget(kGenderChoice))) {
    gender->removeAllItems();
    for (uint16_t text : kGenderTexts) gender->addItemResource(text);
  }
  setGadgetValue(kGenderChoice, avatar_->gender());
  return 0;
}

int CAppAvatarRenameForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!avatar_) return 2;
  if (event->type == kKRFGadgetEventSpinner && event->gadgetId == kGenderChoice) {
    // The spinner value is used directly as the gender, and setGender ignores values above 1. The
    // order of kGenderTexts must therefore match the gender numbers.
    avatar_->setGender(event->spinnerValue);
    return 1;
  }
  if (event->type != kKRFGadgetEventButton) return 2;
  switch (event->gadgetId) {
    case kOk:
    case kStore:
      avatar_->setName(getGadgetText(kNameField));
      [[fallthrough]];
    case kCancel:
      invalidate();
      markClosing();
      return 1;
    default:
      return 2;
  }
}
