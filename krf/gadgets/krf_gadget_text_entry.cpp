// The editable single-line text field.
#include "krf/gadgets/krf_gadget_text_entry.h"

#include <cstring>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {
// Edits one line of text in a heap buffer of maxLength_ + 1 characters that create allocates and
// later edits reuse. Typed keys and composed characters pass filter and then typeChar; setText
// filters whole strings, while replaceText inserts its replacement unfiltered. Each of these edits
// updates length_ and caret_ and ends in scrollToCaret, which picks firstShown_, the character
// that drawing and pen hits start from. Only typeChar posts the text event, so strings set whole
// raise none.
constexpr const char* kSource = ".\\krf_gadget_textentry";
constexpr uint16_t kKeyLeft = 37, kKeyRight = 39;
constexpr uint32_t kPenDown = 1;
// The caret stays visible this many characters before the view's end.
constexpr int kCaretMargin = 2;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
// ASCII only: an accented letter fails here and can enter the field only through the font rule of
// filter.
bool isLetter(char16_t c) { return isLower(c) || (c >= u'A' && c <= u'Z'); }
}  // namespace

CKRFGadgetTextEntry::CKRFGadgetTextEntry() { setName("gdtTxtEnt"); }

CKRFGadgetTextEntry::CKRFGadgetTextEntry(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtTxtEnt"); }

KRStatus CKRFGadgetTextEntry::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  metrics_ = application_ ? application_->metrics() : nullptr;
  if (!metrics_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  const char16_t* initial = nullptr;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::TextEntry& e = tmpl->textEntry;
    filter_ = e.options;
    // frame_ holds two runs of three pieces, the normal look first and the focused one from
    // kFocusedFrame.
    for (int i = 0; i < 3; ++i) {
      frame_[i] = e.frame[i];
      frame_[kFocusedFrame + i] = e.focusedFrame[i];
    }
    alpha_[0] = e.frameAlpha;
    alpha_[1] = e.focusedFrameAlpha;
    font_ = e.font;
    caretImage_ = e.caret;
    requestedWidth_ = int16_t(e.width);
    maxLength_ = e.maxLength;
    initial = e.text;
  }
  // The one buffer every edit works in.
  delete[] text_;
  // The extra character is for the terminator. If the allocation fails, create still succeeds:
  // text_ stays null, which the editing methods test for, and maxLength_ drops to 0.
  text_ = new (std::nothrow) char16_t[size_t(maxLength_) + 1];
  if (text_) text_[0] = 0;
  else maxLength_ = 0;
  length_ = 0;
  caret_ = 0;
  firstShown_ = 0;
  // Filtering depends on filter_ and font_, so the initial text can go in only after the template
  // fields are copied.
  setText(initial);
  blink_ = kBlinkTicks;
  layout();
  // setText has already scrolled once, but before layout gave visibleWidth_ its value, so the view
  // is worked out again here.
  scrollToCaret();
  return 0;
}

// ---------------------------------------------------------------------------
// Size and drawing

void CKRFGadgetTextEntry::layout() {
  CKRFGadget::layout();
  measure();
}

// The normal frame alone decides the size; the focused one is drawn into the same rectangle. With
// a request of 100, caps of 8 and middle tiles of 10, 84 pixels remain between the caps, eight
// tiles fit, and the field becomes 96 wide before padding.
void CKRFGadgetTextEntry::measure() {
  visibleWidth_ = requestedWidth_;
  textX_ = 0;
  int width = requestedWidth_;
  int height = fonts_ ? fonts_->getLineHeight(font_) : 0;
  if (frame_[kLeft] != kKRFNoImage) {
    int left = KRFImageWidth(graphics_, frame_[kLeft]);
    int right = KRFImageWidth(graphics_, frame_[kRight]);
    int middle = KRFImageWidth(graphics_, frame_[kMiddle]);
    textX_ = int16_t(left);
    visibleWidth_ = int16_t(requestedWidth_ - right - left);
    // The field snaps down to whole middle tiles.
    width = right + KRFTilesWithin(visibleWidth_, middle) * middle + left;
    int capHeight = KRFImageHeight(graphics_, frame_[kLeft]);
    if (capHeight > height) height = capHeight;
  }
  // Without a frame the field is as wide as asked.
  rect_.width = int16_t(width + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
}

void CKRFGadgetTextEntry::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  // Without a focused left cap the normal pieces and their alpha serve both states, and drawFocus
  // then falls back to the base class's focus drawing.
  const bool focusedLook = focused_ && frame_[kFocusedFrame + kLeft] != kKRFNoImage;
  const uint16_t* piece = focusedLook ? &frame_[kFocusedFrame] : frame_;
  const int a = KRFAlphaAdd(alpha_[focusedLook ? 1 : 0], alpha);
  if (piece[kLeft] != kKRFNoImage) {
    const int y = rect.y + (rect.height - KRFImageHeight(graphics_, piece[kLeft])) / 2;
    const int leftX = rect.x + padding_;
    const int rightX = rect.x + rect.width - KRFImageWidth(graphics_, piece[kRight]) - padding_;
    graphics_->drawImage(piece[kLeft], leftX, y, 0, a);
    if (piece[kRight] != kKRFNoImage) graphics_->drawImage(piece[kRight], rightX, y, 0, a);
    KRFTileImage(graphics_, piece[kMiddle], leftX + KRFImageWidth(graphics_, piece[kLeft]), rightX, y, a);
  }
  if (!text_ || !fonts_) return;
  const int textLeft = rect.x + padding_ + textX_;
  fonts_->drawTextLine(text_ + firstShown_, textLeft, rect.y + (rect.height - fonts_->getLineHeight(font_)) / 2,
                       visibleWidth_, 0, font_, a);
  if (caretImage_ == kKRFNoImage || blink_ < 1) return;
  // The caret is shown whether or not the field has the focus.
  const uint16_t before = caret_ > firstShown_ ? uint16_t(caret_ - firstShown_) : 0;
  // The measured width less the character spacing ends at the last glyph before the caret, and
  // half the image width centres the caret there. Text starting at 10, 30 wide, with spacing 1 and
  // a 4-pixel caret image, puts the image at 37.
  const int caretX = textLeft + fonts_->getTextWidth(text_ + firstShown_, font_, before) -
                     fonts_->getCharSpacing(font_) - KRFImageWidth(graphics_, caretImage_) / 2;
  const int caretY = rect.y + (rect.height - KRFImageHeight(graphics_, caretImage_)) / 2;
  graphics_->drawImage(caretImage_, caretX, caretY, 0, a);
}

void CKRFGadgetTextEntry::drawFocus(const KRRect& rect, int alpha) {
  if (frame_[kFocusedFrame + kLeft] == kKRFNoImage) CKRFGadget::drawFocus(rect, alpha);
}

// blink_ counts down from kBlinkTicks to -kBlinkTicks and the caret shows while it is at least 1.
// The field is redrawn only when the caret appears or goes, not on each tick.
void CKRFGadgetTextEntry::update() {
  if (!metrics_) return;
  const int before = blink_;
  const int now = before - int(metrics_->getFrameTicks(0, 0x7FFF));
  if (now < -kBlinkTicks) {
    blink_ = kBlinkTicks;  // the caret comes back
    invalidate();
    return;
  }
  blink_ = int16_t(now);
  if (before >= 1 && now < 1) invalidate();  // the caret goes
}

// ---------------------------------------------------------------------------
// Editing

char16_t CKRFGadgetTextEntry::filter(char16_t c) const {
  // Returns the character to store, or 0 when it is refused. The letter rule is tried before the
  // font rule, so without kFilterLower a typed "a" becomes "A" even if the font rule would take it
  // unchanged. A digit without kFilterDigits can still pass by the font rule.
  char16_t kept = 0;
  if ((filter_ & kFilterDigits) && isDigit(c)) {
    kept = c;
  } else if ((filter_ & kFilterLetters) && (isLetter(c) || c == u' ')) {
    kept = isLower(c) && !(filter_ & kFilterLower) ? char16_t(c - 0x20) : c;
  } else if ((filter_ & kFilterFont) && c != 0 && c != kBackspace && fonts_ &&
             fonts_->getGlyphIndex(c, font_) != CKRFFontManager::kNoGlyph) {
    kept = c;
  }
  // What the font cannot draw is refused whichever rule took it; a space
  // needs no glyph.
  if (kept && kept != u' ' && fonts_ && !fonts_->hasGlyph(kept, font_)) kept = 0;
  return kept;
}

void CKRFGadgetTextEntry::post() {
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventText;
  // The nearest handler gets the event, the root one only when there is no parent; with neither,
  // the event is dropped.
  CKRFGadgetHandler* handler = parentHandler_ ? parentHandler_ : rootHandler_;
  if (handler) handler->postGadgetEvent(&event);
}

void CKRFGadgetTextEntry::typeChar(char16_t c) {
  bool changed = false;
  if (text_ && c == kBackspace) {
    // At the start of the text there is nothing to remove, so no event is posted.
    if (caret_ > 0) {
      // The rest, terminator included, moves left by one.
      std::memmove(text_ + caret_ - 1, text_ + caret_, (size_t(length_) - caret_ + 1) * sizeof(char16_t));
      --caret_;
      length_ = KRStrLen(text_);
      changed = true;
    }
  } else if (text_ && c != 0 && length_ < maxLength_) {
    // The tail moves right with its terminator: for length 5 and caret 2, four characters move.
    // The length test above guarantees room for the shifted terminator.
    std::memmove(text_ + caret_ + 1, text_ + caret_, (size_t(length_) - caret_ + 1) * sizeof(char16_t));
    text_[caret_] = c;
    ++caret_;
    length_ = KRStrLen(text_);
    changed = true;
  }
  // The field is consistent before the form hears of the change.
  scrollToCaret();
  if (changed) post();
}

void CKRFGadgetTextEntry::scrollToCaret() {
  if (text_ && fonts_) {
    // The view is chosen backwards from a point just past the caret, limited to the text's end.
    // With length 20 and caret 10, end is 12; if 8 characters fit before it, firstShown_ becomes
    // 4.
    const int end = caret_ + kCaretMargin < length_ ? caret_ + kCaretMargin : length_;
    const uint16_t fit = fonts_->findLineBreakBackward(text_, uint16_t(end), visibleWidth_, font_, true);
    firstShown_ = uint16_t(end - (fit < end ? fit : end));
  } else {
    firstShown_ = 0;
  }
  invalidate();
}

int CKRFGadgetTextEntry::handleKey(uint16_t key, uint8_t navigation) {
  // The flag first: the codes of left and right are also those of the
  // typed "%" and apostrophe.
  if (navigation) {
    if (key == kKeyLeft) {
      // At either end of the text the key moves nothing but still counts as handled.
      if (caret_ > 0) --caret_;
    } else if (key == kKeyRight) {
      if (caret_ < length_) ++caret_;
    } else {
      return 2;
    }
    scrollToCaret();
    return 1;
  }
  const char16_t c = key;
  // No rule in filter accepts kBackspace, so it falls through to its own test below.
  if (char16_t kept = filter(c)) {
    typeChar(kept);  // handled even when the field is full
    return 1;
  }
  if (c == kBackspace) {
    typeChar(kBackspace);
    return 1;
  }
  return 2;
}

// Null clears the field, two or more characters replace the whole text, and one character is
// treated as a composition step.
int CKRFGadgetTextEntry::handleText(const char16_t* text) {
  const uint16_t n = text ? KRStrLen(text) : 0;
  if (!text) {
    setText(nullptr);
  } else if (n >= 2) {
    setText(text);
  } else if (n == 1) {
    // A composed character replaces the one before the caret, when the
    // filter takes it like a typed one.
    if (char16_t kept = filter(text[0])) {
      // Removing first makes room in a full field. Each call posts its own event, so the form may
      // hear of the shortened text before the final one. A refused character leaves the old one in
      // place.
      typeChar(kBackspace);
      typeChar(kept);
    }
  }
  // An empty composition inserts nothing.
  return 1;
}

bool CKRFGadgetTextEntry::inside(int16_t x, int16_t y) const {
  return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

int CKRFGadgetTextEntry::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!inside(x, y)) return 2;
  if (kind != kPenDown || !text_) return 1;
  const int px = x - rect_.x - textX_;
  if (px < 1 || !fonts_) {
    caret_ = px < 1 ? firstShown_ : length_;
  } else {
    // Just after the character under the pen, or the end of the text when
    // the pen is right of it.
    uint16_t at = firstShown_;
    // With characters 10 wide and the pen at 25, right grows to 10, 20 and 30, and the caret lands
    // after the third character.
    for (int right = 0; at < length_ && right <= px; ++at) right += fonts_->getTextWidth(text_ + at, font_, 1);
    caret_ = at;
  }
  scrollToCaret();
  return 1;
}

void CKRFGadgetTextEntry::setText(const char16_t* text) {
  invalidate();
  if (!text_) return;
  uint16_t kept = 0;
  // kept never runs ahead of i, so the text may lie in this very buffer, and at most maxLength_
  // characters are stored, leaving space for the terminator.
  for (uint32_t i = 0; text && i < maxLength_ && text[i]; ++i)
    if (char16_t c = filter(text[i])) text_[kept++] = c;
  text_[kept] = 0;
  length_ = kept;
  caret_ = kept;
  scrollToCaret();
}

// Replaces the first occurrence only. The caret goes to the end of the text even when the token is
// not found.
void CKRFGadgetTextEntry::replaceText(const char16_t* token, const char16_t* replacement) {
  invalidate();
  if (!text_) return;
  const char16_t* with = replacement ? replacement : u"";
  // A replacement taken from this very buffer is copied before it moves.
  char16_t* own = nullptr;
  const uintptr_t w = reinterpret_cast<uintptr_t>(with), b = reinterpret_cast<uintptr_t>(text_);
  // The upper bound is inclusive because the terminator can sit at index maxLength_. Addresses are
  // compared as integers since the two pointers may belong to different arrays.
  if (w >= b && w <= b + size_t(maxLength_) * sizeof(char16_t)) {
    own = KRFCopyText(with);
    if (!own) return;
    with = own;
  }
  char16_t* at = token && token[0] ? KRStrFind(text_, token) : nullptr;
  if (at) {
    // Everything stays within the buffer: the replacement and then the
    // rest of the text are cut to what the maximum length leaves.
    const size_t before = size_t(at - text_);
    const size_t tokenLength = KRStrLen(token);
    const size_t restAt = before + tokenLength;
    const size_t rest = length_ - restAt;
    const size_t room = maxLength_ - before;
    const size_t added = KRStrLen(with) < room ? KRStrLen(with) : room;
    // With a maximum of 10, replacing "%" in "ab%cdefg" by "12345" leaves room for 8: five are
    // added, three of the rest are kept, and the result is "ab12345cde".
    const size_t moved = rest < room - added ? rest : room - added;
    // The rest must move before the replacement is copied in, or a longer replacement would
    // overwrite it; source and target can overlap, hence memmove.
    std::memmove(text_ + before + added, text_ + restAt, moved * sizeof(char16_t));
    std::memcpy(text_ + before, with, added * sizeof(char16_t));
    text_[before + added + moved] = 0;
  }
  delete[] own;
  length_ = KRStrLen(text_);
  caret_ = length_;
  scrollToCaret();
}

// The value is a string resource id. setText copies what it keeps, so the loaded string is freed
// here, and a null one empties the field.
void CKRFGadgetTextEntry::setValue(uint32_t stringId) {
  char16_t* text = KRFLoadCaption(resources_, stringId);
  setText(text);
  delete[] text;
}

int16_t CKRFGadgetTextEntry::serialise(KRStream* stream) {
  // The caption precedes the base class's data in the stream, and both directions depend on that
  // order.
  KRStatus st = KRFSerialiseCaption(stream, this, 1);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  return CKRFGadget::serialise(stream);
}
