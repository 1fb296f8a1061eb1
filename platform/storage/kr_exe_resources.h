// The program's compiled-in resources (what an executable's resource section
// held): its string table and embedded resources keyed by type and id.
//
// The texts are the application's: it hands its table over at start-up
// (KRSetExeStrings), the way it hands over its default key map. The platform
// holds only the texts of the alerts its own shell raises when start-up
// fails, which must show even before an application has registered.
#pragma once

#include <cstddef>
#include <cstdint>

struct KRExeStringEntry {
  uint16_t id;
  const char16_t* text;
};

// The application's string table, searched before the platform's own
// texts. The table is not copied: it must outlive its use (a static array).
// Null or a count of 0 removes it.
void KRSetExeStrings(const KRExeStringEntry* table, size_t count);
template <size_t N>
void KRSetExeStrings(const KRExeStringEntry (&table)[N]) {
  KRSetExeStrings(table, N);
}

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
