// The avatar preview: the user's avatar under its name.
#include <new>

#include "game/avatars/app_avatar_forms.h"
#include "game/avatars/app_avatar_stage.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"

using namespace appavatar;

namespace {
// Shows the user's own avatar, centred from top to bottom, with its name as the form title. open()
// looks the avatar up before anything else and fails without it, then hands it to a gadget that
// does the drawing. From then on tick() advances the animation, and either button closes the form.
constexpr const char* kSource = ".\\app_form_avatar_preview";
}

CAppAvatarPreviewForm::CAppAvatarPreviewForm() = default;

KRStatus CAppAvatarPreviewForm::open(uint16_t id, uint32_t parameter) {
  avatar_ = AppAvatarStageOwnAvatar(AppAvatarStageApplication(this));
  if (!avatar_) return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);
  const int16_t width = KRFLayoutValue(applayout::kAvatarWidth), height = KRFLayoutValue(applayout::kAvatarHeight);
  KRFGadgetTemplate t = CAppGadgetAvatar::makeTemplate(kAvatarGadget, int16_t(contentRect.width / 2),
                                                       int16_t((contentRect.height - height) / 2), uint16_t(width),
                                                       uint16_t(height), 1);
  auto* gadget = new (std::nothrow) CAppGadgetAvatar();
  if (!gadget) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  if ((st = addGadget(&t, gadget)) < 0) return KRFReported(this, kSource, __LINE__, st);
  gadget->setAvatar(avatar_);
  setTitle(avatar_->name());
  return 0;
}

int CAppAvatarPreviewForm::handleFormEvent(KRFFormEvent* event) {
  // The name can change while another form is in front, so the title is set again on activation.
  if (event->kind == kKRFFormActivated && avatar_) setTitle(avatar_->name());
  return 2;
}

int CAppAvatarPreviewForm::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != kKRFGadgetEventButton) return 2;
  if (event->gadgetId != kEdit && event->gadgetId != kClose) return 2;
  if (event->gadgetId == kEdit) {
    CKRFApplication* app = AppAvatarStageApplication(this);
    // The editor is opened before this form is marked as closing. Without an application or user
    // interface a null form handler is passed on.
    AppOpenAvatarEditorOn(app && app->userInterface() ? app->userInterface()->formHandler() : nullptr, avatar_);
  }
  invalidate();
  markClosing();
  return 1;
}

int CAppAvatarPreviewForm::tick() {
  if (!avatar_ || !isInteractive()) return 2;
  if (CKRFGadget* g = getGadget(kAvatarGadget)) {
    // The gadget draws only when its rectangle is dirty, so it is invalidated around the step that
    // may change the frame.
    g->invalidate();
    avatar_->tick();
    g->invalidate();
  }
  return 2;
}
