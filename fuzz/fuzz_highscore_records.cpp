// A stored high-score record read into tables of several sizes: the first
// byte gives the table's count and order, the rest is the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "host/bytes.h"
#include "platform/storage/kr_highscore.h"
#include "platform/storage/kr_preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::openScratchSettings() || size > 16384) return 0;
  KRCursor in(data, size);
  uint8_t shape = in.u8();
  if (!in.ok()) return 0;
  uint32_t recordSize = uint32_t(in.remaining());
  const uint8_t* record = in.bytes(recordSize);
  KRWritePreferences(krprefs::kHighscoreIdBase, true, record, recordSize);

  KRHighscoreTable* table = KRCreateHighscoreTable(uint16_t(shape & 0x3F), uint16_t(shape >> 7));
  if (!table) return 0;
  const std::vector<uint8_t> before = table->bytes;
  KRStatus st = KRReadHighscoreTable(table, 0);
  if (st != 0) {
    if (table->bytes != before) std::abort();  // a failed read changes nothing
  } else {
    if (table->bytes.size() != before.size() || recordSize != before.size()) std::abort();
    if (le::u32(table->bytes.data() + krhs::kOffChecksum) != KRComputeHighscoreChecksum(table)) std::abort();
  }
  for (uint32_t i = 0; i < KRGetHighscoreCount(table); ++i) (void)KRGetHighscoreEntry(table, i);
  KRInsertHighscore(table, uint32_t(size) * 7919u, u"Fuzz", shape);
  // Written and read back: the same table.
  if (KRWriteHighscoreTable(table, 1) != 0) std::abort();
  KRHighscoreTable* back = KRCreateHighscoreTable(KRGetHighscoreCount(table), 0);
  if (back && KRReadHighscoreTable(back, 1) == 0 && back->bytes != table->bytes) std::abort();
  KRDeleteHighscoreTable(back);
  KRDeleteHighscoreTable(table);
  return 0;
}
