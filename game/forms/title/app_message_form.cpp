/*
 * Puts a question or notice to the player during a round and hands the reply to the game form.
 * Soft-key commands pass through handleCommandEvent to answer, which picks the call on the game by
 * textId_; Enter on the spin prompt takes a shorter way through handleKeyEvent. OK leads on to
 * acknowledge. settleBeforeSave uses the same two methods, so a save has the effect of the key
 * press it stands for. All of this rests on textId_, which has to be set before a reply arrives.
 */
#include "game/forms/title/app_message_form.h"

#include "game/board/app_game_board.h"
#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/menus/krf_menu.h"
#include "layout/app_layout_index.h"

using namespace app_nav;

namespace {
constexpr const char* kSource = ".\\app_form_dinkydialog";
constexpr uint16_t kEnter = 13;
}  // namespace

CAppDinkyForm::CAppDinkyForm() { setName("frmdinky"); }

// Only the text id is stored by this class. It has to survive, or a box read back could not tell
// which follow-up its reply needs.
int16_t CAppDinkyForm::serialise(KRStream* stream) {
  const KRStatus st = KRStreamSerialiseWord(stream, textId_, 1);
  if (st < 0) KRFReportError(this, kSource, __LINE__, st);
  return st;
}

KRStatus CAppDinkyForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  app_ = application(this);
  user_ = userForm(this);
  if (!app_ || !user_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  // The move is by a distance, so the current top is subtracted: from 150 to a row at 200 it moves
  // by 50.
  move(0, int16_t(KRFLayoutValue(applayout::kMessageBoxY) - frameRect.y), 0);
  return 0;
}

void CAppDinkyForm::setTextId(uint16_t textId) {
  textId_ = textId;
  setGadgetValue(kTextGadget, textId);
}

void CAppDinkyForm::setText(const char16_t* text) { setGadgetText(kTextGadget, text); }

void CAppDinkyForm::setMenu(uint16_t menuId) { setMenuId(menuId); }

int CAppDinkyForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

// Takes Enter only as a navigation key and only on the spin prompt, with the same steps as the
// spin command. Any other key gives 2.
int CAppDinkyForm::handleKeyEvent(KRFKeyEvent* event) {
  if (!event->navigation || event->key != kEnter || textId_ != kSpinPrompt) return 2;
  if (CAppGameForm* game = gameForm(this)) game->launchWheels();
  closeSelf();
  return 1;
}

int CAppDinkyForm::handleFormEvent(KRFFormEvent* event) {
  (void)event;
  return 1;
}

// A listed command counts as handled even if answer finds nothing to do, such as yes on a plain
// notice.
int CAppDinkyForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  switch (event->commandId) {
    case app_commands::kPause:
    case app_commands::kSkip:
    case app_commands::kYes:
    case app_commands::kNo:
    case app_commands::kOk:
    case app_commands::kSpin:
      answer(event->commandId);
      return 1;
    default:
      return 2;
  }
}

void CAppDinkyForm::closeSelf() { closeForm(this); }

void CAppDinkyForm::answer(uint16_t command) {
  CAppGameForm* game = gameForm(this);
  switch (command) {
    case app_commands::kPause:
      // Pausing is no reply: the box stays open under the pause menu and can still be answered
      // afterwards.
      pauseGame(game);
      openForm<CAppAlertForm>(this, app_forms::kPauseMenu);
      return;
    case app_commands::kSkip:
      // Skip on the round title ends the title and completes the board's reveals at once. On any
      // other text it goes on to puzzleSolved. Without a game form the box just closes.
      if (game && textId_ == kRoundTitle) {
        game->skipRoundTitle();
        if (CAppGameBoard* board = game->board()) board->finishReveals();
      } else if (game) {
        game->puzzleSolved();
      }
      closeSelf();
      return;
    case app_commands::kYes:
    case app_commands::kNo: {
      const bool yes = command == app_commands::kYes;
      switch (textId_) {
        case kJackpotOffer:
          if (game) game->answerJackpotOffer(yes);
          break;
        case kKeepTurn:
          if (game) game->useTurnPrize(yes);
          break;
        case kWedgePrize:
          if (game) game->spendWedgePrize(yes);
          break;
        case kMysteryOffer:
          if (game) {
            game->clearBanners();
            game->invalidate();
            game->resolveMystery(yes);
          }
          break;
        default:
          // A notice has no answer to give: the box stays.
          return;
      }
      closeSelf();
      return;
    }
    case app_commands::kOk:
      acknowledge();
      return;
    case app_commands::kSpin:
      if (game) game->launchWheels();
      closeSelf();
      return;
    default:
      return;
  }
}

void CAppDinkyForm::acknowledge() {
  CAppGameForm* game = gameForm(this);
  if (game) {
    game->clearBanners();
    game->invalidate();
  }
  closeSelf();
  switch (textId_) {
    case kRoadsideSolved:
    case kRoadsideTimeUp: {
      // The end of the roadside round leaves the game: everything above the user form is closed,
      // then the title is opened with the souvenir over it. If the closing fails, neither is
      // opened and no souvenir is recorded.
      if (!closeFormsAbove(this, app_forms::kUser)) return;
      openForm<CAppTitleForm>(this, app_forms::kTitle);
      CAppFormSouvenir* souvenir = openForm<CAppFormSouvenir>(this, app_forms::kSouvenir);
      if (user_) {
        // The souvenir is recorded before it is shown, both times for the current stop.
        user_->setSouvenir(user_->stopIndex, true);
        if (souvenir) souvenir->showEarnedSouvenir(user_->stopIndex);
      }
      return;
    }
    case kRstlneShown:
    case kBonusLetters:
    case kRoadsideLetters:
      if (game && game->board()) game->board()->finishReveals();
      return;
    case kRoadsideSpinAgain:
      if (game) game->startPowerMeter();
      return;
    default:
      return;
  }
}

bool CAppDinkyForm::settleBeforeSave() {
  // A box on its way out has had its reply, which must not take effect twice.
  if (closing_) return false;
  // Tested ahead of the menu, because these two texts alone return true, whatever soft keys the
  // box has.
  if (textId_ == kRoadsideSolved || textId_ == kRoadsideTimeUp) {
    acknowledge();
    return true;
  }
  switch (menuId()) {
    case kMenuOk:
    case CAppGameForm::kMenuSolved:
      // The solved box tells of a round already paid: OK goes on.
      acknowledge();
      return false;
    case kMenuSkip:
      answer(app_commands::kSkip);
      return false;
    default:
      // Questions and the spin prompt: the game asks them again.
      return false;
  }
}
