// A resource source over resources held in memory, and small builders of
// string-set, remap and graphics-mode resources, for the resource tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/bytes.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"

namespace kr_test {

// Serves resources from a map keyed by type and id, and builds the big-endian byte images that the
// resource tests put into it. A test makes an image with one of the builders, stores it with
// put(), and the manager later fetches it through getResource(). The resource handed out points
// into the map without a copy, so the source has to outlive it, and the same key must not be put
// again while it is in use.
class MemorySource : public CKRResourceSource {
 public:
  // Counts the questions asked, to show which source was asked.
  int asked = 0;
  int unloads = 0;
  std::map<std::pair<uint32_t, uint16_t>, std::vector<uint8_t>> items;

  void put(uint32_t type, uint16_t id, std::vector<uint8_t> data) { items[{type, id}] = std::move(data); }
  // Stores an 8-bit text with its terminating NUL, which counts towards the resource's size.
  void putText(uint16_t id, const std::string& text) {
    std::vector<uint8_t> d(text.begin(), text.end());
    d.push_back(0);
    put(krres::kTypeText, id, d);
  }

  KRResource* getResource(uint32_t type, uint16_t id) override {
    // Counted before the lookup, so a miss counts as a question too.
    ++asked;
    auto it = items.find({type, id});
    if (it == items.end()) return nullptr;
    KRResource* r = new KRResource;
    KRInitResource(r);
    r->source = this;
    r->type = type;
    r->id = id;
    r->data = it->second.data();
    r->size = uint32_t(it->second.size());
    return r;
  }
  // The bytes belong to the map, so there is nothing to free; clearing the fields is enough.
  void releaseResource(KRResource* r) override { KRInitResource(r); }
  KRStatus preload(const KRPreloadRequest*) override { return 0; }
  KRStatus loadAll() override { return 0; }
  KRStatus unloadAll() override {
    // The items stay, so the source goes on answering after a reselection.
    ++unloads;
    return 0;
  }
};

struct SetDesc {
  uint16_t language;
  uint8_t mode;
  uint16_t firstBlock;
};

// A 5-byte head, with the block count at 0 and the set count at 3, then 5 bytes for each set. One
// set {1033, 0, 100} with one block gives 00 01 00 00 01 04 09 00 00 64.
inline std::vector<uint8_t> stringHeader(uint16_t blocks, const std::vector<SetDesc>& sets) {
  std::vector<uint8_t> d(5 + 5 * sets.size(), 0);
  be::put16(&d[0], blocks);
  be::put16(&d[3], uint16_t(sets.size()));
  for (size_t i = 0; i < sets.size(); ++i) {
    be::put16(&d[5 + 5 * i], sets[i].language);
    d[5 + 5 * i + 2] = sets[i].mode;
    be::put16(&d[5 + 5 * i + 3], sets[i].firstBlock);
  }
  return d;
}

// A block of (id, text) entries in the order given (sort them for a valid
// block).
inline std::vector<uint8_t> stringBlock(const std::vector<std::pair<uint16_t, std::string>>& entries) {
  std::vector<uint8_t> d(1 + 6 * entries.size(), 0);
  d[0] = uint8_t(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    be::put16(&d[1 + 6 * i], entries[i].first);
    // The offset counts from the block's start and is taken before the text is appended. A single
    // entry "From the set" gets offset 1 + 6 = 7 and length 12; no NUL is stored.
    be::put16(&d[1 + 6 * i + 2], uint16_t(d.size()));
    be::put16(&d[1 + 6 * i + 4], uint16_t(entries[i].second.size()));
    d.insert(d.end(), entries[i].second.begin(), entries[i].second.end());
  }
  return d;
}

struct RemapDesc {
  uint16_t mode;
  uint32_t type;
  uint16_t language;
  uint16_t id;
  uint16_t newId;
};

// An entry fills 12 bytes, so stride must be at least that; a larger one leaves zeros after each
// entry.
inline std::vector<uint8_t> remapList(const std::vector<RemapDesc>& entries, uint16_t stride = 12) {
  std::vector<uint8_t> d(6 + stride * entries.size(), 0);
  be::put16(&d[2], uint16_t(entries.size()));
  be::put16(&d[4], stride);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = &d[6 + stride * i];
    be::put16(e, entries[i].mode);
    be::put32(e + 2, entries[i].type);
    be::put16(e + 6, entries[i].language);
    be::put16(e + 8, entries[i].id);
    be::put16(e + 10, entries[i].newId);
  }
  return d;
}

inline std::vector<uint8_t> modeList(const std::vector<uint16_t>& modes) {
  // Each mode takes the first 2 of 10 bytes. The 0xEE filling makes a read at a wrong offset show
  // up, where zeros might pass unnoticed.
  std::vector<uint8_t> d(10 * modes.size(), 0xEE);
  for (size_t i = 0; i < modes.size(); ++i) be::put16(&d[10 * i], modes[i]);
  return d;
}

// Returns a copy that stays valid after r is freed. A resource without text gives an empty string.
inline std::u16string textOf(KRResource* r) {
  const char16_t* t = KRGetResourceText(r);
  return t ? std::u16string(t) : std::u16string();
}

}  // namespace kr_test
