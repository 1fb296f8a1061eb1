// The form stack: opening, the close rules, the deferred removal with its
// activation, routing to the top form and the drawing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_builder.h"
#include "krf/forms/krf_form_handler.h"
#include "support/krf_form_fixture.h"

namespace {

using namespace formtest;
using krftest::KRFFormFixture;

// Logs into one shared list, tagged with its name; counts its deletion.
class StackForm : public CKRFForm {
 public:
  StackForm(const char* tag, std::vector<std::string>* log, int* deleted = nullptr)
      : tag_(tag), log_(log), deleted_(deleted) {}
  ~StackForm() override {
    if (deleted_) ++*deleted_;
  }
  int handleFormEvent(KRFFormEvent* e) override {
    log_->push_back(tag_ + " form " + std::to_string(e->kind));
    return 2;
  }
  int handleKeyEvent(KRFKeyEvent* e) override {
    log_->push_back(tag_ + " key " + std::to_string(e->key));
    return 1;
  }
  int handlePenEvent(KRFPenEvent*) override {
    log_->push_back(tag_ + " pen");
    return 1;
  }
  int tick() override {
    log_->push_back(tag_ + " tick");
    return 2;
  }

 private:
  std::string tag_;
  std::vector<std::string>* log_;
  int* deleted_;
};

class FormStackTest : public KRFFormFixture {
 protected:
  void SetUp() override {
    KRFFormFixture::SetUp();
    forms = app->userInterface()->formHandler();
    ASSERT_NE(forms, nullptr);
    FormDesc s;
    for (uint16_t id : {1, 2, 3}) putForm(id, s.bytes());
  }
  StackForm* open(uint16_t id, const char* tag) {
    auto* f = new StackForm(tag, &log, &deleted);
    EXPECT_EQ(forms->openForm(id, f, 0), 0);
    return f;
  }
  CKRFFormHandler* forms = nullptr;
  std::vector<std::string> log;
  int deleted = 0;
};

TEST_F(FormStackTest, OpeningPutsTheFormOnTopAndActivatesOnlyIt) {
  EXPECT_EQ(forms->getTopFormId(), 0xFFFF);
  StackForm* a = open(1, "a");
  StackForm* b = open(2, "b");
  EXPECT_EQ(forms->getTopFormId(), 2);
  EXPECT_EQ(forms->getBottomForm(), a);
  EXPECT_EQ(forms->getFormAbove(1), b);
  EXPECT_EQ(forms->getFormAbove(2), nullptr);
  EXPECT_EQ(forms->findForm(1), a);
  EXPECT_EQ(a->inactiveCount(), 1);
  EXPECT_EQ(b->inactiveCount(), 0);
  EXPECT_EQ(b->parent(), forms);
  // a: opened, activated, deactivated by b; b: opened, activated.
  EXPECT_EQ(log, (std::vector<std::string>{"a form 0", "a form 2", "b form 0", "a form 3", "b form 2"}));
}

TEST_F(FormStackTest, AFailingOpenDeletesTheForm) {
  EXPECT_EQ(forms->openForm(1, nullptr, 0), kKRErrNoMemory);
  auto* f = new StackForm("x", &log, &deleted);
  EXPECT_EQ(forms->openForm(99, f, 0), kKRErrNotFound);  // no resource 99
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(forms->formCount(), 0u);
}

TEST_F(FormStackTest, CloseFormMarksOnlyTheUpperOfTwoWithTheSameId) {
  StackForm* lower = open(1, "lower");
  StackForm* upper = open(1, "upper");
  forms->closeForm(1);
  EXPECT_TRUE(upper->isClosing());
  EXPECT_FALSE(lower->isClosing());
  forms->closeForm(7);  // no such form: nothing
  EXPECT_FALSE(lower->isClosing());
}

TEST_F(FormStackTest, CloseFormsAbove) {
  struct Case {
    uint16_t id;
    int inclusive;
    std::vector<bool> closing;  // bottom to top
  };
  const std::vector<Case> cases = {
      {1, 0, {false, true, true}},
      {1, 1, {true, true, true}},
      {2, 0, {false, false, true}},
      {3, 1, {false, false, true}},
      {3, 0, {false, false, false}},
      {9, 0, {true, true, true}},  // no form has the id: all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.inclusive));
    StackForm* f[3] = {open(1, "1"), open(2, "2"), open(3, "3")};
    forms->closeFormsAbove(c.id, c.inclusive);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f[i]->isClosing(), c.closing[i]) << i;
    forms->closeAllForms();
    forms->processClosedForms();
    EXPECT_EQ(forms->formCount(), 0u);
  }
}

TEST_F(FormStackTest, ClosingTheTopActivatesTheOneBelowAtTheEndOfTheFrame) {
  StackForm* a = open(1, "a");
  StackForm* b = open(2, "b");
  log.clear();
  forms->closeForm(2);
  // Still there and still on top until the frame step ends.
  EXPECT_EQ(forms->getTopFormId(), 2);
  EXPECT_EQ(a->inactiveCount(), 1);
  EXPECT_EQ(forms->handleKey(65, 0, 0), 2);  // a closing form takes no input
  forms->processClosedForms();
  EXPECT_EQ(forms->getTopFormId(), 1);
  EXPECT_EQ(a->inactiveCount(), 0);
  EXPECT_EQ(deleted, 1);
  // b deactivated and told it closes; a activated, then updated.
  EXPECT_EQ(log, (std::vector<std::string>{"b form 3", "b form 1", "a form 2", "a tick"}));
  (void)b;
}

TEST_F(FormStackTest, OnlyTheTopFormGetsInput) {
  open(1, "a");
  open(2, "b");
  log.clear();
  EXPECT_EQ(forms->handleKey(65, 0, 0), 1);
  EXPECT_EQ(forms->handlePen(1, 120, 160), 1);
  EXPECT_EQ(forms->handleText(u"x"), 0);  // the gadget handler's answer
  EXPECT_EQ(log, (std::vector<std::string>{"b key 65", "b pen"}));
  forms->closeAllForms();
  forms->processClosedForms();
  EXPECT_EQ(forms->handleKey(65, 0, 0), 2);
  EXPECT_EQ(forms->handlePen(1, 0, 0), 2);
  EXPECT_EQ(forms->handleText(nullptr), 2);
}

// One click, one control: a stroke's pen events go to the form that was on
// top at its pen-down; once another form is on top the rest of the stroke
// reaches none.
TEST_F(FormStackTest, AStrokeStaysWithTheFormOfItsPenDown) {
  struct Case {
    const char* name;
    bool boxClosesOnDown, boxOpensOnDown;
    std::vector<std::string> log;
  } cases[] = {
      {"a stroke on the box", false, false, {"b pen", "b pen", "b pen"}},
      // The pen-down closed the box: its move and up do not press what lay
      // beneath it.
      {"the box closed by its pen-down", true, false, {"b pen"}},
      // The pen-down opened a box: the new box gets none of the stroke.
      {"a box opened by the pen-down", false, true, {"b pen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms->closeAllForms();
    forms->processClosedForms();
    open(1, "a");
    open(2, "b");
    log.clear();
    EXPECT_EQ(forms->handlePen(1, 120, 160), 1);
    if (c.boxClosesOnDown) {
      forms->closeForm(2);
      forms->processClosedForms();
    }
    if (c.boxOpensOnDown) open(3, "c");
    std::erase_if(log, [](const std::string& l) { return l.find(" pen") == std::string::npos; });
    EXPECT_EQ(forms->handlePen(2, 121, 160), 1);
    EXPECT_EQ(forms->handlePen(0, 121, 160), 1);
    std::erase_if(log, [](const std::string& l) { return l.find(" pen") == std::string::npos; });
    EXPECT_EQ(log, c.log);
    // The next stroke goes to the top form whole.
    log.clear();
    forms->handlePen(1, 120, 160);
    forms->handlePen(0, 120, 160);
    const std::string top = c.boxClosesOnDown ? "a" : c.boxOpensOnDown ? "c" : "b";
    EXPECT_EQ(log, (std::vector<std::string>{top + " pen", top + " pen"}));
  }
}

TEST_F(FormStackTest, DrawingGoesTopDownThenBottomUp) {
  app->drawFrame();
  open(1, "a");
  open(2, "b");
  open(3, "c");
  log.clear();
  forms->setActiveAll(0);
  EXPECT_EQ(log, (std::vector<std::string>{"c form 3", "b form 3", "a form 3"}));
  log.clear();
  forms->drawForms();
  // Event 4 comes with each form's first pass, from the top down.
  EXPECT_EQ(log, (std::vector<std::string>{"c form 4", "b form 4", "a form 4"}));
}

TEST_F(FormStackTest, TheHandlersEndRemovesEveryForm) {
  {
    CKRFFormHandler own(app.get());
    own.openForm(1, new StackForm("a", &log, &deleted), 0);
    own.openForm(2, new StackForm("b", &log, &deleted), 0);
  }
  EXPECT_EQ(deleted, 2);
}

}  // namespace
