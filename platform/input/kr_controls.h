// The controls hook of the platform and the controls manager: hardware keys
// turned into game controls.
//
// The manager keeps a map from each of the 256 virtual key codes to one of up
// to 32 controls (255: no control), a state byte for every key and two sets
// of control bits (this frame's and the frame before). The map is filled by
// the application's default-map callback, then overlaid with the player's
// saved map, the saved preference "CM" of the settings database (exactly the
// 256 map bytes in key-code order, no checksum); it is written back when the
// manager stops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/kr_types.h"

struct KRStartupRecord;
class KRControlsManager;

namespace krctl {
constexpr uint32_t kKeyCount = 256;
constexpr uint32_t kControlCount = 32;
constexpr uint8_t kNoControl = 255;

constexpr uint16_t kMapPreferenceId = 0x434D;  // "CM", saved
constexpr uint32_t kMapRecordSize = 256;

// Key states.
constexpr uint8_t kKeyUp = 0;
constexpr uint8_t kKeyPressed = 1;
constexpr uint8_t kKeyPressedThisFrame = 2;  // by a key message of this frame
constexpr uint8_t kKeyHeld = 3;
constexpr uint8_t kKeyHeldAtStart = 4;  // ignored until released
constexpr uint8_t kKeyStateFlag = 0x80;

// Device classes (KRControlsManager::deviceClass).
constexpr uint32_t kDeviceClassPocketPC = 4;
constexpr uint32_t kDeviceClassSmartPhone = 5;

// A default-map callback's answer asking for the manager's own default.
constexpr KRStatus kUseManagerDefault = 2;

// Virtual key codes the manager knows by name.
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeyLeft = 37;
constexpr uint16_t kKeyUpArrow = 38;
constexpr uint16_t kKeyRight = 39;
constexpr uint16_t kKeyDown = 40;
constexpr uint16_t kKeyApp1 = 193;  // the application keys 193-196
constexpr uint16_t kKeyApp4 = 196;
constexpr uint16_t kKeyAction = 134;  // counts as Enter when polling
}  // namespace krctl

// The application's default map: fills the manager's map (through mapKey or
// setKeyControl) and answers 0, or answers 2 to get the manager's own map.
using KRControlMapCallback = KRStatus (*)(KRControlsManager* manager);

// The program's default-map callback, registered at start; the controls
// front end hands it to KRControlsManager::start. Null when none was set.
void KRSetDefaultControlMapping(KRControlMapCallback callback);
KRControlMapCallback KRGetDefaultControlMapping();

// The parts common to every platform.
class KRControlsManager {
 public:
  virtual ~KRControlsManager() = default;

  // Stores the callback (the registered default-map callback when null),
  // then detectDevice.
  virtual KRStatus start(const KRStartupRecord* record, KRControlMapCallback callback);
  virtual KRStatus stop();
  // Calls the callback.
  virtual KRStatus setDefaultMap();
  virtual KRStatus loadMap() = 0;
  virtual KRStatus saveMap() = 0;
  virtual void poll() = 0;
  // previous := current, current := bits.
  virtual void updateControlStatus(uint32_t bits);
  virtual int hasDirectionKeys() = 0;
  virtual int queryCapability() = 0;
  virtual uint16_t getDefaultKey(uint32_t index) = 0;
  virtual KRStatus mapKey(uint32_t key, uint32_t control) = 0;
  virtual KRStatus setKeyControl(uint32_t control, uint32_t key, int exclusive) = 0;
  virtual uint16_t getKeyForControl(uint32_t control) = 0;
  virtual uint32_t getKeysForControl(uint32_t control, uint32_t max, uint16_t* out) = 0;
  virtual uint8_t getKeyState(uint32_t key) = 0;
  // Direct button input: nothing to do here.
  virtual KRStatus openInput();
  virtual KRStatus closeInput();
  virtual uint32_t detectDevice() = 0;

  uint32_t currentControls() const { return current_; }
  uint32_t previousControls() const { return previous_; }
  uint32_t deviceClass() const { return deviceClass_; }

 protected:
  uint32_t current_ = 0;
  uint32_t previous_ = 0;
  uint32_t deviceClass_ = krctl::kDeviceClassPocketPC;
  KRControlMapCallback callback_ = nullptr;
};

// This platform's manager.
class KRWindowsControlsManager : public KRControlsManager {
 public:
  KRWindowsControlsManager();

  // Every key unmapped and up; keys already down when the manager starts are
  // ignored until released; then the saved map over the default. 0.
  KRStatus start(const KRStartupRecord* record, KRControlMapCallback callback) override;
  // Closes direct input and saves the map. 0.
  KRStatus stop() override;
  // Every key unmapped, then the callback; its answer 2 (or no callback)
  // puts in the manager's own default. Answers the callback's status, 0
  // after the manager's own default.
  KRStatus setDefaultMap() override;
  // The default map, then the saved "CM" record over it; -1 when there is
  // no record of exactly 256 bytes or it names controls that do not exist
  // (the default map stays).
  KRStatus loadMap() override;
  // Writes the 256 map bytes as "CM"; -1 on failure.
  KRStatus saveMap() override;
  // Once per frame: key states from the keys that are down, this frame's
  // control bits from the mapped keys pressed or held.
  void poll() override;
  int hasDirectionKeys() override { return 1; }
  int queryCapability() override { return 0; }
  // 0 Up, 1 Down, 2-5 the application keys, 6 Enter, 7 Left, 8 Right; any
  // other index 255.
  uint16_t getDefaultKey(uint32_t index) override;
  // map[key] := control (and the key's phone digit alias too while digit
  // aliases are on). -1 for a key code above 255 or a control that is
  // neither 0-31 nor 255, with the map unchanged.
  KRStatus mapKey(uint32_t key, uint32_t control) override;
  // With `exclusive` first unmaps every key of that control; then
  // map[key] := control. -1 for bad codes, as mapKey.
  KRStatus setKeyControl(uint32_t control, uint32_t key, int exclusive) override;
  // The lowest key code mapped to the control; 0 when none.
  uint16_t getKeyForControl(uint32_t control) override;
  // The key codes mapped to the control in ascending order, at most `max`;
  // their number.
  uint32_t getKeysForControl(uint32_t control, uint32_t max, uint16_t* out) override;
  // The state byte; 0 for codes above 255.
  uint8_t getKeyState(uint32_t key) override;
  // Direct button input on the handheld; this desktop delivers every button
  // as a key message, so both succeed without doing anything.
  KRStatus openInput() override;
  KRStatus closeInput() override;
  // 5 on the SmartPhone family, 4 otherwise.
  uint32_t detectDevice() override;

  // A key message: a key-down of an application key or Enter counts as
  // pressed in this frame. Every key message also feeds the key-down record
  // that polling reads (KRNoteKeyMessage).
  void onKeyMessage(uint32_t key, uint32_t data, int down);
  void clearKeyStates();
  // The key's phone digit alias from the key-match registry; 0 when none.
  uint16_t getPhoneKeyAlias(uint32_t key);

  // Whether mapping a key also maps its digit alias: on while one of the
  // key-match registry keys exists (_HasPhoneKeyMatch at start).
  bool digitAliases() const { return digitAliases_ != 0; }
  // The map's 256 bytes.
  const uint8_t* keyMap() const { return map_; }

 private:
  void captureHeldKeys();

  uint8_t map_[krctl::kKeyCount];
  uint8_t states_[krctl::kKeyCount];
  uint8_t digitAliases_ = 0;
};

// --- Which keys are down (what polling asks) ---

// Non-zero when the key is held now or was pressed since the last query of
// it. By default the platform answers from the key messages it was given
// (KRNoteKeyMessage); tests may install a source of their own (null
// restores the default).
using KRAsyncKeySource = int (*)(uint32_t key);
void KRSetAsyncKeySource(KRAsyncKeySource source);
int KRGetAsyncKeyState(uint32_t key);
// Records a key-down or key-up message for the default source; codes above
// 255 are ignored.
void KRNoteKeyMessage(uint32_t key, bool down);
// Forgets every recorded key.
void KRResetKeyMessages();

// --- The phone key-match registry ---

extern const char* const kKRPhoneDigitsKey;       // "Software\Microsoft\Shell\PhoneKeyMatch\PhoneDigits"
extern const char* const kKRKeyboardMappingsKey;  // "Security\Phone\PhoneKeyMatch\KeyboardMappings"

// The local-machine registry as far as the digit aliases read it. By
// default host::registryValue answers (a key by its path, a value by
// "key\name"); tests install their own. An empty source restores the
// default.
struct KRRegistrySource {
  std::function<bool(const std::string& key)> hasKey;
  std::function<std::optional<std::string>(const std::string& key, const std::string& name)> value;
};
void KRSetRegistrySource(KRRegistrySource source);

// Whether one of the two key-match registry keys exists.
bool _HasPhoneKeyMatch();
// A hexadecimal key code: an optional 0x (or 0X) prefix, then hexadecimal
// digits up to a comma or any other character; 0 when there are none. Values
// too large for 32 bits saturate.
uint32_t _ParseHexKeyCode(const std::string& text);

// --- The start-up and shutdown steps ---

// Start level 3 and shutdown: the manager itself belongs to the framework's
// controls front end, so both have nothing to do here. 0.
KRStatus KRStartControls();
void KRStopControls();
