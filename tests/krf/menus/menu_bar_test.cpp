// Menu bars: their titles and place, opening without carrying out a
// command, keys moving along the bar through its popups, and the pen
// sliding along it.
#include <gtest/gtest.h>

#include "krf/menus/krf_menu_bar.h"
#include "krf/menus/krf_menu_popup.h"
#include "tests/krf/menus/menu_fixture.h"

namespace menutest {
namespace {

constexpr uint16_t kBar = 320, kFileMenu = 321, kEditMenu = 322;
constexpr uint16_t kFileText = 130, kEditText = 131, kNewText = 133;
// A title: its text (four glyphs) and twice a margin of two spaces.
constexpr int kTitle = 4 * kAdvance + 2 * (2 * kSpace);
constexpr int kBarHeight = kLineHeight + kMetricA;

class MenuBarTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (HasFatalFailure()) return;
    putString(kFileText, "File");
    putString(kEditText, "Edit");
    putString(kNewText, "New.");
    ListMenu sub;
    sub.entries = {{41, kNewText}, {42, kQuitText}};
    putMenu(kFileMenu, sub.bytes());
    sub.entries = {{51, kNewText}};
    putMenu(kEditMenu, sub.bytes());
  }
  // File and Edit open submenus, Quit is a command.
  ListMenu bar(uint8_t flags = res::kPlaceTop) {
    ListMenu m;
    m.kind = res::kKindBar;
    m.flags = flags;
    m.entries = {{kFileMenu, kFileText, res::list::kFlagSubmenu},
                 {kEditMenu, kEditText, res::list::kFlagSubmenu},
                 {7, kQuitText}};
    return m;
  }
  CKRFMenuBar* theBar() const { return static_cast<CKRFMenuBar*>(menus()->bottomMenu()); }
};

TEST_F(MenuBarTest, TitlesAcrossTheTop) {
  putMenu(kBar, bar().bytes());
  openForm(kBar);
  CKRFMenuBar* b = theBar();
  EXPECT_EQ(b->bounds().x, 0);
  EXPECT_EQ(b->bounds().y, 0);
  EXPECT_EQ(b->bounds().width, krftest::kScreenWidth);
  EXPECT_EQ(b->bounds().height, kBarHeight);
  EXPECT_EQ(b->visibleCount(), 3);
  EXPECT_EQ(b->titleWidth(0), kTitle);
  EXPECT_EQ(b->titleAt(-5), 0);
  EXPECT_EQ(b->titleAt(kTitle), 1);
  EXPECT_EQ(b->titleAt(3 * kTitle), CKRFMenuBar::kNone);
}

TEST_F(MenuBarTest, BarAtTheBottomStaysThereAndOpensUpward) {
  putMenu(kBar, bar(res::kPlaceBottom).bytes());
  openForm(kBar);
  CKRFMenuBar* b = theBar();
  EXPECT_EQ(b->bounds().y, krftest::kScreenHeight - kBarHeight);
  key(krf_menu_key::kMenu);
  CKRFMenu* sub = top();
  ASSERT_NE(sub, b);
  EXPECT_EQ(sub->bounds().y + sub->bounds().height, b->bounds().y);
  EXPECT_EQ(sub->bounds().x, 0);
}

TEST_F(MenuBarTest, OpeningNeverCarriesOutACommandTitle) {
  ListMenu m = bar();
  std::swap(m.entries[0], m.entries[2]);  // Quit first
  putMenu(kBar, m.bytes());
  openForm(kBar);
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);
  EXPECT_TRUE(menuForm->commands().empty());
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_EQ(theBar()->selected(), 0);
  EXPECT_TRUE(menus()->isMenuOpen());
  // Enter carries it out.
  EXPECT_EQ(key(krf_menu_key::kEnter), 1);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 320 7"});
  EXPECT_FALSE(menus()->isMenuOpen());
}

TEST_F(MenuBarTest, OpeningShowsTheFirstTitlesSubmenuBelowIt) {
  putMenu(kBar, bar().bytes());
  openForm(kBar);
  key(krf_menu_key::kMenu);
  ASSERT_EQ(menus()->menuCount(), 2);
  CKRFMenu* sub = top();
  EXPECT_EQ(sub->id(), kFileMenu);
  EXPECT_EQ(sub->bounds().x, 0);
  EXPECT_EQ(sub->bounds().y, kBarHeight);
  EXPECT_EQ(menuForm->events, (std::vector<std::string>{"open 321", "open 321"}));
}

TEST_F(MenuBarTest, ArrowsMoveAlongTheBarThroughItsPopups) {
  putMenu(kBar, bar().bytes());
  openForm(kBar);
  key(krf_menu_key::kMenu);
  // Right in the File popup (no submenu there): the popup closes and the
  // bar opens Edit's.
  EXPECT_EQ(key(krf_menu_key::kRight), 1);
  EXPECT_EQ(menus()->menuCount(), 2);
  EXPECT_EQ(top()->id(), kEditMenu);
  EXPECT_EQ(top()->bounds().x, kTitle);
  EXPECT_EQ(theBar()->selected(), 1);
  // Left goes back to File.
  key(krf_menu_key::kLeft);
  EXPECT_EQ(top()->id(), kFileMenu);
  // Inside a popup the keys move its selection; Enter chooses.
  key(krf_menu_key::kDown);
  key(krf_menu_key::kEnter);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 321 42"});
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
}

TEST_F(MenuBarTest, SlidingThePenShowsEachTitlesSubmenuInTurn) {
  putMenu(kBar, bar().bytes());
  openForm(kBar);
  key(krf_menu_key::kMenu);
  const int y = kBarHeight / 2;
  ASSERT_EQ(menus()->menuCount(), 2);
  CKRFMenu* file = top();
  EXPECT_EQ(file->id(), kFileMenu);
  // On File's own title its popup stays.
  pen(kKRFPenDown, 5, y);
  pen(kKRFPenMove, 10, y);
  EXPECT_EQ(top(), file);
  pen(kKRFPenMove, kTitle + 5, y);
  EXPECT_EQ(menus()->menuCount(), 2);
  EXPECT_EQ(top()->id(), kEditMenu);
  // Over the command title only the selection moves: no command yet.
  pen(kKRFPenMove, 2 * kTitle + 5, y);
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_EQ(theBar()->selected(), 2);
  EXPECT_TRUE(menuForm->commands().empty());
  EXPECT_EQ(pen(kKRFPenUp, 2 * kTitle + 5, y), 1);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 320 7"});
  EXPECT_FALSE(menus()->isMenuOpen());
}

TEST_F(MenuBarTest, TapOnATitleLeavesItsPopupOpenAndTapBelowChooses) {
  putMenu(kBar, bar().bytes());
  openForm(kBar);
  key(krf_menu_key::kMenu);
  tap(kTitle + 5, 2);
  ASSERT_EQ(menus()->menuCount(), 2);
  CKRFMenu* edit = top();
  EXPECT_EQ(edit->id(), kEditMenu);
  EXPECT_TRUE(menuForm->pens.empty());
  tap(edit->bounds().x + 2, edit->bounds().y + 2);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 322 51"});
}

TEST_F(MenuBarTest, HiddenAndDisabledTitles) {
  ListMenu m = bar();
  m.entries[0].flags |= res::list::kFlagHidden;
  m.entries[1].flags |= res::list::kFlagDisabled;
  putMenu(kBar, m.bytes());
  openForm(kBar);
  CKRFMenuBar* b = theBar();
  EXPECT_EQ(b->visibleCount(), 2);
  // Edit keeps its place but is passed over: Quit is selected.
  key(krf_menu_key::kMenu);
  EXPECT_EQ(b->selected(), 1);
  tap(5, 2);  // on Edit
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_TRUE(menuForm->commands().empty());
  // Disabling at run time takes only the high byte.
  menus()->setItemFlags(7, 0x01FF);
  EXPECT_EQ(b->visibleCount(), 2);
  key(krf_menu_key::kEnter);
  EXPECT_TRUE(menuForm->commands().empty());
}

TEST_F(MenuBarTest, FrameCutsTheBarToWholeEdges) {
  ListMenu m = bar();
  m.withFrame();
  putMenu(kBar, m.bytes());
  openForm(kBar);
  CKRFMenuBar* b = theBar();
  const int inner = (krftest::kScreenWidth - 6) / widthOf(kFrameT) * widthOf(kFrameT);
  EXPECT_EQ(b->bounds().width, inner + 6);
  EXPECT_EQ(b->innerRect().x, widthOf(kFrameTL));
  EXPECT_EQ(b->innerRect().height % heightOf(kFrameL), 0);
  EXPECT_GE(b->innerRect().height, kBarHeight);
  key(krf_menu_key::kMenu);
  drawMenus();
  EXPECT_GT(count(b->bounds(), colourOf(kFrameT)), 0);
}

}  // namespace
}  // namespace menutest
