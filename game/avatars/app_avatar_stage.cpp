/*
 * Reaches the game form and the user form through the application's form handler, so that avatar
 * code holds no pointer to either. Each call looks its form up afresh and keeps nothing for the
 * next one. When the application, its user interface, the handler or the form is missing, requests
 * do nothing and queries return null or false.
 */
#include "game/avatars/app_avatar_stage.h"

#include "game/avatars/app_avatar.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_ui.h"

namespace {

CKRFFormHandler* formsOf(CKRFApplication* app) {
  if (!app) app = KRFGetApplication();
  return (app && app->userInterface()) ? app->userInterface()->formHandler() : nullptr;
}

// A form under the game form's id that is of another class also gives null here.
CAppGameForm* gameForm(CKRFApplication* app) { return dynamic_cast<CAppGameForm*>(AppAvatarStageGameForm(app)); }

CAppUserForm* userForm(CKRFApplication* app) {
  CKRFFormHandler* forms = formsOf(app);
  return forms ? AppFindUserForm(forms) : nullptr;
}

}  // namespace

CKRFApplication* AppAvatarStageApplication(const CKRFObject* object) {
  auto* app = object ? static_cast<CKRFApplication*>(object->findAncestor(kKRFTypeApplication)) : nullptr;
  return app ? app : KRFGetApplication();
}

CKRFForm* AppAvatarStageForm(CKRFApplication* app, uint16_t id) {
  CKRFFormHandler* forms = formsOf(app);
  CKRFForm* form = forms ? forms->findForm(id) : nullptr;
  // A form already marked as closing counts as absent, so no redraw or wheel spin is asked of it.
  return (form && !form->isClosing()) ? form : nullptr;
}

CKRFForm* AppAvatarStageGameForm(CKRFApplication* app) { return AppAvatarStageForm(app, CAppAvatar::kGameFormId); }

void AppAvatarStageRefresh(CKRFApplication* app) {
  if (CAppGameForm* game = gameForm(app)) game->refreshAvatarGadgets();
}

void AppAvatarStageSpinSmallWheel(CKRFApplication* app) {
  if (CAppGameForm* game = gameForm(app)) game->spinSmallWheel();
}

bool AppAvatarStageUserName(CKRFApplication* app, std::u16string& out) {
  CAppUserForm* user = userForm(app);
  if (!user) return false;
  // The scan ends after kNameSize - 1 units at the latest, so a name without a terminator still
  // gives a bounded copy.
  size_t n = 0;
  while (n < appuser::kNameSize - 1 && user->userName[n]) ++n;
  out.assign(user->userName, n);
  return true;
}

CAppAvatar* AppAvatarStageOwnAvatar(CKRFApplication* app) {
  CAppUserForm* user = userForm(app);
  return user ? user->ownAvatar() : nullptr;
}

// The result tells the state before clearing: with `clear` set, a pending request gives true once,
// then false until it is raised again.
bool AppAvatarStageNeedsAvatar(CKRFApplication* app, bool clear) {
  CAppUserForm* user = userForm(app);
  if (!user || !user->needsAvatar) return false;
  if (clear) user->needsAvatar = 0;
  return true;
}
