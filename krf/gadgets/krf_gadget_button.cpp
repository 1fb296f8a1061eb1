// The push button.
#include "krf/gadgets/krf_gadget_button.h"

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
// Sizes, draws and operates a push button. create copies the template and caption and then lays
// the button out; measure turns caption, normal frame and padding into rect_, the rectangle pen
// input is tested against. A pen release or Enter ends in press, which posts one event to the
// form. The piece-frame helpers work on plain arrays of three pieces (left, middle, right), so
// they need no button object.
constexpr const char* kSource = ".\\krf_gadget_button";
constexpr uint16_t kKeyEnter = 13;

bool hasText(const char16_t* text) { return text && text[0]; }
}  // namespace

CKRFGadgetButton::CKRFGadgetButton() : CKRFGadgetButton(nullptr) {}

CKRFGadgetButton::CKRFGadgetButton(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtButton");
  tabStop_ = 1;
}

KRStatus CKRFGadgetButton::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  const char16_t* caption = nullptr;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Button& b = tmpl->button;
    KRFCopyPieceFrames(b, images_, alphas_);
    font_ = b.font;
    minWidth_ = b.minWidth;
    caption = b.caption;
  }
  CKRFGadget::setText(caption);
  layout();
  return 0;
}

void CKRFGadgetButton::layout() {
  CKRFGadget::layout();
  measure();
}

// Only the first three images, the normal frame, set the size, so the rectangle stays the same
// when the button is pressed or focused. The minimum width applies before the padding: content 60
// wide, a minimum of 80 and a padding of 4 give a rectangle 88 wide.
void CKRFGadgetButton::measure() {
  int width = 0;
  int height = 0;
  int textWidth = 0;
  if (font_ != 0xFFFF && fonts_) {
    height = fonts_->getLineHeight(font_);
    if (text_) textWidth = fonts_->getTextWidth(text_, font_);
  }
  width = KRFPieceFrameWidth(graphics_, images_, hasText(text_), textWidth);
  int capHeight = KRFImageHeight(graphics_, images_[kLeft]);
  if (capHeight > height) height = capHeight;
  if (minWidth_ != 0xFFFF && width < minWidth_) width = minWidth_;
  rect_.width = int16_t(width + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

// Pressed wins over focused. A version without a left cap is passed over, so a focused button with
// no pressed image keeps its focused frame while held down.
int CKRFGadgetButton::chosenFrame() const {
  if (!enabled_) return kNormal;
  if (pressed_ && images_[kPressed * 3 + kLeft] != kKRFNoImage) return kPressed;
  if (focused_ && images_[kFocused * 3 + kLeft] != kKRFNoImage) return kFocused;
  return kNormal;
}

void CKRFGadgetButton::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  int frame = chosenFrame();
  // Own and given alpha combine as own + given − 255: a disabled button (100) drawn at 200 gets
  // 45, and at 155 or less it gets 0.
  int a = KRFAlphaAdd(enabled_ ? alphas_[frame] : kDisabledAlpha, alpha);
  const int alphas[3] = {a, a, a};
  KRFDrawPieceFrame(graphics_, fonts_, rect, padding_, &images_[frame * 3], alphas, text_, font_, a);
}

// Pieces lie version by version, so the pressed right cap is at 1 * 3 + 2 = 5; draw relies on this
// when it passes three neighbouring entries as one frame.
void KRFCopyPieceFrames(const KRFGadgetTemplate::Button& look, uint16_t images[9], uint8_t alphas[3]) {
  for (int i = 0; i < 3; ++i) {
    images[CKRFGadgetButton::kNormal * 3 + i] = look.normal[i];
    images[CKRFGadgetButton::kPressed * 3 + i] = look.pressed[i];
    images[CKRFGadgetButton::kFocused * 3 + i] = look.focused[i];
  }
  alphas[CKRFGadgetButton::kNormal] = look.normalAlpha;
  alphas[CKRFGadgetButton::kPressed] = look.pressedAlpha;
  alphas[CKRFGadgetButton::kFocused] = look.focusedAlpha;
}

// The middle counts in whole tiles: 7 tiles of 8 between two caps of 10 give 76. Without text or a
// middle piece the left piece alone sets the width.
int KRFPieceFrameWidth(const CKRFGraphics* graphics, const uint16_t pieces[3], bool hasText, int textWidth) {
  if (pieces[0] == kKRFNoImage) return textWidth;
  int left = KRFImageWidth(graphics, pieces[0]);
  if (!hasText || pieces[1] == kKRFNoImage) return left;
  int middle = KRFImageWidth(graphics, pieces[1]);
  return KRFTilesToCover(textWidth, middle) * middle + KRFImageWidth(graphics, pieces[2]) + left;
}

void KRFDrawPieceFrame(CKRFGraphics* graphics, CKRFFontManager* fonts, const KRRect& rect, int padding,
                       const uint16_t pieces[3], const int alphas[3], const char16_t* text, uint16_t font,
                       int textAlpha) {
  int x = rect.x + padding;
  int y = rect.y + padding;
  if (pieces[0] != kKRFNoImage) graphics->drawImage(pieces[0], x, y, 0, alphas[0]);
  // A frame without a right cap is a picture alone: no middle, no caption.
  if (!hasText(text) || pieces[2] == kKRFNoImage) return;
  // The right cap hangs from the rectangle's right edge, so the tiled middle takes up any width
  // that the minimum added.
  int rightX = rect.x + rect.width - padding - KRFImageWidth(graphics, pieces[2]);
  KRFTileImage(graphics, pieces[1], x + KRFImageWidth(graphics, pieces[0]), rightX, y, alphas[1]);
  graphics->drawImage(pieces[2], rightX, y, 0, alphas[2]);
  if (fonts && font != 0xFFFF) {
    int lineHeight = fonts->getLineHeight(font);
    fonts->drawTextLine(text, rect.x, rect.y + (rect.height - lineHeight) / 2, rect.width, 1, font, textAlpha);
  }
}

void CKRFGadgetButton::drawFocus(const KRRect& rect, int alpha) {
  if (images_[kFocused * 3 + kLeft] == kKRFNoImage) CKRFGadget::drawFocus(rect, alpha);
}

bool CKRFGadgetButton::inside(int16_t x, int16_t y) const { return KRFContains(rect_, x, y); }

int CKRFGadgetButton::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!inside(x, y) || !enabled_) {
    // Leaving the button cancels the press for good.
    if (pressed_) {
      pressed_ = 0;
      invalidate();
    }
    return 2;
  }
  if (kind == 1) {
    pressed_ = 1;
    invalidate();
    return 1;
  }
  if (kind == 0 && pressed_) {
    // Cleared before the event goes out, because the form reacts during the call and has to find
    // the button already released.
    pressed_ = 0;
    invalidate();
    press();
    return 1;
  }
  return 2;
}

int CKRFGadgetButton::handleKey(uint16_t key, uint8_t navigation) {
  if (key != kKeyEnter || !navigation || !enabled_) return 2;
  press();
  return 1;
}

void CKRFGadgetButton::press() {
  if (!enabled_) return;
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventButton;
  KRFPostEvent(this, &event);
}

void CKRFGadgetButton::setEnabled(int flag) {
  enabled_ = flag ? 1 : 0;
  // A press in progress is dropped, so a release after disabling and enabling again reports
  // nothing.
  if (!enabled_) pressed_ = 0;
  invalidate();
}

void CKRFGadgetButton::setValue(uint32_t stringId) {
  KRFSetCaptionFromString(this, stringId);
}

void CKRFGadgetButton::setText(const char16_t* text) {
  // The qualified base call matters: a plain setText would enter this override again without end.
  KRFRemeasure(this, [&] { CKRFGadget::setText(text); });
}

void CKRFGadgetButton::replaceText(const char16_t* token, const char16_t* replacement) {
  KRFRemeasure(this, [&] { CKRFGadget::replaceText(token, replacement); });
}

void CKRFGadgetButton::setFont(uint16_t font) {
  KRFRemeasure(this, [&] { font_ = font; });
}

int16_t CKRFGadgetButton::serialise(KRStream* stream) {
  // The order of width, caption and visible flag is the stream format; changing it breaks streams
  // already written.
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseWord(stream, minWidth_, 1));
  if (st < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseCaption(stream, this, 1))) < 0) return st;
  return CKRFGadget::serialise(stream);
}
