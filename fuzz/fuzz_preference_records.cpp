// The framework's preference records as the settings database holds them:
// a stream-form record (words, characters, a counted string, longs) and a
// raw-form record of a fixed size. The first byte chooses the form, the
// raw form's size and whether the record carries a correct checksum (so
// that the fields themselves are read); the rest is the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "krf/core/krf_stream.h"
#include "krf/services/krf_preferences.h"
#include "platform/storage/kr_preferences.h"

namespace {

// Each instance owns text and frees it in the destructor, so an object must not be copied member
// by member: both copies would delete the same string.
class StreamPrefs : public CKRFPreferences {
 public:
  StreamPrefs() : CKRFPreferences(nullptr, krprefs::id("pr"), 1) {}
  ~StreamPrefs() override { delete[] text; }
  // The old text is freed before the pointer is cleared, so a repeated load does not leak it.
  // isDefault() tests for these same values, with current at -1 and not 0; change both together.
  void setDefaults() override {
    count = 0;
    current = -1;
    std::memset(name, 0, sizeof name);
    std::memset(longs, 0, sizeof longs);
    delete[] text;
    text = nullptr;
  }
  KRStatus serialiseFields(KRStream* s) override {
    KRStatus st = KRStreamSerialiseWord(s, count, 1);
    if (st >= 0) st = KRStreamSerialiseWord(s, current, 1);
    if (st >= 0) st = KRStreamSerialiseChars(s, name, 11, 1);
    if (st >= 0) st = KRStreamSerialiseCountedString(s, &text, 1);
    if (st >= 0) st = KRStreamSerialiseLongs(s, longs, 3, 4);
    // The result becomes 0 on a version refusal, so a record lacking this last field still counts
    // as read. Other errors stop the chain at the first failing field and are returned.
    if (st >= 0) st = KRStreamSerialiseLongs(s, longs, 1, 5);  // newer than the stream: refused
    return st == kKRErrVersion ? 0 : st;
  }
  bool isDefault() const {
    static const char16_t zeros[11] = {};
    static const uint32_t noLongs[3] = {};
    return count == 0 && current == -1 && !text && !std::memcmp(name, zeros, sizeof name) &&
           !std::memcmp(longs, noLongs, sizeof longs);
  }
  // text is left out because the stream writes a counted string empty, so a loaded one would not
  // come back after a save.
  bool sameFields(const StreamPrefs& o) const {
    return count == o.count && current == o.current && !std::memcmp(name, o.name, sizeof name) &&
           !std::memcmp(longs, o.longs, sizeof longs);
  }
  int16_t count = 0;
  int16_t current = -1;
  char16_t name[11] = {};
  char16_t* text = nullptr;
  uint32_t longs[3] = {};
};

class RawPrefs : public CKRFPreferences {
 public:
  explicit RawPrefs(uint32_t size) : CKRFPreferences(nullptr, krprefs::id("rw"), 1), block(size) {}
  void setDefaults() override { std::fill(block.begin(), block.end(), uint8_t(0xEE)); }
  // The block never changes length after construction, so saveRaw() and loadRaw() can abort on any
  // other size before copying.
  uint32_t getFixedSize() override { return uint32_t(block.size()); }
  KRStatus saveRaw(uint8_t* buffer, uint32_t size) override {
    if (size != block.size()) std::abort();
    std::memcpy(buffer, block.data(), size);
    return 0;
  }
  KRStatus loadRaw(uint32_t size, const uint8_t* data) override {
    if (size != block.size()) std::abort();
    std::memcpy(block.data(), data, size);
    return 0;
  }
  std::vector<uint8_t> block;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::openScratchSettings() || size < 1 || size > 4096) return 0;
  const uint8_t flags = data[0];
  std::vector<uint8_t> record(data + 1, data + size);
  const bool checksum = (flags & 2) && record.size() >= 4;
  const bool raw = flags & 1;
  // The id must equal the one the matching class passes to its base, or load() would look for a
  // different record.
  const uint16_t id = raw ? krprefs::id("rw") : krprefs::id("pr");
  KRWritePreferencesChecked(id, true, record.data(), uint32_t(record.size()), checksum);

  if (raw) {
    // The upper six bits give 0 to 63, so the size is 1 to 64 and never zero. Flags 0x0D mean raw,
    // no checksum and 13 >> 2 = 3, hence 4 bytes.
    RawPrefs p((flags >> 2) + 1u);
    KRStatus st = p.load();
    if (st != 0 && st != kKRErrSizeMismatch) std::abort();
    std::vector<uint8_t> loaded = p.block;
    if (p.save() != 0 || p.load() != 0 || p.block != loaded) std::abort();
  } else {
    StreamPrefs p;
    KRStatus st = p.load();
    // A size mismatch is accepted only if every field is back at its default, so a partly read
    // record cannot leave values behind.
    if (st != 0 && (st != kKRErrSizeMismatch || !p.isDefault())) std::abort();
    StreamPrefs loaded;
    loaded.count = p.count;
    loaded.current = p.current;
    std::memcpy(loaded.name, p.name, sizeof p.name);
    std::memcpy(loaded.longs, p.longs, sizeof p.longs);
    // The save must come first: load() then overwrites the fields from the new record, and the
    // comparison shows whether they survived.
    if (p.save() != 0 || p.load() != 0 || !p.sameFields(loaded)) std::abort();
  }
  return 0;
}
