// The scrolling text.
#include "krf/gadgets/krf_gadget_scroll_text.h"

#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_scrolltext";
constexpr uint16_t kKeyUp = 38, kKeyDown = 40;

bool hasText(const char16_t* text) { return text && text[0]; }
}  // namespace

CKRFGadgetScrollText::CKRFGadgetScrollText() : CKRFGadgetScrollText(nullptr) {}

CKRFGadgetScrollText::CKRFGadgetScrollText(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtSclTxt"); }

CKRFGadgetScrollText::~CKRFGadgetScrollText() = default;

// The base class is set up first, and a negative status from it ends the call before any field is
// touched. A null tmpl is accepted: the fields keep their current values and the text is set from
// a null pointer.
KRStatus CKRFGadgetScrollText::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  const char16_t* text = nullptr;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::ScrollText& s = tmpl->scrollText;
    text = s.text;
    requestedWidth_ = s.width;
    requestedHeight_ = s.height;
    font_ = s.font;
    frameAlpha_ = s.pairs[0].alpha;
    frameColour_ = s.pairs[0].colour;
    backgroundAlpha_ = s.pairs[1].alpha;
    backgroundColour_ = s.pairs[1].colour;
    for (int i = 0; i < 4; ++i) bar_.images[i] = s.images[i];
    bar_.imageAlpha = s.alpha;
    bar_.trackAlpha = s.pair3.alpha;
    bar_.trackColour = s.pair3.colour;
    bar_.thumbAlpha = s.pair4.alpha;
    bar_.thumbColour = s.pair4.colour;
  }
  topLine_ = 0;
  // Calls the base version because this class's own setText() goes through KRFRemeasure. Here the
  // single layout() below measures once, after the sizes, font and bar images it reads are all in
  // place.
  CKRFGadget::setText(text);
  layout();
  return 0;
}

void CKRFGadgetScrollText::layout() {
  CKRFGadget::layout();
  measure();
}

int CKRFGadgetScrollText::lineHeight() const { return fonts_ ? fonts_->getLineHeight(font_) : 0; }

// Settles everything draw() and the input handlers rely on: the wrap width, the line counts, the
// line buffer, the column and rect_. It has to run again whenever the text, font, size or images
// change.
void CKRFGadgetScrollText::measure() {
  int width = requestedWidth_ == kAutomatic ? KRFAutomaticWidth(this) : requestedWidth_;
  int height = requestedHeight_ == kAutomatic ? KRFAutomaticHeight(this) : requestedHeight_;
  // Counted from the height once it is resolved, so an automatic height
  // shows as many lines as it holds.
  visibleLines_ = uint16_t(KRFTilesWithin(height - 2 * padding_, lineHeight()));
  const int upWidth = KRFImageWidth(graphics_, bar_.images[KRFScrollBar::kUp]);
  bool bar = upWidth > 0;
  // Both wrap widths leave out the padding and one more pixel on each side; this first one also
  // leaves room for the column. With width 200, padding 4 and an arrow 16 wide, the text is tried
  // at 174 and, if it then fits without scrolling, again at 190.
  int wrap = width - 2 * (padding_ + 1) - upWidth;
  lines_.release();
  totalLines_ = 0;
  if (!hasText(text_) || !fonts_) {
    // Nothing to scroll: no column either.
    bar = false;
    wrap = 0;
    height = 0;
    textBlockHeight_ = 0;
  } else {
    uint16_t longest = 0, count = 0;
    KRRect size{};
    fonts_->measureTextBlock(text_, wrap, font_, &longest, &count, &size);
    if (bar && size.height <= height - 2 * padding_) {
      // It fits: the column goes and the text takes the whole width.
      bar = false;
      fonts_->measureTextBlock(text_, width - 2 * padding_ - 2, font_, &longest, &count, &size);
    }
    wrap = size.width;
    textBlockHeight_ = size.height;
    totalLines_ = count;
    lines_.allocate(longest);
  }
  // draw() breaks the text again at this width instead of keeping line positions, so it has to
  // match the measurement that gave totalLines_.
  wrapWidth_ = int16_t(wrap);
  hasBar_ = bar ? 1 : 0;
  if (bar) {
    bar_.place(graphics_, width, height);
  } else {
    // Clears what an earlier layout with a column left behind, including an arrow still held down.
    bar_.x = bar_.upHeight = bar_.downTop = bar_.width = bar_.trackHeight = 0;
    bar_.release();
  }
  // A new layout can leave fewer lines to scroll. With 20 lines and 8 visible the top line may
  // reach 12; if 15 become visible, it is pulled back to 5.
  if (topLine_ > lastTopLine()) topLine_ = lastTopLine();
  rect_.width = int16_t(width);
  rect_.height = int16_t(height);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

uint16_t CKRFGadgetScrollText::lastTopLine() const {
  return totalLines_ > visibleLines_ ? uint16_t(totalLines_ - visibleLines_) : 0;
}

void CKRFGadgetScrollText::draw(const KRRect& rect, int alpha) {
  // Without a line buffer or text even the frame and background are left out.
  if (!graphics_ || !fonts_ || !hasText(text_) || lines_.empty()) return;
  graphics_->fillRectRecord(rect, backgroundColour_, 0, backgroundAlpha_);
  graphics_->frameRectRecord(rect, 1, frameAlpha_, frameColour_);
  const int lh = lineHeight();
  const int bottom = rect.y + rect.height;
  const int width = rect.width - (hasBar_ ? bar_.width : 0);
  // Centres the measured height in the rectangle given, so a rect 20 pixels taller than rect_
  // starts the text 10 pixels lower.
  int y = rect.y + (rect.height - rect_.height) / 2;
  uint32_t pos = 0;
  KRFCaptionLine line;
  for (uint32_t index = 0; KRFNextCaptionLine(fonts_, text_, &pos, wrapWidth_, font_, &line); ++index) {
    // Lines above the top one are still walked, since each call moves pos on to where the next
    // line starts.
    if (index < topLine_) continue;
    // A line that would cross the bottom edge is left out whole. The lh test also ends the loop
    // when the font has no height, as y would then never advance.
    if (lh < 1 || y + lh > bottom) break;
    fonts_->drawTextLine(lines_.copy(text_, line), rect.x + 1, y, width, int(alignment_), font_, alpha);
    y += lh;
  }
  if (hasBar_) bar_.draw(graphics_, rect.x, rect.y, rect.height, totalLines_, visibleLines_, topLine_);
}

// Doesn't check top against the range; callers must pass a value no greater than lastTopLine().
void CKRFGadgetScrollText::scrollTo(uint16_t top) {
  topLine_ = top;
  invalidate();
}

// Returns 1 only when the text moved. At the first or last line the key gives 2, the same answer
// as for a key it doesn't handle.
int CKRFGadgetScrollText::handleKey(uint16_t key, uint8_t navigation) {
  if (!navigation || (key != kKeyUp && key != kKeyDown)) return 2;
  invalidate();
  if (key == kKeyUp) {
    if (topLine_ == 0) return 2;
    scrollTo(uint16_t(topLine_ - 1));
    return 1;
  }
  if (uint32_t(topLine_) + visibleLines_ >= totalLines_) return 2;
  scrollTo(uint16_t(topLine_ + 1));
  return 1;
}

int CKRFGadgetScrollText::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!KRFContains(rect_, x, y)) {
    // Leaving the gadget lets go of a held arrow, so a later pen up on that arrow doesn't scroll.
    if (bar_.release()) invalidate();
    return 2;
  }
  if (!hasBar_) {
    invalidate();
    return 1;
  }
  // bar_.x counts from the gadget's left edge, hence the added rect_.x. A pen on the text itself
  // is taken but scrolls nothing.
  if (x < rect_.x + bar_.x) {
    if (bar_.release()) invalidate();
    return 1;
  }
  bar_.handlePen(kind, y - rect_.y, totalLines_, visibleLines_, &topLine_);
  invalidate();
  return 1;
}

void CKRFGadgetScrollText::setValue(uint32_t stringId) { KRFSetCaptionFromString(this, stringId); }

void CKRFGadgetScrollText::setText(const char16_t* text) {
  KRFRemeasure(this, [&] {
    CKRFGadget::setText(text);
    // measure() only lowers a top line that is too large, so without this a new text could open
    // partway down.
    topLine_ = 0;
  });
}

void CKRFGadgetScrollText::replaceText(const char16_t* token, const char16_t* replacement) {
  KRFRemeasure(this, [&] {
    CKRFGadget::replaceText(token, replacement);
    topLine_ = 0;
  });
}
