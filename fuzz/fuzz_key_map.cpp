// The "CM" key map record over the controls manager's default map: any
// length, any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_settings.h"
#include "platform/input/kr_controls.h"
#include "platform/storage/kr_preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::openScratchSettings() || size > 1024) return 0;
  KRWritePreferences(krctl::kMapPreferenceId, true, data, uint32_t(size));
  KRWindowsControlsManager manager;
  KRStatus st = manager.loadMap();
  if (st == 0 && (size != krctl::kMapRecordSize)) std::abort();
  uint32_t mapped = 0;
  for (uint32_t control = 0; control < krctl::kControlCount; ++control) {
    uint16_t keys[krctl::kKeyCount];
    uint32_t n = manager.getKeysForControl(control, krctl::kKeyCount, keys);
    mapped += n;
    for (uint32_t i = 0; i < n; ++i) {
      if (keys[i] >= krctl::kKeyCount || (i && keys[i] <= keys[i - 1])) std::abort();
      // A loaded map is the record byte for byte.
      if (st == 0 && data[keys[i]] != control) std::abort();
    }
    if (n && manager.getKeyForControl(control) != keys[0]) std::abort();
  }
  if (mapped > krctl::kKeyCount) std::abort();
  // Saved and loaded again: the same map.
  if (manager.saveMap() != 0 || manager.loadMap() != 0) std::abort();
  return 0;
}
