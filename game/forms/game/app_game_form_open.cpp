// The game form's opening: its gadgets, contestants and avatars, its
// pictures and sprite sets, and its form events. Saving and reading a game
// in progress is app_game_form_save.cpp.
#include <cstddef>

#include "game/forms/game/app_game_form.h"

#include <iterator>
#include <new>

#include "game/avatars/app_avatar.h"
#include "game/board/app_game_board.h"
#include "game/forms/journey/app_loading_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/menus/krf_menu.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_audio.h"
#include "krf/services/krf_resource.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = "app_form_game";

// Entry n of the current layout table (0 outside it).
int16_t L(int index) { return CAppGameForm::layoutAt(uint16_t(index)); }

// The backdrop plane and the wheels' backdrop picture.
constexpr int kBackdropImage = 1;
constexpr int kWheelBackdropImage = 4;

// The sprite sets of the game screen, in loading order; a progress step
// follows the entries marked.
struct SetStep {
  uint16_t set;
  bool stepAfter;
};
constexpr SetStep kScreenSets[] = {{16, false}, {17, false}, {18, true}, {19, false}, {15, false},
                                   {2, false},  {6, true},   {7, false}, {13, false}, {10, false},
                                   {11, true},  {14, false}, {123, false}, {12, false}};
// The order closing gives them back.
constexpr uint16_t kScreenSetsReleased[] = {2, 10, 11, 13, 123, 6, 7, 12, 16, 17, 18, 19, 15, 14};
// The avatar sets the two genders share, and the rest of the closing list.
constexpr uint16_t kSharedSetsGender1[] = {23, 24, 25, 126, 38, 39, 40};
constexpr uint16_t kSharedSetsGender0[] = {44, 45, 46, 127, 59, 60, 61, 64};
constexpr uint16_t kAvatarSetsReleased[] = {20, 21, 22, 23, 24, 25, 126, 38, 39, 40, 41,
                                            42, 43, 44, 45, 46, 127, 59, 60, 61, 64};

// The push buttons' frame pieces: left, middle and right of the normal,
// pressed and focused looks.
constexpr uint16_t kButtonPieces = 450;
constexpr uint16_t kButtonFont = 3176;
constexpr int kCaptionLength = 10;

}  // namespace

CAppGameForm::~CAppGameForm() {
  delete board_;
  delete keyboard_;
  for (CAppGamePlayer*& p : players_) {
    delete p;
    p = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Open.

KRStatus CAppGameForm::open(uint16_t id, uint32_t parameter) {
  application_ = static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication));
  CKRFUI* ui = application_ ? application_->userInterface() : nullptr;
  CKRFFormHandler* handler = ui ? ui->formHandler() : nullptr;
  userForm_ = handler ? dynamic_cast<CAppUserForm*>(handler->findForm(kUserFormId)) : nullptr;
  if (!application_ || !userForm_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }

  // The board, the keyboard and the contestants are made once per form; a
  // form opened again starts them afresh.
  delete board_;
  delete keyboard_;
  for (CAppGamePlayer*& p : players_) {
    delete p;
    p = nullptr;
  }
  board_ = new (std::nothrow) CAppGameBoard(this);
  keyboard_ = new (std::nothrow) CAppGameKeyboard(this);
  if (!board_ || !keyboard_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  keyboard_->create(0, L(applayout::kWheelWindowY));
  fireworks_.init();

  st = makePlayers();
  if (st < 0) return st;
  currentPlayer_ = 0;
  players_[0]->setHighlight(1);

  st = addScreenGadgets();
  if (st < 0) return st;

  // The round from the journey's round counter: 1 to 6 the first game of
  // the stop, 7 to 12 the second.
  uint8_t& stopRound = userForm_->stopRound;
  if (stopRound == 0) {
    roundNumber_ = 1;
    stopRound = 1;
  } else if (stopRound <= 6) {
    roundNumber_ = stopRound;
  } else {
    roundNumber_ = uint16_t(stopRound - 6);
  }
  if (roundNumber_ == 1) {
    userForm_->tossUpScores[0] = userForm_->tossUpScores[1] = 0;
    userForm_->normalRoundScore = userForm_->jackpotRoundScore = 0;
    userForm_->mysteryRoundScore = userForm_->bonusRoundScore = 0;
    // A lone contestant plays no toss-ups.
    if (playerCount_ == 1) {
      roundNumber_ = kFirstMainRound;
      stopRound = uint8_t(stopRound + 2);
    }
  }
  fresh_ = 1;
  makeAvatarsDistinct();

  // The pictures, behind the loading panel.
  loadingPanel_ = new (std::nothrow) CAppLoadingForm();
  if (loadingPanel_ && handler->openForm(CAppLoadingForm::kFormId, loadingPanel_, 0) != kKROk)
    loadingPanel_ = nullptr;  // the handler deleted it
  if (loadingPanel_) loadingPanel_->addSteps(uint16_t(playerCount_ * 9 + 5));
  buildBackdrop();
  stepLoading();
  loadSpriteSets();
  loadAvatarSets();
  stepLoading();
  if (loadingPanel_) {
    loadingPanel_->invalidate();
    loadingPanel_->markClosing();
    loadingPanel_ = nullptr;
  }
  return kKROk;
}

KRStatus CAppGameForm::makePlayers() {
  const bool alone = userForm_->journeyMode == 3;
  if (!alone && !userForm_->resumeSavedGame && userForm_->stopIndex == 0 && userForm_->stopRound == 0) {
    // The first game of a journey meets new faces.
    for (int i = 1; i <= 2; ++i) randomiseAvatar(userForm_->contestantAvatar(uint32_t(i)));
  }
  playerCount_ = alone ? 1 : 3;
  for (int i = 0; i < playerCount_; ++i) {
    players_[i] = new (std::nothrow) CAppGamePlayer(this);
    if (!players_[i]) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
    const bool person = i == 0;
    players_[i]->setup(uint32_t(i), person ? 1 : 0, person ? 0 : userForm_->journeyMode);
    addAvatarGadget(kAvatarGadgets[i], int16_t(L(applayout::kPlayerPanelX) + i * L(applayout::kPlayerPanelWidth)),
                    userForm_->contestantAvatar(uint32_t(i)));
  }
  return kKROk;
}

KRStatus CAppGameForm::addScreenGadgets() {
  // The caption strip across the screen.
  KRFGadgetTemplate strip = CKRFGadgetMarquee::makeTemplate(kCaptionStrip, 0, L(applayout::kScreenStripY),
                                                            uint16_t(L(applayout::kLogicalWidth)),
                                                            uint16_t(L(applayout::kScreenStripHeight)), 0);
  captionStrip_ = new (std::nothrow) CKRFGadgetMarquee();
  KRStatus st = addGadget(&strip, captionStrip_);
  if (st < 0) {
    captionStrip_ = nullptr;
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  captionStrip_->reset();

  // The four push buttons in one row, buy a vowel in the middle; the focus
  // runs spin, vowel, solve, prize and round again.
  struct ButtonDesc {
    uint16_t id;
    uint16_t caption;
    uint16_t left, right;
    CAppGadgetMyButton** field;
  };
  const ButtonDesc buttons[] = {
      {kVowelButton, 2270, kSpinButton, kSolveButton, &vowelButton_},
      {kSpinButton, 2271, kPrizeButton, kVowelButton, &spinButton_},
      {kSolveButton, 2272, kVowelButton, kPrizeButton, &solveButton_},
      {kPrizeButton, 2417, kSolveButton, kSpinButton, &prizeButton_},
  };
  for (const ButtonDesc& b : buttons) {
    char16_t caption[kCaptionLength] = {};
    if (resources()) resources()->getString(b.caption, caption, kCaptionLength);
    KRFGadgetTemplate t;
    t.id = b.id;
    t.y.position = L(applayout::kScreenButtonsY);
    if (b.id == kVowelButton) {
      t.x.position = int16_t(L(applayout::kLogicalWidth) / 2);
      t.alignment = 1;
    } else {
      t.x.anchored = 1;
      t.x.anchorId = b.id == kSpinButton ? kVowelButton : b.id == kSolveButton ? kVowelButton : kSolveButton;
      t.x.mode = b.id == kSpinButton ? krf_record::kAnchorLeft : krf_record::kAnchorRight;
      t.alignment = b.id == kSpinButton ? 2 : 0;
    }
    t.neighbours[kKRFLeft] = b.left;
    t.neighbours[kKRFRight] = b.right;
    t.button.caption = caption;
    for (int i = 0; i < 3; ++i) {
      t.button.normal[i] = uint16_t(kButtonPieces + i);
      t.button.pressed[i] = uint16_t(kButtonPieces + 3 + i);
      t.button.focused[i] = uint16_t(kButtonPieces + 6 + i);
    }
    t.button.normalAlpha = t.button.pressedAlpha = t.button.focusedAlpha = 255;
    t.button.font = kButtonFont;
    t.button.minWidth = uint16_t(L(applayout::kPushButtonWidth));
    CAppGadgetMyButton* button = new (std::nothrow) CAppGadgetMyButton();
    st = addGadget(&t, button);
    if (st < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    *b.field = button;
  }
  prizeButton_->setVisible(0);

  // Both wheels in the wheel window.
  KRFGadgetTemplate wheel;
  wheel.y.position = L(applayout::kWheelWindowY);
  wheel.graphic.width = uint16_t(L(applayout::kLogicalWidth));
  wheel.graphic.height = uint16_t(L(applayout::kWheelWindowHeight));
  wheel.id = kBigWheel;
  bigWheel_ = new (std::nothrow) CAppGadgetWheel();
  st = addGadget(&wheel, bigWheel_);
  if (st < 0) {
    bigWheel_ = nullptr;
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  wheel.id = kSmallWheel;
  smallWheel_ = new (std::nothrow) CAppGadgetSmallWheel();
  st = addGadget(&wheel, smallWheel_);
  if (st < 0) {
    smallWheel_ = nullptr;
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  placeGadgets();
  vowelButton_->setEnabled(0);
  vowelButton_->invalidate();
  return kKROk;
}

void CAppGameForm::stepLoading() {
  if (loadingPanel_) loadingPanel_->stepProgress();
}

// ---------------------------------------------------------------------------
// Pictures and sprite sets.

KRStatus CAppGameForm::loadSpriteSets() {
  CKRFGraphics* g = graphics();
  if (!g) return kKRErrMissingService;
  KRStatus st = g->loadImage(kWheelBackdropImage);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  heldImages_ |= kHeldWheelBackdrop;
  sceneryBehindWheels();
  for (const SetStep& s : kScreenSets) {
    st = holdSet(s.set);
    if (st < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    if (s.stepAfter) stepLoading();
  }
  if (loadingPanel_) loadingPanel_->invalidate();
  return 1;
}

void CAppGameForm::sceneryBehindWheels() {
  // The wheels draw the wheel backdrop behind themselves; the stop's
  // scenery, already in the backdrop plane, goes there too, so the wheels
  // stand in front of the stop whatever it is.
  CKRFGraphics* g = graphics();
  if (!g || !g->isPlaneLoaded(kBackdropImage) || !(heldImages_ & kHeldBackdrop)) return;
  if (!(heldImages_ & kBackdropBuilt)) return;
  if (g->drawToPlane(kWheelBackdropImage) < 0) return;
  g->drawPlane(kBackdropImage, 0, L(applayout::kWheelWindowY), L(applayout::kLogicalWidth),
               L(applayout::kWheelWindowHeight), 0, 0);
  g->flip();
  g->drawToScreen();
}

// ---------------------------------------------------------------------------
// Form events.

int CAppGameForm::handleFormEvent(KRFFormEvent* event) {
  if (!event) return 1;
  CKRFGraphics* g = graphics();
  switch (event->kind) {
    case kKRFFormOpened: {
      if (!g) break;
      KRStatus st = g->loadImage(kBackdropImage);
      if (st < 0) {
        KRFReportError(this, kSource, __LINE__, st);
        break;
      }
      heldImages_ |= kHeldBackdrop;
      if (application_ && application_->audioManager()) application_->audioManager()->stopAllSounds();
      break;
    }
    case kKRFFormClosing:
      releaseEverything();
      break;
    case kKRFFormActivated:
      if (fresh_) {
        if (!userForm_ || !userForm_->resumeSavedGame) startRound();
        fresh_ = 0;
      }
      break;
    case kKRFFormDeactivated:
      // Only the program losing the focus pauses; a form opened on top
      // leaves the game as it is.
      if (isInteractive()) {
        KRFMenuCommandEvent pause;
        pause.menuId = menuId();
        pause.kind = kKRFMenuCommand;
        pause.commandId = kCmdPause;
        handleCommandEvent(&pause);
      }
      break;
    case kKRFFormBeforeSave:
      if (userForm_) userForm_->resumeSavedGame = 1;
      break;
    default:
      break;
  }
  return 1;
}

void CAppGameForm::releaseEverything() {
  CKRFGraphics* g = graphics();
  if (!g) return;
  // Each reference this form took goes back once.
  if (heldImages_ & kHeldBackdrop) g->releaseImage(kBackdropImage);
  if (heldImages_ & kHeldWheelBackdrop) g->releaseImage(kWheelBackdropImage);
  heldImages_ = 0;
  for (uint16_t set : kScreenSetsReleased) releaseSet(set);
  for (int p = 0; p < 3; ++p)
    for (int e = 0; e <= 8; ++e)
      if (avatarSets_[p][e]) releaseSet(avatarSets_[p][e]);
  for (uint16_t set : kAvatarSetsReleased) releaseSet(set);
  for (auto& row : avatarSets_)
    for (uint16_t& id : row) id = 0;
}

KRStatus CAppGameForm::holdSet(uint16_t set) {
  CKRFGraphics* g = graphics();
  if (!g) return kKRErrMissingService;
  if (set < kHeldSetLimit && (heldSets_[set / 8] & (1u << (set % 8)))) return kKROk;
  KRStatus st = g->loadBlobSet(set);
  if (st >= 0 && set < kHeldSetLimit) heldSets_[set / 8] = uint8_t(heldSets_[set / 8] | (1u << (set % 8)));
  return st;
}

bool CAppGameForm::holdsSet(uint16_t set) const {
  return set < kHeldSetLimit && (heldSets_[set / 8] & (1u << (set % 8))) != 0;
}

void CAppGameForm::releaseSet(uint16_t set) {
  // Each set this form took is given back once, however many rows name it;
  // one it never took (or gave back already) is left to whoever holds it.
  CKRFGraphics* g = graphics();
  if (!g || !holdsSet(set)) return;
  heldSets_[set / 8] = uint8_t(heldSets_[set / 8] & ~(1u << (set % 8)));
  g->releaseBlobSet(set);
}

// ---------------------------------------------------------------------------
// Avatars.

void CAppGameForm::randomiseAvatar(CAppAvatar* avatar) {
  if (avatar) avatar->randomiseParts();
}

void CAppGameForm::addAvatarGadget(uint16_t gadgetId, int16_t x, CAppAvatar* avatar) {
  KRFGadgetTemplate t =
      CAppGadgetAvatar::makeTemplate(gadgetId, int16_t(L(applayout::kScreenAvatarX) + x), L(applayout::kScreenAvatarY),
                                     uint16_t(L(applayout::kAvatarWidth)), uint16_t(L(applayout::kAvatarHeight)));
  CAppGadgetAvatar* gadget = new (std::nothrow) CAppGadgetAvatar();
  if (addGadget(&t, gadget) < 0) return;  // the handler deleted it
  gadget->setAvatar(avatar);
}

void CAppGameForm::makeAvatarsDistinct() {
  if (playerCount_ < 2 || !userForm_) return;
  // Parts 4, 5 and 2 (indexes 3, 4 and 1) with their choices.
  struct Part {
    int index;
    int choices;
  };
  constexpr Part kParts[] = {{3, 5}, {4, 12}, {1, 10}};
  CAppAvatar* avatars[3] = {};
  for (int i = 0; i < playerCount_; ++i) avatars[i] = userForm_->contestantAvatar(uint32_t(i));
  // Each change starts the scan again; the person's avatar never changes.
  // Two computers and twelve, ten and five choices end the scan quickly;
  // the bound only guards a random source that keeps repeating itself.
  for (int pass = 0; pass < 10000; ++pass) {
    bool changed = false;
    for (int i = 0; i < playerCount_ && !changed; ++i) {
      for (int j = 0; j < playerCount_ && !changed; ++j) {
        if (i == j || !avatars[i] || !avatars[j] || avatars[i] == avatars[j]) continue;
        CAppAvatar* redraw = i == 0 ? avatars[j] : avatars[i];
        for (const Part& p : kParts) {
          if (avatars[i]->part(p.index) == avatars[j]->part(p.index)) {
            redraw->setPart(p.index, uint32_t(KRFRandom(p.choices)));
            changed = true;
          }
        }
      }
    }
    if (!changed) return;
  }
}

KRStatus CAppGameForm::loadAvatarSets() {
  if (!userForm_) return kKRErrMissingService;
  CKRFGraphics* g = graphics();
  if (!g) return kKRErrMissingService;
  for (int p = 0; p < playerCount_; ++p) {
    uint16_t* row = avatarSets_[p];
    for (int e = 0; e < kAvatarSetsPerPlayer; ++e) row[e] = 0;
    CAppAvatar* a = userForm_->contestantAvatar(uint32_t(p));
    if (!a) continue;
    // Parts 1 to 6 are indexes 0 to 5.
    const int p1 = a->part(0), p2 = a->part(1), p3 = a->part(2), p5 = a->part(4);
    const int band = p5 < 4 ? 0 : p5 < 8 ? 1 : 2;
    if (a->gender() == 1) {
      row[0] = uint16_t(26 + p5);
      row[1] = uint16_t(87 + p5);
      row[2] = uint16_t(p3 <= 2 ? 106 + p3 : p3 == 3 ? (p2 < 5 ? 109 : 110) : (p2 < 5 ? 111 : 112));
      row[3] = 99;
      row[4] = uint16_t(103 + p1);
      row[5] = 100;
      row[6] = p5 < 6 ? 101 : 102;
      row[7] = uint16_t(113 + band);
      row[8] = 116;
      row[9] = uint16_t(20 + band);
    } else {
      row[0] = uint16_t(47 + p5);
      row[1] = uint16_t(65 + p5);
      row[2] = uint16_t(82 + p3);
      row[3] = 77;
      row[4] = 81;
      row[5] = 78;
      row[6] = p5 < 6 ? 79 : 80;
      row[7] = uint16_t(117 + band);
      row[8] = 120;
      row[9] = uint16_t(41 + band);
    }
    const bool male = a->gender() == 1;
    const uint16_t* shared = male ? kSharedSetsGender1 : kSharedSetsGender0;
    const size_t sharedCount = male ? std::size(kSharedSetsGender1) : std::size(kSharedSetsGender0);
    if (!holdsSet(male ? 23 : 44)) {
      for (size_t i = 0; i < sharedCount; ++i) {
        KRStatus st = holdSet(shared[i]);
        if (st < 0) {
          KRFReportError(this, kSource, __LINE__, st);
          return st;
        }
      }
    }
  }
  for (int p = 0; p < playerCount_; ++p) {
    for (int e = 0; e < kAvatarSetsPerPlayer; ++e) {
      const uint16_t set = avatarSets_[p][e];
      if (set) {
        KRStatus st = holdSet(set);
        if (st < 0) {
          KRFReportError(this, kSource, __LINE__, st);
          return st;
        }
      }
      stepLoading();
    }
  }
  return 1;
}
