#include "game/avatars/app_avatar_stage.h"

#include <cstdint>

#include "game/avatars/app_avatar.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_ui.h"

CKRFForm* AppAvatarStageForm(CKRFApplication* app, uint16_t id) {
  if (!app) app = KRFGetApplication();
  if (!app || !app->userInterface() || !app->userInterface()->formHandler()) return nullptr;
  CKRFForm* form = app->userInterface()->formHandler()->findForm(id);
  return (form && !form->isClosing()) ? form : nullptr;
}

CKRFForm* AppAvatarStageGameForm(CKRFApplication* app) { return AppAvatarStageForm(app, CAppAvatar::kGameFormId); }

void AppAvatarStageRefresh(CKRFApplication* app) {
  CKRFForm* form = AppAvatarStageGameForm(app);
  if (!form) return;
}

void AppAvatarStageSpinSmallWheel(CKRFApplication* app) {
  CKRFForm* form = AppAvatarStageGameForm(app);
  if (!form) return;
}

bool AppAvatarStageUserName(CKRFApplication* app, std::u16string& out) {
  (void)app;
  (void)out;
  return false;
}
