// Popup menus: their columns and place on the screen, the side submenus
// open on, the text column giving way at the screen edge, keys and pens
// passing over what cannot be chosen, and the disabled look.
#include <gtest/gtest.h>

#include "krf/menus/krf_menu_popup.h"
#include "tests/krf/menus/menu_fixture.h"

namespace menutest {
namespace {

constexpr uint16_t kMain = 310, kSub = 311;
constexpr uint16_t kLongText = 103;
constexpr int kRow = kLineHeight + kMetricA;

class PopupTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (HasFatalFailure()) return;
    putString(kLongText, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    putForm(kFormId, plainForm(kNone));
    ASSERT_EQ(menuForm->open(kFormId, 0), 0);
    handler = std::make_unique<CKRFMenuHandler>(menuForm.get());
  }
  void TearDown() override {
    handler.reset();
    MenuTest::TearDown();
  }
  ListMenu three() {
    ListMenu m;
    m.entries = {{1, kOpenText}, {2, kSaveText}, {3, kQuitText}};
    return m;
  }
  // The popup opened at (x, y) with the placement flags.
  CKRFMenuPopup* openAt(const ListMenu& m, int x, int y, uint8_t flags) {
    putMenu(kMain, m.bytes());
    if (handler->addMenu(kMain, int16_t(x), int16_t(y), flags) != 0) return nullptr;
    return static_cast<CKRFMenuPopup*>(handler->topMenu());
  }
  std::unique_ptr<CKRFMenuHandler> handler;
};

TEST_F(PopupTest, ColumnsAndSize) {
  ListMenu m = three();
  m.entries[0].flags = res::list::kFlagSubmenu;
  m.entries[1].flags = res::list::kFlagCheck;
  m.entries[1].imageA = kTicked;
  CKRFMenuPopup* p = openAt(m, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  const int arrow = widthOf(kArrowRight) + kMetricB, check = widthOf(kTicked) + kMetricB, text = kWord + kMetricB;
  EXPECT_EQ(p->rowHeight(), kRow);
  EXPECT_EQ(p->textColumnWidth(), text);
  EXPECT_EQ(p->bounds().width, check + text + arrow + 2);
  EXPECT_EQ(p->bounds().height, 3 * kRow);
  // Opening to the right: text one pixel in, arrow and check share a column.
  EXPECT_FALSE(p->submenusLeft());
  EXPECT_EQ(p->textColumnX(), 1);
  EXPECT_EQ(p->arrowColumnX(), 1 + text);
  EXPECT_EQ(p->arrowColumnWidth(), arrow + check);
}

TEST_F(PopupTest, PlacementByAnchorAndFlags) {
  const int w = kWord + kMetricB + 2, h = 3 * kRow;
  struct Case {
    const char* name;
    int x, y;
    uint8_t flags;
    int wantX, wantY;
  } cases[] = {
      {"top left at the anchor", 50, 40, res::kPlaceTop | res::kPlaceLeft, 50, 40},
      {"bottom right at the anchor", 100, 100, res::kPlaceBottom | res::kPlaceRight, 100 - w, 100 - h},
      {"centred", 100, 100, 0, 100 - w / 2, 100 - h / 2},
      {"moved in from the right edge", 235, 10, res::kPlaceTop | res::kPlaceLeft, 240 - w, 10},
      {"moved up from the bottom", 10, 315, res::kPlaceTop | res::kPlaceLeft, 10, 320 - h},
      {"held at the left and top", 5, 5, res::kPlaceBottom | res::kPlaceRight, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler->removeAllMenus();
    CKRFMenuPopup* p = openAt(three(), c.x, c.y, c.flags);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bounds().x, c.wantX);
    EXPECT_EQ(p->bounds().y, c.wantY);
  }
}

TEST_F(PopupTest, OwnMenuPlacedByItsFlagsAndNoFlagsMeansTopLeft) {
  ListMenu m = three();
  m.flags = 0x10;  // none of the low four bits
  putMenu(kMain, m.bytes());
  ASSERT_EQ(handler->setMenu(kMain), 0);
  EXPECT_EQ(handler->topMenu()->bounds().x, 0);
  EXPECT_EQ(handler->topMenu()->bounds().y, 0);
  m.flags = res::kPlaceBottom | res::kPlaceRight;
  putMenu(kMain, m.bytes());
  ASSERT_EQ(handler->setMenu(kMain), 0);
  const KRRect b = handler->topMenu()->bounds();
  EXPECT_EQ(b.x + b.width, krftest::kScreenWidth);
  EXPECT_EQ(b.y + b.height, krftest::kScreenHeight);
}

TEST_F(PopupTest, NearTheRightEdgeSubmenusOpenToTheLeft) {
  ListMenu m = three();
  m.entries[0] = {kSub, kOpenText, res::list::kFlagSubmenu};
  putMenu(kSub, three().bytes());
  CKRFMenuPopup* p = openAt(m, 230, 20, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->submenusLeft());
  // The arrow column at the inner left shows the left-pointing arrow.
  EXPECT_EQ(p->arrowColumnX(), 0);
  EXPECT_EQ(p->textColumnX(), p->arrowColumnWidth() + 1);
  drawMenus(handler.get());
  const KRRect arrowColumn{p->bounds().x, p->bounds().y, int16_t(p->arrowColumnWidth()), int16_t(kRow)};
  EXPECT_GT(count(arrowColumn, colourOf(kArrowLeft)), 0);
  EXPECT_EQ(count(p->bounds(), colourOf(kArrowRight)), 0);
  // The submenu's right edge is at the popup's left, its top at the row's.
  EXPECT_EQ(p->carryOut(0, true), 1);
  CKRFMenu* sub = handler->topMenu();
  ASSERT_NE(sub, p);
  EXPECT_EQ(sub->bounds().x + sub->bounds().width, p->bounds().x);
  EXPECT_EQ(sub->bounds().y, p->bounds().y);
}

TEST_F(PopupTest, NearTheLeftEdgeSubmenusOpenToTheRight) {
  ListMenu m = three();
  m.entries[2] = {kSub, kOpenText, res::list::kFlagSubmenu};
  putMenu(kSub, three().bytes());
  CKRFMenuPopup* p = openAt(m, 0, 250, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->submenusLeft());
  drawMenus(handler.get());
  EXPECT_GT(count(p->bounds(), colourOf(kArrowRight)), 0);
  EXPECT_EQ(count(p->bounds(), colourOf(kArrowLeft)), 0);
  // In the lower half of the screen the submenu's bottom meets the row's.
  p->carryOut(2, true);
  CKRFMenu* sub = handler->topMenu();
  EXPECT_EQ(sub->bounds().x, p->bounds().x + p->bounds().width);
  EXPECT_EQ(sub->bounds().y + sub->bounds().height, p->bounds().y + 3 * kRow);
}

TEST_F(PopupTest, TextColumnGivesWayAtTheScreenEdgeAndNeverBelowNothing) {
  ListMenu wide = three();
  wide.entries[0].text = kLongText;
  CKRFMenuPopup* p = openAt(wide, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->bounds().x, 0);
  EXPECT_EQ(p->bounds().width, krftest::kScreenWidth);
  EXPECT_EQ(p->textColumnWidth(), krftest::kScreenWidth - 2);
  // A check column wider than the screen: the text column gives all it has.
  handler->removeAllMenus();
  ListMenu checks = three();
  checks.entries[1] = {2, kSaveText, res::list::kFlagCheck, kWideImage, kWideImage};
  p = openAt(checks, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->textColumnWidth(), 0);
  EXPECT_EQ(p->bounds().width, widthOf(kWideImage) + kMetricB + 2);
  drawMenus(handler.get());  // nothing drawn into a negative width
}

TEST_F(PopupTest, KeysPassOverHiddenDisabledAndImageItems) {
  ListMenu m;
  m.entries = {{1, kItemImage, res::list::kFlagImage},
               {2, kOpenText},
               {3, kSaveText, res::list::kFlagDisabled},
               {4, kQuitText, res::list::kFlagHidden},
               {5, kQuitText}};
  CKRFMenuPopup* p = openAt(m, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->visibleCount(), 4);
  struct Step {
    uint16_t key;
    int selected;  // visible index afterwards
  } steps[] = {{0, 1}, {krf_menu_key::kDown, 3}, {krf_menu_key::kDown, 1}, {krf_menu_key::kUp, 3}};
  for (const Step& s : steps) {
    if (s.key) {
      EXPECT_EQ(handler->handleKey(s.key, 0, true), 1);
    }
    EXPECT_EQ(p->selected(), s.selected);
  }
  handler->handleKey(krf_menu_key::kEnter, 0, true);
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 310 5"});
}

TEST_F(PopupTest, PenChoosesOnlyRowsThatAreThere) {
  ListMenu m = three();
  m.withFrame();
  m.entries[1].flags = res::list::kFlagDisabled;
  CKRFMenuPopup* p = openAt(m, 20, 20, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  const KRRect inner = p->innerRect();
  // The inner height is raised to whole left edges (5 high): a strip below
  // the last row lies inside the frame but holds no row.
  ASSERT_GT(inner.height, 3 * kRow);
  EXPECT_EQ(p->rowAt(inner.y + 3 * kRow), CKRFMenuPopup::kNone);
  const int below = inner.y + 3 * kRow;
  EXPECT_EQ(handler->handlePen(kKRFPenDown, int16_t(inner.x + 2), int16_t(below)), 1);
  EXPECT_EQ(handler->handlePen(kKRFPenUp, int16_t(inner.x + 2), int16_t(below)), 1);
  // The disabled row neither.
  handler->handlePen(kKRFPenDown, int16_t(inner.x + 2), int16_t(inner.y + kRow + 1));
  handler->handlePen(kKRFPenUp, int16_t(inner.x + 2), int16_t(inner.y + kRow + 1));
  EXPECT_TRUE(menuForm->commands().empty());
  EXPECT_EQ(handler->menuCount(), 1);
  // A tap on the last row chooses it.
  handler->handlePen(kKRFPenDown, int16_t(inner.x + 2), int16_t(inner.y + 2 * kRow + 1));
  handler->handlePen(kKRFPenUp, int16_t(inner.x + 2), int16_t(inner.y + 2 * kRow + 1));
  EXPECT_EQ(menuForm->commands(), std::vector<std::string>{"cmd 310 3"});
}

TEST_F(PopupTest, DisabledItemWearsColourCAndItsFont) {
  ListMenu m = three();
  m.entries[1].flags = res::list::kFlagDisabled;
  CKRFMenuPopup* p = openAt(m, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  drawMenus(handler.get());
  const KRRect first{0, 0, p->bounds().width, int16_t(kRow)};
  const KRRect second{0, int16_t(kRow), p->bounds().width, int16_t(kRow)};
  EXPECT_EQ(count(second, m.colour(2)), second.width * second.height);
  EXPECT_EQ(count(first, m.colour(2)), 0);
  // The first row is the selected one: colour B behind white text.
  EXPECT_GT(count(first, m.colour(1)), 0);
  EXPECT_GT(count(first, kGlyphColour), 0);
}

TEST_F(PopupTest, FrameTilesWithoutSizeDoNotStopTheMenu) {
  ListMenu m = three();
  m.withFrame();
  m.frame[KRFMenuFrame::kTop] = 499;   // not in any sprite set
  m.frame[KRFMenuFrame::kLeft] = 499;
  CKRFMenuPopup* p = openAt(m, 0, 0, res::kPlaceTop | res::kPlaceLeft);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->innerRect().height, 3 * kRow);
  drawMenus(handler.get());
}

}  // namespace
}  // namespace menutest
