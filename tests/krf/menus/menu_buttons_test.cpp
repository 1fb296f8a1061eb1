// The always-shown menus: the button bar's slots, highlight, submenus and
// disabled items, and the quick menu's soft keys.
#include <gtest/gtest.h>

#include "krf/menus/krf_menu_bar_quick.h"
#include "krf/menus/krf_menu_quick.h"
#include "tests/krf/menus/menu_fixture.h"

namespace menutest {
namespace {

// Opens a form whose menu is a button bar or a pair of soft keys, drives it with pen and key
// events, and checks the results. Both fixtures work the same way: SetUp stores the strings and a
// one-entry submenu, then an open helper stores the menu under test before opening the form that
// names it. Expected positions are worked out from the fixture's artwork and font sizes, and
// pixels are read back after drawMenus. Chosen items are read from the form's log as "cmd", menu
// id, item id.
constexpr uint16_t kBar = 330, kSub = 331;
constexpr uint16_t k30 = 110, k150 = 111, k100 = 112, kOk = 113;
constexpr int kBarY = krftest::kScreenHeight - 24;  // the background's height

class ButtonBarTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before more is set up.
    if (HasFatalFailure()) return;
    putString(k30, "ABCDEF");                          // 30 pixels
    putString(k150, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");  // 150
    putString(k100, "ABCDEFGHIJKLMNOPQRST");            // 100
    putString(kOk, "Ok");
    ListMenu sub;
    sub.entries = {{61, kOk}};
    putMenu(kSub, sub.bytes());
  }
  CKRFMenuBarQuick* openBar(const ButtonBar& b) {
    putMenu(kBar, b.bytes());
    openForm(kBar);
    // The cast is unchecked; it relies on ButtonBar::bytes writing the button-bar kind.
    return static_cast<CKRFMenuBarQuick*>(menus()->bottomMenu());
  }
  std::vector<int> slots(const CKRFMenuBarQuick* bar) const {
    std::vector<int> s;
    for (int n = 0; n < bar->visibleCount(); ++n) s.push_back(bar->slotWidth(n));
    return s;
  }
};

// An even share of the 240 pixels is 60 for four items. The 150-pixel text exceeds it and keeps
// its own width, and the other three split the remaining 90 into 30 each. With three 100-pixel
// items the share is 80, so all keep 100 and the slots add up to 300, past the screen's end.
TEST_F(ButtonBarTest, SlotsShareWhatTheWideItemsLeave) {
  struct Case {
    const char* name;
    std::vector<uint16_t> texts;
    std::vector<int> slots;
  } cases[] = {
      {"one wide item", {k30, k30, k30, k150}, {30, 30, 30, 150}},
      {"all narrow", {k30, k30}, {120, 120}},
      {"every item wider than its share", {k100, k100, k100}, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonBar b;
    for (size_t i = 0; i < c.texts.size(); ++i) b.items.push_back({uint16_t(i + 1), c.texts[i]});
    // Each case needs a form that has not been opened yet, since openBar opens menuForm.
    menuForm = std::make_unique<MenuForm>(app.get());
    CKRFMenuBarQuick* bar = openBar(b);
    EXPECT_EQ(slots(bar), c.slots);
    EXPECT_EQ(bar->bounds().y, kBarY);
    EXPECT_EQ(bar->bounds().height, 24);
  }
}

TEST_F(ButtonBarTest, TapChoosesTheSlotsItemEvenPastTheBarsEnd) {
  ButtonBar b;
  b.items = {{1, k100}, {2, k100}, {3, k100}};
  CKRFMenuBarQuick* bar = openBar(b);
  EXPECT_EQ(bar->slotAt(230), 2);
  // The third slot starts at 200, so its rectangle is cut to the 40 pixels still on screen
  // although slotWidth stays 100.
  EXPECT_EQ(bar->slotRect(2).width, krftest::kScreenWidth - 200);
  EXPECT_EQ(tap(230, kBarY + 5), 1);
  // Released away from the pressed item: nothing.
  pen(kKRFPenDown, 10, kBarY + 5);
  pen(kKRFPenMove, 10, 100);
  pen(kKRFPenUp, 10, 100);
  // Still the one command from the tap, so the second press added nothing.
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 330 3"});
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
}

TEST_F(ButtonBarTest, HighlightAndSubmenuSitOnTheSlotsOwnPlace) {
  ButtonBar b;
  b.items = {{1, k30}, {2, k30}, {3, k30}, {kSub, k150, res::buttons::kFlagSubmenu}};
  CKRFMenuBarQuick* bar = openBar(b);
  // x = 150 lies in the wide slot, 90 to 239; with even slots of 60 it would fall on item 2
  // instead.
  pen(kKRFPenDown, 150, kBarY + 5);
  ASSERT_EQ(bar->selectedIndex(), 3);
  drawMenus();
  // Centred in the slot from 90 to 240, not at three average slots (60).
  const int hx = 90 + (150 - widthOf(kHighlight)) / 2, hy = kBarY + (24 - heightOf(kHighlight)) / 2;
  EXPECT_EQ(pixel(hx + 1, hy + 1), colourOf(kHighlight));
  EXPECT_EQ(pixel(hx + widthOf(kHighlight) - 1, hy + heightOf(kHighlight) - 1), colourOf(kHighlight));
  const int wrongX = 60 * 3 + (60 - widthOf(kHighlight)) / 2;
  // wrongX is 204, so the sample at 210 is clear of the real highlight, which covers 159 to 170.
  EXPECT_NE(pixel(wrongX + 6, hy + 1), colourOf(kHighlight));
  pen(kKRFPenUp, 150, kBarY + 5);
  ASSERT_EQ(menus()->menuCount(), 2);
  const KRRect sub = top()->bounds();
  EXPECT_EQ(sub.x, 90);
  EXPECT_EQ(sub.y + sub.height, kBarY);
  EXPECT_TRUE(menus()->isMenuOpen());
  // An open submenu makes the form inactive; the bar by itself leaves the count at 0.
  EXPECT_EQ(menuForm->inactiveCount(), 1);
}

TEST_F(ButtonBarTest, DisabledItemKeepsItsSlotAndIgnoresTaps) {
  ButtonBar b;
  b.items = {{1, k30}, {2, k30}};
  CKRFMenuBarQuick* bar = openBar(b);
  // Only the high byte changes: the item stays an image item.
  menus()->setItemFlags(2, 0x01FE);
  EXPECT_EQ(bar->item(1)->flags, res::buttons::kFlagImage | res::buttons::kFlagDisabled);
  EXPECT_EQ(slots(bar), (std::vector<int>{120, 120}));
  tap(200, kBarY + 5);
  EXPECT_TRUE(menuForm->commands().empty());
  // The same kind of tap on the enabled neighbour does send a command, so the silence above comes
  // from the disabled flag.
  tap(20, kBarY + 5);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 330 1"});
}

TEST_F(ButtonBarTest, ButtonsSitAtTheBarsEndsAndBarTakesNoKeys) {
  ButtonBar b;
  b.items = {{1, k30, 0}, {2, k30, 0}};  // buttons
  CKRFMenuBarQuick* bar = openBar(b);
  // Five middle tiles cover the text, with the two caps.
  const int w = 5 * widthOf(kButtonMiddle) + widthOf(kButtonLeft) + widthOf(kButtonRight);
  EXPECT_EQ(bar->item(0)->width, w);
  drawMenus();
  const int margin = krftest::kScreenWidth / 80, y = kBarY + (24 - heightOf(kButtonLeft)) / 2;
  EXPECT_EQ(pixel(margin, y + 1), colourOf(kButtonLeft));
  EXPECT_EQ(pixel(krftest::kScreenWidth - margin - 1, y + 1), colourOf(kButtonRight));
  // The second button's left cap, at 240 - 3 - 38 = 199.
  EXPECT_EQ(pixel(krftest::kScreenWidth - margin - w, y + 1), colourOf(kButtonLeft));
  // 2 is the answer of MenuForm's own key handler, so the key got past the bar; a key the menu
  // takes answers 1.
  EXPECT_EQ(key(krf_menu_key::kEnter), 2);
}

class QuickMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (HasFatalFailure()) return;
    putString(kOk, "Ok");
    ListMenu sub;
    sub.entries = {{61, kOk}};
    putMenu(kSub, sub.bytes());
  }
  // Two soft keys with commands 71 on the left and 72 on the right, so a logged command tells
  // which was chosen.
  QuickMenu keys(uint8_t flags = 0) {
    QuickMenu q;
    q.flags = flags;
    q.keys[0].text = kOk;
    q.keys[0].command = 71;
    q.keys[1].text = kOk;
    q.keys[1].command = 72;
    return q;
  }
  CKRFMenuQuick* openQuick(const QuickMenu& q) {
    putMenu(kBar, q.bytes());
    openForm(kBar);
    return static_cast<CKRFMenuQuick*>(menus()->bottomMenu());
  }
};

TEST_F(QuickMenuTest, KeysInTheBottomOrTopCorners) {
  struct Case {
    uint8_t flags;
    int y;
  } cases[] = {{0, krftest::kScreenHeight - 20}, {res::kQuickAtTop, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    menuForm = std::make_unique<MenuForm>(app.get());
    CKRFMenuQuick* q = openQuick(keys(c.flags));
    EXPECT_EQ(q->key(0).x, 0);
    // The key image is 40 wide, which puts the right key at 200.
    EXPECT_EQ(q->key(1).x, krftest::kScreenWidth - 40);
    EXPECT_EQ(q->key(0).y, c.y);
    EXPECT_EQ(q->bounds().y, c.y);
    EXPECT_EQ(q->bounds().height, 20);
    drawMenus();
    EXPECT_EQ(pixel(1, c.y + 1), colourOf(kKey));
    EXPECT_EQ(pixel(krftest::kScreenWidth - 2, c.y + 1), colourOf(kKey));
  }
}

TEST_F(QuickMenuTest, ReleasingInsideTheKeyChoosesIt) {
  CKRFMenuQuick* q = openQuick(keys());
  const int y = krftest::kScreenHeight - 10;
  pen(kKRFPenDown, 5, y);
  EXPECT_TRUE(q->key(0).pressed);
  drawMenus();
  EXPECT_EQ(pixel(1, y), colourOf(kKeyPressed));
  // x = 100 lies between the keys, which cover 0 to 39 and 200 to 239.
  pen(kKRFPenMove, 100, y);
  pen(kKRFPenUp, 100, y);  // outside: nothing
  EXPECT_TRUE(menuForm->commands().empty());
  // The form sees none of these pens, even those outside the keys.
  EXPECT_TRUE(menuForm->pens.empty());
  tap(235, y);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 330 72"});
}

TEST_F(QuickMenuTest, SubmenuOfTheRightKeyHangsFromTheCorner) {
  QuickMenu q = keys(res::kQuickSubmenusUp);
  // With the submenu flag set, the key's command field holds the id of the menu to open.
  q.keys[1].command = kSub;
  q.keys[1].flags = res::quick::kFlagSubmenu;
  openQuick(q);
  EXPECT_EQ(key(krf_menu_key::kF2), 1);
  ASSERT_EQ(menus()->menuCount(), 2);
  const KRRect sub = top()->bounds();
  EXPECT_EQ(sub.x + sub.width, krftest::kScreenWidth);
  EXPECT_EQ(sub.y + sub.height, krftest::kScreenHeight - 20);
  EXPECT_TRUE(menus()->isMenuOpen());
  // Its item's command closes it; the soft keys stay.
  key(krf_menu_key::kEnter);
  // The command carries the submenu's id, 331, not the quick menu's 330.
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 331 61"});
  EXPECT_FALSE(menus()->isMenuOpen());
  // isMenuOpen is false while the bottom menu is open: the always-shown keys do not count as an
  // open menu.
  EXPECT_TRUE(menus()->bottomMenu()->isOpen());
}

TEST_F(QuickMenuTest, KeyWithoutTextOrCommandIsAbsent) {
  QuickMenu q = keys();
  // The command stays 71; the missing text alone removes the key.
  q.keys[0].text = kNone;
  openQuick(q);
  EXPECT_EQ(key(krf_menu_key::kF1), 1);  // swallowed
  tap(5, krftest::kScreenHeight - 10);
  EXPECT_TRUE(menuForm->commands().empty());
  drawMenus();
  // 0 is the black that drawMenus fills the screen with, so no key image was drawn here.
  EXPECT_EQ(pixel(1, krftest::kScreenHeight - 10), 0);
}

}  // namespace
}  // namespace menutest
