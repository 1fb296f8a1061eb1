// The game's default key map.
#include "game/core/app_controls.h"

KRStatus AppDefaultControlMapping(KRControlsManager* manager) {
  if (!manager) return 0;
  // Controls 0-3 are the four directions, 8 the action; each takes a key
  // of the manager's catalogue.
  static const struct {
    uint32_t control;
    uint32_t catalogueEntry;
    uint32_t digit;
  } keys[] = {{0, 0, '2'}, {1, 1, '8'}, {2, 7, '4'}, {3, 8, '6'}, {8, 6, '5'}};
  for (const auto& k : keys) manager->mapKey(manager->getDefaultKey(k.catalogueEntry), k.control);
  if (manager->deviceClass() == krctl::kDeviceClassSmartPhone) {
    for (const auto& k : keys) manager->mapKey(k.digit, k.control);
  }
  return 0;
}
