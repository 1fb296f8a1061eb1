// Static text.
#include "krf/gadgets/krf_gadget_label.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_label";
}  // namespace

CKRFGadgetLabel::CKRFGadgetLabel() { setName("gdtLbl"); }

CKRFGadgetLabel::CKRFGadgetLabel(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtLbl"); }

CKRFGadgetLabel::~CKRFGadgetLabel() { freeLines(); }

void CKRFGadgetLabel::freeLines() {
  delete[] lines_;
  lines_ = nullptr;
  lineCapacity_ = 0;
}

KRStatus CKRFGadgetLabel::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  const char16_t* caption = nullptr;
  if (tmpl) {
    copyTemplatePlacement(*tmpl);
    requestedWidth_ = int16_t(tmpl->label.width);
    requestedHeight_ = int16_t(tmpl->label.height);
    font_ = tmpl->label.font;
    caption = tmpl->label.caption;
  }
  CKRFGadget::setText(caption);
  layout();
  return 0;
}

void CKRFGadgetLabel::layout() {
  CKRFGadget::layout();
  measure();
}

void CKRFGadgetLabel::measure() {
  int parentWidth = 0;
  int parentHeight = 0;
  bool parentHeightKnown = false;
  if (parentHandler_) {
    parentWidth = parentHandler_->clientRect().width;
    parentHeight = parentHandler_->clientRect().height;
    parentHeightKnown = parentHeight != 0 && !parentHandler_->hasAutoHeight();
  } else if (graphics_) {
    parentWidth = graphics_->getScreenWidth();
  }
  int width = requestedWidth_;
  int height = requestedHeight_;
  if (requestedHeight_ == kAutomatic) {
    int whole = parentHeightKnown ? parentHeight : (graphics_ ? graphics_->getScreenHeight() : 0);
    height = whole - yAnchor_.position;
  }
  if (requestedWidth_ == kAutomatic) {
    int anchorX = xAnchor_.position;
    if (alignment_ == 1) width = 2 * (anchorX < parentWidth / 2 ? anchorX : parentWidth - anchorX);
    else if (alignment_ == 2) width = anchorX;
    else width = parentWidth - anchorX;
  }
  freeLines();
  wrapWidth_ = int16_t(width);
  if (text_ && text_[0] && fonts_) {
    uint16_t longest = 0;
    KRRect size{};
    fonts_->measureTextBlock(text_, width, font_, &longest, nullptr, &size);
    width = size.width;
    textBlockHeight_ = size.height;
    lines_ = new (std::nothrow) char16_t[size_t(longest) + 1];
    if (lines_) lineCapacity_ = uint16_t(longest + 1);
  } else {
    height = 0;
    textBlockHeight_ = 0;
  }
  if (textBlockHeight_ > height) textBlockHeight_ = int16_t(height);
  if (requestedHeight_ == kAutomatic) height = textBlockHeight_;
  rect_.width = int16_t(width);
  rect_.height = int16_t(height);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

void CKRFGadgetLabel::draw(const KRRect& rect, int alpha) {
  if (!text_ || !text_[0] || !lines_ || !fonts_) return;
  int lineHeight = fonts_->getLineHeight(font_);
  int y = rect.y + (rect.height - textBlockHeight_) / 2;
  int bottom = rect.y + rect.height;
  uint32_t pos = 0;
  KRFCaptionLine line;
  // The lines break as they did when measured.
  while (y < bottom && KRFNextCaptionLine(fonts_, text_, &pos, wrapWidth_, font_, &line)) {
    KRFCopyCaptionLine(lines_, lineCapacity_, text_, line);
    fonts_->drawTextLine(lines_, rect.x, y, rect.width, int(alignment_), font_, alpha);
    y += lineHeight;
  }
}

void CKRFGadgetLabel::setValue(uint32_t stringId) {
  char16_t* caption = KRFLoadCaption(resources_, stringId);
  setText(caption);
  delete[] caption;
}

void CKRFGadgetLabel::setText(const char16_t* text) {
  invalidate();
  CKRFGadget::setText(text);
  measure();
  invalidate();
}

void CKRFGadgetLabel::replaceText(const char16_t* token, const char16_t* replacement) {
  invalidate();
  CKRFGadget::replaceText(token, replacement);
  measure();
  invalidate();
}

void CKRFGadgetLabel::setFont(uint16_t font) {
  invalidate();
  font_ = font;
  measure();
  invalidate();
}

int16_t CKRFGadgetLabel::serialise(KRStream* stream) {
  KRStatus st = KRFSerialiseCaption(stream, this, 1);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  return CKRFGadget::serialise(stream);
}
