/*
 * Tries out the gadgets, menus and form handling with three forms over a backdrop. AppOpenDemo
 * loads the sprite and glyph sets and opens the backdrop and the main form, whose buttons open the
 * other two through the form handler found among its ancestors. Events come in through the handle
 * methods, which answer 1 for what they act on and 2 for what they pass by, except that the
 * form-opened event is answered with 2 even after the gadgets are filled. What happened is written
 * to the form's status gadget. AppCloseDemo undoes the opening, forms first and sets last.
 */
#include "game/forms/app_demo_form.h"

#include <iterator>
#include <new>
#include <string>

#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/menus/krf_menu.h"

namespace {
// Digits come out lowest first, so each goes in at the front: 25 gives "5", then "25". The loop
// tests at its end so that 0 still yields "0".
std::u16string number(uint32_t v) {
  std::u16string s;
  do {
    s.insert(s.begin(), char16_t(u'0' + v % 10));
    v /= 10;
  } while (v);
  return s;
}

// The handler that stacks the form.
CKRFFormHandler* formHandler(const CKRFForm* form) {
  // The result is null when no handler stands above the form, so callers test it before use.
  return static_cast<CKRFFormHandler*>(form->findAncestor(kKRFTypeFormHandler));
}

// The demonstration's glyph set (data/forms/demo.toml, demo_font).
constexpr uint16_t kDemoFont = 3950;
constexpr const char16_t* kColours[] = {u"Red", u"Gold", u"Green", u"Blue", u"Violet"};
// Must hold at least kListItems entries, because the list is filled and its picks are looked up by
// that constant, not by this array's size.
constexpr const char16_t* kFruit[] = {u"Apple", u"Banana", u"Cherry", u"Grape", u"Lemon", u"Melon"};
}  // namespace

CAppDemoForm::CAppDemoForm() { setName("frmdemo"); }

int CAppDemoForm::handleFormEvent(KRFFormEvent* event) {
  if (event->kind == kKRFFormOpened) {
    selectInGroup(kOptionGroup, kOptionA);
    setGadgetValue(kSlider, kStartValue);
  }
  return 2;
}

int CAppDemoForm::handleControlEvent(KRFGadgetEvent* event) {
  switch (event->type) {
    case 1:  // button pressed
      if (event->gadgetId == kMore || event->gadgetId == kTyping) {
        CKRFFormHandler* forms = formHandler(this);
        // Starting from an error means that a missing handler is told to the user in the same way
        // as a failed opening.
        KRStatus st = kKRErrNoMemory;
        if (forms && event->gadgetId == kMore)
          st = forms->openForm(CAppDemoMoreForm::kFormId, new (std::nothrow) CAppDemoMoreForm, 0);
        else if (forms)
          st = forms->openForm(CAppDemoTypingForm::kFormId, new (std::nothrow) CAppDemoTypingForm, 0);
        // The sign is dropped for display: a status of -9 reads "error 9". The press counts as
        // handled even when the form did not open.
        if (st < 0) tell(u"Not opened (error " + number(uint32_t(-st)) + u")");
        return 1;
      }
      if (event->gadgetId != kPress) return 2;
      ++presses_;
      tell(u"Pressed " + number(presses_) + (presses_ == 1 ? u" time" : u" times"));
      return 1;
    case 2:  // slider changed
      tell(u"Slider: " + number(event->sliderValue));
      return 1;
    case 4:  // check box changed: the chosen option's caption
      // A gadget without text leaves the label as it was, yet the event is still answered with 1.
      if (const char16_t* caption = getGadgetText(event->gadgetId)) tell(caption);
      return 1;
    default:
      return 2;
  }
}

int CAppDemoForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  switch (event->commandId) {
    case kHello: tell(u"Menu: Hello"); return 1;
    case kFirst: tell(u"Menu: first choice"); return 1;
    case kSecond: tell(u"Menu: second choice"); return 1;
    case kThird: tell(u"Menu: third choice"); return 1;
    case kClose: tell(u"Menu closed"); return 1;
    default: return 2;
  }
}

void CAppDemoForm::tell(const std::u16string& text) { setGadgetText(kStatus, text.c_str()); }

CAppDemoMoreForm::CAppDemoMoreForm() { setName("frmdemomore"); }

int CAppDemoMoreForm::handleFormEvent(KRFFormEvent* event) {
  if (event->kind != kKRFFormOpened) return 2;
  // The cast gives null when the gadget is absent or of another type, so that part of the filling
  // is skipped and the rest goes on.
  if (auto* table = dynamic_cast<CKRFGadgetTable*>(getGadget(kTable))) {
    for (uint16_t r = 0; r < kTableRows; ++r) {
      // Stops at the first row that cannot be added, so no cell is written for it; the rows before
      // it stay.
      if (table->addRow() < 0) break;
      table->setCellText(0, r, (u"Row " + number(r + 1u)).c_str(), r);
      // The second column holds multiples of 25, from 25 in row 0 to 300 in row 11.
      table->setCellText(1, r, number((r + 1u) * 25u).c_str(), r);
    }
    // Comes after the loop so that the rows are measured with their texts in place.
    table->measureRows();
  }
  if (auto* list = dynamic_cast<CKRFGadgetList*>(getGadget(kList))) {
    // Items get the ids 100 to 105, in the order of kFruit, so a picked index leads back to its
    // name.
    for (uint16_t i = 0; i < kListItems; ++i) list->addLabelItem(uint16_t(kFirstItem + i), 0, kDemoFont, kFruit[i]);
  }
  if (auto* spinner = dynamic_cast<CKRFGadgetSpinner*>(getGadget(kSpinner))) {
    for (const char16_t* c : kColours) spinner->addItem(c);
    spinner->setValue(0);
  }
  setGadgetValue(kTimer, 3000);  // half a minute down to 0, in hundredths
  return 2;
}

int CAppDemoMoreForm::handleControlEvent(KRFGadgetEvent* event) {
  switch (event->type) {
    case 1:  // button pressed
      if (event->gadgetId != kBack) return 2;
      if (CKRFFormHandler* forms = formHandler(this)) forms->closeForm(kFormId);
      return 1;
    case 9:  // list item picked
      // The index comes from the event and is checked before it reaches kFruit; one out of range
      // changes nothing in the label.
      if (event->listIndex < kListItems) tell(u"List: " + std::u16string(kFruit[event->listIndex]));
      return 1;
    case 10:  // timer reached its end
      tell(u"Timer done");
      return 1;
    case 12:  // table row picked
      tell(u"Table: row " + number(event->tableRow + 1u));
      return 1;
    case 13:  // spinner changed
      if (event->spinnerValue < std::size(kColours)) tell(u"Spinner: " + std::u16string(kColours[event->spinnerValue]));
      return 1;
    default:
      return 2;
  }
}

void CAppDemoMoreForm::tell(const std::u16string& text) { setGadgetText(kStatus, text.c_str()); }

CAppDemoTypingForm::CAppDemoTypingForm() { setName("frmdemotyping"); }

int CAppDemoTypingForm::handleControlEvent(KRFGadgetEvent* event) {
  switch (event->type) {
    case 1:  // button pressed
      if (event->gadgetId != kBack) return 2;
      if (CKRFFormHandler* forms = formHandler(this)) forms->closeForm(kFormId);
      return 1;
    case 5: {  // the entry's text changed
      const char16_t* text = getGadgetText(kEntry);
      // A null text is replaced by an empty one, since a string must not be built from a null
      // pointer.
      setGadgetText(kStatus, (u"Typed: " + std::u16string(text ? text : u"")).c_str());
      return 1;
    }
    default:
      return 2;
  }
}

namespace {
// The demonstration's sprite set and glyph set (the large modes remap them).
constexpr int kDemoSprites = 900;
constexpr int kDemoGlyphs = 902;
}  // namespace

KRStatus AppOpenDemo(CKRFApplication* application) {
  if (!application || !application->graphics() || !application->userInterface()) return kKRErrMissingService;
  CKRFGraphics* graphics = application->graphics();
  KRStatus st;
  if ((st = graphics->loadBlobSet(kDemoSprites)) < 0) return st;
  if ((st = graphics->loadBlobSet(kDemoGlyphs)) < 0) {
    // The first set is given back when the second fails, so the caller has nothing to release
    // after this error.
    graphics->releaseBlobSet(kDemoSprites);
    return st;
  }
  CKRFFormHandler* forms = application->userInterface()->formHandler();
  // The backdrop goes first so that the demo form lies over it. If it fails, the second form is
  // not even created.
  if ((st = forms->openForm(CAppDemoForm::kBackdropId, new (std::nothrow) CKRFForm, 0)) < 0 ||
      (st = forms->openForm(CAppDemoForm::kFormId, new (std::nothrow) CAppDemoForm, 0)) < 0)
    return st;
  return kKROk;
}

void AppCloseDemo(CKRFApplication* application) {
  if (!application || !application->graphics()) return;
  if (application->userInterface()) {
    CKRFFormHandler* forms = application->userInterface()->formHandler();
    forms->closeFormsAbove(CAppDemoForm::kBackdropId, 1);
    // The closed forms are removed before the sets are released below, so that no form outlives
    // the pictures it uses.
    forms->removeClosedForms();
  }
  application->graphics()->releaseBlobSet(kDemoSprites);
  application->graphics()->releaseBlobSet(kDemoGlyphs);
}
