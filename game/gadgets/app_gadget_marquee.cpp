// The caption strip.
#include "game/gadgets/app_gadget_marquee.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"

namespace {

constexpr const char* kSource = ".\\app_gadget_marquee";
// Frame ticks as the strip counts them.
constexpr uint32_t kMinTicks = 1, kMaxTicks = 50;
// The caption sits this far below its place on the track.
constexpr int kCaptionDrop = 2;

// Values out of range stop at the limit and do not wrap: 40000 becomes 32767.
int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// A size of the template: 0xFFFF (none given) and what does not fit are 0.
int16_t sizeOf(uint16_t v) { return v > 0x7FFF ? int16_t(0) : int16_t(v); }

// `from` moved by `delta` over `elapsed` of `duration` ticks (all of it at
// once for a duration of 0).
int64_t partWay(int64_t from, int64_t delta, uint32_t elapsed, uint32_t duration) {
  if (duration == 0) return from + delta;
  // Capping elapsed keeps a late frame from overshooting. The product is taken in 64 bits and the
  // division drops the fraction: 255 over 40 ticks is 63 after 10 of them.
  return from + delta * int64_t(std::min(elapsed, duration)) / int64_t(duration);
}

// A text field of the saved state: its length with the terminator (u16, 0
// for none), then the characters. What is read is terminated whatever the
// stream held, and replaces *text only when it was read whole.
KRStatus serialiseText(KRStream* stream, char16_t** text) {
  if (KRStreamDirection(stream) != 1) {
    // "Hi" is written as length 3 followed by three characters, the terminator included.
    uint16_t length = *text ? uint16_t(std::min<uint32_t>(uint32_t(KRStrLen(*text)) + 1, 0xFFFF)) : 0;
    KRStatus st = KRStreamSerialiseWord(stream, length, 1);
    if (st < 0 || length == 0) return st;
    return KRStreamSerialiseChars(stream, *text, length, 1);
  }
  uint16_t length = 0;
  KRStatus st = KRStreamSerialiseWord(stream, length, 1);
  if (st < 0) return st;
  char16_t* read = nullptr;
  if (length > 0) {
    read = new (std::nothrow) char16_t[length];
    if (!read) return kKRErrNoMemory;
    if ((st = KRStreamSerialiseChars(stream, read, length, 1)) < 0) {
      delete[] read;
      return st;
    }
    read[length - 1] = 0;
  }
  // A length of 0 arrives here with read still null, so the old text is freed and the field
  // becomes null.
  delete[] *text;
  *text = read;
  return 0;
}

}  // namespace

CKRFGadgetMarquee::CKRFGadgetMarquee() : CKRFGadgetMarquee(nullptr) {}

CKRFGadgetMarquee::CKRFGadgetMarquee(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtMrq"); }

CKRFGadgetMarquee::~CKRFGadgetMarquee() {
  flushCommands();
  delete[] text_;
  text_ = nullptr;
}

KRFGadgetTemplate CKRFGadgetMarquee::makeTemplate(uint16_t id, int16_t x, int16_t y, uint16_t width, uint16_t height,
                                                  uint16_t font, uint32_t alignment) {
  KRFGadgetTemplate t;
  t.id = id;
  t.x.position = x;
  t.y.position = y;
  t.alignment = alignment;
  t.label.width = width;
  t.label.height = height;
  t.label.font = font;
  return t;
}

KRStatus CKRFGadgetMarquee::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  // The strip starts with no caption and an empty queue, even if the base create has set a text.
  reset();
  if (tmpl) {
    copyTemplatePlacement(*tmpl);
    rect_.width = sizeOf(tmpl->label.width);
    rect_.height = sizeOf(tmpl->label.height);
    font_ = tmpl->label.font;
  }
  layout();
  return 0;
}

void CKRFGadgetMarquee::layout() {
  CKRFGadget::layout();
  rect_.x = alignedX(rect_.width);
  rect_.y = yAnchor_.position;
  // Measuring comes last because the ends of the track depend on the width and height.
  measure();
}

void CKRFGadgetMarquee::measure() {
  captionWidth_ = 0;
  lineHeight_ = 0;
  // Without text, font or font manager both sizes stay 0, and the track then runs exactly from
  // edge to edge.
  if (text_ && font_ != 0xFFFF && fonts_) {
    captionWidth_ = uint16_t(std::max<int>(0, fonts_->getTextWidth(text_, font_)));
    lineHeight_ = uint16_t(std::max(0, fonts_->getLineHeight(font_)));
  }
  // Half a caption beyond each edge of the strip.
  x0_ = clamp16(-int(captionWidth_) / 2);
  x1_ = clamp16(int(rect_.width) + captionWidth_ / 2);
  y0_ = clamp16(-int(lineHeight_) / 2);
  y1_ = clamp16(int(rect_.height) + lineHeight_ / 2);
  place(fx_, fy_);
  // The caption goes back to where the running command began, with the alpha it had then. A change
  // of text, font or layout in mid-command therefore plays that command again from its start.
  elapsed_ = 0;
  alpha_ = startAlpha_;
  invalidate();
}

// The factors place the caption's centre on the track, and half its size is taken off for the
// corner. For a strip 200 wide and a caption of 60, x0_ is -30 and x1_ is 230. Factor 0 gives a
// left edge of -60 and kTrackEnd gives 200, both just out of sight.
void CKRFGadgetMarquee::place(int factorX, int factorY) {
  captionX_ = clamp16(x0_ + int64_t(x1_ - x0_) * factorX / kTrackEnd - captionWidth_ / 2);
  captionY_ = clamp16(y0_ + int64_t(y1_ - y0_) * factorY / kTrackEnd - lineHeight_ / 2);
}

void CKRFGadgetMarquee::setText(const char16_t* text) {
  KRFRemeasure(this, [&] { CKRFGadget::setText(text); });
}

void CKRFGadgetMarquee::setFont(uint16_t font) {
  KRFRemeasure(this, [&] { font_ = font; });
}

void CKRFGadgetMarquee::setSpriteShown(int flag) {
  spriteShown_ = flag ? 1 : 0;
  invalidate();
}

// ---------------------------------------------------------------------------
// The queue

void CKRFGadgetMarquee::freeCommands(Command* first) {
  while (first) {
    Command* next = first->next;
    delete[] first->text;
    delete first;
    first = next;
  }
}

// The queue takes ownership of the command. tail_ is null exactly when the queue is empty, which
// is how the first command finds its way to head_.
void CKRFGadgetMarquee::append(Command* command) {
  command->next = nullptr;
  if (tail_) {
    tail_->next = command;
  } else {
    head_ = command;
  }
  tail_ = command;
  ++count_;
}

void CKRFGadgetMarquee::popHead() {
  Command* c = head_;
  if (!c) return;
  head_ = c->next;
  // Without this, the next append would link onto the command freed below.
  if (!head_) tail_ = nullptr;
  --count_;
  delete[] c->text;
  delete c;
}

// The meaning of a depends on the kind: the font for kSetFont, the duration for the timed kinds.
// Only a fade uses b, as its target alpha, capped at 255.
KRStatus CKRFGadgetMarquee::queueCommand(uint32_t kind, uint32_t a, uint32_t b) {
  Command* c = new (std::nothrow) Command;
  if (!c) return kKRErrNoMemory;
  c->kind = kind;
  switch (kind) {
    case kSetFont:
      c->font = uint16_t(a);
      break;
    case kSetText:
    case kReset:
      break;
    case kFade:
      c->duration = a;
      c->target = uint8_t(std::min<uint32_t>(b, 255));
      break;
    case kSlideLeft:
    case kSlideRight:
      c->duration = a;
      // A slide moves the caption by kTrackMiddle. From the middle, a slide to the left ends at
      // factor 0, just outside the left edge.
      c->dx = kind == kSlideLeft ? int16_t(-kTrackMiddle) : kTrackMiddle;
      break;
    case kSlideUp:
    case kSlideDown:
      c->duration = a;
      c->dy = kind == kSlideUp ? int16_t(-kTrackMiddle) : kTrackMiddle;
      break;
    default:
      // Other kinds carry only a duration. run() does nothing for them, so they act as a pause.
      c->duration = a;
      break;
  }
  append(c);
  return 0;
}

KRStatus CKRFGadgetMarquee::queueText(const char16_t* text) {
  char16_t* copy = nullptr;
  // The command may run long after this call, so it gets its own copy of the text. A null text is
  // queued as null.
  if (text && !(copy = KRFCopyText(text))) return kKRErrNoMemory;
  Command* c = new (std::nothrow) Command;
  if (!c) {
    delete[] copy;
    return kKRErrNoMemory;
  }
  c->kind = kSetText;
  c->text = copy;
  append(c);
  return 0;
}

void CKRFGadgetMarquee::flushCommands() {
  freeCommands(head_);
  head_ = tail_ = nullptr;
  count_ = 0;
}

void CKRFGadgetMarquee::clearCaption() {
  fx_ = fy_ = kTrackMiddle;
  // With the starting alpha at 0, a caption set after this stays invisible until a fade raises it.
  startAlpha_ = 0;
  captionWidth_ = lineHeight_ = 0;
  elapsed_ = 0;
  captionX_ = captionY_ = 0;
  alpha_ = 0;
  delete[] text_;
  text_ = nullptr;
  invalidate();
}

void CKRFGadgetMarquee::reset() {
  flushCommands();
  clearCaption();
}

// ---------------------------------------------------------------------------
// Running

void CKRFGadgetMarquee::resetIdleFrames() {
  if (application_) application_->resetIdleFrames();
}

// Each frame is worked out from the values at the command's start, so rounding does not add up. A
// fade from 0 to 255 over 40 ticks, in frames of 10, gives 63, 127, 191 and 255. startAlpha_, fx_
// and fy_ move on only when the command is done.
void CKRFGadgetMarquee::run(const Command& c, uint32_t elapsed) {
  const bool done = elapsed >= c.duration;
  switch (c.kind) {
    case kFade:
      alpha_ = uint8_t(std::clamp<int64_t>(partWay(startAlpha_, int(c.target) - startAlpha_, elapsed, c.duration), 0,
                                            255));
      if (done) startAlpha_ = alpha_;
      // Every step of a fade shows.
      invalidate();
      break;
    case kSlideLeft:
    case kSlideUp:
    case kSlideRight:
    case kSlideDown:
      place(int(partWay(fx_, c.dx, elapsed, c.duration)), int(partWay(fy_, c.dy, elapsed, c.duration)));
      invalidate();
      if (done) {
        fx_ = clamp16(int64_t(fx_) + c.dx);
        fy_ = clamp16(int64_t(fy_) + c.dy);
      }
      break;
    case kSetFont:
      setFont(c.font);
      break;
    case kSetText:
      setText(c.text);
      break;
    case kReset:
      // Only the caption is cleared. The command being run is still the queue's head, and flushing
      // here would free it while update() needs it.
      clearCaption();
      break;
    default:
      break;
  }
}

void CKRFGadgetMarquee::update() {
  CKRFMetrics* metrics = application_ ? application_->metrics() : nullptr;
  const uint32_t ticks = metrics ? metrics->getFrameTicks(kMinTicks, kMaxTicks) : kMinTicks;
  if (spriteAnimating_) {
    spriteTimer_ += ticks;
    if (spriteTimer_ >= kSpriteFrameTicks) {
      spriteTimer_ = 0;
      // After the last picture the first follows, and a number outside the range also returns to
      // the first.
      spriteImage_ = spriteImage_ >= kLastSprite || spriteImage_ < kFirstSprite ? kFirstSprite
                                                                                : uint16_t(spriteImage_ + 1);
    }
    invalidate();
    resetIdleFrames();
  }
  if (!head_) return;
  resetIdleFrames();
  elapsed_ += ticks;
  run(*head_, elapsed_);
  if (elapsed_ < head_->duration) return;
  // Ticks left over are dropped. With frames of 15 ticks, a command of 40 ends in the third frame
  // at 45, and the next one starts from 0, not 5.
  elapsed_ = 0;
  popHead();
  // Commands without duration that follow act in the same frame.
  while (head_ && head_->duration == 0) {
    // With a duration of 0, an elapsed time of 0 already counts as done, so a fade or slide jumps
    // straight to its end. The first command with a duration stops the loop and starts in the next
    // frame.
    run(*head_, 0);
    popHead();
  }
}

// ---------------------------------------------------------------------------
// Drawing

void CKRFGadgetMarquee::draw(const KRRect& rect, int alpha) {
  (void)alpha;
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  graphics_->flip();
  // A sliding caption reaches beyond the strip, so drawing is clipped to it. The clip is reset at
  // the end so that it does not cut what is drawn later.
  graphics_->setClipRectRecord(rect);
  const bool caption = text_ && text_[0] && font_ != 0xFFFF && fonts_;
  const int textX = rect.x + captionX_, textY = rect.y + captionY_ + kCaptionDrop;
  if (caption && alpha_ > 0) {
    // A dark plate behind the caption keeps it readable over any sky; like
    // the caption it shows only inside the strip.
    const int pad = std::max(2, int(lineHeight_) / 4);
    const int left = std::max(int(rect.x), textX - 2 * pad), top = std::max(int(rect.y), textY - pad / 2);
    const int right = std::min(rect.x + rect.width, textX + captionWidth_ + 2 * pad);
    const int bottom = std::min(rect.y + rect.height, textY + int(lineHeight_) + pad / 2);
    // A caption sliding in or out carries it only while half of it shows.
    if (right > left && 2 * (bottom - top) >= int(lineHeight_))
      graphics_->fillRect(left, top, right - left, bottom - top, CKRFGraphics::makeColour(12, 18, 64), 0,
                          alpha_ * 3 / 4);
  }
  if (spriteShown_) {
    const int w = KRFImageWidth(graphics_, spriteImage_), h = KRFImageHeight(graphics_, spriteImage_);
    const int x = rect.x + (rect.width - w) / 2;
    // The sprite keeps its place at the top centre when it ends above the caption or lies wholly
    // to one side of it.
    if (!caption || rect.y + h <= textY || x + w <= textX || x >= textX + captionWidth_) {
      graphics_->drawImage(spriteImage_, x, rect.y, 0, 255);
    } else {
      // The sprite would hide the caption's middle: it sparkles at both of
      // the caption's ends instead.
      const int y = textY + (int(lineHeight_) - h) / 2, gap = std::max(2, int(lineHeight_) / 2);
      graphics_->drawImage(spriteImage_, textX - gap - w, y, 0, 255);
      graphics_->drawImage(spriteImage_, textX + captionWidth_ + gap, y, 0, 255);
    }
  }
  // Drawn last, so the text lies over both plate and sprite.
  if (caption) fonts_->drawTextLine(text_, textX, textY, captionWidth_, 0, font_, alpha_);
  graphics_->flip();
  graphics_->resetClipRect();
}

// ---------------------------------------------------------------------------
// Saved state

int16_t CKRFGadgetMarquee::serialise(KRStream* stream) {
  auto field = [this](int line, KRStatus st) { return KRFReported(this, kSource, line, st); };
  const bool reading = KRStreamDirection(stream) == 1;
  // Reading fills local copies, and the gadget changes only once the whole state has arrived. When
  // writing, the copies simply hold the current values.
  int16_t fx = fx_, fy = fy_;
  uint8_t startAlpha = startAlpha_;
  uint16_t font = font_;
  // Null when reading, so that serialiseText does not free the caption still in use. If that read
  // fails, caption stays null and there is nothing to clean up.
  char16_t* caption = reading ? nullptr : text_;
  KRStatus st;
  if ((st = field(__LINE__, KRStreamSerialiseWord(stream, fx, 1))) < 0) return st;
  if ((st = field(__LINE__, KRStreamSerialiseWord(stream, fy, 1))) < 0) return st;
  if ((st = field(__LINE__, KRStreamSerialiseByte(stream, startAlpha, 1))) < 0) return st;
  if ((st = field(__LINE__, KRStreamSerialiseWord(stream, font, 1))) < 0) return st;
  if ((st = field(__LINE__, serialiseText(stream, &caption))) < 0) return st;

  uint16_t count = count_;
  if ((st = field(__LINE__, KRStreamSerialiseWord(stream, count, 1))) < 0) {
    if (reading) delete[] caption;
    return st;
  }
  // What is read goes into a list of its own until all of it is in.
  Command* first = nullptr;
  // last points at the link the next command goes into. Each command is linked before its fields
  // are read, so freeCommands(first) also reaches one that was only partly read.
  Command** last = &first;
  Command* c = reading ? nullptr : head_;
  for (uint16_t i = 0; i < count && st >= 0; ++i) {
    if (reading) {
      if (!(c = new (std::nothrow) Command)) {
        st = field(__LINE__, kKRErrNoMemory);
        break;
      }
      *last = c;
      last = &c->next;
    }
    if ((st = field(__LINE__, KRStreamSerialiseLong(stream, c->kind, 1))) < 0) break;
    if ((st = field(__LINE__, KRStreamSerialiseLong(stream, c->duration, 1))) < 0) break;
    if ((st = field(__LINE__, KRStreamSerialiseByte(stream, c->target, 1))) < 0) break;
    if ((st = field(__LINE__, KRStreamSerialiseWord(stream, c->dx, 1))) < 0) break;
    if ((st = field(__LINE__, KRStreamSerialiseWord(stream, c->dy, 1))) < 0) break;
    if ((st = field(__LINE__, KRStreamSerialiseWord(stream, c->font, 1))) < 0) break;
    if ((st = field(__LINE__, serialiseText(stream, &c->text))) < 0) break;
    // Font, text and reset always act at once.
    if (c->kind == kSetFont || c->kind == kSetText || c->kind == kReset) c->duration = 0;
    if (!reading) c = c->next;
  }
  // Writing ends here; what follows replaces the gadget's state with what was read.
  if (!reading) return st < 0 ? int16_t(st) : int16_t(0);
  if (st < 0) {
    freeCommands(first);
    delete[] caption;
    return st;
  }
  invalidate();
  fx_ = fx;
  fy_ = fy;
  startAlpha_ = startAlpha;
  font_ = font;
  delete[] text_;
  text_ = caption;
  // The old queue is freed only now. append() then rebuilds head_, tail_ and count_ together from
  // the commands read.
  flushCommands();
  for (Command* n = first; n; n = first) {
    // The next command is noted first, because append() clears the link.
    first = n->next;
    append(n);
  }
  // The elapsed time is not saved, and measure() sets it to 0, so a command saved halfway runs
  // again from its start.
  measure();
  return 0;
}
