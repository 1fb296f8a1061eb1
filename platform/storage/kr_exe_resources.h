// The program's compiled-in resources (what an executable's resource section
// held): its string table and embedded resources keyed by type and id.
#pragma once

#include <cstdint>

// The text of a compiled-in string, or null when there is none.
const char16_t* KRExeString(uint16_t id);

struct KRExeResource {
  uint32_t type;
  uint16_t id;
  const uint8_t* data;
  uint32_t size;
};
// A compiled-in resource other than a string, or null.
const KRExeResource* KRExeFindResource(uint32_t type, uint16_t id);
