// A count-up or count-down timer shown as a label: the time in whole
// seconds takes the place of a token in a format text ("#TIMER#" in
// "#TIMER#" at first). Once the time reaches its target the timer tells the
// form (event 10), on the first frame the form takes input, and stops.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget_label.h"

class CKRFMetrics;

class CKRFGadgetTimer : public CKRFGadgetLabel {
 public:
  static constexpr uint8_t kFlagCountUp = 0x01;

  CKRFGadgetTimer();
  explicit CKRFGadgetTimer(CKRFObject* parent);
  ~CKRFGadgetTimer() override;

  // Current and target time (u32 each), the running flag, the format and
  // the token as text fields, then the visible flag.
  int16_t serialise(KRStream* stream) override;
  // -50 (reported) without the application's metrics.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  // Counts while running; at the target, reports event 10 once the form
  // takes input, and stops.
  void update() override;
  // Starts a count of `ticks` (hundredths of a second): up from 0 or down
  // to 0; equal ends stop the timer. The shown time is not refreshed here.
  void setValue(uint32_t ticks) override;
  // The format (a copy).
  void setText(const char16_t* format) override;
  // The first occurrence of the token in the format replaced.
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  // The token the time replaces in the format (a copy).
  void setToken(const char16_t* token);

  bool isRunning() const { return running_ != 0; }
  int32_t current() const { return current_; }
  int32_t target() const { return target_; }
  uint8_t flags() const { return flags_; }
  const char16_t* format() const { return format_; }
  const char16_t* token() const { return token_; }

 private:
  // The label's text becomes the format with the time in whole seconds in
  // place of the token.
  void showTime();

  CKRFMetrics* metrics_ = nullptr;
  uint8_t running_ = 0;
  uint8_t flags_ = 0;
  int32_t current_ = 0;
  int32_t target_ = 0;
  char16_t* format_ = nullptr;
  char16_t* token_ = nullptr;
};
