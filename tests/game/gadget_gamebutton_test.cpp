// What both game buttons share: the press by pen and by Enter with its
// event, a press cancelled by leaving the button, a disabled button, and the
// saved state with damaged and unterminated texts.
#include <string>

#include "game/gadgets/app_gadget_boardbutton.h"
#include "game/gadgets/app_gadget_classes.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "krf/core/krf_class_registry.h"
#include "support/game_art_fixture.h"

namespace {

using namespace gametest;

template <class T>
class GameButtonTest : public GameArtTest {
 protected:
  // A button at (20, 50) with the push button's frame and a caption.
  T* button(uint16_t id = 7, const char16_t* caption = u"SPIN") { return add<T>(actionButton(id, 20, 50, caption)); }
  // A point inside the button and one outside it.
  static constexpr int16_t kInX = 24, kInY = 54, kOutX = 200, kOutY = 200;
};

using ButtonKinds = ::testing::Types<CAppGadgetBoardButton, CAppGadgetMyButton>;
TYPED_TEST_SUITE(GameButtonTest, ButtonKinds);

TYPED_TEST(GameButtonTest, PenAndEnterPressTheButton) {
  TypeParam* b = this->button();
  ASSERT_NE(b, nullptr);
  auto& log = this->form->log;
  struct Step {
    const char* name;
    uint32_t kind;  // pen kind, or 99 for a key
    int16_t x, y;
    int answer;
    bool pressed;
    size_t events;
  } steps[] = {
      {"down inside", 1, this->kInX, this->kInY, 1, true, 0},
      {"move inside", 2, this->kInX + 1, this->kInY, 2, true, 0},
      {"up inside: pressed", 0, this->kInX, this->kInY, 1, false, 1},
      {"up again: nothing", 0, this->kInX, this->kInY, 2, false, 1},
      {"down inside again", 1, this->kInX, this->kInY, 1, true, 1},
      {"out: released", 2, this->kOutX, this->kOutY, 2, false, 1},
      {"back and up: no press", 0, this->kInX, this->kInY, 2, false, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(b->handlePen(s.kind, s.x, s.y), s.answer);
    EXPECT_EQ(b->isPressed(), s.pressed);
    EXPECT_EQ(log.size(), s.events);
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "control 7 1");
  // Enter pressed while focused; a typed 13 or another key is not a press.
  EXPECT_EQ(b->handleKey(13, 1), 1);
  EXPECT_EQ(b->handleKey(13, 0), 2);
  EXPECT_EQ(b->handleKey(39, 1), 2);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "control 7 1");
  // Disabled: the handler passes it no pen, and Enter does nothing.
  b->setEnabled(0);
  EXPECT_EQ(b->isEnabled(), 0);
  EXPECT_EQ(this->root->handlePen(1, this->kInX, this->kInY), 2);
  EXPECT_EQ(b->handleKey(13, 1), 2);
  EXPECT_EQ(log.size(), 2u);
}

TYPED_TEST(GameButtonTest, SavedStateIsEnabledMinimumWidthAndCaption) {
  TypeParam* b = this->button(7, u"SOLVE");
  ASSERT_NE(b, nullptr);
  b->setEnabled(0);
  const Bytes data = save(b);
  // enabled, minimum width, length 6 and "SOLVE" with its terminator.
  const Bytes want = {0, 0, 30, 0, 6, 0, 'S', 0, 'O', 0, 'L', 0, 'V', 0, 'E', 0, 0};
  EXPECT_EQ(data, want);

  TypeParam* copy = this->button(8, u"A");
  ASSERT_EQ(load(copy, data), 0);
  EXPECT_EQ(copy->isEnabled(), 0);
  EXPECT_EQ(copy->minWidth(), 30);
  EXPECT_EQ(std::u16string(copy->getText()), u"SOLVE");
  EXPECT_EQ(copy->rect().width, b->rect().width);  // measured again

  // A caption whose terminator the stream lost is cut before it.
  Bytes open = data;
  open[open.size() - 1] = 'X';
  TypeParam* other = this->button(9, u"A");
  ASSERT_EQ(load(other, open), 0);
  EXPECT_EQ(std::u16string(other->getText()), u"SOLVE");

  // Every shorter stream fails and is reported under the button's name.
  for (size_t n = 0; n < data.size(); ++n) {
    SCOPED_TRACE(n);
    TypeParam* cut = this->button(uint16_t(10 + n), u"KEPT");
    EXPECT_LT(load(cut, Bytes(data.begin(), data.begin() + long(n))), 0);
    EXPECT_EQ(std::u16string(cut->getText()), u"KEPT");
  }
  ASSERT_FALSE(this->app->reports.empty());
  const char* source = std::is_same_v<TypeParam, CAppGadgetMyButton> ? "app_gadget_mybutton" : "app_gadget_boardbutton";
  EXPECT_NE(this->app->reports.back().find(source), std::string::npos) << this->app->reports.back();
}

// The factory names: "gdtButt2" makes the push button (not a caption
// strip), "gdtButt3" the board button, "gdtMrq" the caption strip.
TEST(GameGadgetClasses, EachNameMakesItsClass) {
  KRFClassRegistry registry;
  ASSERT_EQ(AppRegisterGameGadgets(registry), 0);
  EXPECT_EQ(registry.count(), 3u);
  struct Case {
    const char* name;
    bool (*is)(CKRFObject*);
  } cases[] = {
      {"gdtMrq", [](CKRFObject* o) { return dynamic_cast<CKRFGadgetMarquee*>(o) != nullptr; }},
      {"gdtButt2", [](CKRFObject* o) { return dynamic_cast<CAppGadgetMyButton*>(o) != nullptr; }},
      {"gdtButt3", [](CKRFObject* o) { return dynamic_cast<CAppGadgetBoardButton*>(o) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKRFObject* made = registry.create(c.name);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(c.is(made));
    EXPECT_STREQ(made->name(), c.name);
    EXPECT_EQ(made->typeId(), kKRFTypeGadget);
    delete made;
  }
}

}  // namespace
