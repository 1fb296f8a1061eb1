// The default-table text of a high-score table: the first byte chooses the
// text's form (8-bit from a data file, or wide from the program's table)
// and the count of the table it resets; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/storage/kr_highscore.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "tests/platform/kr_resource_test_source.h"

namespace {
// The text is offered under this one id, either through the program's string table or through the
// memory source, and the other route is emptied first so that text from an earlier input cannot
// answer. Both ways of using it, making a default table and resetting an existing one, end in the
// same checks.
constexpr uint16_t kTextId = 900;

void checkTable(const KRHighscoreTable* t) {
  uint16_t count = KRGetHighscoreCount(t);
  // The count is checked against the byte size first, since the entry and checksum reads below
  // rely on it.
  if (count == 0 || count > krhs::kMaxCount || t->bytes.size() != krhs::tableSize(count)) std::abort();
  for (uint32_t i = 0; i < count; ++i) {
    KRHighscoreEntry e = KRGetHighscoreEntry(t, i);
    if (e.name[krhs::kNameLength] != 0) std::abort();
  }
  if (le::u32(t->bytes.data() + krhs::kOffChecksum) != KRComputeHighscoreChecksum(t)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kr_test::MemorySource* texts = [] {
    KRGetStartupRecord().highscoreVersion = 3;
    auto* s = new kr_test::MemorySource;
    KRGetResourceManager().addSource(new CKRResourceSourceEXE);
    KRGetResourceManager().addSource(s);
    return s;
  }();
  // Static because the string table keeps a raw pointer to its characters; the table is unset
  // before returning.
  static std::u16string wide;
  static KRExeStringEntry table[1] = {{kTextId, nullptr}};
  if (size < 1 || size > 4096) return 0;
  uint8_t flags = data[0];
  texts->items.clear();
  KRSetExeStrings(nullptr, 0);
  if (flags & 1) {
    wide.clear();
    // Pairs are low byte first, so 41 00 gives 'A'; an odd last byte is dropped.
    for (size_t i = 1; i + 1 < size; i += 2) {
      char16_t c = char16_t(data[i] | (data[i + 1] << 8));
      if (c == 0) break;
      wide += c;
    }
    table[0].text = wide.c_str();
    KRSetExeStrings(table);
  } else {
    texts->putText(kTextId, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }

  if (KRHighscoreTable* t = KRGetDefaultHighscoreTable(kTextId)) {
    checkTable(t);
    KRDeleteHighscoreTable(t);
  }
  // Bit 0 chose the form, so the other seven give counts 1 to 128: flags 7 means wide text and 4
  // entries.
  KRHighscoreTable* reset = KRCreateHighscoreTable(uint16_t((flags >> 1) + 1), 0);
  if (reset) {
    if (KRResetHighscoreTable(reset, kTextId) == 0) checkTable(reset);
    KRDeleteHighscoreTable(reset);
  }
  KRSetExeStrings(nullptr, 0);
  return 0;
}
