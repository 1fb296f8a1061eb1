/*
 * Runs the box shown when a game is over and works out where its OK leads. open finds the
 * application and the user form, setMessage fills the text with figures from that form, and
 * handleCommandEvent reads the letters, stop and round kept there to choose the next step. An OK
 * may only swap the message for another, so the box can take more than one OK before it moves on.
 */
#include "game/forms/journey/app_game_over_form.h"

#include "game/core/app_application.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_map_form_support.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/menus/krf_menu.h"

namespace {
constexpr const char* kSource = ".\\app_form_gameover";
constexpr uint16_t kGameFormId = 1010;
}  // namespace

CAppGameOverForm::CAppGameOverForm() { setName("frmgo"); }

KRStatus CAppGameOverForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  app_ = dynamic_cast<CAppApplication*>(findAncestor(kKRFTypeApplication));
  user_ = appjourney::userForm(this);
  if (!app_ || !user_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  appjourney::upperCaseTitle(this);
  fitToGadgets();
  return kKROk;
}

// Ids that carry figures get their tokens replaced and are set as finished text, with 0 used when
// there is no user form. The other ids are passed to the gadget as a value and return early,
// without refitting the box.
void CAppGameOverForm::setMessage(uint16_t textId) {
  std::u16string s;
  switch (textId) {
    case kBonusNotSolved:
      s = appjourney::text(this, textId, 100);
      // Amounts read as the statistics show them: "$37,800".
      appjourney::replaceToken(s, u"#t", CAppFormStats::groupThousands(user_ ? user_->gameWinnings : 0));
      break;
    case kBonusDone:
      s = appjourney::text(this, textId, 100);
      appjourney::replaceToken(s, u"#n", CAppFormStats::groupThousands(user_ ? user_->bonusRoundScore : 0));
      appjourney::replaceToken(s, u"#t", CAppFormStats::groupThousands(user_ ? user_->gameWinnings : 0));
      break;
    case kLettersWon:
      s = appjourney::text(this, textId, 100);
      appjourney::replaceToken(s, u"#", appjourney::decimal(user_ ? user_->lettersWon : 0));
      break;
    case kRoadsideDone:
      roadsideDone_ = 1;
      // Kept in the user's record too, so a restored box still leads on.
      if (user_) user_->roadsideDone = 1;
      setGadgetValue(kMessage, textId);
      invalidate();
      return;
    default:
      setGadgetValue(kMessage, textId);
      invalidate();
      return;
  }
  setGadgetText(kMessage, s.c_str());
  fitToGadgets();
  invalidate();
}

void CAppGameOverForm::showEarnedSouvenir() {
  appjourney::showEarnedSouvenir(appjourney::formHandler(this), user_);
}

int CAppGameOverForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand || event->commandId != kOk) return 2;
  if (!user_) return 1;
  CKRFFormHandler* forms = appjourney::formHandler(this);
  // Tested first, so once the roadside round is done OK goes straight to the souvenir, even if
  // lettersWon is not zero.
  if (roadsideDone_ || user_->roadsideDone) {
    showEarnedSouvenir();
  } else if (user_->lettersWon != 0) {
    setMessage(kLettersWon);
    // Cleared only after setMessage has read it for the text. The zero lets the next OK pass on to
    // the stop and round tests instead of announcing the same letters again.
    user_->lettersWon = 0;
  } else if ((user_->stopIndex & 1) && user_->stopRound == appjourney::kStopDone) {
    // The low bit of stopIndex picks the stops that have a roadside round: indexes 1 and 3 come
    // here, 0 and 2 fall through to the souvenir.
    CAppGameForm* game = forms ? dynamic_cast<CAppGameForm*>(forms->findForm(kGameFormId)) : nullptr;
    if (game) {
      forms->closeFormsAbove(kGameFormId, 0);
      game->startRoadsideRound();
    } else {
      // No game to play the roadside round on: the stop is done all the same.
      showEarnedSouvenir();
    }
  } else if (user_->stopRound != appjourney::kStopDone) {
    appjourney::showLastGameStats(forms);
  } else {
    showEarnedSouvenir();
  }
  return 1;
}
