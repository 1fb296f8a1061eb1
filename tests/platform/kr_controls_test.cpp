// The controls manager: the key map and its "CM" record, key states from
// key messages and polling, the control bits, digit aliases and bad codes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "platform/input/kr_controls.h"
#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"
#include "support/settings_fixture.h"

namespace {

// Keys a test holds down, answered as the system's key-down query.
std::set<uint32_t> gDown;
// The key source is a plain function pointer with no context argument, so the set of held keys has
// to be a global.
int scriptedKeys(uint32_t key) { return gDown.count(key) ? 1 : 0; }

// A mapping callback returning 0 tells the manager to keep what the callback mapped. Keys 38, 40,
// 37 and 39 drive controls 0 to 3, and Enter (13) drives control 8.
KRStatus gameLikeMap(KRControlsManager* m) {
  m->mapKey(38, 0);
  m->mapKey(40, 1);
  m->mapKey(37, 2);
  m->mapKey(39, 3);
  m->mapKey(13, 8);
  return 0;
}
// Returning 2 instead of 0 makes the manager fill in its own default map.
KRStatus askForManagerDefault(KRControlsManager*) { return 2; }
// Success with nothing mapped leaves every key at 255, which gives tests an empty map to build on.
KRStatus mapNothing(KRControlsManager*) { return 0; }

class Controls : public kr_test::SettingsFixture {
 protected:
  void SetUp() override {
    // setBackend takes ownership, so the typed pointer is fetched back through host::backend().
    // The backend is in place before the settings fixture starts.
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    headless_ = static_cast<host::HeadlessBackend*>(&host::backend());
    kr_test::SettingsFixture::SetUp();
    // An ASSERT that fails in the base SetUp leaves only that function, so the failure has to be
    // tested for here before going on.
    if (HasFatalFailure()) return;
    // Held keys and recorded key messages are global, and leftovers from an earlier test would
    // look like keys held at start.
    gDown.clear();
    KRResetKeyMessages();
  }
  void TearDown() override {
    kr_test::SettingsFixture::TearDown();
    // These hooks outlive a test. The registry source in particular can hold lambdas pointing at a
    // FakeRegistry local to the test body, which no longer exists by now, so it must be replaced
    // before anything calls it.
    KRSetAsyncKeySource(nullptr);
    KRSetRegistrySource({});
    KRSetDefaultControlMapping(nullptr);
    KRResetKeyMessages();
    host::setBackend(nullptr);
  }
  // Returns a copy, so a map taken before a change can be compared with the map after it.
  static std::vector<uint8_t> mapOf(const KRWindowsControlsManager& m) {
    return std::vector<uint8_t>(m.keyMap(), m.keyMap() + 256);
  }
  // 255 means that a key drives no control. All unlisted keys are expected to be 255, so comparing
  // with this also proves that nothing extra was mapped.
  static std::vector<uint8_t> expectedMap(std::initializer_list<std::pair<uint32_t, uint8_t>> entries) {
    std::vector<uint8_t> v(256, 255);
    for (auto& e : entries) v[e.first] = e.second;
    return v;
  }
  void writeRecord(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(KRWritePreferences(krctl::kMapPreferenceId, true, bytes.data(), uint32_t(bytes.size())), 0);
  }

  // Borrowed from the host, which owns the backend; it is valid until TearDown sets the backend to
  // null.
  host::HeadlessBackend* headless_ = nullptr;
};

// --- The default map ---

TEST_F(Controls, CallbackFillsTheMapWhenNoRecordIsSaved) {
  KRWindowsControlsManager m;
  ASSERT_EQ(m.start(&KRGetStartupRecord(), &gameLikeMap), 0);
  EXPECT_EQ(mapOf(m), expectedMap({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}}));
  EXPECT_EQ(m.loadMap(), -1);  // no record: the callback's map stands
  EXPECT_EQ(mapOf(m), expectedMap({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}}));
}

TEST_F(Controls, ManagersOwnDefaultDependsOnTheDeviceFamily) {
  struct Case {
    uint16_t deviceType;
    uint32_t deviceClass;
    std::vector<uint8_t> map;
  } cases[] = {
      {0x305, 4, expectedMap({{37, 2}, {38, 0}, {39, 3}, {40, 1}, {13, 8}, {193, 4}, {194, 5}, {195, 6}, {196, 7}})},
      {0x405, 5,
       expectedMap({{37, 2}, {38, 0}, {39, 3}, {40, 1}, {13, 8}, {'1', 4}, {'2', 0}, {'3', 5}, {'4', 2}, {'5', 8},
                    {'6', 3}, {'7', 6}, {'8', 1}, {'9', 7}})},
  };
  for (const Case& c : cases) {
    // The manager picks its device family while starting, so the type is set first and each case
    // gets a new manager. On the second family the digits stand in for keys 193 to 196: '1', '3',
    // '7' and '9' drive controls 4 to 7, and '5' acts like Enter.
    headless_->setDeviceType(c.deviceType);
    KRWindowsControlsManager m;
    ASSERT_EQ(m.start(&KRGetStartupRecord(), &askForManagerDefault), 0);
    EXPECT_EQ(m.deviceClass(), c.deviceClass) << c.deviceType;
    EXPECT_EQ(mapOf(m), c.map) << c.deviceType;
  }
}

TEST_F(Controls, WithoutACallbackTheRegisteredMappingThenTheManagersOwnIsUsed) {
  {
    KRWindowsControlsManager m;
    m.start(&KRGetStartupRecord(), nullptr);  // nothing registered
    // Key 193 is mapped only by the manager's own default, so control 4 here shows that default
    // was the last resort.
    EXPECT_EQ(m.keyMap()[193], 4);
  }
  // The registered mapping ranks below a callback passed to start but above the manager's own
  // default.
  KRSetDefaultControlMapping(&gameLikeMap);
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), nullptr);
  EXPECT_EQ(mapOf(m), expectedMap({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}}));
}

TEST_F(Controls, SetDefaultMapClearsEveryEarlierEntry) {
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &mapNothing);
  ASSERT_EQ(m.mapKey(100, 9), 0);
  // The map is reset to 255 and then filled again by the callback given to start. That callback
  // maps nothing, so the entry for key 100 is gone and no built-in default appears.
  EXPECT_EQ(m.setDefaultMap(), 0);
  EXPECT_EQ(mapOf(m), std::vector<uint8_t>(256, 255));
}

TEST_F(Controls, KeyCatalogue) {
  KRWindowsControlsManager m;
  // The index is a place in this list, not a control number: place 2 is key 193, while control 2
  // is driven by key 37. Places from 9 up answer 255.
  const uint16_t expected[] = {38, 40, 193, 194, 195, 196, 13, 37, 39, 255, 255};
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(m.getDefaultKey(i), expected[i]) << i;
  EXPECT_EQ(m.getDefaultKey(0xFFFFFFFFu), 255);
  EXPECT_EQ(m.hasDirectionKeys(), 1);
  EXPECT_EQ(m.queryCapability(), 0);
}

// --- The "CM" record ---

TEST_F(Controls, SavedRecordReplacesEveryByteOfTheDefault) {
  std::vector<uint8_t> saved(256);
  // Every value is either 255 or a control from 0 to 31, so the record passes as valid. Key 38
  // gets 38 % 32 = 6, which differs from the callback's 0 and so shows which of the two won.
  for (uint32_t i = 0; i < 256; ++i) saved[i] = i % 3 == 0 ? 255 : uint8_t(i % 32);
  writeRecord(saved);
  KRWindowsControlsManager m;
  ASSERT_EQ(m.start(&KRGetStartupRecord(), &gameLikeMap), 0);
  EXPECT_EQ(mapOf(m), saved);
  EXPECT_EQ(m.keyMap()[38], 6);
}

TEST_F(Controls, StopSavesTheMapAndTheNextStartReadsItBack) {
  std::vector<uint8_t> changed;
  {
    KRWindowsControlsManager m;
    m.start(&KRGetStartupRecord(), &gameLikeMap);
    // The exclusive form takes control 0 away from key 38, which is why that key reads 255 after
    // the restart.
    ASSERT_EQ(m.setKeyControl(0, 'W', 1), 0);  // Up moves to W
    // 31 is the highest control there is, so the top of the valid range has to survive saving and
    // loading as well.
    ASSERT_EQ(m.mapKey(0xC5, 31), 0);
    changed = mapOf(m);
    EXPECT_EQ(m.stop(), 0);
  }
  // The settings are opened afresh, so the record below has to come from what was stored.
  reopen();
  ASSERT_EQ(KRGetPreferencesSize(krctl::kMapPreferenceId, true), 256u);
  uint8_t raw[256];
  ASSERT_EQ(KRReadPreferences(krprefs::id("CM"), true, raw, 256, false), 0);
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 256), changed);  // key-code order, no header
  KRWindowsControlsManager again;
  again.start(&KRGetStartupRecord(), &gameLikeMap);
  EXPECT_EQ(mapOf(again), changed);
  EXPECT_EQ(again.keyMap()[38], 255);
  EXPECT_EQ(again.keyMap()['W'], 0);
}

TEST_F(Controls, DamagedOrWrongLengthRecordIsIgnoredAndTheDefaultKept) {
  std::vector<uint8_t> badControl(256, 255);
  badControl[10] = 1;
  // Valid entries are 0 to 31 and 255. One bad byte makes the whole record unusable; the valid
  // entry at key 10 is not taken over either.
  badControl[200] = 32;  // no such control
  std::vector<uint8_t> flagged(256, 255);
  flagged[5] = 0x81;
  const std::vector<std::vector<uint8_t>> records = {
      {},  std::vector<uint8_t>(1, 0), std::vector<uint8_t>(255, 0), std::vector<uint8_t>(257, 0),
      std::vector<uint8_t>(512, 0), badControl, flagged,
  };
  for (const auto& record : records) {
    writeRecord(record);
    KRWindowsControlsManager m;
    ASSERT_EQ(m.start(&KRGetStartupRecord(), &gameLikeMap), 0);
    EXPECT_EQ(mapOf(m), expectedMap({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}})) << record.size();
    // A later explicit load refuses the same record again.
    EXPECT_EQ(m.loadMap(), -1) << record.size();
  }
}

TEST_F(Controls, WithoutASettingsDatabaseTheDefaultStandsAndSavingFails) {
  ASSERT_EQ(KRClosePreferences(), 0);
  KRWindowsControlsManager m;
  ASSERT_EQ(m.start(&KRGetStartupRecord(), &gameLikeMap), 0);
  EXPECT_EQ(m.keyMap()[38], 0);
  EXPECT_EQ(m.loadMap(), -1);
  EXPECT_EQ(m.saveMap(), -1);
  // stop reports success even though the save behind it cannot work without a database, so
  // shutting down does not depend on the settings being open.
  EXPECT_EQ(m.stop(), 0);
  ASSERT_EQ(KROpenPreferences(), 0);  // for TearDown
}

// --- Mapping keys to controls ---

TEST_F(Controls, SetKeyControlWithAndWithoutExclusive) {
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  // Mind the argument order: setKeyControl takes the control first and the key second, the reverse
  // of mapKey. The last argument says whether other keys lose this control.
  ASSERT_EQ(m.setKeyControl(0, 'A', 0), 0);  // Up and A both drive control 0
  uint16_t keys[8] = {};
  ASSERT_EQ(m.getKeysForControl(0, 8, keys), 2u);
  EXPECT_EQ(keys[0], 38);
  EXPECT_EQ(keys[1], 'A');
  // Exclusive mapping clears both earlier keys, 38 and 'A', before 'Z' becomes the only one.
  ASSERT_EQ(m.setKeyControl(0, 'Z', 1), 0);  // Z alone
  ASSERT_EQ(m.getKeysForControl(0, 8, keys), 1u);
  EXPECT_EQ(keys[0], 'Z');
  EXPECT_EQ(m.keyMap()[38], 255);
  EXPECT_EQ(m.keyMap()[40], 1);  // other controls untouched
}

TEST_F(Controls, KeysForAControlAreAscendingAndBounded) {
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &mapNothing);
  // The keys are mapped out of order and include both ends of the range, 0 and 255, so the
  // ascending result comes from the search and not from the order of mapping.
  for (uint32_t key : {200u, 7u, 255u, 0u, 90u}) ASSERT_EQ(m.mapKey(key, 4), 0);
  // 0xEEEE is no key code, so any slot still holding it was not written.
  uint16_t keys[8] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
  ASSERT_EQ(m.getKeysForControl(4, 8, keys), 5u);
  EXPECT_EQ(std::vector<uint16_t>(keys, keys + 6), (std::vector<uint16_t>{0, 7, 90, 200, 255, 0xEEEE}));
  uint16_t two[3] = {0xEEEE, 0xEEEE, 0xEEEE};
  // The result is the number of keys written, not the number that exist: five keys drive control
  // 4, but room for two gives 2.
  ASSERT_EQ(m.getKeysForControl(4, 2, two), 2u);
  EXPECT_EQ(two[2], 0xEEEE);  // nothing written past max
  EXPECT_EQ(m.getKeysForControl(4, 0, two), 0u);
  EXPECT_EQ(m.getKeysForControl(4, 8, nullptr), 0u);
  EXPECT_EQ(m.getKeysForControl(5, 8, keys), 0u);
  EXPECT_EQ(m.getKeyForControl(4), 0);  // key 0 drives it ...
  EXPECT_EQ(m.getKeyForControl(5), 0);  // ... and no key drives this one: the same answer
  // Control 255 is accepted by mapKey and removes the key's mapping. With key 0 out of the way,
  // the lowest remaining key for control 4 is 7.
  ASSERT_EQ(m.mapKey(0, 255), 0);
  EXPECT_EQ(m.getKeyForControl(4), 7);
}

TEST_F(Controls, BadKeyCodesAndControlsChangeNothing) {
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  const std::vector<uint8_t> before = mapOf(m);
  struct Case {
    uint32_t key, control;
  } cases[] = {{256, 0}, {0x126, 0}, {0xFFFFFFFFu, 1}, {5, 32}, {5, 254}, {5, 0x100}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.mapKey(c.key, c.control), -1) << c.key << " " << c.control;
    // Exclusive mode clears other keys first, so both arguments must be checked before anything is
    // cleared; otherwise a bad key would still wipe the control's existing keys.
    EXPECT_EQ(m.setKeyControl(c.control, c.key, 1), -1) << c.key << " " << c.control;
  }
  EXPECT_EQ(mapOf(m), before);  // the exclusive form cleared nothing either
  EXPECT_EQ(m.getKeyState(256), 0);
  EXPECT_EQ(m.getKeyState(0xFFFFFFFFu), 0);
  // A key-down of code 0x1C1 is no application key 193.
  m.onKeyMessage(0x1C1, 0, 1);
  // 0x10D cut to eight bits is 13, Enter, which a key message is able to press.
  m.onKeyMessage(0x10D, 0, 1);
  EXPECT_EQ(m.getKeyState(193), 0);
  EXPECT_EQ(m.getKeyState(13), 0);
  // The platform's own key record must refuse the code as well, or 0x126 would show up as key 38.
  KRNoteKeyMessage(0x126, true);
  EXPECT_EQ(KRGetAsyncKeyState(38), 0);
  EXPECT_EQ(KRGetAsyncKeyState(0x126), 0);
}

// --- Key states and control bits ---

TEST_F(Controls, KeyHeldAtStartIsIgnoredUntilReleasedAndPressedAgain) {
  // The source is installed before start, because start is when the keys already down are
  // captured.
  KRSetAsyncKeySource(&scriptedKeys);
  gDown = {38, 2, 33};
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  EXPECT_EQ(m.getKeyState(38), krctl::kKeyHeldAtStart);
  EXPECT_EQ(m.getKeyState(2), 0);   // codes below 5 and 33 are not captured
  EXPECT_EQ(m.getKeyState(33), 0);
  // A poll with the key still down keeps the held-at-start state and sets no control bit. Only a
  // poll that sees the key up ends it, so a key held while the game launches does not act at once.
  m.poll();
  EXPECT_EQ(m.getKeyState(38), krctl::kKeyHeldAtStart);
  EXPECT_EQ(m.currentControls(), 0u);
  gDown.clear();
  m.poll();
  EXPECT_EQ(m.getKeyState(38), 0);
  EXPECT_EQ(m.currentControls(), 0u);
  gDown = {38};
  m.poll();
  EXPECT_EQ(m.getKeyState(38), krctl::kKeyHeld);
  // Control n is bit n of the set, so control 0 gives 1.
  EXPECT_EQ(m.currentControls(), 1u);
  EXPECT_EQ(m.previousControls(), 0u);
}

TEST_F(Controls, KeyMessageCountsAsPressedInItsFrameEvenWhenReleasedBeforeThePoll) {
  KRSetAsyncKeySource(&scriptedKeys);  // the system sees nothing down
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &askForManagerDefault);
  // The last argument is 1 for key down and 0 for key up. Key 194 drives control 5 in the
  // manager's own default, hence the bit 1u << 5 below.
  m.onKeyMessage(194, 0, 1);
  m.onKeyMessage(194, 0, 0);  // key up does nothing
  EXPECT_EQ(m.getKeyState(194), krctl::kKeyPressedThisFrame);
  m.poll();
  EXPECT_EQ(m.currentControls(), 1u << 5);
  EXPECT_EQ(m.getKeyState(194), krctl::kKeyHeld);  // 2 becomes 3 after the poll
  // The system reports the key as up, so this poll drops the held state, and the bit moves from
  // the current set to the previous one.
  m.poll();
  EXPECT_EQ(m.getKeyState(194), 0);
  EXPECT_EQ(m.currentControls(), 0u);
  EXPECT_EQ(m.previousControls(), 1u << 5);
}

TEST_F(Controls, OnlyApplicationKeysAndEnterArePressedByAKeyMessage) {
  KRSetAsyncKeySource(&scriptedKeys);
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &askForManagerDefault);
  // 192 and 197 lie just outside the application keys 193 to 196. Ordinary keys such as 38 and 65
  // get their state from polling, not directly from the message.
  for (uint32_t key : {192u, 193u, 196u, 197u, 13u, 38u, 65u}) m.onKeyMessage(key, 0, 1);
  for (uint32_t key : {193u, 196u, 13u}) EXPECT_EQ(m.getKeyState(key), 2) << key;
  for (uint32_t key : {192u, 197u, 38u, 65u}) EXPECT_EQ(m.getKeyState(key), 0) << key;
  m.clearKeyStates();
  for (uint32_t key = 0; key < 256; ++key) ASSERT_EQ(m.getKeyState(key), 0) << key;
}

TEST_F(Controls, PollingReadsTheKeyMessagesGivenToTheManager) {
  // No key source is set in this test, so polling falls back on that record, which onKeyMessage
  // feeds for ordinary keys as well.
  KRWindowsControlsManager m;  // the platform's own record of key messages
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  m.onKeyMessage(40, 0, 1);
  m.poll();
  EXPECT_EQ(m.currentControls(), 1u << 1);
  m.poll();  // still held
  EXPECT_EQ(m.currentControls(), 1u << 1);
  m.onKeyMessage(40, 0, 0);
  m.poll();
  EXPECT_EQ(m.currentControls(), 0u);
  // Pressed and released between two polls: seen once.
  m.onKeyMessage(37, 0, 1);
  // The release must not erase the press before a poll has seen it. The press is kept for one poll
  // and is gone at the next.
  m.onKeyMessage(37, 0, 0);
  m.poll();
  EXPECT_EQ(m.currentControls(), 1u << 2);
  m.poll();
  EXPECT_EQ(m.currentControls(), 0u);
}

TEST_F(Controls, ControlFromTwoKeysStaysSetWhileEitherIsDown) {
  KRSetAsyncKeySource(&scriptedKeys);
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  m.setKeyControl(0, 'W', 0);
  // Each frame pairs the keys held down with the expected control bits. The last one holds 'W' for
  // control 0 and 40 for control 1, so 1 | 2 = 3.
  const std::vector<std::pair<std::set<uint32_t>, uint32_t>> frames = {
      {{38}, 1}, {{38, 'W'}, 1}, {{'W'}, 1}, {{}, 0}, {{'W', 40}, 3},
  };
  for (const auto& f : frames) {
    gDown = f.first;
    m.poll();
    EXPECT_EQ(m.currentControls(), f.second);
  }
}

TEST_F(Controls, PollingLeavesReservedKeysAndCountsKey134AsEnter) {
  KRSetAsyncKeySource(&scriptedKeys);
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  // All of these are mapped to control 20 on purpose: if polling took any of them, bit 20 would
  // appear beside Enter's bit 8.
  for (uint32_t key : {0u, 3u, 4u, 33u, 91u, 112u, 113u, 134u}) m.mapKey(key, 20);
  gDown = {0, 3, 4, 33, 91, 112, 113, 134};
  m.poll();
  for (uint32_t key : {0u, 3u, 4u, 33u, 91u, 112u, 113u, 134u}) EXPECT_EQ(m.getKeyState(key), 0) << key;
  EXPECT_EQ(m.getKeyState(13), krctl::kKeyHeld);
  EXPECT_EQ(m.currentControls(), 1u << 8);  // Enter's control; none of the reserved keys'
  // 5 is the first code above the reserved low ones, so it is polled normally. Enter goes back to
  // 0 because key 134 is no longer down.
  gDown = {5};
  m.poll();
  EXPECT_EQ(m.getKeyState(13), 0);
  EXPECT_EQ(m.getKeyState(5), krctl::kKeyHeld);
  EXPECT_EQ(m.currentControls(), 0u);  // key 5 drives no control
}

TEST_F(Controls, UpdateControlStatusShiftsTheSets) {
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  // Each call moves the current set to the previous one and stores its argument as current, so
  // after two calls both values can be seen.
  m.updateControlStatus(0x11);
  m.updateControlStatus(0x22);
  EXPECT_EQ(m.currentControls(), 0x22u);
  EXPECT_EQ(m.previousControls(), 0x11u);
}

// --- Digit aliases ---

struct FakeRegistry {
  std::set<std::string> keys;
  std::map<std::pair<std::string, std::string>, std::string> values;
  // The lambdas hold a pointer to this object: later edits to keys and values are seen at once,
  // and the object must outlive every use of the source.
  KRRegistrySource source() {
    return {[this](const std::string& k) { return keys.count(k) != 0; },
            [this](const std::string& k, const std::string& n) -> std::optional<std::string> {
              auto it = values.find({k, n});
              if (it == values.end()) return std::nullopt;
              return it->second;
            }};
  }
};

TEST_F(Controls, ThisDesktopHasNoKeyMatchRegistry) {
  EXPECT_FALSE(_HasPhoneKeyMatch());
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &gameLikeMap);
  EXPECT_FALSE(m.digitAliases());
  for (uint32_t key = 0; key < 256; ++key) ASSERT_EQ(m.getPhoneKeyAlias(key), 0) << key;
}

TEST_F(Controls, DigitAliasesFromTheKeyMatchRegistry) {
  FakeRegistry reg;
  // One of the two registry keys is enough to turn the aliases on; values under the other are
  // still read.
  reg.keys = {kKRPhoneDigitsKey};
  reg.values[{kKRPhoneDigitsKey, "E"}] = "0x32";   // E is also 2
  reg.values[{kKRPhoneDigitsKey, "R"}] = "0x33";   // R is also 3 ...
  // The two registry keys name their values differently: the phone digits use the letter itself,
  // while the keyboard mappings use the key code in hex, so "52" is 'R'. Parsing stops at the
  // comma and gives 0x34, the digit 4.
  reg.values[{kKRKeyboardMappingsKey, "52"}] = "34,extra";  // ... but this overrides it: 4
  reg.values[{kKRKeyboardMappingsKey, "54"}] = "0X1FF";  // beyond the key codes
  reg.values[{kKRPhoneDigitsKey, "Y"}] = "zz";
  KRSetRegistrySource(reg.source());

  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &mapNothing);
  ASSERT_TRUE(m.digitAliases());
  EXPECT_EQ(m.getPhoneKeyAlias('E'), 0x32);
  EXPECT_EQ(m.getPhoneKeyAlias('R'), 0x34);
  EXPECT_EQ(m.getPhoneKeyAlias('T'), 0);
  // "zz" parses to 0, and 0 means that there is no alias.
  EXPECT_EQ(m.getPhoneKeyAlias('Y'), 0);
  EXPECT_EQ(m.getPhoneKeyAlias(300), 0);

  // mapKey also gives the control to the key's alias, so mapping 'E' maps '2' as well.
  ASSERT_EQ(m.mapKey('E', 0), 0);
  ASSERT_EQ(m.mapKey('R', 1), 0);
  ASSERT_EQ(m.mapKey('T', 2), 0);  // alias out of range: only the key itself
  EXPECT_EQ(mapOf(m), expectedMap({{'E', 0}, {'2', 0}, {'R', 1}, {'4', 1}, {'T', 2}}));
  // setKeyControl maps the key alone.
  ASSERT_EQ(m.setKeyControl(3, 'E', 1), 0);
  EXPECT_EQ(m.keyMap()['E'], 3);
  // Exclusive mode clears only the keys that drove control 3, so the alias '2' keeps control 0
  // from the earlier mapKey.
  EXPECT_EQ(m.keyMap()['2'], 0);
}

TEST_F(Controls, WithoutTheRegistryKeysAliasesAreOff) {
  FakeRegistry reg;  // values but no key: the lookups are never made by mapKey
  reg.values[{kKRPhoneDigitsKey, "E"}] = "0x32";
  KRSetRegistrySource(reg.source());
  EXPECT_FALSE(_HasPhoneKeyMatch());
  KRWindowsControlsManager m;
  m.start(&KRGetStartupRecord(), &mapNothing);
  EXPECT_FALSE(m.digitAliases());
  m.mapKey('E', 0);
  EXPECT_EQ(mapOf(m), expectedMap({{'E', 0}}));
  // Either registry key makes the check succeed. The source reads reg through its pointer, so it
  // need not be installed again.
  reg.keys = {kKRKeyboardMappingsKey};
  EXPECT_TRUE(_HasPhoneKeyMatch());
}

TEST(ControlsHex, ParseHexKeyCode) {
  // Parsing stops at the first character that is not a hex digit: "12 34" gives 0x12 and "0xg1"
  // gives 0. The limit is on the value and not on the length, so ten digits with leading zeros
  // still give 0x41, while twelve significant digits stop at 0xFFFFFFFF.
  const std::pair<const char*, uint32_t> cases[] = {
      {"0x31", 0x31}, {"0X31", 0x31}, {"31", 0x31},   {"1f,20", 0x1F}, {"aB", 0xAB},       {"", 0},
      {"0x", 0},      {"zz", 0},      {"0xg1", 0},    {"12 34", 0x12}, {"x12", 0},         {"0", 0},
      {"ffffffff", 0xFFFFFFFFu},      {"123456789abc", 0xFFFFFFFFu},  {"0x0000000041", 0x41},
  };
  for (const auto& c : cases) EXPECT_EQ(_ParseHexKeyCode(c.first), c.second) << c.first;
}

// --- Direct input and the start-up steps ---

TEST_F(Controls, DirectInputAndStartUpStepsSucceed) {
  KRWindowsControlsManager m;
  EXPECT_EQ(m.openInput(), 0);
  EXPECT_EQ(m.closeInput(), 0);
  KRControlsManager& base = m;
  // The qualified calls bypass virtual dispatch, so the base class versions are run and not the
  // overrides tested just above.
  EXPECT_EQ(base.KRControlsManager::openInput(), 0);
  EXPECT_EQ(base.KRControlsManager::closeInput(), 0);
  EXPECT_EQ(KRStartControls(), 0);
  KRStopControls();
}

}  // namespace
