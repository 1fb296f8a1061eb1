// The text check (text_check.h) on small cases over the built data set:
// each way a text can be cut or covered is reported, and a box laid out
// as the data set lays it is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_ui.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "tests/game/dataset/data_set.h"
#include "tests/game/dataset/text_check.h"

namespace {

using namespace datasettest;

// The numbers are ids in the built data set: 1295 and 1257 are forms, 20 is the message gadget of
// form 1295, and 1259 is the table of form 1257.
constexpr uint16_t kGameOverBox = 1295, kStatsBox = 1257, kMessage = 20, kTable = 1259;
constexpr uint16_t kFontText = 150;

// Whether a fault names `what` (and `also`, when given).
bool mentions(const std::vector<std::string>& faults, const std::string& what, const std::string& also = "") {
  // Both strings must stand in the same fault. An empty `also` is found at position 0 of any
  // string, so leaving it out adds no condition.
  for (const std::string& f : faults)
    if (f.find(what) != std::string::npos && f.find(also) != std::string::npos) return true;
  return false;
}
std::string joined(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += f + "\n";
  return s;
}

// Each test gets a fresh rig, since gtest constructs the fixture anew. A failed assertion in SetUp
// keeps the test body from running.
class TextCheck : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.started); }
  // Checks the form afresh on each call, so the faults reflect the changes a test has made up to
  // that point.
  std::vector<std::string> faultsOf(CKRFForm& form) { return texttest::formFaults(form, *rig.fonts, screen); }
  // A label of ours added to the form at (x, y) of its content.
  KRStatus addLabel(CKRFForm& form, uint16_t id, int16_t x, int16_t y, const char16_t* text,
                    uint16_t height = 0xFFFF, uint16_t width = 0xFFFF) {
    KRFGadgetTemplate t;
    t.id = id;
    t.kind = kKRFGadgetKindLabel;
    t.x.position = x;
    t.y.position = y;
    t.label.caption = text;
    t.label.font = kFontText;
    t.label.height = height;
    t.label.width = width;
    return form.addGadget(&t, new CKRFGadgetLabel);
  }
  KRStatus addPicture(CKRFForm& form, uint16_t id, int16_t x, int16_t y) {
    KRFGadgetTemplate t;
    t.id = id;
    t.kind = kKRFGadgetKindGraphic;
    t.x.position = x;
    t.y.position = y;
    t.graphic.image = 4930;  // the journey's check box
    return form.addGadget(&t, new CKRFGadgetGraphic);
  }

  static KRRect onScreen(CKRFForm& form, uint16_t id) {
    // An id the form does not have gives an empty rectangle rather than a null dereference.
    CKRFGadget* g = form.getGadget(id);
    return g ? g->absoluteRect() : KRRect{};
  }

  // The rig's mode and `screen` must describe the same size, because the checks measure forms
  // against `screen`.
  DataSetRig rig{*modeSize(68)};
  const KRRect screen{0, 0, 240, 320};
};

TEST_F(TextCheck, TheGameOverBoxAsLaidOutHasNoFault) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kGameOverBox, 0), 0);
  form.setGadgetText(kMessage, u"You ran out of turns. Better luck at the next stop!");
  form.fitToGadgets();
  // The streamed part is evaluated only when the expectation fails, so the second check costs
  // nothing on a pass.
  EXPECT_TRUE(faultsOf(form).empty()) << joined(faultsOf(form));
}

TEST_F(TextCheck, ATextTouchingTheTitleTabIsReported) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kGameOverBox, 0), 0);
  form.setGadgetText(kMessage, u"GAME OVER");
  // The tab brought down to the first line of the message.
  const KRRect message = onScreen(form, kMessage);
  form.titleRect.y = int16_t(message.y - form.titleRect.height);
  EXPECT_TRUE(mentions(faultsOf(form), "touches the title tab")) << joined(faultsOf(form));
}

TEST_F(TextCheck, ACellWiderThanItsColumnIsReported) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kStatsBox, 0), 0);
  // The cast gives null both for a missing gadget and for one that is not a table.
  auto* table = dynamic_cast<CKRFGadgetTable*>(form.getGadget(kTable));
  ASSERT_NE(table, nullptr);
  const int32_t row = table->addRow();
  // Checked before the casts below, where a negative row would turn into a large uint16_t index.
  ASSERT_GE(row, 0);
  table->setCellText(0, uint16_t(row), u"Stop", 0);
  table->setCellText(1, uint16_t(row), u"Brellin Harbour and far beyond", 0);
  // Rows are measured and laid out after the cell texts are set, and the form is fitted last,
  // around the finished table.
  table->measureRows();
  table->layout();
  form.fitToGadgets();
  // Either report will do: the text cut, or its width set against the column's.
  EXPECT_TRUE(mentions(faultsOf(form), "is cut") || mentions(faultsOf(form), "wide, its column"))
      << joined(faultsOf(form));
}

TEST_F(TextCheck, ALabelShorterThanItsLinesIsReported) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kGameOverBox, 0), 0);
  ASSERT_EQ(addLabel(form, 40, 0, 0, u"three words here and some more words that wrap onto lines", 4), 0);
  EXPECT_TRUE(mentions(faultsOf(form), "rows of pixels")) << joined(faultsOf(form));
}

TEST_F(TextCheck, ATextCutByItsFormOrTheScreenIsReported) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kGameOverBox, 0), 0);
  form.setGadgetText(kMessage, u"GAME OVER");
  form.fitToGadgets();
  // A label of a set width standing out of the box's right side.
  ASSERT_EQ(addLabel(form, 40, int16_t(form.contentRect.width - 10), 0, u"Quillan Meadows", 0xFFFF, 100), 0);
  EXPECT_TRUE(mentions(faultsOf(form), "gadget 40 \"Quillan Meadows\"") &&
              mentions(faultsOf(form), "is cut by its form"))
      << joined(faultsOf(form));
  // The same box on a screen narrower than it.
  CKRFForm box(rig.app.get());
  ASSERT_EQ(box.open(kGameOverBox, 0), 0);
  box.setGadgetText(kMessage, u"GAME OVER");
  box.fitToGadgets();
  // The screen ends 8 pixels into the message: with the message at x 30 it is 38 wide, so only
  // columns 30 to 37 of the text show.
  const KRRect narrow{0, 0, int16_t(onScreen(box, kMessage).x + 8), 320};
  EXPECT_TRUE(mentions(texttest::formFaults(box, *rig.fonts, narrow), "is cut by the screen"));
}

TEST_F(TextCheck, AGadgetDrawnOverATextIsReported) {
  CKRFForm form(rig.app.get());
  ASSERT_EQ(form.open(kGameOverBox, 0), 0);
  form.setGadgetText(kMessage, u"GAME OVER");
  form.fitToGadgets();
  KRRect message;
  // The picture is placed in the form's own coordinates, so this does not use the screen rectangle
  // from onScreen.
  ASSERT_TRUE(form.getGadgetRect(kMessage, &message));
  // A picture added after the message, over its left part.
  ASSERT_EQ(addPicture(form, 41, int16_t(message.x + 2), message.y), 0);
  EXPECT_TRUE(mentions(faultsOf(form), "lies under gadget 41")) << joined(faultsOf(form));
}

TEST_F(TextCheck, ABoxOverPartOfATextBelowAndTheCloseButtonAreReported) {
  CKRFFormHandler* forms = rig.app->userInterface() ? rig.app->userInterface()->formHandler() : nullptr;
  ASSERT_NE(forms, nullptr);
  auto* below = new CKRFForm;
  ASSERT_EQ(forms->openForm(kGameOverBox, below, 0), 0);
  below->setGadgetText(kMessage, u"A heading under the box");
  below->fitToGadgets();
  // Taken in screen coordinates, to be compared with the other form's frame; `below` stays put
  // from here on.
  const KRRect heading = onScreen(*below, kMessage);
  auto* box = new CKRFForm;
  ASSERT_EQ(forms->openForm(kStatsBox, box, 0), 0);
  // The box's top edge across the middle of the heading.
  box->move(0, int16_t(heading.y + heading.height / 2 - box->frameRect.y), 1);
  // The move is a distance, not a place: with the heading at y 100, 12 high, and the frame at 60,
  // it is 46, which puts the top edge at 106.
  std::vector<std::string> faults = texttest::screenFaults(*forms, *rig.fonts, screen);
  EXPECT_TRUE(mentions(faults, "under the box\"", "is cut by form 1257")) << joined(faults);
  // Wholly hidden, it is not cut.
  box->move(0, int16_t(heading.y + heading.height / 2 - box->frameRect.y - box->frameRect.height / 2), 1);
  // Guards the negative check below, which would mean nothing if the box left part of the heading
  // showing.
  ASSERT_TRUE(texttest::contains(box->frameRect, heading)) << texttest::rectText(box->frameRect);
  faults = texttest::screenFaults(*forms, *rig.fonts, screen);
  EXPECT_FALSE(mentions(faults, "under the box\"", "is cut by form 1257")) << joined(faults);
  const KRRect closeButton{int16_t(heading.x + 1), heading.y, 8, 8};
  // Moves the box's top to the screen's bottom edge, so it no longer covers the heading and the
  // close button alone does.
  box->move(0, int16_t(screen.height - box->frameRect.y), 1);
  faults = texttest::screenFaults(*forms, *rig.fonts, screen, closeButton);
  EXPECT_TRUE(mentions(faults, "under the box\"", "lies under the close button")) << joined(faults);
  // Forms are closed first, then the closed ones are removed; the test itself deletes neither
  // form.
  forms->closeAllForms();
  forms->removeClosedForms();
}

}  // namespace
