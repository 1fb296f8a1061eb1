// A form's keys, pens, title-bar dragging, activation count, geometry and
// the two drawing passes with their occluders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form_builder.h"
#include "krf/forms/krf_form_handler.h"
#include "support/krf_form_fixture.h"

namespace {

using namespace formtest;
using krftest::KRFFormFixture;

// Records the key and pen events that reach the form's hooks.
class InputForm : public krftest::RecordingForm {
 public:
  using RecordingForm::RecordingForm;
  int handleKeyEvent(KRFKeyEvent* e) override {
    keys.push_back(*e);
    return keyAnswer;
  }
  int handlePenEvent(KRFPenEvent* e) override {
    pens.push_back(*e);
    return 2;
  }
  int drawBackground() override {
    ++backgrounds;
    if (probe) probeDirty.push_back(graphics()->isRectRecordDirty(*probe));
    return 2;
  }
  std::vector<KRFKeyEvent> keys;
  std::vector<KRFPenEvent> pens;
  int keyAnswer = 2;
  int backgrounds = 0;
  const KRRect* probe = nullptr;
  std::vector<bool> probeDirty;
};

class FormInputTest : public KRFFormFixture {
 protected:
  // A frameless 100 x 60 form whose title bar is made of its caps only (no
  // font): 20 + 20 pixels wide, 6 high, at the top of the content.
  InputForm* openTitled(uint16_t flags = 0) {
    putString(600, "Title");
    FormDesc s;
    s.titleString = 600;
    s.titleImages[0] = 16;  // 20 x 6
    s.titleImages[1] = 11;  // 8 x 8
    s.titleImages[2] = 16;
    s.flags = flags;
    if (flags & 1) s.block = fullScreenBlock(kNone, 255, kNone, {}, {});
    putForm(200, s.bytes());
    auto* f = new InputForm(app.get());
    owned.reset(f);
    EXPECT_EQ(f->open(200, 0), 0);
    return f;
  }
  void TearDown() override {
    owned.reset();  // before the application goes
    KRFFormFixture::TearDown();
  }
  std::unique_ptr<InputForm> owned;
};

TEST_F(FormInputTest, WithoutAMenuKey261IsConsumed) {
  InputForm* f = openTitled();
  EXPECT_EQ(f->handleKey(kKRFKeyMenu, 0, 1), 1);
  EXPECT_TRUE(f->keys.empty());
  EXPECT_EQ(f->handleKey(65, 3, 0), 2);
  ASSERT_EQ(f->keys.size(), 1u);
  EXPECT_EQ(f->keys[0].key, 65);
  EXPECT_EQ(f->keys[0].modifiers, 3);
  f->keyAnswer = 1;
  EXPECT_EQ(f->handleKey(40, 0, 1), 1);
  EXPECT_EQ(f->keys.back().navigation, 1);
  // A closing form takes nothing.
  f->markClosing();
  EXPECT_EQ(f->handleKey(65, 0, 0), 2);
  EXPECT_EQ(f->handlePen(1, 120, 150), 2);
  EXPECT_EQ(f->keys.size(), 2u);
}

TEST_F(FormInputTest, PenEventsInTheContentReachTheHook) {
  InputForm* f = openTitled();
  const KRRect c = f->contentRect;
  // Bounds inclusive.
  f->handlePen(1, c.x + c.width, c.y + c.height);
  f->handlePen(0, int16_t(c.x + c.width + 1), c.y);
  ASSERT_EQ(f->pens.size(), 1u);
  EXPECT_EQ(f->pens[0].kind, 1u);
  EXPECT_EQ(f->pens[0].x, c.x + c.width);
}

TEST_F(FormInputTest, TitleBarGeometry) {
  InputForm* f = openTitled();
  // Centred: content (70, 130, 100, 60); the title is centred over it.
  EXPECT_EQ(f->contentRect.x, 70);
  EXPECT_EQ(f->contentRect.y, 130);
  EXPECT_EQ(f->titleRect.width, 40);
  EXPECT_EQ(f->titleRect.height, 6);
  EXPECT_EQ(f->titleRect.x, 100);
  EXPECT_EQ(f->titleRect.y, f->frameRect.y);
}

TEST_F(FormInputTest, TitleDragHasInclusiveBoundsAndStaysOnTheScreen) {
  InputForm* f = openTitled();
  const KRRect t = f->titleRect;
  const KRRect start = f->frameRect;
  // Just outside the bottom-right corner: no drag.
  EXPECT_EQ(f->handlePen(1, int16_t(t.x + t.width + 1), int16_t(t.y + t.height)), 2);
  EXPECT_FALSE(f->isDragging());
  f->pens.clear();  // that one fell in the content
  // Exactly on it: a drag.
  const int16_t px = int16_t(t.x + t.width), py = int16_t(t.y + t.height);
  EXPECT_EQ(f->handlePen(1, px, py), 1);
  EXPECT_TRUE(f->isDragging());
  EXPECT_EQ(f->handlePen(2, int16_t(px + 10), int16_t(py + 5)), 1);
  EXPECT_EQ(f->frameRect.x, start.x + 10);
  EXPECT_EQ(f->frameRect.y, start.y + 5);
  EXPECT_EQ(f->contentRect.x, 80);
  EXPECT_EQ(f->titleRect.x, t.x + 10);
  // Far past the right and bottom edges: stopped at them.
  EXPECT_EQ(f->handlePen(2, 2000, 2000), 1);
  EXPECT_EQ(f->frameRect.x + f->frameRect.width, krftest::kScreenWidth);
  EXPECT_EQ(f->frameRect.y + f->frameRect.height, krftest::kScreenHeight);
  // And past the left and top ones; the pen-up ends the drag.
  EXPECT_EQ(f->handlePen(0, -3000, -3000), 1);
  EXPECT_EQ(f->frameRect.x, 0);
  EXPECT_EQ(f->frameRect.y, 0);
  EXPECT_FALSE(f->isDragging());
  // No pen event reached the content during the drag.
  EXPECT_TRUE(f->pens.empty());
}

TEST_F(FormInputTest, FixedAndFullScreenFormsNeverDrag) {
  for (uint16_t flags : {uint16_t(2), uint16_t(3)}) {
    InputForm* f = openTitled(flags);
    const KRRect t = f->titleRect;
    f->handlePen(1, t.x, t.y);
    EXPECT_FALSE(f->isDragging());
    f->handlePen(2, int16_t(t.x + 20), int16_t(t.y + 20));
    EXPECT_EQ(f->frameRect.x, 60 + 10);
  }
  InputForm* f = openTitled(7);
  f->handlePen(1, 0, 0);
  EXPECT_FALSE(f->isDragging());
}

TEST_F(FormInputTest, ActivationCountsAndSaturatesAt255) {
  InputForm* f = openTitled();
  EXPECT_EQ(f->inactiveCount(), 1);  // born inactive
  f->clearLog();
  f->activate();
  EXPECT_EQ(f->inactiveCount(), 0);
  EXPECT_TRUE(f->isInteractive());
  f->activate();  // already active: nothing
  for (int i = 0; i < 300; ++i) f->deactivate();
  EXPECT_EQ(f->inactiveCount(), 255);
  for (int i = 0; i < 254; ++i) f->activate();
  EXPECT_EQ(f->inactiveCount(), 1);
  EXPECT_FALSE(f->isInteractive());
  f->activate();
  EXPECT_EQ(f->inactiveCount(), 0);
  // One event each time the count leaves or reaches 0.
  std::vector<std::string> expected = {"form 2 65535", "form 3 65535", "form 2 65535"};
  EXPECT_EQ(f->log, expected);
  // setActive only reports.
  f->clearLog();
  f->setActive(0);
  f->setActive(1);
  EXPECT_EQ(f->log, (std::vector<std::string>{"form 3 65535", "form 2 65535"}));
  EXPECT_EQ(f->inactiveCount(), 0);
}

TEST_F(FormInputTest, CentreAndClampedMoves) {
  InputForm* f = openTitled();
  f->move(-500, 7, 1);
  EXPECT_EQ(f->frameRect.x, 0);
  f->move(1000, 0, 0);  // unclamped
  EXPECT_EQ(f->frameRect.x, 1000);
  f->centre();
  EXPECT_EQ(f->frameRect.x, (240 - f->frameRect.width) / 2);
  EXPECT_EQ(f->frameRect.y, (320 - f->frameRect.height) / 2);
  // A form larger than the screen keeps its left and top edges on it.
  FormDesc big;
  big.width = 200;  // 400 pixels
  putForm(201, big.bytes());
  ASSERT_EQ(form->open(201, 0), 0);
  EXPECT_EQ(form->frameRect.x, 0);
  form->move(50, 0, 1);
  EXPECT_EQ(form->frameRect.x, 0);
}

TEST_F(FormInputTest, CloseRequestQuitsTheApplication) {
  InputForm* f = openTitled();
  EXPECT_EQ(f->handleClose(), 1);
  EXPECT_TRUE(app->quitRequested());
  CKRFForm orphan;
  EXPECT_EQ(orphan.handleClose(), 2);
}

// ---------------------------------------------------------------------------
// Drawing.

class FormDrawTest : public KRFFormFixture {
 protected:
  void SetUp() override {
    KRFFormFixture::SetUp();
    forms = app->userInterface()->formHandler();
    // A first frame ends the full redraw the graphics start with.
    app->drawFrame();
  }
  // An opaque frameless form of colour (r, g, b) and the given size.
  InputForm* push(uint16_t id, uint8_t r, uint8_t g, uint8_t b, uint16_t width, uint16_t height,
                  uint8_t backgroundAlpha = 255) {
    FormDesc s;
    s.colour[0] = r;
    s.colour[1] = g;
    s.colour[2] = b;
    s.width = width;
    s.height = height;
    s.backgroundAlpha = backgroundAlpha;
    putForm(id, s.bytes());
    auto* f = new InputForm(nullptr);
    EXPECT_EQ(forms->openForm(id, f, 0), 0);
    return f;
  }
  // A frameless 100 x 60 form with a title bar of caps only.
  InputForm* pushTitled(uint16_t id, uint8_t backgroundAlpha) {
    putString(600, "Title");
    FormDesc s;
    s.titleString = 600;
    s.titleImages[0] = 16;
    s.titleImages[2] = 16;
    s.backgroundAlpha = backgroundAlpha;
    putForm(id, s.bytes());
    auto* f = new InputForm(nullptr);
    EXPECT_EQ(forms->openForm(id, f, 0), 0);
    return f;
  }
  bool depthsClear() const {
    const KRFUpdateGrid& g = app->graphics()->updateGrid();
    for (auto& column : g.depth)
      for (uint8_t d : column)
        if (d) return false;
    return true;
  }
  void frame() {
    app->graphics()->invalidateAll();
    app->drawFrame();
    app->graphics()->invalidateRect(0, 0, 240, 320);
    app->drawFrame();
  }
  CKRFFormHandler* forms = nullptr;
};

TEST_F(FormDrawTest, AnOpaqueFormHidesTheFormsBelow) {
  InputForm* below = push(300, 0xFF, 0, 0, 120, 160);  // 240 x 320
  InputForm* above = push(301, 0, 0, 0xFF, 50, 50);    // 100 x 100 at (70, 110)
  const KRRect inside{100, 140, 20, 20};
  below->probe = &inside;
  frame();
  ASSERT_FALSE(below->probeDirty.empty());
  EXPECT_FALSE(below->probeDirty.back());
  EXPECT_EQ(pixel(110, 150), CKRFGraphics::makeColour(0, 0, 0xFF));
  EXPECT_EQ(pixel(10, 10), CKRFGraphics::makeColour(0xFF, 0, 0));
  EXPECT_TRUE(depthsClear());
  (void)above;
}

TEST_F(FormDrawTest, AFormBelowFullAlphaHidesNothing) {
  struct Case {
    const char* name;
    uint8_t backgroundAlpha;
    uint8_t formAlpha;
  };
  for (const Case& c : {Case{"background alpha 200", 200, 255}, Case{"form alpha 200", 255, 200}}) {
    SCOPED_TRACE(c.name);
    forms->closeAllForms();
    forms->processClosedForms();
    InputForm* below = push(310, 0xFF, 0, 0, 120, 160);
    InputForm* above = push(311, 0, 0, 0xFF, 50, 50, c.backgroundAlpha);
    above->setFormAlpha(c.formAlpha);
    const KRRect inside{100, 140, 20, 20};
    below->probe = &inside;
    frame();
    ASSERT_FALSE(below->probeDirty.empty());
    EXPECT_TRUE(below->probeDirty.back());
    // The red below shows through the blue.
    const uint16_t p = pixel(110, 150);
    EXPECT_NE(p, CKRFGraphics::makeColour(0, 0, 0xFF));
    EXPECT_NE(p & 0xF800, 0);
    EXPECT_TRUE(depthsClear());
  }
}

TEST_F(FormDrawTest, EveryFormRegistersAndRemovesOneOccluderEachFrame) {
  push(320, 0xFF, 0, 0, 120, 160);
  InputForm* closing = push(321, 0, 0xFF, 0, 60, 60);
  InputForm* dragged = pushTitled(322, 100);
  push(323, 0, 0, 0xFF, 20, 20);
  closing->markClosing();
  frame();
  EXPECT_TRUE(depthsClear());
  // The dragged form (not on top: it is handed the pen directly) hides
  // nothing while only its outline is drawn.
  ASSERT_EQ(dragged->handlePen(1, dragged->titleRect.x, dragged->titleRect.y), 1);
  frame();
  EXPECT_TRUE(depthsClear());
  forms->processClosedForms();
  EXPECT_EQ(forms->formCount(), 3u);
  frame();
  EXPECT_TRUE(depthsClear());
}

TEST_F(FormDrawTest, TheDragOutlineAlphaNeverGoesBelowZero) {
  InputForm* f = pushTitled(330, 100);
  f->setColour(CKRFGraphics::makeColour(0, 0xFF, 0));
  f->setFormAlpha(100);  // 100 + 100 - 255 < 0: no outline at all
  ASSERT_EQ(f->handlePen(1, f->titleRect.x, f->titleRect.y), 1);
  ASSERT_TRUE(f->isDragging());
  const int backgrounds = f->backgrounds;
  frame();
  EXPECT_EQ(f->backgrounds, backgrounds);  // the frame is not drawn while dragging
  const int x = f->frameRect.x + 1, y = f->frameRect.y + 10;
  EXPECT_EQ(pixel(x, y), 0);
  // Form alpha 255: the outline at the background alpha, 100.
  f->setFormAlpha(255);
  frame();
  EXPECT_NE(pixel(x, y), 0);
  EXPECT_NE(pixel(x, y), CKRFGraphics::makeColour(0, 0xFF, 0));
  EXPECT_EQ(pixel(x, y) & 0xF81F, 0);
}

}  // namespace
