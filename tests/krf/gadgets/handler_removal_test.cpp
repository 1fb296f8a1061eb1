// Removing gadgets: neighbours and anchors remapped, the focus moved off,
// and removal during the gadget's own event deferred until it returns.
#include <algorithm>

#include "tests/krf/gadgets/handler_test_gadget.h"

namespace handlertest {
namespace {

using HandlerRemovalTest = HandlerTest;

bool called(const std::string& call) { return std::find(gCalls.begin(), gCalls.end(), call) != gCalls.end(); }
size_t indexOf(const std::string& call) {
  return size_t(std::find(gCalls.begin(), gCalls.end(), call) - gCalls.begin());
}

TEST_F(HandlerRemovalTest, NeighboursAndAnchorsPassToTheRemovedGadgetsOwn) {
  TestGadget* a = add(1, 10, 10, 20, 10);
  KRFGadgetTemplate tb;
  tb.id = 2;
  tb.x = anchoredTo(1, 2, 0);  // right of 1
  tb.y.position = 50;          // not anchored on Y
  TestGadget* b = addWith(tb);
  TestGadget* c = add(3, 100, 10);
  a->setNeighbour(kKRFRight, 2);
  b->setNeighbour(kKRFRight, 3);
  c->setNeighbour(kKRFLeft, 2);
  b->setNeighbour(kKRFLeft, 1);
  KRFGadgetTemplate td;
  td.id = 4;
  td.x = anchoredTo(2, 2, 1);
  td.y = anchoredTo(2, 4, 3);
  TestGadget* d = addWith(td);
  EXPECT_EQ(d->rect().x, 41);
  EXPECT_EQ(d->rect().y, 63);

  ASSERT_EQ(root->removeGadget(2), 0);
  EXPECT_EQ(root->count(), 3);
  EXPECT_EQ(root->findNode(2, true), nullptr);
  EXPECT_EQ(a->getNeighbour(kKRFRight), 3);
  EXPECT_EQ(c->getNeighbour(kKRFLeft), 1);
  // X: 2 was anchored to 1, so 4 now is, with its own mode and offset.
  EXPECT_TRUE(d->xAnchor().anchored);
  EXPECT_EQ(d->xAnchor().anchorId, 1);
  EXPECT_EQ(d->xAnchor().offset, 1);
  // Y: 2 had no anchor, so 4 has none and sits at 0.
  EXPECT_FALSE(d->yAnchor().anchored);
  EXPECT_EQ(d->yAnchor().position, 0);
  root->layout();
  EXPECT_EQ(d->rect().x, 31);
  EXPECT_EQ(d->rect().y, 0);
  // Deleted at once: no event was being handled.
  EXPECT_TRUE(called("deleted 2"));
  EXPECT_EQ(root->removeGadget(2), -1);
}

TEST_F(HandlerRemovalTest, GadgetsInGroupsAreFoundAndEveryHandlerRemaps) {
  TestGadget* a = add(1);
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g)->setNeighbour(kKRFDown, 52);
  TestGadget* inner = add(52, 0, 20, 10, 10, g);
  inner->setNeighbour(kKRFDown, 1);
  a->setNeighbour(kKRFUp, 52);
  ASSERT_EQ(root->removeGadget(52), 0);
  EXPECT_EQ(g->count(), 1);
  EXPECT_EQ(a->getNeighbour(kKRFUp), 0xFFFF);
  EXPECT_EQ(root->getGadgetNeighbour(51, kKRFDown), 1);
  // Removing the group takes its children with it.
  ASSERT_EQ(root->removeGadget(50), 0);
  EXPECT_TRUE(called("deleted 51"));
  EXPECT_EQ(root->count(), 1);
}

TEST_F(HandlerRemovalTest, RemovingTheFocusedGadgetMovesTheFocusToTheNextTabStopSilently) {
  add(1);
  add(2);
  add(3)->setTabStop(false);
  add(4);
  root->setFocus(2);
  form->clearLog();
  ASSERT_EQ(root->removeGadget(2), 0);
  EXPECT_EQ(root->getFocusId(), 4);
  EXPECT_FALSE(root->getGadget(4)->isFocused());
  EXPECT_TRUE(form->log.empty());
  // The last one: no tab stop after it, no focus.
  ASSERT_EQ(root->removeGadget(4), 0);
  EXPECT_EQ(root->getFocusId(), 0xFFFF);
}

TEST_F(HandlerRemovalTest, RemovingAGroupThatHoldsTheFocusMovesTheFocusPastIt) {
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g);
  add(52, 0, 20, 10, 10, g);
  add(2);
  root->setFocus(51);
  ASSERT_EQ(root->removeGadget(50), 0);
  EXPECT_EQ(root->getFocusId(), 2);
  // And clearing a group's children clears a focus inside it.
  CKRFGadgetHandler* h = addGroup(60, 0, 0, 100, 100);
  add(61, 0, 0, 10, 10, h);
  root->setFocus(61);
  h->removeAllGadgets();
  EXPECT_EQ(root->getFocusId(), 0xFFFF);
}

TEST_F(HandlerRemovalTest, AGadgetRemovedDuringItsOwnEventGoesWhenTheEventHasReturned) {
  add(1);
  TestGadget* b = add(2);
  b->onPen = [](TestGadget* self) { return self->pressed(); };
  form->onControl = [this](KRFGadgetEvent* e) { return root->removeGadget(e->gadgetId) == 0 ? 1 : 2; };
  EXPECT_EQ(root->handlePen(1, 0, 0), 1);
  EXPECT_EQ(root->count(), 1);
  EXPECT_EQ(root->findNode(2, true), nullptr);
  // The gadget was deleted after its pen call had finished with it.
  ASSERT_TRUE(called("deleted 2"));
  EXPECT_GT(indexOf("deleted 2"), indexOf("pen 2 1 0,0"));
  EXPECT_FALSE(called("pen 1 1 0,0"));
}

TEST_F(HandlerRemovalTest, AGadgetRemovingAnEarlierOneDuringThePenWalkEndsTheWalkSafely) {
  add(1);
  add(2)->onPen = [this](TestGadget*) {
    root->removeGadget(1);
    return 2;
  };
  EXPECT_EQ(root->handlePen(1, 0, 0), 2);
  EXPECT_FALSE(called("pen 1 1 0,0"));
  EXPECT_TRUE(called("deleted 1"));
}

TEST_F(HandlerRemovalTest, RemovalDuringAGroupChildsEventIsDeferredToo) {
  CKRFGadgetHandler* g = addGroup(50, 0, 0, 100, 100);
  add(51, 0, 0, 10, 10, g)->onPen = [](TestGadget* self) { return self->pressed(); };
  // The form removes the whole group from inside its child's event.
  form->onControl = [this](KRFGadgetEvent*) { return root->removeGadget(50) == 0 ? 1 : 2; };
  EXPECT_EQ(root->handlePen(1, 0, 0), 1);
  EXPECT_EQ(root->count(), 0);
  EXPECT_TRUE(called("deleted 51"));
}

TEST_F(HandlerRemovalTest, TheFocusedGadgetRemovingItselfDuringItsKeyLeavesNoDanglingFocus) {
  add(1)->setNeighbour(kKRFRight, 2);
  add(2);
  add(3);
  root->setFocus(1);
  static_cast<TestGadget*>(root->getGadget(1))->onKey = [this](TestGadget* self) {
    root->removeGadget(self->id());
    return 2;
  };
  EXPECT_EQ(root->handleKey(39, 1), 2);
  EXPECT_EQ(root->getFocusId(), 2);
  EXPECT_TRUE(called("deleted 1"));
  // The form clearing every gadget from inside an event.
  static_cast<TestGadget*>(root->getGadget(2))->onKey = [this](TestGadget*) {
    root->removeAllGadgets();
    return 1;
  };
  EXPECT_EQ(root->handleKey('x', 0), 1);
  EXPECT_EQ(root->count(), 0);
  EXPECT_EQ(root->getFocusId(), 0xFFFF);
  EXPECT_TRUE(called("deleted 3"));
}

TEST_F(HandlerRemovalTest, AGadgetRemovedWhileItGainsTheFocusIsNotLeftFocused) {
  add(1);
  add(2);
  add(3);
  form->onForm = [this](KRFFormEvent* e) {
    if (e->kind == kKRFFormFocusMoved && e->gadgetId == 2) root->removeGadget(2);
    return 2;
  };
  root->setFocus(2);
  EXPECT_EQ(root->findNode(2, true), nullptr);
  EXPECT_EQ(root->getFocusId(), 3);
  EXPECT_TRUE(called("deleted 2"));
}

TEST_F(HandlerRemovalTest, AnEventPostedOutsideAnyDispatchStillDefersTheDelete) {
  TestGadget* b = add(2);
  form->onControl = [this](KRFGadgetEvent* e) { return root->removeGadget(e->gadgetId) == 0 ? 1 : 2; };
  // A gadget reporting from a call the handler did not dispatch: the gadget
  // survives the event (it still uses itself afterwards) and goes with the
  // handler's next dispatch.
  EXPECT_EQ(b->pressed(), 1);
  EXPECT_FALSE(called("deleted 2"));
  EXPECT_EQ(root->count(), 0);
  root->update();
  EXPECT_TRUE(called("deleted 2"));
}

}  // namespace
}  // namespace handlertest
