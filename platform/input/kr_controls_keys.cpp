// What the controls manager asks of the system: which keys are down, and the
// phone digit aliases of keys from the key-match registry.
#include <cstdio>

#include "host/host.h"
#include "platform/input/kr_controls.h"

// --- Keys down ---

namespace {

// Bits of one key's record; both are set by a press, so a key just pressed holds 3.
constexpr uint8_t kHeld = 1;
// Outlives the release, so a key tapped between two queries still reads as down once.
constexpr uint8_t kPressedSinceQuery = 2;

uint8_t gKeyRecord[krctl::kKeyCount] = {};
KRAsyncKeySource gAsyncSource = nullptr;

// Any set bit counts as down, and the query uses up the pressed bit. A held key goes from 3 to 1
// and keeps answering 1; a key already released goes from 2 to 0, answering 1 once and then 0.
int recordedKeyState(uint32_t key) {
  if (key >= krctl::kKeyCount) return 0;
  uint8_t& r = gKeyRecord[key];
  int down = r != 0;
  r &= uint8_t(~kPressedSinceQuery);
  return down;
}

}  // namespace

void KRSetAsyncKeySource(KRAsyncKeySource source) { gAsyncSource = source; }

// With a source installed the message record is not read, so its pressed bits stay set until the
// source is removed and a query reaches them.
int KRGetAsyncKeyState(uint32_t key) { return gAsyncSource ? gAsyncSource(key) : recordedKeyState(key); }

void KRNoteKeyMessage(uint32_t key, bool down) {
  if (key >= krctl::kKeyCount) return;
  if (down) {
    gKeyRecord[key] = kHeld | kPressedSinceQuery;
  } else {
    // Only the held bit goes: 3 becomes 2, which the next query still reports.
    gKeyRecord[key] &= uint8_t(~kHeld);
  }
}

void KRResetKeyMessages() {
  for (uint8_t& r : gKeyRecord) r = 0;
}

// --- The key-match registry ---

const char* const kKRPhoneDigitsKey = "Software\\Microsoft\\Shell\\PhoneKeyMatch\\PhoneDigits";
const char* const kKRKeyboardMappingsKey = "Security\\Phone\\PhoneKeyMatch\\KeyboardMappings";

namespace {

KRRegistrySource hostRegistry() {
  KRRegistrySource s;
  s.hasKey = [](const std::string& key) { return host::registryValue(key).has_value(); };
  s.value = [](const std::string& key, const std::string& name) { return host::registryValue(key + "\\" + name); };
  return s;
}

KRRegistrySource& registry() {
  static KRRegistrySource source = hostRegistry();
  return source;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void KRSetRegistrySource(KRRegistrySource source) {
  // Both callbacks must be set, since lookups call them unchecked; otherwise the host's registry
  // comes back.
  registry() = (source.hasKey && source.value) ? std::move(source) : hostRegistry();
}

bool _HasPhoneKeyMatch() { return registry().hasKey(kKRPhoneDigitsKey) || registry().hasKey(kKRKeyboardMappingsKey); }

// Reads the leading hex digits, with or without "0x", and stops at the first other character:
// "0x72" gives 114, while empty text or "zz" gives 0.
uint32_t _ParseHexKeyCode(const std::string& text) {
  size_t i = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = hexDigit(text[i]);
    if (d < 0) break;
    value = value * 16 + uint64_t(d);
    // Capping keeps the next multiplication inside 64 bits and stops a long number from wrapping
    // round to a small, valid key code.
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  return uint32_t(value);
}

// A keyboard mapping wins over a phone digit value, and 0 means no alias. Key 0x41 is looked up as
// "A" first, then as "41".
uint16_t KRWindowsControlsManager::getPhoneKeyAlias(uint32_t key) {
  if (key >= krctl::kKeyCount) return 0;
  std::optional<std::string> found;
  // The value named by the key's character (a key code 0 names no value).
  if (key != 0) found = registry().value(kKRPhoneDigitsKey, host::toUtf8(std::u16string(1, char16_t(key))));
  char hexName[8];
  // Lower case and padded to two digits, so key 8 is looked up as "08".
  std::snprintf(hexName, sizeof hexName, "%02x", unsigned(key));
  if (std::optional<std::string> mapped = registry().value(kKRKeyboardMappingsKey, hexName)) found = mapped;
  if (!found) return 0;
  uint32_t alias = _ParseHexKeyCode(*found);
  // Only a key code of the map can be an alias.
  return alias < krctl::kKeyCount ? uint16_t(alias) : 0;
}
