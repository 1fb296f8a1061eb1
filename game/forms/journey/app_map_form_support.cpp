/*
 * Gives the journey's forms their text helpers, their lookups of the form handler and user form,
 * and their ways on to other screens. The souvenir and statistics screens take one path: forms
 * above the user form close, a title opens, and the new form is stacked on it. Progress lives in
 * the user form, which survives because it lies below the forms being closed.
 */
#include "game/forms/journey/app_map_form_support.h"

#include <algorithm>
#include <new>
#include <vector>

#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/menus/krf_menu_handler.h"
#include "krf/services/krf_resource.h"
#include "layout/app_layout_index.h"

namespace appjourney {
namespace {

constexpr uint16_t kTitleFormId = 1000;
constexpr uint16_t kUserFormId = 1190;
constexpr uint16_t kJourneyEndAlert = 1370;

// A new object of a registered form class (the title and the game form are
// made by name, as a restored form stack makes them).
CKRFForm* makeNamed(CKRFFormHandler* forms, const char* name) {
  // Creation by name goes through the application, found as an ancestor of the handler; without
  // one the result is null and no title opens.
  auto* app = forms ? static_cast<CKRFApplication*>(forms->findAncestor(kKRFTypeApplication)) : nullptr;
  return app ? dynamic_cast<CKRFForm*>(app->createByName(name)) : nullptr;
}

void openTitle(CKRFFormHandler* forms) {
  if (CKRFForm* title = makeNamed(forms, "frmtitle")) forms->openForm(kTitleFormId, title, 0);
}

template <class T>
T* openNew(CKRFFormHandler* forms, uint16_t id) {
  T* form = new (std::nothrow) T;
  if (!form || forms->openForm(id, form, 0) < 0) return nullptr;  // a failed open deletes it
  return form;
}

}  // namespace

int boundedStop(int stop) { return std::clamp(stop, 0, kLastStop); }

std::u16string text(const CKRFForm* form, uint16_t id, int capacity) {
  CKRFResourceManager* res = form ? form->resources() : nullptr;
  if (!res || capacity < 1) return {};
  std::vector<char16_t> buffer(size_t(capacity), u'\0');
  if (!res->getString(id, buffer.data(), capacity)) return {};
  // Forcing the last cell to zero keeps the string built below inside the buffer, even if the read
  // filled it whole.
  buffer.back() = u'\0';
  return std::u16string(buffer.data());
}

std::u16string stopName(const CKRFForm* form, int stop, int length) {
  if (stop < 0 || stop > kLastStop) return {};
  // Name strings follow stop order: stop 3 with length 20 reads string 2396 into 21 characters,
  // the extra one for the terminator.
  return text(form, uint16_t(kFirstStopNameString + stop), length + 1);
}

void replaceToken(std::u16string& text, const char16_t* token, const std::u16string& by) {
  const std::u16string t(token);
  // An empty token would match at position 0 and put the replacement in front of the text.
  if (t.empty()) return;
  const size_t at = text.find(t);
  if (at != std::u16string::npos) text.replace(at, t.size(), by);
}

std::u16string decimal(uint32_t value) {
  std::u16string s;
  // The body runs before the test so that 0 gives "0"; 305 yields 5, 0, 3, each put in front of
  // the last.
  do {
    s.insert(s.begin(), char16_t(u'0' + value % 10));
    value /= 10;
  } while (value);
  return s;
}

CKRFFormHandler* formHandler(const CKRFObject* object) {
  return object ? static_cast<CKRFFormHandler*>(object->findAncestor(kKRFTypeFormHandler)) : nullptr;
}

CAppUserForm* userForm(const CKRFObject* object) {
  CKRFFormHandler* forms = formHandler(object);
  return forms ? dynamic_cast<CAppUserForm*>(forms->findForm(kUserFormId)) : nullptr;
}

void upperCaseTitle(CKRFForm* form) {
  if (const char16_t* title = form->getTitle()) {
    std::u16string upper(title);
    KRStrToUpper(upper.data());
    form->setTitle(upper.c_str());
  }
}

void placeAboveSoftKeys(CKRFForm* form) {
  const int bottom = KRFLayoutValue(applayout::kSoftKeysTop) - KRFLayoutValue(applayout::kBoxBottomGap);
  // The shift is relative: with the target bottom at 300 and a frame from 40 with height 200, the
  // form moves down 60; a lower frame gives a negative shift.
  form->move(0, int16_t(bottom - (form->frameRect.y + form->frameRect.height)), 1);
}

void setMenu(CKRFForm* form, uint16_t menuId) {
  form->setMenuId(menuId);
  if (CKRFMenuHandler* menus = form->menuHandler()) menus->setMenu(menuId);
}

void backToTitle(CKRFFormHandler* forms) {
  if (!forms) return;
  forms->closeFormsAbove(kUserFormId, 0);
  openTitle(forms);
}

CAppFormSouvenir* showEarnedSouvenir(CKRFFormHandler* forms, CAppUserForm* user) {
  if (!forms || !user) return nullptr;
  // This must come before the souvenir opens, since it closes whatever lies above the user form.
  backToTitle(forms);
  auto* souvenir = openNew<CAppFormSouvenir>(forms, CAppFormSouvenir::kFormId);
  const int stop = boundedStop(user->stopIndex);
  // The souvenir is recorded even when its form failed to open, so the award does not depend on
  // the display.
  user->setSouvenir(uint32_t(stop), true);
  if (souvenir) souvenir->showEarnedSouvenir(stop);
  return souvenir;
}

CAppFormStats* showLastGameStats(CKRFFormHandler* forms) {
  if (!forms) return nullptr;
  backToTitle(forms);
  auto* stats = openNew<CAppFormStats>(forms, CAppFormStats::kFormId);
  if (stats) stats->fillTable(CAppFormStats::kModeLastGame);
  return stats;
}

void endJourney(CKRFFormHandler* forms, CAppUserForm* user) {
  if (forms) openNew<CAppAlertForm>(forms, kJourneyEndAlert);
  // The reset below needs only the user form, so it happens whether or not the alert could be
  // shown.
  if (!user) return;
  user->freeSavedForm(0);
  user->resumeSavedGame = 0;
  user->stopIndex = 0;
  user->stopRound = 0;
  user->roadsideDone = 0;
}

bool atJourneyEnd(const CAppUserForm* user) {
  return user && user->stopIndex >= kLastStop && user->stopRound == kStopDone;
}

}  // namespace appjourney
