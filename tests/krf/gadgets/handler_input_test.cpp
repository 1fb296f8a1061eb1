// Pen and key routing, text and update, focus and its movement along the
// neighbour chains, and events reaching the form.
#include "tests/krf/gadgets/handler_test_gadget.h"

namespace handlertest {
namespace {

using HandlerInputTest = HandlerTest;

constexpr uint16_t kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kEnter = 13, kTab = 9;

TEST_F(HandlerInputTest, PenGoesFromTheLastCreatedToTheFirstSkippingHiddenAndDisabled) {
  root->setAnchors(at(10), at(20));
  add(1);
  add(2)->enabled = 0;
  add(3)->setVisible(0);
  add(4);
  EXPECT_EQ(root->handlePen(1, 15, 27), 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pen 4 1 5,7", "pen 1 1 5,7"}));

  // The first answer other than 2 ends the walk.
  gCalls.clear();
  static_cast<TestGadget*>(root->getGadget(4))->penAnswer = 1;
  EXPECT_EQ(root->handlePen(0, 10, 20), 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pen 4 0 0,0"}));
}

TEST_F(HandlerInputTest, PenReachesGroupChildrenRelativeToTheGroupsClientArea) {
  CKRFGadgetHandler* g = addGroup(50, 30, 40, 100, 100);
  add(51, 0, 0, 10, 10, g);
  EXPECT_EQ(root->handlePen(2, 35, 47), 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pen 51 2 5,7"}));
}

TEST_F(HandlerInputTest, TypedKeysGoLastFirstThroughTheKeyboardsShift) {
  add(1);
  TestGadget* kb = new TestGadget;
  kb->setName("gdtKybd");
  KRFGadgetTemplate t;
  t.id = 2;
  ASSERT_EQ(root->addGadget(&t, kb), 0);
  EXPECT_EQ(root->keyboard(), kb);
  add(3);
  kb->shift = true;
  EXPECT_EQ(root->handleKey('a', 0), 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"key 3 65 0", "key 2 65 0", "key 1 65 0"}));
  // Removing the keyboard takes it from the handler.
  ASSERT_EQ(root->removeGadget(2), 0);
  EXPECT_EQ(root->keyboard(), nullptr);
}

TEST_F(HandlerInputTest, AKeyboardWhoseCreateFailsIsNotKept) {
  TestGadget* kb = new TestGadget;
  kb->setName("gdtKybd");
  kb->createAnswer = -9;
  KRFGadgetTemplate t;
  EXPECT_EQ(root->addGadget(&t, kb), -9);
  EXPECT_EQ(root->keyboard(), nullptr);
  EXPECT_EQ(root->addGadget(&t, nullptr), -1);
  EXPECT_EQ(root->count(), 0);
}

TEST_F(HandlerInputTest, NavigationKeysMoveTheFocusOnlyInTheRootHandler) {
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g);
  EXPECT_EQ(g->handleKey(kTab, 1), 2);
  EXPECT_TRUE(gCalls.empty());
  // F1 with the navigation flag is no focus key: the children get it.
  EXPECT_EQ(g->handleKey(112, 1), 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"key 51 112 1"}));
}

TEST_F(HandlerInputTest, TextAndUpdateReachEveryChildInOrder) {
  add(1);
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g);
  add(2);
  EXPECT_EQ(root->handleText(u"x"), 0);
  root->update();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"text 1", "text 51", "text 2", "update 1", "update 51", "update 2"}));
}

TEST_F(HandlerInputTest, SetFocusMovesTheFlagAndTellsTheForm) {
  add(1);
  add(2)->setTabStop(false);
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g);
  static_cast<TestGadget*>(root->getGadget(1))->setTabStop(false);
  // 0xFFFF: the first tab stop depth first, here inside the group.
  root->setFocus(0xFFFF);
  EXPECT_EQ(root->getFocusId(), 51);
  EXPECT_TRUE(root->getGadget(51)->isFocused());
  root->setFocus(2);
  EXPECT_EQ(root->getFocusId(), 2);
  EXPECT_FALSE(root->getGadget(51)->isFocused());
  EXPECT_TRUE(root->getGadget(2)->isFocused());
  root->setFocus(99);  // none: nothing changes
  EXPECT_EQ(root->getFocusId(), 2);
  EXPECT_EQ(form->log, (std::vector<std::string>{"form 9 51", "form 9 2"}));
}

TEST_F(HandlerInputTest, FirstFocusableIsTheTopLeftmostInReadingOrder) {
  add(1, 50, 10);
  add(2, 5, 20);
  add(3, 4, 10)->enabled = 0;
  add(4, 8, 10)->setTabStop(false);
  add(5, 6, 10);
  add(6, 6, 10);  // equal key: the earlier stays
  EXPECT_EQ(root->findFirstFocusable()->id(), 5);
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 5, 10, 10, g);
  EXPECT_EQ(root->findFirstFocusable()->id(), 51);
}

// The focus never lands on a gadget the user cannot see or use: the first
// tab stop, the first focusable in reading order and the next tab stop
// after a removed gadget pass over hidden and disabled gadgets and over
// the gadgets of a hidden or disabled group.
TEST_F(HandlerInputTest, FocusSearchesPassOverHiddenAndDisabledGadgets) {
  struct Case {
    const char* name;
    bool hideFirst, disableFirst, hideGroup;
    uint16_t firstTabStop, firstFocusable;
  } cases[] = {
      {"all usable", false, false, false, 1, 1},
      {"the first hidden", true, false, false, 51, 51},
      {"the first disabled", false, true, false, 51, 51},
      {"the first hidden and the group hidden", true, false, true, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeAllGadgets();
    TestGadget* first = add(1, 0, 0);
    CKRFGadgetHandler* group = addGroup(50, 0, 20, 100, 30);
    add(51, 0, 0, 10, 10, group);
    add(3, 0, 60);
    if (c.hideFirst) first->setVisible(0);
    if (c.disableFirst) first->enabled = 0;
    if (c.hideGroup) group->setVisible(0);
    EXPECT_EQ(root->findFirstInTabOrder()->id(), c.firstTabStop);
    ASSERT_NE(root->findFirstFocusable(), nullptr);
    EXPECT_EQ(root->findFirstFocusable()->id(), c.firstFocusable);
    root->setFocus(0xFFFF);
    EXPECT_EQ(root->getFocusId(), c.firstTabStop);
  }
  // Nothing usable: no focus.
  root->removeAllGadgets();
  add(1)->setVisible(0);
  add(2)->enabled = 0;
  EXPECT_EQ(root->findFirstInTabOrder(), nullptr);
  EXPECT_EQ(root->findFirstFocusable(), nullptr);
  // The focused gadget removed: the focus goes past a hidden one.
  root->removeAllGadgets();
  add(1);
  add(2)->setVisible(0);
  add(3);
  root->setFocus(1);
  ASSERT_EQ(root->removeGadget(1), 0);
  EXPECT_EQ(root->getFocusId(), 3);
}

// A grid of gadgets:   1 2 3
//                      4 5 6
// with right and down chains as in a form, and left and up the reverse.
class HandlerFocusTest : public HandlerInputTest {
 protected:
  void SetUp() override {
    HandlerInputTest::SetUp();
    for (uint16_t id = 1; id <= 6; ++id) g[id] = add(id, int16_t(20 * ((id - 1) % 3)), int16_t(20 * ((id - 1) / 3)));
    link(1, kKRFRight, 2);
    link(2, kKRFRight, 3);
    link(4, kKRFRight, 5);
    link(5, kKRFRight, 6);
    link(1, kKRFDown, 4);
    link(2, kKRFDown, 5);
    link(3, kKRFDown, 6);
    link(2, kKRFLeft, 1);
    link(3, kKRFLeft, 2);
    link(5, kKRFLeft, 4);
    link(6, kKRFLeft, 5);
    link(4, kKRFUp, 1);
    link(5, kKRFUp, 2);
    link(6, kKRFUp, 3);
    root->setFocus(1);
    form->clearLog();
    gCalls.clear();
  }
  void link(uint16_t from, int direction, uint16_t to) { g[from]->setNeighbour(direction, to); }
  uint16_t afterKey(uint16_t key, int* answer = nullptr) {
    int a = root->handleKey(key, 1);
    if (answer) *answer = a;
    return root->getFocusId();
  }
  TestGadget* g[7] = {};
};

TEST_F(HandlerFocusTest, ArrowsTabAndReverseTabFollowTheChains) {
  struct Step {
    uint16_t key;
    uint16_t want;
  } steps[] = {
      {kRight, 2}, {kDown, 5}, {kLeft, 4}, {kUp, 1},  {kLeft, 1},  // no left neighbour: stays
      {kTab, 2},   {kTab, 3},  {kTab, 6},  // no right of 3: down from 3
      {kKRFKeyReverseTab, 5}, {kKRFKeyReverseTab, 4}, {kKRFKeyReverseTab, 1},  // no left of 4: up
  };
  for (const Step& s : steps) EXPECT_EQ(afterKey(s.key), s.want) << s.key;
  // Each move told the form and was asked of the focused gadget first.
  EXPECT_EQ(form->forms.size(), 10u);
  EXPECT_EQ(gCalls.front(), "key 1 39 1");
}

TEST_F(HandlerFocusTest, TheFocusedGadgetsOwnAnswerComesFirst) {
  g[1]->keyAnswer = 1;
  EXPECT_EQ(afterKey(kRight), 1);
  g[1]->keyAnswer = 2;
  int answer = 0;
  EXPECT_EQ(afterKey(kEnter, &answer), 1);  // Enter never moves the focus
  EXPECT_EQ(answer, 2);
  // Without a focused gadget nothing moves.
  CKRFGadgetHandler other(form.get());
  EXPECT_EQ(other.handleKey(kTab, 1), 2);
}

TEST_F(HandlerFocusTest, HiddenAndDisabledGadgetsArePassedOver) {
  g[2]->setVisible(0);
  EXPECT_EQ(afterKey(kRight), 3);
  root->setFocus(4);
  g[5]->enabled = 0;
  g[6]->enabled = 0;
  // Tab: the right chain runs out at 6 without a result; down from 6 has
  // nothing either, so the focus stays and the gadget's answer is returned.
  int answer = 0;
  EXPECT_EQ(afterKey(kTab, &answer), 4);
  EXPECT_EQ(answer, 2);
}

TEST_F(HandlerFocusTest, AChainBackToTheFocusedGadgetOrToNoGadgetStops) {
  // 1 -> 2 (hidden) -> 1: back at the start, and Tab does not go on down.
  g[2]->setVisible(0);
  link(2, kKRFRight, 1);
  EXPECT_EQ(afterKey(kRight), 1);
  EXPECT_EQ(afterKey(kTab), 1);
  // An id naming no gadget ends the walk like 0xFFFF; Tab then goes down
  // from where it ended.
  link(1, kKRFRight, 77);
  EXPECT_EQ(afterKey(kTab), 4);
}

TEST_F(HandlerFocusTest, ALoopOfHiddenNeighboursEnds) {
  // 1 -> 2 -> 3 -> 2 ..., 2 and 3 hidden: never back at 1.
  g[2]->setVisible(0);
  g[3]->setVisible(0);
  link(3, kKRFRight, 2);
  int answer = 0;
  EXPECT_EQ(afterKey(kRight, &answer), 1);
  EXPECT_EQ(answer, 2);
  // Tab: the right walk gives up inside the loop; the down walk goes on
  // from wherever it stopped.
  link(2, kKRFDown, 6);
  EXPECT_EQ(afterKey(kTab), 6);
}

TEST_F(HandlerFocusTest, NeighboursReachGadgetsInsideGroups) {
  CKRFGadgetHandler* grp = addGroup(50, 0, 100, 100, 100);
  add(51, 0, 0, 10, 10, grp);
  link(4, kKRFDown, 51);
  root->setFocus(4);
  EXPECT_EQ(afterKey(kDown), 51);
  EXPECT_EQ(root->getGadgetNeighbour(4, kKRFDown), 51);
  EXPECT_EQ(root->getGadgetNeighbour(99, kKRFDown), 0xFFFF);
}

TEST_F(HandlerFocusTest, MoveFocusFromSkipsToTheNextTabStopWithoutTellingIt) {
  root->setFocus(3);
  form->clearLog();
  root->moveFocusFrom(2);  // not the focused one
  EXPECT_EQ(root->getFocusId(), 3);
  root->moveFocusFrom(3);
  EXPECT_EQ(root->getFocusId(), 4);
  EXPECT_FALSE(g[4]->isFocused());
  EXPECT_TRUE(form->log.empty());
  EXPECT_EQ(root->findNextInTabOrder(6), nullptr);
  EXPECT_EQ(root->findFirstInTabOrder(), g[1]);
}

TEST_F(HandlerInputTest, EventsWalkUpToTheHandlerWithAForm) {
  CKRFGadgetHandler* grp = addGroup(50, 0, 0, 100, 100);
  TestGadget* inner = add(51, 0, 0, 10, 10, grp);
  form->controlAnswer = 1;
  EXPECT_EQ(inner->pressed(), 1);
  ASSERT_EQ(form->controls.size(), 1u);
  EXPECT_EQ(form->controls[0].gadgetId, 51);
  EXPECT_EQ(form->controls[0].type, kKRFGadgetEventButton);
  KRFFormEvent e;
  e.kind = kKRFFormAboutToDraw;
  EXPECT_EQ(grp->postFormEvent(&e), 2);
  EXPECT_EQ(form->log.back(), "form 4 65535");
  EXPECT_EQ(grp->getRootHandler(), root);
  EXPECT_EQ(grp->form(), nullptr);
  EXPECT_EQ(root->form(), form.get());
  // A handler outside any form answers 2.
  CKRFGadgetHandler loose(app.get());
  EXPECT_EQ(loose.postGadgetEvent(&form->controls[0]), 2);
  EXPECT_FALSE(loose.isFormInteractive());
}

TEST_F(HandlerInputTest, ValuesTextsAndRadioGroups) {
  TestGadget* a = add(1);
  TestGadget* b = add(2);
  CKRFGadgetHandler* grp = addGroup(50, 0, 0, 100, 100);
  TestGadget* c = add(51, 0, 0, 10, 10, grp);
  for (TestGadget* x : {a, b, c}) x->setGroupId(9);
  root->selectInGroup(9, 51);
  EXPECT_EQ(root->getGadgetValue(1), 0u);
  EXPECT_EQ(root->getGadgetValue(51), 1u);
  root->selectInGroup(9, 1);
  EXPECT_EQ(a->getValue(), 1u);
  EXPECT_EQ(c->getValue(), 0u);

  root->setGadgetText(51, u"Score: #");
  root->replaceGadgetText(51, u"#", u"120");
  EXPECT_EQ(std::u16string(root->getGadgetText(51)), u"Score: 120");
  root->replaceGadgetText(51, u"#a", u"x");  // absent token: unchanged
  EXPECT_EQ(std::u16string(root->getGadgetText(51)), u"Score: 120");
  root->setGadgetText(51, nullptr);
  EXPECT_EQ(root->getGadgetText(51), nullptr);
  root->replaceGadgetText(51, u"#", u"1");  // no text: still none
  EXPECT_EQ(root->getGadgetText(51), nullptr);
  EXPECT_EQ(root->getGadgetText(99), nullptr);
  EXPECT_EQ(root->getGadgetValue(99), 0u);
  EXPECT_EQ(root->isGadgetVisible(99), 0);
  EXPECT_EQ(root->indexOfId(51), 0xFFFF);  // not in the root's own list
  EXPECT_EQ(root->indexOfId(50), 2);
  EXPECT_EQ(root->getNodeAt(3), nullptr);
  KRRect r{1, 2, 3, 4};
  EXPECT_FALSE(root->getGadgetRect(99, &r));
  EXPECT_TRUE(root->getGadgetRect(2, &r));
  EXPECT_EQ(r.width, 10);
}

}  // namespace
}  // namespace handlertest
