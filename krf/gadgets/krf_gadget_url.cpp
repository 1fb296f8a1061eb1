// The link.
#include "krf/gadgets/krf_gadget_url.h"

#include <string>

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/shell/kr_device.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_url";
constexpr uint16_t kKeyEnter = 13;
constexpr int kPlatformFont = 0;

bool hasText(const char16_t* text) { return text && text[0]; }

// The first character must be a letter; digits, plus, minus and dot count only after it.
bool isSchemeChar(char16_t c, bool first) {
  bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (first) return letter;
  return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The length of the address's scheme ("http" of "http://..."), 0 when it
// has none. A colon followed by a digit ends a host and port, not a scheme.
size_t schemeLength(const char16_t* url) {
  size_t n = 0;
  while (url[n] && isSchemeChar(url[n], n == 0)) ++n;
  if (n == 0 || url[n] != u':') return 0;
  if (url[n + 1] >= u'0' && url[n + 1] <= u'9') return 0;
  return n;
}

// Only the address side is lowered, so the name must be given in lower case. Both must end
// together: "https" against "http" stops at i = 4 with length 5 and fails.
bool schemeIs(const char16_t* url, size_t length, const char16_t* name) {
  size_t i = 0;
  for (; i < length && name[i]; ++i)
    if (lower(url[i]) != name[i]) return false;
  return i == length && !name[i];
}
}  // namespace

CKRFGadgetURL::CKRFGadgetURL() : CKRFGadgetURL(nullptr) {}

CKRFGadgetURL::CKRFGadgetURL(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtURL");
  tabStop_ = 1;
}

CKRFGadgetURL::~CKRFGadgetURL() {
  delete[] caption_;
  delete[] url_;
  delete[] altCaption_;
  caption_ = url_ = altCaption_ = nullptr;
  // shown_ only points at one of the three texts freed above and owns nothing.
  shown_ = nullptr;
}

KRStatus CKRFGadgetURL::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Url& u = tmpl->url;
    // Font and width are set before the texts because each text setter runs layout, which measures
    // with them.
    font_ = u.font;
    requestedWidth_ = u.width;
    for (int i = 0; i < 3; ++i) colours_[i] = u.colourIndex[i];
    setCaption(u.caption);
    setURL(u.url);
    setAltCaption(u.altCaption);
  }
  layout();
  return 0;
}

// Shared by the three setters. The first invalidate covers the area held before the new text is
// measured.
void CKRFGadgetURL::replace(char16_t** field, const char16_t* text) {
  invalidate();
  char16_t* copy = KRFCopyText(text);
  // From here shown_ may point at freed memory until layout runs measure, which chooses it again.
  // Nothing that reads shown_ may come in between.
  delete[] *field;
  *field = copy;
  layout();
}

void CKRFGadgetURL::setCaption(const char16_t* caption) { replace(&caption_, caption); }
void CKRFGadgetURL::setURL(const char16_t* url) { replace(&url_, url); }
void CKRFGadgetURL::setAltCaption(const char16_t* caption) { replace(&altCaption_, caption); }

void CKRFGadgetURL::layout() {
  CKRFGadget::layout();
  measure();
}

void CKRFGadgetURL::measure() {
  int width = 0;
  int height = 0;
  hasURL_ = hasText(url_) ? 1 : 0;
  // With an address the caption comes first, then the alternative caption, then the address
  // itself. Without one the alternative caption is preferred and the caption is the fallback,
  // which may be null.
  if (hasURL_) shown_ = hasText(caption_) ? caption_ : hasText(altCaption_) ? altCaption_ : url_;
  else shown_ = hasText(altCaption_) ? altCaption_ : caption_;
  // The line buffer belongs to the text measured last, so it is dropped here and allocated again
  // below for the longest line of the new text. It stays released when the platform font is used
  // or there is nothing to show.
  lines_.release();
  textBlockHeight_ = 0;
  if (usesPlatformFont()) {
    if (graphics_) {
      // The font is restored only if setting it succeeded, which keeps the two calls paired.
      bool pushed = graphics_->setSystemFont(kPlatformFont) >= 0;
      height = graphics_->getSystemFontHeight();
      width = requestedWidth_ != kAutomatic ? requestedWidth_ : graphics_->getSystemTextWidth(shown_);
      if (pushed) graphics_->restoreSystemFont();
    }
  } else if (hasText(shown_) && fonts_) {
    wrapWidth_ = int16_t(requestedWidth_ != kAutomatic ? requestedWidth_ : KRFAutomaticWidth(this));
    uint16_t longest = 0;
    KRRect size{};
    fonts_->measureTextBlock(shown_, wrapWidth_, font_, &longest, nullptr, &size);
    width = size.width;
    textBlockHeight_ = size.height;
    lines_.allocate(longest);
  }
  if (textBlockHeight_ > height) height = textBlockHeight_;
  // The padding counts on both sides: a text 100 wide with a padding of 4 makes the gadget 108
  // wide.
  rect_.width = int16_t(width + 2 * padding_);
  rect_.height = int16_t(height + 2 * padding_);
  // Needs the final width, so it follows the line that sets it.
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
  invalidate();
}

void CKRFGadgetURL::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  if (!usesPlatformFont()) {
    KRFCaptionPlace place;
    place.x = rect.x;
    // Centres the text block: a height of 30 with a block of 20 starts it 5 below the top.
    place.y = rect.y + (rect.height - textBlockHeight_) / 2;
    place.width = rect.width;
    place.bottom = rect.y + rect.height;
    place.alignment = int(alignment_);
    place.wrapWidth = rect.width;
    place.font = font_;
    place.alpha = alpha;
    KRFDrawCaption(fonts_, shown_, lines_, place);
    return;
  }
  if (!hasText(shown_)) return;
  // Pressed wins over focused. A focused link without a focused colour keeps the normal one, and
  // drawFocus then marks the focus instead.
  uint16_t colour = colours_[kNormal];
  if (pressed_) colour = colours_[kPressed];
  else if (focused_ && colours_[kFocused] != kNoColour) colour = colours_[kFocused];
  bool pushed = graphics_->setSystemFont(kPlatformFont) >= 0;
  graphics_->drawSystemText(shown_, rect.x + padding_, rect.y + padding_, 0, colour);
  if (pushed) graphics_->restoreSystemFont();
}

// The base class draws its focus only when no focused colour is set, the case in which draw leaves
// the text colour unchanged.
void CKRFGadgetURL::drawFocus(const KRRect& rect, int alpha) {
  if (colours_[kFocused] == kNoColour) CKRFGadget::drawFocus(rect, alpha);
}

bool CKRFGadgetURL::isOpenableURL(const char16_t* url) {
  if (!hasText(url)) return false;
  size_t scheme = schemeLength(url);
  return scheme == 0 || schemeIs(url, scheme, u"http") || schemeIs(url, scheme, u"https");
}

void CKRFGadgetURL::open() {
  if (!hasText(url_) || !isOpenableURL(url_)) return;
  // Works on a copy, so url_ keeps its capitals and may still be shown as it was given.
  std::u16string address(url_);
  // The opener knows the schemes in lower case only.
  for (size_t i = 0, n = schemeLength(url_); i < n; ++i) address[i] = lower(address[i]);
  (void)KROpenURL(address);
}

// Kind 1 inside the link arms it and kind 0 inside opens it, but only while it is still armed. Any
// event outside disarms it, so coming back in without a new kind 1 opens nothing. The result is 1
// inside and 2 outside.
int CKRFGadgetURL::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!KRFContains(rect_, x, y)) {
    if (pressed_) {
      pressed_ = 0;
      invalidate();
    }
    return 2;
  }
  if (kind == 1) {
    pressed_ = 1;
    invalidate();
  } else if (kind == 0 && pressed_) {
    // Cleared before open, so a second kind 0 without a new kind 1 does not open the address
    // again.
    pressed_ = 0;
    invalidate();
    open();
  }
  return 1;
}

int CKRFGadgetURL::handleKey(uint16_t key, uint8_t navigation) {
  if (key != kKeyEnter || !navigation) return 2;
  open();
  return 1;
}

int16_t CKRFGadgetURL::serialise(KRStream* stream) {
  // The pointers are taken once before the loop. That holds while loading because each setter
  // frees only its own field, leaving the later entries valid.
  struct Field {
    const char16_t* text;
    void (CKRFGadgetURL::*set)(const char16_t*);
  } fields[] = {{caption_, &CKRFGadgetURL::setCaption},
                {url_, &CKRFGadgetURL::setURL},
                {altCaption_, &CKRFGadgetURL::setAltCaption}};
  for (Field& f : fields) {
    // The callback gets a single untyped pointer, so the link and the setter to call travel
    // together in this struct. It lives for one pass of the loop, which is enough only while the
    // callback runs inside the call below.
    struct Target {
      CKRFGadgetURL* link;
      void (CKRFGadgetURL::*set)(const char16_t*);
    } target{this, f.set};
    auto set = [](void* owner, const char16_t* text) {
      Target* t = static_cast<Target*>(owner);
      (t->link->*(t->set))(text);
    };
    // Caption, address, alternative caption is the order in the stream; changing the table above
    // changes the stored format. The first failure returns at once, with the fields before it
    // already handled.
    KRStatus st = KRFReported(this, kSource, __LINE__, KRFSerialiseTextField(stream, f.text, set, &target, 1));
    if (st < 0) return st;
  }
  return CKRFGadget::serialise(stream);
}
