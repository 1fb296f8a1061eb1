// The graphics facade: the dirty-cell grid and its rectangles, occlusion,
// the screen-mode choice, drawing order through the pipe, and presenting
// only what changed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_pipe.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

bool sameRect(const KRRect& a, const KRRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::vector<KRRect> rects(std::initializer_list<KRRect> l) { return std::vector<KRRect>(l); }

void expectRects(const std::vector<KRRect>& got, const std::vector<KRRect>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(sameRect(got[i], want[i])) << "rect " << i << ": got {" << got[i].x << "," << got[i].y << ","
                                           << got[i].width << "," << got[i].height << "} want {" << want[i].x
                                           << "," << want[i].y << "," << want[i].width << "," << want[i].height
                                           << "}";
  }
}

// A grid of a 240 x 320 screen with the set-up's full redraw ended.
KRFUpdateGrid grid240() {
  KRFUpdateGrid g;
  g.setUp(240, 320);
  g.clearUpdateRegion();
  return g;
}

uint32_t bits(int first, int last) { return KRFUpdateGrid::runMask(first, last); }

// ---------------------------------------------------------------------------
// The grid alone

TEST(UpdateGrid, CellSizesRoundUp) {
  struct Case {
    int w, h, cw, ch;
  } cases[] = {{240, 320, 12, 16}, {320, 240, 16, 12}, {480, 800, 24, 40}, {250, 201, 13, 11}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    KRFUpdateGrid g;
    g.setUp(c.w, c.h);
    EXPECT_EQ(g.cellWidth, c.cw) << c.w;
    EXPECT_EQ(g.cellHeight, c.ch) << c.h;
    EXPECT_TRUE(g.fullRedraw);
  }
}

TEST(UpdateGrid, MarkingRectanglesAtAndPastEveryEdge) {
  struct Case {
    const char* name;
    int x, y, w, h;
    int firstColumn, lastColumn, firstRow, lastRow;  // lastColumn < firstColumn: nothing marked
  } cases[] = {
      {"single pixel", 0, 0, 1, 1, 0, 0, 0, 0},
      {"one cell wide ends on the next", 12, 0, 12, 16, 1, 2, 0, 1},
      {"empty rectangle marks its cell", 50, 50, 0, 0, 4, 4, 3, 3},
      {"whole screen", 0, 0, 240, 320, 0, 19, 0, 19},
      {"before the top left", -50, -50, 10, 10, 0, 0, 0, 0},
      {"across the top left", -5, -5, 20, 20, 0, 1, 0, 0},
      {"last pixel", 239, 319, 1, 1, 19, 19, 19, 19},
      {"across the bottom right", 230, 310, 100, 100, 19, 19, 19, 19},
      {"wholly past the bottom right", 300, 400, 5, 5, 19, 19, 19, 19},
      {"huge", -100000, -100000, 200000, 200000, 0, 19, 0, 19},
      {"negative width", 50, 50, -10, 5, 0, -1, 0, 0},
      {"negative height", 50, 50, 5, -20, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFUpdateGrid g = grid240();
    g.invalidateRect(c.x, c.y, c.w, c.h);
    for (int r = 0; r < 20; ++r) {
      uint32_t want = (c.lastColumn >= c.firstColumn && r >= c.firstRow && r <= c.lastRow)
                          ? bits(c.firstColumn, c.lastColumn)
                          : 0;
      EXPECT_EQ(g.dirtyRows[r], want) << "row " << r;
    }
  }
}

TEST(UpdateGrid, MarkingDuringFullRedrawDoesNothingAndTestingAlwaysAnswersTrue) {
  KRFUpdateGrid g;
  g.setUp(240, 320);
  g.invalidateRect(0, 0, 240, 320);
  for (uint32_t r : g.dirtyRows) EXPECT_EQ(r, 0u);
  EXPECT_TRUE(g.isRectDirty(100, 100, 1, 1));
  g.buildUpdateRects();
  EXPECT_TRUE(g.updateRects.empty());
  g.buildVisibleRects();
  EXPECT_TRUE(g.visibleRects.empty());
  g.clearUpdateRegion();
  EXPECT_FALSE(g.fullRedraw);
  EXPECT_FALSE(g.isRectDirty(100, 100, 1, 1));
}

TEST(UpdateGrid, TestingReachesOnePixelBeforeAndTwoPast) {
  KRFUpdateGrid g = grid240();
  g.setCell(2, 0);  // pixels x 24..35, y 0..15
  EXPECT_TRUE(g.isRectDirty(36, 0, 5, 5));   // one pixel before reaches x 35
  EXPECT_FALSE(g.isRectDirty(37, 0, 5, 5));
  EXPECT_FALSE(g.isRectDirty(10, 0, 11, 5));  // x + w + 2 = 23
  EXPECT_TRUE(g.isRectDirty(10, 0, 12, 5));   // x + w + 2 = 24
  EXPECT_TRUE(g.isRectDirty(30, 16, 2, 2));   // y - 1 = 15 lies in row 0
  EXPECT_FALSE(g.isRectDirty(30, 17, 2, 2));
  EXPECT_FALSE(g.isRectDirty(24, 0, -20, 5));
}

TEST(UpdateGrid, UpdateRectanglesFromDirtyCells) {
  struct Cell {
    int c, r;
  };
  struct Case {
    const char* name;
    int w, h;
    std::vector<Cell> cells;
    std::vector<KRRect> want;
  } cases[] = {
      {"one cell", 240, 320, {{0, 0}}, rects({{0, 0, 13, 17}})},
      {"gap in a row is spanned", 240, 320, {{2, 5}, {7, 5}}, rects({{24, 80, 73, 17}})},
      {"same columns in rows 3 and 4 merge", 240, 320, {{1, 3}, {2, 3}, {1, 4}, {2, 4}}, rects({{12, 48, 25, 33}})},
      {"different columns stay apart", 240, 320, {{1, 3}, {2, 4}}, rects({{12, 48, 13, 17}, {24, 64, 13, 17}})},
      {"same first column but wider stays apart", 240, 320, {{1, 3}, {1, 4}, {2, 4}},
       rects({{12, 48, 13, 17}, {12, 64, 25, 17}})},
      {"same width shifted stays apart", 240, 320, {{1, 3}, {2, 3}, {2, 4}, {3, 4}},
       rects({{12, 48, 25, 17}, {24, 64, 25, 17}})},
      {"three rows of one run merge", 240, 320, {{4, 2}, {4, 3}, {4, 4}}, rects({{48, 32, 13, 49}})},
      {"a clean row between breaks the merge", 240, 320, {{1, 3}, {1, 5}}, rects({{12, 48, 13, 17}, {12, 80, 13, 17}})},
      {"last column cut at the right edge", 240, 320, {{19, 0}}, rects({{228, 0, 12, 17}})},
      {"last row cut at the bottom", 240, 320, {{0, 19}}, rects({{0, 304, 13, 16}})},
      {"corner", 240, 320, {{19, 18}, {19, 19}}, rects({{228, 288, 12, 32}})},
      {"whole row", 320, 240, {{0, 0}, {19, 0}}, rects({{0, 0, 320, 13}})},
      // 30 pixels in cells of 2: columns 15 and up lie past the screen.
      {"cells past a small screen give nothing", 30, 30, {{19, 19}}, rects({})},
      {"a run reaching past a small screen is cut", 30, 30, {{14, 0}, {19, 0}}, rects({{28, 0, 2, 3}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRFUpdateGrid g;
    g.setUp(c.w, c.h);
    g.clearUpdateRegion();
    for (const Cell& cell : c.cells) g.setCell(cell.c, cell.r);
    g.buildUpdateRects();
    expectRects(g.updateRects, c.want);
    for (const KRRect& r : g.updateRects) {
      EXPECT_GE(r.x, 0);
      EXPECT_GT(r.width, 0);
      EXPECT_LE(r.x + r.width, c.w);
      EXPECT_LE(r.y + r.height, c.h);
    }
  }
}

TEST(UpdateGrid, BuildingFillsTheGapOfARow) {
  KRFUpdateGrid g = grid240();
  g.setCell(2, 5);
  g.setCell(7, 5);
  g.buildUpdateRects();
  EXPECT_EQ(g.dirtyRows[5], bits(2, 7));
}

TEST(UpdateGrid, FullScreenOccluderHidesAllButTheLastColumnAndRow) {
  KRFUpdateGrid g = grid240();
  g.markCells(0, 19, 0, 19);
  g.buildUpdateRects();
  // Top-down pass: the top form is opaque and full-screen, the lower one not.
  g.addOccluder(KRRect{0, 0, 240, 320});
  g.addOccluder(KRRect{});
  // Bottom-up pass: the lower form pops its level first.
  g.popOccluder();
  ASSERT_TRUE(g.buildUnhiddenMasks());
  for (int r = 0; r < 19; ++r) EXPECT_EQ(g.unhiddenRows[r], 1u << 19) << r;
  EXPECT_EQ(g.unhiddenRows[19], bits(0, 19));
  EXPECT_FALSE(g.isRectDirty(50, 50, 10, 10));
  EXPECT_TRUE(g.isRectDirty(230, 50, 5, 5));
  g.buildVisibleRects();
  expectRects(g.visibleRects, rects({{228, 0, 12, 320}, {0, 304, 229, 16}}));
  // The top form: everything is unhidden again and it sees the update list.
  g.popOccluder();
  ASSERT_TRUE(g.buildUnhiddenMasks());
  g.buildVisibleRects();
  expectRects(g.visibleRects, g.updateRects);
  for (auto& column : g.depth)
    for (uint8_t d : column) EXPECT_EQ(d, 0);
}

TEST(UpdateGrid, OccluderCoversOnlyWholeCells) {
  KRFUpdateGrid g = grid240();
  // x 6..53: column(6 + 11) = 1 up to but not column(53) = 4; rows likewise.
  g.addOccluder(KRRect{6, 8, 48, 64});
  g.addOccluder(KRRect{});
  g.popOccluder();
  g.buildUnhiddenMasks();
  EXPECT_EQ(g.unhiddenRows[0], bits(0, 19));
  for (int r = 1; r < 4; ++r) EXPECT_EQ(g.unhiddenRows[r], bits(0, 19) & ~bits(1, 3)) << r;
  EXPECT_EQ(g.unhiddenRows[4], bits(0, 19));
}

TEST(UpdateGrid, EmptyAndNegativeOccludersHideNothing) {
  for (KRRect r : {KRRect{}, KRRect{50, 50, -40, 100}, KRRect{50, 50, 100, -1}}) {
    KRFUpdateGrid g = grid240();
    g.addOccluder(r);
    g.addOccluder(KRRect{});
    g.popOccluder();
    EXPECT_TRUE(g.buildUnhiddenMasks());
    for (uint32_t m : g.unhiddenRows) EXPECT_EQ(m, bits(0, 19));
  }
}

TEST(UpdateGrid, VisibleRectanglesSkipHiddenCells) {
  KRFUpdateGrid g = grid240();
  g.markCells(0, 5, 0, 3);  // x 0..71, y 0..63
  g.buildUpdateRects();
  expectRects(g.updateRects, rects({{0, 0, 73, 65}}));
  g.addOccluder(KRRect{24, 16, 24, 32});  // covers column 2 (not 3), row 1 (not 2)
  g.addOccluder(KRRect{});
  g.popOccluder();
  g.buildUnhiddenMasks();
  g.buildVisibleRects();
  // Row 0 whole; from row 1 the runs on either side of the hidden cell reach
  // down to row 3; column 2 below the hidden cell last.
  expectRects(g.visibleRects, rects({{0, 0, 73, 17}, {0, 16, 25, 49}, {36, 16, 37, 49}, {24, 32, 13, 33}}));
}

TEST(UpdateGrid, DeepStacksNeverLeaveCellsCoveredOrUncoverEarly) {
  KRFUpdateGrid g = grid240();
  const int forms = 300;
  for (int i = 0; i < forms; ++i) g.addOccluder(KRRect{0, 0, 240, 320});
  // Well inside the stack the cells are still covered...
  for (int i = 0; i < 254; ++i) g.popOccluder();
  g.buildUnhiddenMasks();
  EXPECT_EQ(g.unhiddenRows[0], 1u << 19);
  // ...and after every form popped, none is.
  for (int i = 254; i < forms; ++i) g.popOccluder();
  g.buildUnhiddenMasks();
  for (uint32_t m : g.unhiddenRows) EXPECT_EQ(m, bits(0, 19));
}

// ---------------------------------------------------------------------------
// The facade over the platform

class HostApp : public CKRFApplication {
 public:
  explicit HostApp(bool withResources = true) {
    if (withResources) resources_ = new CKRFResourceManager(this);
  }
};

const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}, {69, 16, 320, 240, 0}, {70, 16, 480, 800, 0}};

int gAvailableMode = -1;  // -1 every mode, 0 none, else that mode only

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { start(240, 320); }
  void start(int w, int h) {
    auto b = std::make_unique<host::HeadlessBackend>();
    headless = b.get();
    headless->setClientSize(w, h);
    host::setBackend(std::move(b));
    KRResetShell();
    gAvailableMode = -1;
    KRSetModeAvailableFunction([](int16_t m) { return gAvailableMode < 0 || gAvailableMode == m ? 1 : 0; });
    ASSERT_EQ(KRStartGraphics(), 0);
  }
  void TearDown() override {
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }
  uint16_t screenPixel(int x, int y) const {
    const KRPlane* s = KRGetScreenPlane();
    return s->pixels16()[size_t(y) * s->pitch + x];
  }
  host::HeadlessBackend* headless = nullptr;
};

TEST_F(GraphicsTest, InitChoosesTheModeOfTheWindow) {
  struct Case {
    int w, h, available, mode;
  } cases[] = {
      {240, 320, -1, 68},
      {320, 240, -1, 69},
      {480, 800, -1, 70},
      {480, 800, 68, 68},  // only the small mode has resources
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w * 1000 + c.h);
    TearDown();
    start(c.w, c.h);
    gAvailableMode = c.available;
    HostApp app;
    CKRFGraphics g(&app);
    ASSERT_EQ(g.init(kModes, 3), 0);
    EXPECT_EQ(g.getModeCode(), c.mode);
    const KRScreenModeEntry& e = kModes[c.mode - 68];
    EXPECT_EQ(g.getScreenWidth(), e.width);
    EXPECT_EQ(g.getScreenHeight(), e.height);
    EXPECT_EQ(KRGetScreenPlane()->width, e.width);
    ASSERT_NE(g.pipe(), nullptr);
    EXPECT_EQ(g.pipe()->size(), 8192u);
    EXPECT_TRUE(g.isFullRedraw());
    EXPECT_EQ(g.updateGrid().cellWidth, (e.width + 19) / 20);
    EXPECT_EQ(g.resourceManager(), app.resourceManager());
    g.shutdown();
  }
}

TEST_F(GraphicsTest, InitFailures) {
  {
    gAvailableMode = 0;  // no mode has resources
    HostApp app;
    CKRFGraphics g(&app);
    EXPECT_EQ(g.init(kModes, 3), kKRErrQuitting);
    EXPECT_EQ(g.getModeCode(), 0xFFFF);
  }
  {
    gAvailableMode = -1;
    CKRFGraphics g(nullptr);  // no application
    EXPECT_EQ(g.init(kModes, 3), kKRErrMissingService);
    g.shutdown();
  }
  {
    HostApp app(false);  // an application without resource manager
    CKRFGraphics g(&app);
    EXPECT_EQ(g.init(kModes, 3), kKRErrMissingService);
    EXPECT_EQ(g.loadBlobSet(3), kKRErrMissingService);
    EXPECT_EQ(g.loadImage(5), 0);
    g.shutdown();
  }
  {
    HostApp app;
    CKRFGraphics g(&app);
    EXPECT_EQ(g.init(nullptr, 0), kKRErrQuitting);
  }
}

TEST_F(GraphicsTest, ColoursAndAlpha) {
  EXPECT_EQ(CKRFGraphics::makeColour(255, 255, 255), 0xFFFF);
  EXPECT_EQ(CKRFGraphics::makeColour(0xF8, 0, 0), 0xF800);
  EXPECT_EQ(CKRFGraphics::makeColour(0, 0xFC, 0), 0x07E0);
  EXPECT_EQ(CKRFGraphics::makeColour(0x07, 0x03, 0xFF), 0x001F);

  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  // 255 is opaque: the fill replaces the pixel exactly.
  g.fillRect(0, 0, 10, 10, 0x0000, 0, 255);
  g.fillRect(0, 0, 10, 10, 0x1234, 0, 255);
  g.flip();
  EXPECT_EQ(screenPixel(5, 5), 0x1234);
  g.shutdown();
}

TEST_F(GraphicsTest, QueuedAndImmediateDrawingLandInOrder) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  ASSERT_EQ(KRCreatePlane(3, 40, 40, 0), 0);

  // A queued fill, then a line drawn at once over it: the line stays on top.
  g.fillRect(0, 0, 50, 50, 0xF800);
  g.drawLine(0, 10, 49, 10, 0x001F);
  g.flip();
  EXPECT_EQ(screenPixel(20, 10), 0x001F);
  EXPECT_EQ(screenPixel(20, 20), 0xF800);

  // A queued fill lands on the target it was queued for.
  g.fillRect(0, 0, 50, 50, 0x07E0);
  ASSERT_EQ(g.drawToPlane(3), 0);
  g.fillRect(0, 0, 40, 40, 0x001F);
  g.drawToScreen();
  g.flip();
  EXPECT_EQ(screenPixel(20, 20), 0x07E0);
  EXPECT_EQ(KRGetPlane(3)->pixels16()[0], 0x001F);

  // A queued plane copy made before a clip is set is not cut by it.
  g.queuePlane(3, 0, 0, 40, 40, 100, 100);
  g.setClipRect(100, 100, 5, 5);
  g.queuePlane(3, 0, 0, 40, 40, 0, 0);  // wholly outside the clip
  g.resetClipRect();
  g.flip();
  EXPECT_EQ(screenPixel(130, 130), 0x001F);
  EXPECT_EQ(screenPixel(20, 20), 0x07E0);

  // A missing plane leaves the target alone.
  EXPECT_EQ(g.drawToPlane(17), kKRErrBadPlane);
  EXPECT_EQ(KRGetDrawPlane(), KRGetScreenPlane());
  g.shutdown();
}

TEST_F(GraphicsTest, FrameRectDrawsFourStrips) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  g.frameRectRecord(KRRect{10, 10, 20, 20}, 2, 255, 0xFFFF);
  g.flip();
  EXPECT_EQ(screenPixel(10, 20), 0xFFFF);
  EXPECT_EQ(screenPixel(29, 20), 0xFFFF);
  EXPECT_EQ(screenPixel(20, 11), 0xFFFF);
  EXPECT_EQ(screenPixel(20, 28), 0xFFFF);
  EXPECT_EQ(screenPixel(20, 20), 0x0000);
  EXPECT_EQ(screenPixel(12, 12), 0x0000);
  g.shutdown();
}

TEST_F(GraphicsTest, OnlyDirtyRectanglesArePresented) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  auto frame = [&] {
    g.drawToScreen();
    g.buildUpdateRects();
    g.fillUpdateRects(0x07E0);
    g.flip();
    int before = headless->presentCount();
    g.presentUpdateRects();
    g.clearUpdateRegion();
    return headless->presentCount() - before;
  };
  // The first frame is a full redraw: one whole-screen present.
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(headless->frame().at(239, 319), 0x07E0);
  // Nothing dirty: nothing presented.
  EXPECT_EQ(frame(), 0);
  // Two separate dirty areas: two presents, and only they change.
  KRFillPlane(0xFF0000);  // the back buffer turns red everywhere
  g.invalidateRect(0, 0, 1, 1);
  g.invalidateRect(200, 300, 5, 5);
  EXPECT_EQ(g.isRectDirty(100, 100, 4, 4), false);
  g.drawToScreen();
  g.buildUpdateRects();
  ASSERT_EQ(g.updateRects().size(), 2u);
  int before = headless->presentCount();
  g.presentUpdateRects();
  g.clearUpdateRegion();
  EXPECT_EQ(headless->presentCount() - before, 2);
  EXPECT_EQ(headless->frame().at(5, 5), 0xF800);
  EXPECT_EQ(headless->frame().at(100, 100), 0x07E0);
  EXPECT_EQ(headless->frame().at(202, 302), 0xF800);
  // invalidateAll brings back one whole-screen present.
  g.invalidateAll();
  EXPECT_EQ(frame(), 1);
  g.shutdown();
}

// A dirty rectangle drawn the same as before is not presented, nor is a
// full redraw that changed nothing; asked to, everything is presented.
TEST_F(GraphicsTest, UnchangedDirtyRectanglesAreNotPresented) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  auto frame = [&](bool evenUnchanged = false) {
    g.drawToScreen();
    g.buildUpdateRects();
    g.fillUpdateRects(0x07E0);
    g.flip();
    int before = headless->presentCount();
    g.presentUpdateRects(evenUnchanged);
    g.clearUpdateRegion();
    return headless->presentCount() - before;
  };
  EXPECT_EQ(frame(), 1);
  g.invalidateRect(0, 0, 30, 30);
  g.invalidateRect(200, 300, 5, 5);
  EXPECT_EQ(frame(), 0);
  g.invalidateAll();
  EXPECT_EQ(frame(), 0);
  // One of two dirty areas drawn differently: only it is presented.
  KRFillPlane(0xFF0000);
  g.invalidateRect(0, 0, 1, 1);
  g.invalidateRect(200, 300, 5, 5);
  g.buildUpdateRects();
  ASSERT_EQ(g.updateRects().size(), 2u);
  g.fillRect(190, 286, 50, 34, 0x07E0);  // the second area's cells green again
  g.flip();
  int before = headless->presentCount();
  g.presentUpdateRects();
  g.clearUpdateRegion();
  EXPECT_EQ(headless->presentCount() - before, 1);
  EXPECT_EQ(headless->frame().at(5, 5), 0xF800);
  EXPECT_EQ(headless->unchangedPresentCount(), 0);
  // A window that lost its picture is shown everything again.
  g.invalidateAll();
  EXPECT_EQ(frame(true), 1);
  g.invalidateRect(0, 0, 30, 30);
  g.invalidateRect(200, 300, 5, 5);
  EXPECT_EQ(frame(true), 2);
  g.shutdown();
}

TEST_F(GraphicsTest, ImagesInUpdateRectanglesAndCopies) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  ASSERT_EQ(KRCreatePlane(4, 240, 320, 0), 0);
  ASSERT_EQ(KRCreatePlane(5, 240, 320, 0), 0);
  ASSERT_EQ(g.drawToPlane(4), 0);
  KRFillPlane(0x0000FF);
  g.drawToScreen();
  g.clearUpdateRegion();
  g.setCell(1, 1);  // x 12..24, y 16..32
  g.buildUpdateRects();
  g.buildUnhiddenMasks();
  g.buildVisibleRects();
  ASSERT_EQ(g.drawImageInUpdateRects(4), 0);
  g.flip();
  EXPECT_EQ(screenPixel(15, 20), 0x001F);
  EXPECT_EQ(screenPixel(5, 5), 0x0000);
  EXPECT_EQ(screenPixel(30, 40), 0x0000);
  ASSERT_EQ(g.copyUpdateRectsToPlane(5, KRRect{0, 0, 240, 320}), 0);
  EXPECT_EQ(KRGetPlane(5)->pixels16()[20 * KRGetPlane(5)->pitch + 15], 0x001F);
  EXPECT_EQ(KRGetDrawPlane(), KRGetScreenPlane());
  EXPECT_EQ(g.copyUpdateRectsToPlane(9, KRRect{}), kKRErrBadPlane);
  g.shutdown();
}

TEST_F(GraphicsTest, ShutdownFreesPlanesAndTheScreen) {
  HostApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(kModes, 3), 0);
  ASSERT_EQ(KRCreatePlane(3, 8, 8, 0), 0);
  g.fillRect(0, 0, 4, 4, 0xFFFF);  // still queued at shutdown
  g.shutdown();
  EXPECT_FALSE(g.isPlaneLoaded(3));
  EXPECT_EQ(g.pipe(), nullptr);
  EXPECT_EQ(KRGetScreenPlane()->pixels16(), nullptr);
  // Drawing after shutdown does nothing and does not crash.
  EXPECT_EQ(g.fillRect(0, 0, 4, 4, 0xFFFF), 0);
  g.flip();
}

}  // namespace
