#include "game/core/app_classes.h"

#include <new>

#include "game/avatars/app_avatar.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_boardbutton.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "krf/core/krf_class_registry.h"

namespace {

template <class T>
CKRFObject* make() {
  return new (std::nothrow) T();
}
// A named, reset avatar without a parent (the default constructor makes a
// form's own avatar, which carries no class name).
CKRFObject* makeAvatar() { return new (std::nothrow) CAppAvatar(static_cast<CKRFObject*>(nullptr)); }

// In the order the saved form stacks were written with; "gdtButt2" is the
// game's push button.
const KRFClassRecord kGameClasses[] = {
    {"frmgame", &make<CAppGameForm>},
    {"frmtitle", &make<CAppTitleForm>},
    {"frmuser", &make<CAppUserForm>},
    {"frmgo", &make<CAppGameOverForm>},
    {"gdtMrq", &make<CKRFGadgetMarquee>},
    {"gdtButt2", &make<CAppGadgetMyButton>},
    {"frmdinky", &make<CAppDinkyForm>},
    {"objava", &makeAvatar},
    {"gavatar", &make<CAppGadgetAvatar>},
    {"gdtButt3", &make<CAppGadgetBoardButton>},
    {"frmsouv", &make<CAppFormSouvenir>},
    {"frmstats", &make<CAppFormStats>},
};

}  // namespace

KRStatus AppRegisterGameClasses(KRFClassRegistry& registry) {
  for (const KRFClassRecord& c : kGameClasses)
    if (!registry.add(c)) return kKRErrNoMemory;
  return 0;
}
