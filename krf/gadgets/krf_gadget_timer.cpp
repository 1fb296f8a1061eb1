// The timer.
#include "krf/gadgets/krf_gadget_timer.h"

#include <algorithm>
#include <new>

#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_support.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_timer";
constexpr char16_t kDefaultText[] = u"#TIMER#";

// The copy is made before the old text is freed, so the new text may be the field's own or a part
// of it.
void replaceCopy(char16_t** field, const char16_t* text) {
  char16_t* copy = KRFCopyText(text);
  delete[] *field;
  *field = copy;
}
}  // namespace

CKRFGadgetTimer::CKRFGadgetTimer() : CKRFGadgetTimer(nullptr) {}

CKRFGadgetTimer::CKRFGadgetTimer(CKRFObject* parent) : CKRFGadgetLabel(parent) {
  setName("gdtTmr");
  // Format and token start out equal, so the time takes the place of the whole format and a bare
  // number is shown. They are two separate copies because the destructor frees each one.
  format_ = KRFCopyText(kDefaultText);
  token_ = KRFCopyText(kDefaultText);
}

CKRFGadgetTimer::~CKRFGadgetTimer() {
  delete[] format_;
  delete[] token_;
  format_ = token_ = nullptr;
  metrics_ = nullptr;
}

KRStatus CKRFGadgetTimer::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  metrics_ = application_ ? application_->metrics() : nullptr;
  if (!metrics_) return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  uint32_t start = 0;
  if (tmpl) {
    copyTemplatePlacement(*tmpl);
    const KRFGadgetTemplate::Timer& t = tmpl->timer;
    requestedWidth_ = int16_t(t.width);
    requestedHeight_ = int16_t(t.height);
    font_ = t.font;
    // A template without a format or a token leaves the constructor's default in place.
    if (t.format) replaceCopy(&format_, t.format);
    if (t.token) replaceCopy(&token_, t.token);
    // Must be set before setValue below, which picks the direction of the count from it.
    flags_ = t.flags;
    // Seconds to ticks, kept within the signed range the times are held in.
    start = uint32_t(std::min<uint64_t>(uint64_t(t.start) * 100, INT32_MAX));
  }
  // setValue comes first because showTime formats current_. It lays out with the text from before,
  // so layout runs once more after showTime.
  setValue(start);
  showTime();
  layout();
  return 0;
}

void CKRFGadgetTimer::setValue(uint32_t ticks) {
  int32_t t = int32_t(std::min<uint32_t>(ticks, INT32_MAX));
  if (flags_ & kFlagCountUp) {
    current_ = 0;
    target_ = t;
  } else {
    current_ = t;
    target_ = 0;
  }
  // A count of 0 ticks has equal ends in both directions, so it never runs and sends no event.
  running_ = current_ != target_ ? 1 : 0;
  layout();
}

// Whole seconds are cut, not rounded: 199 ticks show 1, and the last 99 ticks of a countdown show
// 0.
void CKRFGadgetTimer::showTime() {
  if (!format_ || !token_) return;
  char16_t seconds[16];
  KRStrPrintf(seconds, u"%ld", long(current_ / 100));
  // Room for the format, the digits and a terminator, enough even if the token were empty. The
  // default format with 12 seconds gets 7 + 2 + 1 = 10 characters.
  size_t capacity = size_t(KRStrLen(format_)) + KRStrLen(seconds) + 1;
  char16_t* shown = new (std::nothrow) char16_t[capacity];
  if (!shown) {
    CKRFGadget::setText(nullptr);
    return;
  }
  KRStrCopy(shown, capacity, format_);
  KRStrReplace(shown, capacity, token_, seconds);
  // The base class is named on purpose: the timer's own setText would replace the format instead
  // of the shown text.
  CKRFGadget::setText(shown);
  delete[] shown;
}

void CKRFGadgetTimer::update() {
  if (!running_) return;
  // Tested before counting, so the frame that reaches the target still shows the final time and
  // the event goes out on a later frame. Until a handler takes input running_ stays 1 and this
  // test repeats each frame.
  if (current_ == target_) {
    CKRFGadgetHandler* handler = parentHandler_ ? parentHandler_ : rootHandler_;
    if (!handler || !handler->isFormInteractive()) return;  // waits for the form
    // Stopped before the form hears of it, so the event goes once, even when
    // the form's answer runs the timer's frame again or starts it anew.
    running_ = 0;
    KRFGadgetEvent event;
    event.gadgetId = id_;
    event.type = kKRFGadgetEventTimer;
    KRFPostEvent(this, &event);
    return;
  }
  int64_t ticks = metrics_ ? int64_t(metrics_->getFrameTicks(0, UINT32_MAX)) : 0;
  if (ticks == 0) return;
  // The step is cut at the target so that the equality test above is sure to be met: 30 ticks left
  // and a frame of 50 give max(-20, 0) = 0. The sum is made in 64 bits because current_ may be
  // close to INT32_MAX.
  int64_t next = current_ < target_ ? std::min<int64_t>(int64_t(current_) + ticks, target_)
                                    : std::max<int64_t>(int64_t(current_) - ticks, target_);
  current_ = int32_t(next);
  if (!format_ || !token_) return;
  // Called before the text changes and again after the layout, since the new text may take up a
  // different area.
  invalidate();
  showTime();
  // The parent lays out again, which measures the new text.
  if (parentHandler_) parentHandler_->layout();
  else layout();
  invalidate();
}

// Only the format changes here; the shown text follows at the next showTime.
void CKRFGadgetTimer::setText(const char16_t* format) { replaceCopy(&format_, format); }

void CKRFGadgetTimer::replaceText(const char16_t* token, const char16_t* replacement) {
  if (!format_) return;
  const char16_t* with = replacement ? replacement : u"";
  size_t capacity = size_t(KRStrLen(format_)) + KRStrLen(with) + 1;
  char16_t* buffer = new (std::nothrow) char16_t[capacity];
  // Without memory the format stays as it was.
  if (!buffer) return;
  KRStrCopy(buffer, capacity, format_);
  KRStrReplace(buffer, capacity, token, with);
  delete[] format_;
  format_ = buffer;
}

void CKRFGadgetTimer::setToken(const char16_t* token) { replaceCopy(&token_, token); }

int16_t CKRFGadgetTimer::serialise(KRStream* stream) {
  // Unsigned copies go through the stream and are stored back only when the direction is 1, the
  // loading case. running_ is passed directly, so any nonzero value loaded is brought back to 1
  // below.
  uint32_t current = uint32_t(current_), target = uint32_t(target_);
  KRStatus st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, current, 1));
  if (st < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseLong(stream, target, 1))) < 0) return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRStreamSerialiseByte(stream, running_, 1))) < 0) return st;
  if (KRStreamDirection(stream) == 1) {
    current_ = int32_t(current);
    target_ = int32_t(target);
    running_ = running_ ? 1 : 0;
  }
  // These lambdas capture nothing; the timer reaches them through the untyped pointer passed along
  // as this.
  auto setFormat = [](void* timer, const char16_t* text) { static_cast<CKRFGadgetTimer*>(timer)->setText(text); };
  auto setToken = [](void* timer, const char16_t* text) { static_cast<CKRFGadgetTimer*>(timer)->setToken(text); };
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseTextField(stream, format_, setFormat, this, 1))) < 0)
    return st;
  if ((st = KRFReported(this, kSource, __LINE__, KRFSerialiseTextField(stream, token_, setToken, this, 1))) < 0)
    return st;
  // Names CKRFGadget, so the label class in between is stepped over.
  return CKRFGadget::serialise(stream);
}
