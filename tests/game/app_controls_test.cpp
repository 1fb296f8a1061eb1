// The game's default key map.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/app_controls.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "platform/storage/kr_preferences.h"

namespace {

// All 256 key codes start at 255, the value a key keeps when the default map gives it none. Codes
// index the vector directly, so they must stay below 256.
std::vector<uint8_t> mapWith(std::initializer_list<std::pair<uint32_t, uint8_t>> entries) {
  std::vector<uint8_t> v(256, 255);
  for (auto& e : entries) v[e.first] = e.second;
  return v;
}

TEST(AppControls, DefaultMapForEachDeviceFamily) {
  struct Case {
    uint16_t deviceType;
    std::vector<uint8_t> map;
  } cases[] = {
      {0x305, mapWith({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}})},
      {0x405, mapWith({{38, 0}, {40, 1}, {37, 2}, {39, 3}, {13, 8}, {'2', 0}, {'8', 1}, {'4', 2}, {'6', 3}, {'5', 8}})},
  };
  ASSERT_FALSE(KRHasPreferences());  // no saved map can overlay the default
  for (const Case& c : cases) {
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    // The device type is set before start, whose map depends on it: for 0x405 the digits 2, 8, 4,
    // 6 and 5 give the same values as codes 38, 40, 37, 39 and 13.
    static_cast<host::HeadlessBackend&>(host::backend()).setDeviceType(c.deviceType);
    KRWindowsControlsManager m;
    ASSERT_EQ(m.start(nullptr, &AppDefaultControlMapping), 0);
    EXPECT_EQ(std::vector<uint8_t>(m.keyMap(), m.keyMap() + 256), c.map) << c.deviceType;
    EXPECT_EQ(m.setDefaultMap(), 0);
    host::setBackend(nullptr);
  }
  EXPECT_EQ(AppDefaultControlMapping(nullptr), 0);
}

}  // namespace
