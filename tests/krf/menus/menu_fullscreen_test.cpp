// The full-screen popup: its panel, rows, dividers and separators, the
// switch rows' tap, drag and slide, a full-screen submenu's titles and the
// back button.
#include <gtest/gtest.h>

#include "krf/menus/krf_menu_popup_fullscreen.h"
#include "tests/krf/menus/menu_fixture.h"

namespace menutest {
namespace {

constexpr uint16_t kMain = 350, kSub = 351;
constexpr uint16_t kTitleText = 120, kAlpha = 121, kBeta = 122, kGamma = 123, kDelta = 124;
constexpr uint16_t kA = 1, kB = 2, kC = 3, kD = 4;

class FullScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (HasFatalFailure()) return;
    putString(kTitleText, "Main");
    putString(kAlpha, "Alpha");
    putString(kBeta, "Beta");
    putString(kGamma, "Gamma");
    putString(kDelta, "Delta");
  }
  // A, B, a separator, the check row C and the switch D.
  ListMenu rows() {
    ListMenu m;
    m.kind = res::kKindFullScreen;
    m.withFrame();
    m.entries = {{kA, kAlpha},
                 {kB, kBeta},
                 {9, kNone, res::list::kFlagImage},
                 {kC, kGamma, res::list::kFlagCheck, kTicked, kUnticked},
                 {kD, kDelta, res::list::kFlagSwitch, kSwitchFace, kSwitchStrip}};
    return m;
  }
  KRFMenuState look() {
    KRFMenuState s = KRFMenuState::defaults();
    s.words[KRFMenuState::kTitleBarImage] = kTitleBar;
    s.words[KRFMenuState::kTitleText] = kTitleText;
    s.words[KRFMenuState::kBackFont] = kFont;
    for (int i = 0; i < 3; ++i) {
      s.words[KRFMenuState::kBackImages + i] = uint16_t(kBackLeft + i);
      s.words[KRFMenuState::kDividerImages + i] = uint16_t(kDividerLeft + i);
    }
    s.words[KRFMenuState::kScreenImage] = kScreenTile;
    return s;
  }
  CKRFMenuPopupFullScreen* openMain(const ListMenu& m) {
    putMenu(kMain, m.bytes());
    openForm(kMain);
    menus()->setMenuState(look());
    key(krf_menu_key::kMenu);
    return static_cast<CKRFMenuPopupFullScreen*>(menus()->bottomMenu());
  }
  // The middle of the switch of row n.
  void switchPoint(const CKRFMenuPopupFullScreen* f, int n, int* x, int* y) {
    *x = f->panel().x + f->checkColumnX() + 5;
    *y = f->innerRect().y + f->rowOffset(n) + 5;
  }
};

TEST_F(FullScreenTest, RowsDividersAndSeparators) {
  CKRFMenuPopupFullScreen* f = openMain(rows());
  ASSERT_NE(f, nullptr);
  // The switch's face (10 high) raises the rows; dividers are 2 high and a
  // separator is a bottom and a top frame edge (3 + 3).
  const int row = heightOf(kSwitchFace), divider = 2, separator = 6;
  EXPECT_EQ(f->rowHeight(), row);
  EXPECT_EQ(f->dividerHeight(), divider);
  EXPECT_EQ(f->separatorHeight(), separator);
  const int offsets[] = {0, row + divider, 2 * row + divider, 2 * row + divider + separator,
                         3 * row + 2 * divider + separator};
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(f->rowOffset(n), offsets[n]);
    EXPECT_EQ(f->rowAtOffset(offsets[n]), n);
  }
  EXPECT_EQ(f->contentHeight(), offsets[4] + row);
  EXPECT_EQ(f->rowAtOffset(f->contentHeight()), CKRFMenuPopupFullScreen::kNone);
  // The panel: whole top edges across, centred, the title bar above it.
  EXPECT_EQ(f->panel().width, (krftest::kScreenWidth - 6) / 5 * 5 + 6);
  EXPECT_EQ(f->innerRect().y - f->panel().y, heightOf(kTitleBar) + heightOf(kFrameTL));
  EXPECT_EQ(f->bounds().width, krftest::kScreenWidth);
  EXPECT_EQ(f->bounds().height, krftest::kScreenHeight);

  drawMenus();
  const KRRect inner = f->innerRect();
  const uint16_t dividerColour = colourOf(kDividerLeft);
  // A divider between A and B; none between B and the separator, nor after D.
  EXPECT_EQ(pixel(inner.x + 1, inner.y + row), dividerColour);
  EXPECT_NE(pixel(inner.x + 1, inner.y + offsets[2]), dividerColour);
  EXPECT_EQ(pixel(f->panel().x + 1, inner.y + offsets[2]), colourOf(kFrameBL));
  EXPECT_NE(pixel(inner.x + 1, inner.y + offsets[4] + row), dividerColour);
  // The title bar and the screen's tiles.
  EXPECT_EQ(pixel(60, 1), colourOf(kTitleBar));
  EXPECT_EQ(pixel(krftest::kScreenWidth - 1, krftest::kScreenHeight - 1), colourOf(kScreenTile));
}

TEST_F(FullScreenTest, RowHeightOfNoneIsTheFontsRow) {
  ListMenu m;
  m.kind = res::kKindFullScreen;
  m.entries = {{kA, kAlpha, res::list::kFlagCentred}};
  CKRFMenuPopupFullScreen* f = openMain(m);
  EXPECT_EQ(menus()->menuState().words[KRFMenuState::kRowHeight], 0);
  EXPECT_EQ(f->rowHeight(), kLineHeight + kMetricA);
}

TEST_F(FullScreenTest, TappingASwitchSendsBothEventsAndTheKnobSlides) {
  CKRFMenuPopupFullScreen* f = openMain(rows());
  menuForm->events.clear();
  menuForm->onCommand = [this](KRFMenuCommandEvent* e) {
    if (e->kind == kKRFMenuOpened && e->commandId == kD) menuForm->setMenuItemFlags(kD, res::list::kFlagTicked);
  };
  int x, y;
  switchPoint(f, 4, &x, &y);
  tap(x, y);
  EXPECT_EQ(menuForm->events, (std::vector<std::string>{"cmd 350 4", "open 350 4"}));
  EXPECT_TRUE(f->row(4)->flags & res::list::kFlagTicked);
  EXPECT_EQ(f->selected(), 4);  // stays on the row
  // The strip slides from the off side to the on side over 20 ticks.
  const int travel = widthOf(kSwitchStrip) - widthOf(kSwitchFace);
  EXPECT_EQ(f->row(4)->knobOffset, -travel);
  frame(10);
  EXPECT_EQ(f->row(4)->knobOffset, -travel / 2);
  frame(10);
  EXPECT_EQ(f->row(4)->knobOffset, 0);
  EXPECT_GT(app->idleResets, 0);
}

TEST_F(FullScreenTest, DraggingTheKnob) {
  struct Case {
    const char* name;
    int dx;
    bool chosen;
  } cases[] = {{"released before the middle", 6, false}, {"released past the middle", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menuForm = std::make_unique<MenuForm>(app.get());
    CKRFMenuPopupFullScreen* f = openMain(rows());
    menuForm->events.clear();
    int x, y;
    switchPoint(f, 4, &x, &y);
    pen(kKRFPenDown, x, y);
    pen(kKRFPenMove, x + c.dx, y);
    EXPECT_TRUE(f->row(4)->dragging);
    EXPECT_EQ(f->row(4)->knobOffset, c.dx);
    pen(kKRFPenUp, x + c.dx, y);
    EXPECT_EQ(menuForm->events.size(), c.chosen ? 2u : 0u);
    // The form left the row as it was: the knob goes back to rest.
    for (int i = 0; i < 3; ++i) frame(10);
    EXPECT_EQ(f->row(4)->knobOffset, 0);
    EXPECT_FALSE(f->row(4)->flags & res::list::kFlagTicked);
  }
}

TEST_F(FullScreenTest, KeysChooseRowsAndFlipSwitches) {
  CKRFMenuPopupFullScreen* f = openMain(rows());
  menuForm->events.clear();
  EXPECT_EQ(f->selected(), 0);
  for (int i = 0; i < 3; ++i) key(krf_menu_key::kDown);  // the separator is passed over
  EXPECT_EQ(f->selected(), 4);
  key(krf_menu_key::kEnter);
  EXPECT_EQ(menuForm->events, (std::vector<std::string>{"cmd 350 4", "open 350 4"}));
  key(krf_menu_key::kUp);
  key(krf_menu_key::kRight);  // the check row C
  EXPECT_EQ(menuForm->commands().back(), "cmd 350 3");
  EXPECT_TRUE(menus()->isMenuOpen());  // check rows keep the menu open
  key(krf_menu_key::kUp);
  key(krf_menu_key::kUp);
  key(krf_menu_key::kEnter);  // A: a command
  EXPECT_EQ(menuForm->commands().back(), "cmd 350 1");
}

TEST_F(FullScreenTest, SubmenuShowsTheRowAsTitleAndTheOpenerOnItsBackButton) {
  ListMenu main = rows();
  main.entries[0] = {kSub, kAlpha, res::list::kFlagSubmenu};
  ListMenu sub = rows();
  putMenu(kSub, sub.bytes());
  CKRFMenuPopupFullScreen* f = openMain(main);
  key(krf_menu_key::kEnter);
  ASSERT_EQ(menus()->menuCount(), 2);
  auto* s = topAs<CKRFMenuPopupFullScreen>();
  ASSERT_NE(s, f);
  EXPECT_EQ(s->titleId(), kAlpha);
  EXPECT_EQ(s->backTextId(), kTitleText);
  EXPECT_EQ(std::u16string(s->title()), u"Alpha");
  EXPECT_EQ(std::u16string(s->backText()), u"Main");
  // The back button: the caps and tiles around "Main", at the title bar's left.
  const KRRect back = s->backButton();
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.width, widthOf(kBackLeft) + 5 * widthOf(kBackMiddle) + widthOf(kBackRight));
  EXPECT_EQ(back.y, (heightOf(kTitleBar) - heightOf(kBackLeft)) / 2);
  EXPECT_EQ(tap(back.x + 2, back.y + 2), 1);
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_EQ(top(), f);
  // Left closes the last one.
  key(krf_menu_key::kLeft);
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
}

TEST_F(FullScreenTest, LongListIsCutAtTheScreen) {
  ListMenu m;
  m.kind = res::kKindFullScreen;
  m.withFrame();
  for (uint16_t i = 0; i < 60; ++i) m.entries.push_back({i, kAlpha});
  CKRFMenuPopupFullScreen* f = openMain(m);
  EXPECT_GE(f->panel().y, 0);
  EXPECT_LE(f->panel().y + f->panel().height, krftest::kScreenHeight);
  drawMenus();
  // A tap on the row cut by the panel's end, or below the panel, chooses
  // nothing.
  const KRRect inner = f->innerRect();
  ASSERT_NE(f->rowAtOffset(inner.height - 1), CKRFMenuPopupFullScreen::kNone);
  tap(inner.x + 2, inner.y + inner.height - 1);
  tap(inner.x + 2, krftest::kScreenHeight - 1);
  EXPECT_TRUE(menuForm->commands().empty());
  tap(inner.x + 2, inner.y + 1);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 350 0"});
}

}  // namespace
}  // namespace menutest
