// The menu handler: loading each kind and refusing damaged resources, the
// menu key, the form's activation while a menu is open, the pen going from
// the top menu down, deferred removal and the form's side of its menus.
#include <gtest/gtest.h>

#include "krf/menus/krf_menu_bar.h"
#include "krf/menus/krf_menu_popup.h"
#include "tests/krf/menus/menu_fixture.h"

namespace menutest {
namespace {

constexpr uint16_t kMain = 300, kSub = 301, kOther = 302;

class MenuHandlerTest : public MenuTest {
 protected:
  // A popup of three commands 1, 2, 3 (or with a submenu at its second).
  ListMenu popup(uint8_t kind = res::kKindPopup) {
    ListMenu m;
    m.kind = kind;
    m.entries = {{1, kOpenText}, {2, kSaveText}, {3, kQuitText}};
    return m;
  }
  QuickMenu quick() {
    QuickMenu q;
    q.keys[0].text = kOpenText;
    q.keys[0].command = 11;
    q.keys[1].text = kQuitText;
    q.keys[1].command = 12;
    return q;
  }
};

TEST_F(MenuHandlerTest, EachKindLoadsAsTheFormsOwnMenu) {
  ButtonBar bar;
  bar.items = {{21, kOpenText}};
  ListMenu list = popup();
  struct Case {
    const char* name;
    uint8_t kind;
    Bytes data;
    bool shown;  // open as loaded: the always-visible kinds
  } cases[] = {
      {"quick", res::kKindQuick, quick().bytes(), true},
      {"bar", res::kKindBar, popup(res::kKindBar).bytes(), false},
      {"popup", res::kKindPopup, list.bytes(), false},
      {"button bar", res::kKindButtonBar, bar.bytes(), true},
      {"full screen", res::kKindFullScreen, popup(res::kKindFullScreen).bytes(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putMenu(kMain, c.data);
    menuForm = std::make_unique<MenuForm>(app.get());
    openForm(kMain);
    ASSERT_NE(menus(), nullptr);
    EXPECT_EQ(menus()->getMenuId(), kMain);
    EXPECT_EQ(menus()->menuCount(), 1);
    EXPECT_EQ(top()->getKind(), c.kind);
    EXPECT_EQ(top()->isOpen(), c.shown);
    EXPECT_FALSE(menus()->isMenuOpen());
    EXPECT_EQ(menuForm->inactiveCount(), 0);
  }
}

TEST_F(MenuHandlerTest, DamagedResourcesFailWithoutAMenu) {
  ListMenu shortList = popup();
  shortList.countDelta = 1;  // the count says four items, three follow
  ButtonBar shortBar;
  shortBar.items = {{1, kOpenText}, {2, kSaveText}};
  shortBar.countDelta = 2;
  Bytes header = popup().bytes();
  header.resize(res::list::kItems - 1);
  Bytes quickShort = quick().bytes();
  quickShort.resize(res::quick::kSize - 1);
  Bytes kind5 = popup().bytes();
  kind5[res::kKind] = 5;
  struct Case {
    const char* name;
    bool present;
    Bytes data;
    KRStatus status;
  } cases[] = {
      {"missing", false, {}, kKRErrMissingService},
      {"kind byte alone", true, {res::kKindPopup}, kKRErrSizeMismatch},
      {"kind above 4", true, kind5, kKRErrNoMemory},
      {"list shorter than its count", true, shortList.bytes(), kKRErrSizeMismatch},
      {"list header cut", true, header, kKRErrSizeMismatch},
      {"bar shorter than its count", true, shortBar.bytes(), kKRErrSizeMismatch},
      {"quick menu cut", true, quickShort, kKRErrSizeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.present) putMenu(kOther, c.data);
    CKRFMenuHandler h(menuForm.get());
    EXPECT_EQ(h.setMenu(kOther), c.status);
    EXPECT_EQ(h.getMenuId(), kNone);
    EXPECT_EQ(h.menuCount(), 0);
    EXPECT_EQ(h.handleKey(krf_menu_key::kMenu, 0, true), 1);  // nothing to open, no crash
    source->put(res::kType, kOther, {});
  }
}

TEST_F(MenuHandlerTest, WithoutAFormTheMenuIsMadeButTheFailureReported) {
  putMenu(kMain, popup().bytes());
  CKRFMenuHandler h(app.get());
  EXPECT_EQ(h.setMenu(kMain), kKRErrMissingService);
  EXPECT_EQ(h.getMenuId(), kMain);
  EXPECT_EQ(app->reports, std::vector<std::string>{".\\krf_menu_handler:107:-50"});
  h.toggleMenu();
  EXPECT_TRUE(h.isMenuOpen());
}

TEST_F(MenuHandlerTest, SetMenuWithoutResourceRemovesTheOldMenu) {
  putMenu(kMain, popup().bytes());
  CKRFMenuHandler h(menuForm.get());
  ASSERT_EQ(h.setMenu(kMain), 0);
  EXPECT_EQ(h.setMenu(kOther), kKRErrMissingService);
  EXPECT_EQ(h.getMenuId(), kNone);
  EXPECT_EQ(h.menuCount(), 0);
}

TEST_F(MenuHandlerTest, MenuKeyOpensAndClosesAndTheFormIsInactiveMeanwhile) {
  putMenu(kMain, popup().bytes());
  openForm(kMain);
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);
  EXPECT_TRUE(top()->isOpen());
  EXPECT_TRUE(menus()->isMenuOpen());
  EXPECT_FALSE(menuForm->isInteractive());
  EXPECT_EQ(menuForm->inactiveCount(), 1);
  EXPECT_EQ(menuForm->events, std::vector<std::string>{"open 300"});
  // F2 as well as the menu key closes it again; the form is active.
  EXPECT_EQ(key(krf_menu_key::kF2), 1);
  EXPECT_FALSE(top()->isOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  EXPECT_EQ(menuForm->log, (std::vector<std::string>{"form 3 65535", "form 2 65535"}));
  EXPECT_TRUE(menuForm->keys.empty());
}

TEST_F(MenuHandlerTest, KeysOfAClosedMenuGoToTheForm) {
  putMenu(kMain, popup().bytes());
  openForm(kMain);
  EXPECT_EQ(key(krf_menu_key::kDown), 2);
  EXPECT_EQ(menuForm->keys, std::vector<uint16_t>{krf_menu_key::kDown});
  // F1 with no menu to take it is swallowed; the menus see it as pressed.
  EXPECT_EQ(key(krf_menu_key::kF1), 1);
  CKRFMenuHandler* h = menus();
  EXPECT_EQ(h->handleKey(krf_menu_key::kF1, 0, false), 2);
}

TEST_F(MenuHandlerTest, CommandGoesToTheFormAndClosesTheMenus) {
  putMenu(kMain, popup().bytes());
  openForm(kMain);
  key(krf_menu_key::kMenu);
  key(krf_menu_key::kDown);
  EXPECT_EQ(key(krf_menu_key::kEnter), 1);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 300 2"});
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
}

TEST_F(MenuHandlerTest, MenusRemovedDuringTheirOwnCommandGoAfterTheCall) {
  ListMenu main = popup();
  main.entries[1].flags = res::list::kFlagSubmenu;
  main.entries[1].id = kSub;
  putMenu(kMain, main.bytes());
  putMenu(kSub, popup().bytes());
  openForm(kMain);
  key(krf_menu_key::kMenu);
  key(krf_menu_key::kDown);
  key(krf_menu_key::kEnter);  // opens the submenu
  ASSERT_EQ(menus()->menuCount(), 2);
  menuForm->onCommand = [this](KRFMenuCommandEvent* e) {
    if (e->kind == kKRFMenuCommand) menuForm->removeMenus();
  };
  // The submenu's command removes every menu while the submenu is running.
  EXPECT_EQ(key(krf_menu_key::kEnter), 1);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 301 1"});
  EXPECT_EQ(menus()->menuCount(), 0);
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  // Keys and pens meanwhile find no menu.
  EXPECT_EQ(key(krf_menu_key::kEnter), 2);
  tap(10, 10);
  // The next frame deletes them and, the form's id unchanged, builds the
  // menu again, closed.
  menuForm->onCommand = nullptr;
  frame();
  EXPECT_EQ(menus()->getMenuId(), kMain);
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_FALSE(menus()->isMenuOpen());
}

TEST_F(MenuHandlerTest, TapOutsideClosesTheMenusFromTheTopAndIsNotPassedOn) {
  ListMenu main = popup();
  main.flags = res::kPlaceTop | res::kPlaceLeft;
  main.entries[0].flags = res::list::kFlagSubmenu;
  main.entries[0].id = kSub;
  putMenu(kMain, main.bytes());
  putMenu(kSub, popup().bytes());
  openForm(kMain);
  key(krf_menu_key::kMenu);
  key(krf_menu_key::kEnter);
  ASSERT_EQ(menus()->menuCount(), 2);
  CKRFMenu* lower = menus()->bottomMenu();
  CKRFMenu* upper = top();
  // A tap on the lower menu's first row closes the menu above it, and the
  // lower menu takes the tap: it opens its submenu afresh.
  const KRRect lb = lower->bounds();
  ASSERT_LT(lb.x + 2, upper->bounds().x);
  EXPECT_EQ(tap(lb.x + 2, lb.y + 2), 1);
  EXPECT_EQ(menus()->menuCount(), 2);
  EXPECT_TRUE(upper->isMarked());
  EXPECT_NE(top(), upper);
  EXPECT_TRUE(lower->isOpen());
  // A tap outside both: both close, the form is active again and never saw
  // the pen.
  EXPECT_EQ(tap(230, 310), 1);
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_FALSE(lower->isOpen());
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  EXPECT_TRUE(menuForm->pens.empty());
  // With every menu closed the form has the pen.
  tap(menuForm->contentRect.x + 1, menuForm->contentRect.y + 1);
  EXPECT_EQ(menuForm->pens, (std::vector<uint32_t>{kKRFPenDown, kKRFPenUp}));
}

TEST_F(MenuHandlerTest, MissingSubmenuLeavesTheMenuAsItIs) {
  ListMenu main = popup();
  main.entries[0].flags = res::list::kFlagSubmenu;
  main.entries[0].id = 999;  // no such qMNU
  putMenu(kMain, main.bytes());
  openForm(kMain);
  key(krf_menu_key::kMenu);
  EXPECT_EQ(key(krf_menu_key::kEnter), 1);
  EXPECT_EQ(menus()->menuCount(), 1);
  EXPECT_TRUE(top()->isOpen());
  EXPECT_TRUE(menuForm->commands().empty());
}

TEST_F(MenuHandlerTest, CycleOfMenuBarsStopsAtTheStacksLimit) {
  // Bar A's first title opens bar B, whose first title opens bar A.
  ListMenu a = popup(res::kKindBar), b = popup(res::kKindBar);
  a.flags = b.flags = res::kPlaceTop;
  a.entries[0] = {kSub, kOpenText, res::list::kFlagSubmenu};
  b.entries[0] = {kMain, kSaveText, res::list::kFlagSubmenu};
  putMenu(kMain, a.bytes());
  putMenu(kSub, b.bytes());
  openForm(kMain);
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);
  EXPECT_EQ(menus()->menuCount(), CKRFMenuHandler::kMaxMenus);
  EXPECT_TRUE(menuForm->commands().empty());
  // One menu key closes them all.
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  frame();
  EXPECT_EQ(menus()->menuCount(), 1);
}

TEST_F(MenuHandlerTest, QuickMenuTakesItsKeysYetNeverCountsAsOpen) {
  putMenu(kMain, quick().bytes());
  openForm(kMain);
  EXPECT_EQ(key(krf_menu_key::kF1), 1);
  EXPECT_EQ(key(krf_menu_key::kF2), 1);
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);  // the right soft key as well
  EXPECT_EQ(menuForm->commands(), (std::vector<std::string>{"cmd 300 11", "cmd 300 12", "cmd 300 12"}));
  EXPECT_FALSE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  EXPECT_TRUE(menuForm->isInteractive());
  // A tap away from the keys reaches the form.
  tap(menuForm->contentRect.x + 1, menuForm->contentRect.y + 1);
  EXPECT_EQ(menuForm->pens, (std::vector<uint32_t>{kKRFPenDown, kKRFPenUp}));
}

// A typed character shares its code with a key ("p" 112 is F1's, "q" 113
// F2's, "(" 40 Down's, "\u0105" 261 the menu key's) but is never one: it
// passes the menus by and reaches the form as the character.
TEST_F(MenuHandlerTest, TypedCharactersAreNeverMenuKeys) {
  const uint16_t typed[] = {krf_menu_key::kF1, krf_menu_key::kF2, krf_menu_key::kMenu, krf_menu_key::kDown,
                            krf_menu_key::kEnter};
  // The soft keys of a quick menu.
  putMenu(kMain, quick().bytes());
  openForm(kMain);
  for (uint16_t c : typed) EXPECT_EQ(menuForm->handleKey(c, 0, 0), 2) << c;
  EXPECT_TRUE(menuForm->commands().empty());
  EXPECT_EQ(menuForm->keys, std::vector<uint16_t>(std::begin(typed), std::end(typed)));
  // An open popup: the typed characters neither move nor choose nor close.
  putMenu(kOther, popup().bytes());
  menuForm->setMenuId(kOther);
  frame();
  key(krf_menu_key::kMenu);
  ASSERT_TRUE(menus()->isMenuOpen());
  menuForm->events.clear();
  for (uint16_t c : typed) menuForm->handleKey(c, 0, 0);
  EXPECT_TRUE(menus()->isMenuOpen());
  EXPECT_TRUE(menuForm->commands().empty());
  // Without a menu a typed 261 is a character too.
  menuForm->setMenuId(kNone);
  frame();
  menuForm->keys.clear();
  EXPECT_EQ(menuForm->handleKey(krf_menu_key::kMenu, 0, 0), 2);
  EXPECT_EQ(menuForm->keys, std::vector<uint16_t>{krf_menu_key::kMenu});
}

TEST_F(MenuHandlerTest, FormRebuildsItsMenuWhenTheIdChangesAndKeepsItOpen) {
  putMenu(kMain, popup().bytes());
  putMenu(kOther, popup().bytes());
  openForm(kMain);
  key(krf_menu_key::kMenu);
  menuForm->setMenuId(kOther);
  frame();
  EXPECT_EQ(menus()->getMenuId(), kOther);
  EXPECT_TRUE(top()->isOpen());
  EXPECT_TRUE(menus()->isMenuOpen());
  EXPECT_EQ(menuForm->inactiveCount(), 1);  // still once, not twice
  // No menu at all: the handler goes and the form is active.
  menuForm->setMenuId(kNone);
  frame();
  EXPECT_EQ(menus(), nullptr);
  EXPECT_EQ(menuForm->inactiveCount(), 0);
  EXPECT_EQ(key(krf_menu_key::kMenu), 1);  // consumed without a handler
}

TEST_F(MenuHandlerTest, SavedStateCarriesTheMenuId) {
  putMenu(kMain, popup().bytes());
  openForm(kMain);
  std::vector<uint8_t> buffer(menuForm->getSerialisedSize() + 16, 0);
  KRStream out = KRStream::writeMemory(buffer.data(), uint16_t(buffer.size()), 4);
  ASSERT_EQ(menuForm->saveState(&out, nullptr), 0);
  MenuForm restored(app.get());
  ASSERT_EQ(restored.open(kFormId, 0), 0);
  KRStream in = KRStream::readMemory(buffer.data(), out.position, 4);
  ASSERT_EQ(restored.restoreState(&in, nullptr), 0);
  EXPECT_EQ(restored.menuId(), kMain);
}

TEST_F(MenuHandlerTest, AnimatedMenusFadeInAndOut) {
  putMenu(kMain, popup().bytes());
  openForm(kMain);
  menus()->setAnimated(true);
  key(krf_menu_key::kMenu);
  EXPECT_EQ(top()->fade(), 255);
  frame(5);  // 20 a tick
  EXPECT_EQ(top()->fade(), 155);
  frame(10);
  EXPECT_EQ(top()->fade(), 0);
  key(krf_menu_key::kMenu);
  frame(5);
  EXPECT_EQ(top()->fade(), 100);
}

}  // namespace
}  // namespace menutest
