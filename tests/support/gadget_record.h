// The header of a gadget record as the record readers take it: id, kind,
// unanchored placement at layout indexes x and y, alignment 0 and no
// neighbours; the rest zero for the caller to fill.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget_template.h"
#include "support/krf_form_fixture.h"

namespace krftest {

// A record of `size` bytes (0: the kind's fixed size) with its header.
inline Bytes gadgetRecordHeader(uint16_t id, uint8_t kind, uint16_t x, uint16_t y, size_t size = 0) {
  namespace rec = krf_record;
  Bytes b(size ? size : rec::kFixedSize[kind], 0);
  put16(b, rec::kId, id);
  put8(b, rec::kKind, kind);
  put16(b, rec::kXValue, x);
  put16(b, rec::kYValue, y);
  for (uint32_t d = 0; d < 4; ++d) put16(b, rec::kNeighbours + 2 * d, 0xFFFF);
  return b;
}

}  // namespace krftest
