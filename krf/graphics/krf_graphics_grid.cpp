// The update region: dirty cells, occlusion depths and the rectangle lists.
#include <algorithm>

#include "krf/graphics/krf_graphics.h"

namespace {
constexpr int N = KRFUpdateGrid::kCells;
// Bits 0 to 19 set (0xFFFFF); the upper twelve bits of a row mask stand for no column.
constexpr uint32_t kAllColumns = (1u << N) - 1;

// Undefined for 0, as is highestBit, so callers test the mask first.
int lowestBit(uint32_t m) { return __builtin_ctz(m); }
int highestBit(uint32_t m) { return 31 - __builtin_clz(m); }
}  // namespace

KRFUpdateGrid::KRFUpdateGrid() {
  // Room for every rectangle a frame can produce, made once, so that the
  // lists never allocate while a frame is built.
  updateRects.reserve(kMaxRects);
  visibleRects.reserve(kMaxRects);
}

void KRFUpdateGrid::setUp(int width, int height) {
  width = std::clamp(width, 0, 0xFFFF);
  height = std::clamp(height, 0, 0xFFFF);
  screenWidth = uint16_t(width);
  screenHeight = uint16_t(height);
  // Rounded up so that 20 cells reach the far edge: a width of 330 gives 17, and 20 * 17 = 340
  // leaves the last column partly off the screen.
  cellWidth = int16_t(width / N + (width % N ? 1 : 0));
  cellHeight = int16_t(height / N + (height % N ? 1 : 0));
  std::fill(std::begin(dirtyRows), std::end(dirtyRows), 0u);
  std::fill(std::begin(unhiddenRows), std::end(unhiddenRows), kAllColumns);
  for (auto& c : depth) std::fill(std::begin(c), std::end(c), uint8_t(0));
  updateRects.clear();
  visibleRects.clear();
  fullRedraw = 1;
}

int KRFUpdateGrid::column(int x) const {
  if (x < 0) return 0;
  // The cell size test also keeps a screen of size zero from causing a division by zero.
  if (x >= screenWidth || cellWidth <= 0) return N - 1;
  return std::min(x / cellWidth, N - 1);
}

int KRFUpdateGrid::row(int y) const {
  if (y < 0) return 0;
  if (y >= screenHeight || cellHeight <= 0) return N - 1;
  return std::min(y / cellHeight, N - 1);
}

uint32_t KRFUpdateGrid::runMask(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, N - 1);
  if (last < first) return 0;
  // Columns 2..4 give ((1 << 3) - 1) << 2 = 0b11100. The clamping above keeps the shifts within 32
  // bits.
  return ((1u << (last - first + 1)) - 1) << first;
}

void KRFUpdateGrid::markCells(int firstColumn, int lastColumn, int firstRow, int lastRow) {
  uint32_t mask = runMask(firstColumn, lastColumn);
  if (!mask) return;
  for (int r = std::max(firstRow, 0); r <= std::min(lastRow, N - 1); ++r) dirtyRows[r] |= mask;
}

// Reads unhiddenRows as buildUnhiddenMasks last left it, so that has to run again after the
// occluders change.
bool KRFUpdateGrid::testCells(int firstColumn, int lastColumn, int firstRow, int lastRow) const {
  uint32_t mask = runMask(firstColumn, lastColumn);
  if (!mask) return false;
  for (int r = std::max(firstRow, 0); r <= std::min(lastRow, N - 1); ++r)
    if (dirtyRows[r] & unhiddenRows[r] & mask) return true;
  return false;
}

void KRFUpdateGrid::setCell(int c, int r) {
  if (c >= 0 && c < N && r >= 0 && r < N) dirtyRows[r] |= 1u << c;
}

bool KRFUpdateGrid::isCellDirty(int c, int r) const {
  return c >= 0 && c < N && r >= 0 && r < N && (dirtyRows[r] >> c & 1u);
}

void KRFUpdateGrid::invalidateRect(int x, int y, int w, int h) {
  if (fullRedraw) return;
  // A negative size makes the end come before the start: nothing is marked.
  markCells(column(x), column(x + w), row(y), row(y + h));
}

bool KRFUpdateGrid::isRectDirty(int x, int y, int w, int h) const {
  if (fullRedraw) return true;
  // The margin allows for the extra pixel of the update rectangles: with 16-pixel cells, dirty
  // column 0 repaints pixels 0 to 16, so a form starting at x = 16 must count as dirty, and x - 1
  // finds that column.
  return testCells(column(x - 1), column(x + w + 2), row(y - 1), row(y + h + 2));
}

bool KRFUpdateGrid::appendCut(std::vector<KRRect>& list, int x, int y, int w, int h) {
  // Cells past the screen (its size need not divide by 20) give nothing.
  if (x + w > screenWidth) w = screenWidth - x;
  if (y + h > screenHeight) h = screenHeight - y;
  if (w <= 0 || h <= 0) return false;
  if (list.size() >= size_t(kMaxRects)) return false;
  list.push_back(KRRect{int16_t(x), int16_t(y), int16_t(w), int16_t(h)});
  return true;
}

void KRFUpdateGrid::buildUpdateRects() {
  if (fullRedraw) return;
  updateRects.clear();
  bool previousRow = false;
  for (int r = 0; r < N; ++r) {
    uint32_t m = dirtyRows[r] & kAllColumns;
    if (!m) {
      previousRow = false;
      continue;
    }
    int first = lowestBit(m), last = highestBit(m);
    // The rectangle also covers clean cells between the first and last dirty ones; marking them
    // keeps isRectDirty and buildVisibleRects in step with it.
    dirtyRows[r] = runMask(first, last);  // the row becomes one run
    int x = first * cellWidth, y = r * cellHeight;
    int w = (last - first + 1) * cellWidth + 1;
    // Cut before the comparison because appendCut stores cut widths; an uncut run at the right
    // edge would not match the row above.
    if (x + w > screenWidth) w = screenWidth - x;
    if (previousRow && !updateRects.empty() && updateRects.back().x == x && updateRects.back().width == w) {
      KRRect& b = updateRects.back();
      // The extra pixel is already in the height, so two equal rows of 12-pixel cells give 13 + 12
      // = 25.
      b.height = int16_t(std::min<int>(b.height + cellHeight, screenHeight - b.y));
    } else {
      previousRow = appendCut(updateRects, x, y, w, cellHeight + 1);
    }
  }
}

// Forgets whatever was invalidated before, so it belongs after the frame is drawn and presented.
void KRFUpdateGrid::clearUpdateRegion() {
  fullRedraw = 0;
  std::fill(std::begin(dirtyRows), std::end(dirtyRows), 0u);
  updateRects.clear();
  visibleRects.clear();
}

void KRFUpdateGrid::addOccluder(const KRRect& rect) {
  // Depths saturate: with more than 255 forms stacked a cell may be counted
  // uncovered early (drawn needlessly) but never stays covered after the
  // frame's pops.
  for (auto& c : depth)
    for (auto& d : c)
      if (d && d < 255) ++d;
  // Returns after the ageing above, not before it, so that an empty form still pairs with its
  // popOccluder.
  if (rect.width <= 0 || rect.height <= 0) return;
  // Start rounds up and the end is exclusive, so partly covered cells stay visible: with 16-pixel
  // cells, x = 10 and width 60 cover columns 1 to 3 (pixels 16 to 63).
  const int c0 = column(rect.x + cellWidth - 1), c1 = column(rect.x + rect.width - 1);
  const int r0 = row(rect.y + cellHeight - 1), r1 = row(rect.y + rect.height - 1);
  for (int c = c0; c < c1; ++c)
    for (int r = r0; r < r1; ++r)
      if (!depth[c][r]) depth[c][r] = 1;
}

void KRFUpdateGrid::popOccluder() {
  for (auto& c : depth)
    for (auto& d : c)
      if (d) --d;
}

bool KRFUpdateGrid::buildUnhiddenMasks() {
  bool any = false;
  for (int r = 0; r < N; ++r) {
    uint32_t m = 0;
    for (int c = 0; c < N; ++c)
      if (!depth[c][r]) m |= 1u << c;
    unhiddenRows[r] = m;
    any = any || m;
  }
  return any;
}

// Needs the runs from buildUpdateRects and the masks from buildUnhiddenMasks; the list stays empty
// during a full redraw.
void KRFUpdateGrid::buildVisibleRects() {
  visibleRects.clear();
  if (fullRedraw) return;
  uint32_t work[N];
  bool hidden = false;
  for (int r = 0; r < N; ++r) {
    work[r] = dirtyRows[r] & unhiddenRows[r] & kAllColumns;
    if (dirtyRows[r] & ~unhiddenRows[r] & kAllColumns) hidden = true;
  }
  // With no dirty cell hidden, the merged update rectangles already fit.
  if (!hidden) {
    visibleRects = updateRects;
    return;
  }
  for (int r = 0; r < N; ++r) {
    while (work[r]) {
      int first = lowestBit(work[r]);
      int last = first;
      while (last + 1 < N && (work[r] >> (last + 1) & 1u)) ++last;
      uint32_t run = runMask(first, last);
      int rows = 1;
      while (r + rows < N && (work[r + rows] & run) == run) ++rows;
      // Clearing the block taken ends the loop and keeps a cell out of two blocks: columns 0-2
      // over columns 0-3 give a two-row block, then column 3 alone.
      for (int k = 0; k < rows; ++k) work[r + k] &= ~run;
      appendCut(visibleRects, first * cellWidth, r * cellHeight, (last - first + 1) * cellWidth + 1,
                rows * cellHeight + 1);
    }
  }
}
