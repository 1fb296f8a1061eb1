// Static text.
#include "krf/gadgets/krf_gadget_label.h"

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_label";
}  // namespace

CKRFGadgetLabel::CKRFGadgetLabel() : CKRFGadgetLabel(nullptr) {}

CKRFGadgetLabel::CKRFGadgetLabel(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtLbl"); }

CKRFGadgetLabel::~CKRFGadgetLabel() = default;

KRStatus CKRFGadgetLabel::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  const char16_t* caption = nullptr;
  if (tmpl) {
    copyTemplatePlacement(*tmpl);
    requestedWidth_ = int16_t(tmpl->label.width);
    requestedHeight_ = int16_t(tmpl->label.height);
    font_ = tmpl->label.font;
    caption = tmpl->label.caption;
  }
  // Calls the base version because the label's own setText measures again; layout below does that
  // once, after the sizes and font are set.
  CKRFGadget::setText(caption);
  layout();
  return 0;
}

void CKRFGadgetLabel::layout() {
  // The base goes first, since measure reads the anchor positions.
  CKRFGadget::layout();
  measure();
}

// Wraps the caption into the requested or available width, then shrinks the rectangle to the
// measured text. The line buffer is remade each time, because a new text, font or width can change
// the longest line.
void CKRFGadgetLabel::measure() {
  int width = requestedWidth_ == kAutomatic ? KRFAutomaticWidth(this) : requestedWidth_;
  int height = requestedHeight_ == kAutomatic ? KRFAutomaticHeight(this) : requestedHeight_;
  lines_.release();
  // Kept before width is replaced by the narrower measured width; draw must wrap to the same limit
  // or its lines could break elsewhere.
  wrapWidth_ = int16_t(width);
  if (text_ && text_[0] && fonts_) {
    uint16_t longest = 0;
    KRRect size{};
    fonts_->measureTextBlock(text_, width, font_, &longest, nullptr, &size);
    width = size.width;
    textBlockHeight_ = size.height;
    lines_.allocate(longest);
  } else {
    height = 0;
    textBlockHeight_ = 0;
  }
  // A block of 60 in a fixed height of 40 counts as 40, so draw centres it with offset 0 and
  // starts at the top edge instead of above it.
  if (textBlockHeight_ > height) textBlockHeight_ = int16_t(height);
  if (requestedHeight_ == kAutomatic) height = textBlockHeight_;
  rect_.width = int16_t(width);
  rect_.height = int16_t(height);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

// With alignment 1 the width is twice the distance to the nearer side, so the text stays inside:
// in a parent 320 wide, anchor 100 gives 200 and anchor 250 gives 140. Alignment 2 ends at the
// anchor; the rest run from it to the right edge.
int KRFAutomaticWidth(const CKRFGadget* gadget) {
  const CKRFGadgetHandler* parent = gadget->parentHandler();
  int parentWidth = parent ? parent->clientRect().width : (gadget->graphics() ? gadget->graphics()->getScreenWidth() : 0);
  int anchorX = gadget->xAnchor().position;
  if (gadget->alignment() == 1) return 2 * (anchorX < parentWidth / 2 ? anchorX : parentWidth - anchorX);
  if (gadget->alignment() == 2) return anchorX;
  return parentWidth - anchorX;
}

int KRFAutomaticHeight(const CKRFGadget* gadget) {
  const CKRFGadgetHandler* parent = gadget->parentHandler();
  // A parent fitted to its children takes its height from them, so it cannot limit them; the
  // screen height stands in, as it does while the parent's height is still 0.
  bool known = parent && parent->clientRect().height != 0 && !parent->hasAutoHeight();
  int whole = known ? parent->clientRect().height : (gadget->graphics() ? gadget->graphics()->getScreenHeight() : 0);
  return whole - gadget->yAnchor().position;
}

void CKRFGadgetLabel::draw(const KRRect& rect, int alpha) {
  // The lines break as they did when measured.
  KRFCaptionPlace place;
  place.x = rect.x;
  // Centres the block vertically: 20 high in a rectangle of 50 starts 15 down.
  place.y = rect.y + (rect.height - textBlockHeight_) / 2;
  place.width = rect.width;
  place.bottom = rect.y + rect.height;
  place.alignment = int(alignment_);
  place.wrapWidth = wrapWidth_;
  place.font = font_;
  place.alpha = alpha;
  KRFDrawCaption(fonts_, text_, lines_, place);
}

void CKRFGadgetLabel::setValue(uint32_t stringId) {
  KRFSetCaptionFromString(this, stringId);
}

void CKRFGadgetLabel::setText(const char16_t* text) {
  KRFRemeasure(this, [&] { CKRFGadget::setText(text); });
}

void CKRFGadgetLabel::replaceText(const char16_t* token, const char16_t* replacement) {
  KRFRemeasure(this, [&] { CKRFGadget::replaceText(token, replacement); });
}

void CKRFGadgetLabel::setFont(uint16_t font) {
  KRFRemeasure(this, [&] { font_ = font; });
}

int16_t CKRFGadgetLabel::serialise(KRStream* stream) {
  // Reading a caption goes through this label's setText, so the label is measured again for the
  // restored text.
  KRStatus st = KRFReported(this, kSource, __LINE__, KRFSerialiseCaption(stream, this, 1));
  if (st < 0) return st;
  return CKRFGadget::serialise(stream);
}
