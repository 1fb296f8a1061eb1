// Layout-table lookups for gadget records and gadget code.
#include "krf/gadgets/krf_gadget_template.h"

#include "krf/core/krf_application.h"

namespace {
// Layout lookups bound every index by the array's declared length, so both functions follow the
// table's declaration, and no element is read before that check passes.
constexpr uint16_t kLayoutEntries = sizeof(KRFLayoutTable::values) / sizeof(KRFLayoutTable::values[0]);
}

bool KRFLayoutIndexValid(uint16_t index) { return gKRFLayoutTable != nullptr && index < kLayoutEntries; }

int16_t KRFLayoutValue(uint16_t index, int16_t fallback) {
  if (!KRFLayoutIndexValid(index)) return fallback;
  return gKRFLayoutTable->values[index];
}
