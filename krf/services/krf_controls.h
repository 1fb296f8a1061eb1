// The controls front end over the platform's controls manager: starts it
// with the program's default key map, forwards the key messages, and names
// the keys mapped to a control.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class KRWindowsControlsManager;

namespace krfctl {
// String ids of the key names.
constexpr uint16_t kStringUp = 10;
constexpr uint16_t kStringDown = 11;
constexpr uint16_t kStringLeft = 12;
constexpr uint16_t kStringRight = 13;
constexpr uint16_t kStringEnter = 14;
constexpr uint16_t kStringApp1 = 15;  // keys 193-198: strings 15-20
constexpr uint16_t kStringF3 = 21;
constexpr uint16_t kStringF4 = 22;
constexpr uint16_t kStringF6 = 23;
constexpr uint16_t kStringF7 = 24;
constexpr uint16_t kStringNoKey = 25;
constexpr int kNameCapacity = 101;       // a key name: 100 characters and a terminator
constexpr int kShortNameLength = 20;     // each name of the short list
constexpr int kShortNamesMax = 5;        // keys in the short list
constexpr int kShortNamesCapacity = kShortNamesMax * kShortNameLength + (kShortNamesMax - 1) + 1;
}  // namespace krfctl

class CKRFControls : public CKRFObject {
 public:
  explicit CKRFControls(CKRFObject* parent);
  ~CKRFControls() override;
  CKRFControls(const CKRFControls&) = delete;
  CKRFControls& operator=(const CKRFControls&) = delete;

  // Stores the flag, makes the manager (-9 without memory) and starts it
  // with the start-up record and the program's default-map callback; a
  // failure is reported and returned. On the Pocket PC family direct input
  // is opened.
  KRStatus init(int enabled);
  // Stops the manager (which saves the key map) and deletes it.
  void shutdown();

  void onKeyMessage(uint16_t keyCode, uint32_t lParam, int down);
  void clearKeyStates();

  static bool isReservedKey(uint32_t key);
  // 0 without a manager, 2 for a reserved key, else the manager's answer.
  KRStatus mapKey(uint32_t control, uint32_t key);
  // 0 when disabled or the key is reserved; else the manager's key state.
  int isControlDown(uint32_t key);

  // The name of the key mapped to the control, at most `capacity` - 1
  // characters; nothing is written without an application.
  void getKeyName(uint32_t control, char16_t* buffer, int capacity = krfctl::kNameCapacity);
  // Up to five mapped keys joined with "/"; the no-key string when none.
  void getKeyNamesShort(uint32_t control, char16_t* buffer, int capacity = krfctl::kShortNamesCapacity);

  KRWindowsControlsManager* manager() const { return manager_; }
  bool enabled() const { return enabled_ != 0; }

 private:
  // The name of one key into at most `capacity` characters with the
  // terminator; false without an application.
  bool nameKey(uint32_t key, bool shortForm, char16_t* buffer, int capacity);

  KRWindowsControlsManager* manager_ = nullptr;
  uint8_t enabled_ = 0;
};
