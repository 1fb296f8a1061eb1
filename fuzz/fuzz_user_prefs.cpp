// The game's preference record "pr" (the player count, the current player
// and its name) as the settings database holds it, read through the game's
// own preferences. The first byte says whether the record carries a
// correct checksum (so that its fields are read); the rest is the record.
// Whatever is read, the list stays within its bounds, every name is
// terminated, and what is saved reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "game/core/app_preferences.h"
#include "platform/storage/kr_preferences.h"

namespace {

void checkBounds(const CAppPreferences& p) {
  const int16_t count = p.getUserCount(), current = p.getCurrentUser();
  if (count < 0 || count > CAppPreferences::kMaxUsers) std::abort();
  if (current < -1 || current >= count) std::abort();
  for (int i = 0; i < count; ++i) {
    std::u16string name;
    if (!p.getUserName(i, name) || name.size() > CAppPreferences::kMaxNameLength) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::openScratchSettings() || size < 1 || size > 4096) return 0;
  std::vector<uint8_t> record(data + 1, data + size);
  const bool checksum = (data[0] & 1) && record.size() >= 4;
  KRWritePreferencesChecked(krprefs::id("pr"), true, record.data(), uint32_t(record.size()), checksum);
  CAppPreferences p(nullptr);
  p.load();
  checkBounds(p);
  const int16_t count = p.getUserCount(), current = p.getCurrentUser();
  std::u16string name;
  if (current >= 0) p.getUserName(current, name);
  if (p.save() != 0) std::abort();
  CAppPreferences back(nullptr);
  if (back.load() != 0) std::abort();
  checkBounds(back);
  if (back.getUserCount() != count || back.getCurrentUser() != current) std::abort();
  std::u16string backName;
  if (current >= 0 && (!back.getUserName(current, backName) || backName != name)) std::abort();
  return 0;
}
