// The controls manager: the key map, the key states and the control bits.
#include "platform/input/kr_controls.h"

#include <cstring>

#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"

namespace {

KRControlMapCallback gDefaultMapping = nullptr;

bool validKey(uint32_t key) { return key < krctl::kKeyCount; }
bool validControl(uint32_t control) { return control < krctl::kControlCount || control == krctl::kNoControl; }

// Keys that polling leaves as they are.
bool keepsStateWhenPolled(uint32_t key) {
  // The action key is listed because poll folds it into Enter and does not track it as a key of
  // its own.
  return key <= 4 || key == 33 || key == 91 || key == 112 || key == 113 || key == krctl::kKeyAction;
}

}  // namespace

void KRSetDefaultControlMapping(KRControlMapCallback callback) { gDefaultMapping = callback; }
KRControlMapCallback KRGetDefaultControlMapping() { return gDefaultMapping; }

// --- KRControlsManager ---

KRStatus KRControlsManager::start(const KRStartupRecord*, KRControlMapCallback callback) {
  // The registered callback is read once here, so registering another later does not affect a
  // manager already started.
  callback_ = callback ? callback : gDefaultMapping;
  detectDevice();
  return 0;
}

KRStatus KRControlsManager::stop() { return 0; }

// With no callback this asks for the manager's default, which
// KRWindowsControlsManager::setDefaultMap then fills in.
KRStatus KRControlsManager::setDefaultMap() { return callback_ ? callback_(this) : krctl::kUseManagerDefault; }

void KRControlsManager::updateControlStatus(uint32_t bits) {
  previous_ = current_;
  current_ = bits;
}

KRStatus KRControlsManager::openInput() { return 0; }
KRStatus KRControlsManager::closeInput() { return 0; }

// --- KRWindowsControlsManager ---

KRWindowsControlsManager::KRWindowsControlsManager() {
  std::memset(map_, krctl::kNoControl, sizeof map_);
  std::memset(states_, krctl::kKeyUp, sizeof states_);
}

KRStatus KRWindowsControlsManager::start(const KRStartupRecord* record, KRControlMapCallback callback) {
  // This has to run before loadMap, because it sets the callback and the device class that the
  // default map depends on. The digit alias switch comes before loadMap too, since mapKey reads
  // it.
  KRControlsManager::start(record, callback);
  digitAliases_ = _HasPhoneKeyMatch() ? 1 : 0;
  std::memset(map_, krctl::kNoControl, sizeof map_);
  clearKeyStates();
  captureHeldKeys();
  loadMap();  // without a saved map the default stands
  return 0;
}

KRStatus KRWindowsControlsManager::stop() {
  closeInput();
  saveMap();
  return 0;
}

void KRWindowsControlsManager::captureHeldKeys() {
  for (uint32_t key = 5; key < krctl::kKeyCount; ++key) {
    if (key == 33) continue;
    if (KRGetAsyncKeyState(key)) states_[key] = krctl::kKeyHeldAtStart;
  }
  current_ = 0;
  previous_ = 0;
}

KRStatus KRWindowsControlsManager::setDefaultMap() {
  std::memset(map_, krctl::kNoControl, sizeof map_);
  KRStatus r = KRControlsManager::setDefaultMap();
  // Any answer other than 2, an error included, ends here with whatever the callback mapped.
  if (r != krctl::kUseManagerDefault) return r;
  mapKey(krctl::kKeyLeft, 2);
  mapKey(krctl::kKeyUpArrow, 0);
  mapKey(krctl::kKeyRight, 3);
  mapKey(krctl::kKeyDown, 1);
  mapKey(krctl::kKeyEnter, 8);
  if (deviceClass_ == krctl::kDeviceClassSmartPhone) {
    // The digits mirror the arrows: 2, 4, 6 and 8 give controls 0, 2, 3 and 1, and 5 gives 8 like
    // Enter. The corners 1, 3, 7 and 9 give 4 to 7, which other devices put on the application
    // keys.
    static const uint8_t digitControls[9] = {4, 0, 5, 2, 8, 3, 6, 1, 7};  // "1" to "9"
    for (uint32_t i = 0; i < 9; ++i) mapKey('1' + i, digitControls[i]);
  } else {
    for (uint32_t i = 0; i < 4; ++i) mapKey(krctl::kKeyApp1 + i, 4 + i);
  }
  return 0;
}

KRStatus KRWindowsControlsManager::loadMap() {
  setDefaultMap();
  uint8_t record[krctl::kMapRecordSize];
  // The record is read into a local buffer and checked in full before it is copied, so a bad one
  // cannot leave the map half replaced.
  if (KRReadPreferences(krctl::kMapPreferenceId, true, record, sizeof record, false) != 0) return -1;
  // A byte naming a control that cannot exist marks a damaged record.
  for (uint8_t control : record) {
    if (!validControl(control)) return -1;
  }
  std::memcpy(map_, record, sizeof map_);
  return 0;
}

KRStatus KRWindowsControlsManager::saveMap() {
  return KRWritePreferences(krctl::kMapPreferenceId, true, map_, sizeof map_) == 0 ? 0 : -1;
}

void KRWindowsControlsManager::poll() {
  for (uint32_t key = 0; key < krctl::kKeyCount; ++key) {
    if (keepsStateWhenPolled(key)) continue;
    bool down = KRGetAsyncKeyState(key) != 0;
    // The action key is asked about only here in the loop, so its press is not used up by an
    // earlier query.
    if (key == krctl::kKeyEnter) down = KRGetAsyncKeyState(krctl::kKeyAction) != 0 || down;
    uint8_t& state = states_[key];
    if (state == krctl::kKeyHeldAtStart) {
      // A key held since the start must be seen up once; only a later poll can count it as held.
      if (!down) state = krctl::kKeyUp;
    } else if (state != krctl::kKeyPressedThisFrame) {
      state = down ? krctl::kKeyHeld : krctl::kKeyUp;
    }
  }
  previous_ = current_;
  current_ = 0;
  for (uint32_t key = 0; key < krctl::kKeyCount; ++key) {
    uint8_t state = states_[key] & uint8_t(~krctl::kKeyStateFlag);
    // States 1 to 3 count as down, and 4, held at start, does not. The control check drops
    // unmapped keys (255) and keeps the shift below 32.
    if (state >= krctl::kKeyPressed && state <= krctl::kKeyHeld && map_[key] < krctl::kControlCount) {
      current_ |= 1u << map_[key];
    }
  }
  // This waits until the bits are built. A quick tap of Enter goes from 2 to 3 here, and the next
  // poll finds the key up and sets it to 0.
  for (uint8_t& state : states_) {
    if (state == krctl::kKeyPressedThisFrame) state = krctl::kKeyHeld;
  }
}

uint16_t KRWindowsControlsManager::getDefaultKey(uint32_t index) {
  static const uint16_t catalogue[9] = {krctl::kKeyUpArrow, krctl::kKeyDown, 193, 194, 195, 196,
                                        krctl::kKeyEnter,   krctl::kKeyLeft, krctl::kKeyRight};
  return index < 9 ? catalogue[index] : 255;
}

KRStatus KRWindowsControlsManager::mapKey(uint32_t key, uint32_t control) {
  if (!validKey(key) || !validControl(control)) return -1;
  map_[key] = uint8_t(control);
  if (digitAliases_) {
    uint16_t alias = getPhoneKeyAlias(key);
    if (alias != 0) map_[alias] = uint8_t(control);
  }
  return 0;
}

KRStatus KRWindowsControlsManager::setKeyControl(uint32_t control, uint32_t key, int exclusive) {
  if (!validKey(key) || !validControl(control)) return -1;
  if (exclusive) {
    // Clearing comes before the assignment below, so the chosen key ends up as the control's only
    // one. Unlike mapKey, this method does not touch the phone digit alias.
    for (uint8_t& entry : map_) {
      if (entry == control) entry = krctl::kNoControl;
    }
  }
  map_[key] = uint8_t(control);
  return 0;
}

uint16_t KRWindowsControlsManager::getKeyForControl(uint32_t control) {
  for (uint32_t key = 0; key < krctl::kKeyCount; ++key) {
    if (map_[key] == control) return uint16_t(key);
  }
  // Key code 0 mapped to the control gives the same answer as no key at all.
  return 0;
}

uint32_t KRWindowsControlsManager::getKeysForControl(uint32_t control, uint32_t max, uint16_t* out) {
  // A null buffer gives 0, so this cannot be used just to count the keys.
  if (!out) return 0;
  uint32_t n = 0;
  for (uint32_t key = 0; key < krctl::kKeyCount && n < max; ++key) {
    if (map_[key] == control) out[n++] = uint16_t(key);
  }
  return n;
}

uint8_t KRWindowsControlsManager::getKeyState(uint32_t key) { return validKey(key) ? states_[key] : 0; }

KRStatus KRWindowsControlsManager::openInput() { return 0; }
KRStatus KRWindowsControlsManager::closeInput() { return 0; }

uint32_t KRWindowsControlsManager::detectDevice() {
  deviceClass_ = KRIsSmartPhoneFamily() ? krctl::kDeviceClassSmartPhone : krctl::kDeviceClassPocketPC;
  return deviceClass_;
}

void KRWindowsControlsManager::onKeyMessage(uint32_t key, uint32_t, int down) {
  if (!validKey(key)) return;
  KRNoteKeyMessage(key, down != 0);
  // Only these keys are marked from the message itself; the others reach the key states through
  // the record that poll queries.
  if (down && ((key >= krctl::kKeyApp1 && key <= krctl::kKeyApp4) || key == krctl::kKeyEnter)) {
    states_[key] = krctl::kKeyPressedThisFrame;
  }
}

void KRWindowsControlsManager::clearKeyStates() { std::memset(states_, krctl::kKeyUp, sizeof states_); }

// --- Start-up and shutdown ---

KRStatus KRStartControls() { return 0; }
void KRStopControls() {}
