/*
 * Shows the souvenir of one stop, or a notice that it is not yet earned, and decides where the
 * player goes next. Opening, browsing and the earned display all go through showStop, which bounds
 * the stop, stores it in shownStop_ and rebuilds picture, text and arrows from the user form.
 * earnedMode_ turns browsing off. An OK command, or leaving once the last stop is done, runs goOn,
 * which closes this box and opens the statistics; other closing commands just close it.
 */
#include "game/forms/journey/app_souvenir_form.h"

#include "game/forms/journey/app_map_form_support.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/menus/krf_menu.h"

#include <new>

namespace {
constexpr const char* kSource = ".\\app_form_souvenir";
constexpr uint16_t kBack = 1002, kOk = 1007, kClose = 1010;
constexpr int kStopNameLength = 15, kSouvenirNameLength = 25;
}  // namespace

CAppFormSouvenir::CAppFormSouvenir() { setName("frmsouv"); }

// The stop goes first and the mode second; that order is the stored layout. A failure on the first
// byte skips the second, but the stop is still bounded before the status is returned, so open can
// pass it on to showStop.
int16_t CAppFormSouvenir::serialise(KRStream* stream) {
  KRStatus st = KRStreamSerialiseByte(stream, shownStop_, 1);
  if (st >= 0) st = KRStreamSerialiseByte(stream, earnedMode_, 1);
  // A stored stop past the journey is held to it.
  shownStop_ = uint8_t(appjourney::boundedStop(shownStop_));
  return st;
}

CAppUserForm* CAppFormSouvenir::userForm() const { return appjourney::userForm(this); }

KRStatus CAppFormSouvenir::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  appjourney::upperCaseTitle(this);
  // Shows stop 0 on a fresh form, or the stop that serialise read back. The box is placed last,
  // after its content is set.
  showStop(shownStop_);
  appjourney::placeAboveSoftKeys(this);
  return kKROk;
}

void CAppFormSouvenir::showStop(int stop) {
  const int s = appjourney::boundedStop(stop);
  shownStop_ = uint8_t(s);
  const std::u16string stopName = appjourney::stopName(this, s, kStopNameLength);
  CAppUserForm* user = userForm();
  std::u16string line;
  // Without a user form the stop counts as not earned, so the box still has a picture and a text.
  if (!user || !user->souvenirAt(uint32_t(s))) {
    setGadgetValue(kPicture, kNotEarnedImage);
    line = appjourney::text(this, kNotEarnedString);
    // In the notice "#a" stands for the stop's name. In the earned text below, "#a" is the
    // souvenir and "#b" the stop, so the two strings cannot share one replacement step.
    appjourney::replaceToken(line, u"#a", stopName);
  } else {
    // Pictures and names are numbered in stop order. Stop 3 takes image 3361 + 3 = 3364 and string
    // 2403 + 3 = 2406, so both resource ranges must stay unbroken.
    setGadgetValue(kPicture, uint32_t(kFirstSouvenirImage + s));
    line = appjourney::text(this, kEarnedString);
    appjourney::replaceToken(line, u"#a",
                             appjourney::text(this, uint16_t(kFirstSouvenirString + s), kSouvenirNameLength + 1));
    appjourney::replaceToken(line, u"#b", stopName);
  }
  setGadgetText(kText, line.c_str());
  // Both arrows are shown first because the stop shown before may have hidden one. The ends of the
  // journey then hide theirs, and the earned mode hides both.
  showGadget(kPrevious, 1);
  showGadget(kNext, 1);
  if (s == 0) showGadget(kPrevious, 0);
  if (s == appjourney::kLastStop) showGadget(kNext, 0);
  if (earnedMode_) {
    showGadget(kPrevious, 0);
    showGadget(kNext, 0);
  }
  // If the focused arrow has just been hidden, the focus moves to the other one. Focus on a gadget
  // that is not an arrow stays where it is.
  focusShownArrow(gadgets_ ? gadgets_->getFocusId() : kNext);
  invalidate();
}

void CAppFormSouvenir::focusShownArrow(uint16_t wanted) {
  if (earnedMode_ || !gadgets_ || (wanted != kPrevious && wanted != kNext)) return;
  const uint16_t other = wanted == kPrevious ? kNext : kPrevious;
  if (isGadgetVisible(wanted)) gadgets_->setFocus(wanted);
  else if (isGadgetVisible(other)) gadgets_->setFocus(other);
}

void CAppFormSouvenir::showEarnedSouvenir(int stop) {
  // Set before showStop, which reads it to hide the arrows and to leave the focus alone.
  earnedMode_ = 1;
  shownStop_ = uint8_t(appjourney::boundedStop(stop));
  showStop(shownStop_);
  // The new title replaces the one that open upper-cased, so the upper-casing has to be done
  // again.
  setTitleFromResource(kEarnedTitle);
  appjourney::upperCaseTitle(this);
  showGadget(kPrevious, 0);
  showGadget(kNext, 0);
  appjourney::setMenu(this, kOkMenu);
}

// A step past either end is ignored, not wrapped. From stop 1, a delta of -1 shows stop 0, where
// the previous arrow is hidden, so the focus ends on the next arrow.
void CAppFormSouvenir::browse(int delta) {
  const int s = int(shownStop_) + delta;
  if (s < 0 || s > appjourney::kLastStop) return;
  showStop(s);
  // The arrow of the way browsed shows the focus (while it is shown).
  focusShownArrow(delta < 0 ? kPrevious : kNext);
}

int CAppFormSouvenir::handleControlEvent(KRFGadgetEvent* event) {
  if (earnedMode_ || event->type != 1) return 2;
  if (event->gadgetId == kPrevious) browse(-1);
  else if (event->gadgetId == kNext) browse(1);
  else return 2;
  return 1;
}

// Keys 37 and 39 do the work of the previous and next arrows. They count as handled (1) even at an
// end of the journey, where browse changes nothing.
int CAppFormSouvenir::handleKeyEvent(KRFKeyEvent* event) {
  if (earnedMode_ || !event->navigation) return 2;
  if (event->key == 37) browse(-1);
  else if (event->key == 39) browse(1);
  else return 2;
  return 1;
}

// The two sprite sets are loaded when the form opens and released when it closes, so each load has
// its release. If the first load fails the second is not tried, and the error goes back to the
// caller.
int CAppFormSouvenir::handleFormEvent(KRFFormEvent* event) {
  CKRFGraphics* g = graphics();
  if (!g) return 2;
  if (event->kind == kKRFFormOpened) {
    KRStatus st = g->loadBlobSet(kSouvenirSet);
    if (st >= 0) st = g->loadBlobSet(kMarkSet);
    if (st < 0) KRFReportError(this, kSource, __LINE__, st);
    return st < 0 ? st : 1;
  }
  if (event->kind == kKRFFormClosing) {
    g->releaseBlobSet(kSouvenirSet);
    g->releaseBlobSet(kMarkSet);
    return 1;
  }
  return 2;
}

// The second test covers the souvenir box shown after the last stop's games: there the user's stop
// index is enough, even if atJourneyEnd does not yet hold.
bool CAppFormSouvenir::lastStopDone(const CAppUserForm* user) const {
  return appjourney::atJourneyEnd(user) || (earnedMode_ && user && user->stopIndex >= appjourney::kLastStop);
}

void CAppFormSouvenir::goOn() {
  invalidate();
  markClosing();
  CKRFFormHandler* forms = appjourney::formHandler(this);
  CAppUserForm* user = userForm();
  if (!forms) return;
  auto* stats = new (std::nothrow) CAppFormStats;
  if (!stats || forms->openForm(CAppFormStats::kFormId, stats, 0) < 0) return;
  // The table is filled before the end is marked: fillTable sets the last game's menu, and
  // markJourneyEnd must replace it. In the other order the journey-end menu would be lost.
  stats->fillTable(CAppFormStats::kModeLastGame);
  if (lastStopDone(user)) stats->markJourneyEnd();
}

int CAppFormSouvenir::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  const uint16_t c = event->commandId;
  if (c != kBack && c != kClose && c != kOk) return 2;
  // The souvenir of the last stop, just earned: every way out goes on to the
  // journey's last statistics, which end it.
  if (c == kOk || lastStopDone(userForm())) {
    goOn();
    return 1;
  }
  invalidate();
  markClosing();
  return 1;
}
