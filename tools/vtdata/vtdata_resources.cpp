/*
 * Packs strings, remap entries, graphics modes and text into byte images with big-endian fields,
 * and gathers typed, numbered items into a database file. String sets take the longest path: texts
 * are narrowed to single bytes, spread over blocks by id, and packed by the same routine that
 * decides whether a block fits. The string header comes last, because it records the block count
 * that the packing settles. The functions share no state; callers carry the resulting items from
 * one step to the next.
 */
#include "tools/vtdata/vtdata_resources.h"

#include <set>
#include <utility>

#include "game/core/app_application.h"
#include "host/bytes.h"
#include "platform/storage/kr_database.h"
#include "platform/shell/kr_text.h"
#include "tools/vtdata/vtdata_pdb_writer.h"

namespace vtdata {

namespace {
// Stops at the first character without a byte, leaving the part before it in `out`, so callers
// pass a local string and drop it on false.
bool narrow(const std::u16string& text, std::string& out) {
  out.clear();
  for (char16_t c : text) {
    uint8_t b = 0;
    if (!KRNarrow1252(c, b)) return false;
    out.push_back(char(b));
  }
  return true;
}
}  // namespace

// The repertoire ends at its zero element, so the scan needs no length and a zero `c` is answered
// with false.
bool fontsHoldGlyph(char16_t c) {
  for (const char16_t* p = kAppGlyphRepertoire; *p; ++p)
    if (*p == c) return true;
  return false;
}

KRStatus buildStringBlock(const std::map<uint16_t, std::string>& texts, std::vector<uint8_t>& out) {
  out.clear();
  if (texts.size() > krres::kMaxStringBlockEntries) return kKRErrGeneral;
  // The sum is kept in 64 bits so that long texts cannot wrap it before the limit is tested.
  uint64_t size = krres::kStringBlockHeaderSize + uint64_t(texts.size()) * krres::kStringEntrySize;
  for (const auto& [id, text] : texts) size += text.size();
  if (size > krres::kMaxStringBlockSize) return kKRErrGeneral;
  out.assign(size_t(size), 0);
  out[0] = uint8_t(texts.size());
  uint32_t entry = krres::kStringBlockHeaderSize;
  // Text bytes start right after the whole entry table, and offsets count from the start of the
  // block. With texts "ab" and "c", the second text's offset is two more than the first's. The
  // texts carry no terminator; the length in the entry ends them.
  uint32_t offset = krres::kStringBlockHeaderSize + uint32_t(texts.size()) * krres::kStringEntrySize;
  for (const auto& [id, text] : texts) {  // a std::map runs in ascending id order
    be::put16(&out[entry], id);
    be::put16(&out[entry + 2], uint16_t(offset));
    be::put16(&out[entry + 4], uint16_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i) out[offset + i] = uint8_t(text[i]);
    entry += krres::kStringEntrySize;
    offset += uint32_t(text.size());
  }
  return kKROk;
}

KRStatus buildStringSets(const std::vector<StringSetSource>& sets, uint16_t blockCount, uint16_t firstBlock,
                         std::vector<ResourceItem>& out, std::string& error) {
  out.clear();
  if (sets.empty()) {
    error = "no string sets";
    return kKRErrGeneral;
  }
  if (sets.size() > 0xFFFF) {
    error = "too many string sets";
    return kKRErrGeneral;
  }
  // The texts of every set, narrowed.
  std::vector<std::map<uint16_t, std::string>> narrowed(sets.size());
  // Narrowing comes before any count is tried, since its result does not depend on the count and a
  // search may repeat the packing many times.
  for (size_t k = 0; k < sets.size(); ++k) {
    for (const auto& [id, text] : sets[k].texts) {
      std::string bytes;
      if (!narrow(text, bytes)) {
        error = "string " + std::to_string(id) + " has a character that Windows-1252 lacks";
        return kKRErrGeneral;
      }
      narrowed[k][id] = std::move(bytes);
    }
  }
  // Packs every set at one count and returns false as soon as a block or an id does not fit.
  // `blocks` may then hold a partial result, which the next try clears.
  auto tryCount = [&](uint32_t count, std::vector<ResourceItem>& blocks) {
    blocks.clear();
    uint64_t lastId = uint64_t(firstBlock) + uint64_t(count) * sets.size() - 1;
    if (lastId >= krres::kNoId) return false;
    for (size_t k = 0; k < sets.size(); ++k) {
      std::vector<std::map<uint16_t, std::string>> parts(count);
      // Ids are dealt out by remainder: with firstBlock 100 and count 3, id 7 of set 1 goes to
      // part 1, which is block 100 + 3 + 1 = 104. A part that receives no strings still becomes a
      // block, so the numbering has no gaps.
      for (const auto& [id, text] : narrowed[k]) parts[id % count][id] = text;
      for (uint32_t b = 0; b < count; ++b) {
        ResourceItem item;
        item.type = krres::kTypeStringBlock;
        item.id = uint16_t(firstBlock + k * count + b);
        if (buildStringBlock(parts[b], item.data) != kKROk) return false;
        blocks.push_back(std::move(item));
      }
    }
    return true;
  };
  std::vector<ResourceItem> blocks;
  uint32_t count = blockCount;
  if (count) {
    if (!tryCount(count, blocks)) {
      error = "the strings do not fit " + std::to_string(count) + " blocks per set from block " +
              std::to_string(firstBlock);
      return kKRErrGeneral;
    }
  } else {
    // Counts are tried one by one because fitting does not simply improve with the count: ids 0
    // and 3 are apart with 2 blocks but share one with 3.
    for (count = 1; count <= 0xFFFF; ++count) {
      if (tryCount(count, blocks)) break;
      // When this count already reaches the end of the id range, the next one would pass it, so
      // the search ends here.
      if (uint64_t(firstBlock) + uint64_t(count) * sets.size() >= krres::kNoId) {
        error = "the strings do not fit the block ids from " + std::to_string(firstBlock);
        return kKRErrGeneral;
      }
    }
  }

  ResourceItem header;
  header.type = krres::kTypeStringHeader;
  header.id = krres::kStringHeaderId;
  header.data.assign(krres::kStringHeaderSize + sets.size() * krres::kStringSetSize, 0);
  be::put16(&header.data[0], uint16_t(count));
  be::put16(&header.data[3], uint16_t(sets.size()));
  for (size_t k = 0; k < sets.size(); ++k) {
    uint8_t* s = &header.data[krres::kStringHeaderSize + k * krres::kStringSetSize];
    be::put16(s + krres::kSetOffLanguage, sets[k].language);
    s[krres::kSetOffMode] = sets[k].mode;
    // This must match the id formula used for the blocks, or a lookup would land in another set's
    // blocks.
    be::put16(s + krres::kSetOffFirstBlock, uint16_t(firstBlock + k * count));
  }
  out.push_back(std::move(header));
  for (ResourceItem& b : blocks) out.push_back(std::move(b));
  return kKROk;
}

std::vector<uint8_t> buildRemapList(const std::vector<KRRemapEntry>& entries) {
  // At most 32767 entries are written, and later ones are left out; the stored count is the capped
  // one.
  size_t n = entries.size() > 0x7FFF ? 0x7FFF : entries.size();
  std::vector<uint8_t> out(krres::kRemapHeaderSize + n * krres::kRemapEntrySize, 0);
  be::put16(&out[2], uint16_t(n));
  be::put16(&out[4], uint16_t(krres::kRemapEntrySize));
  for (size_t i = 0; i < n; ++i) {
    uint8_t* e = &out[krres::kRemapHeaderSize + i * krres::kRemapEntrySize];
    be::put16(e + krres::kRemapOffMode, entries[i].mode);
    be::put32(e + krres::kRemapOffType, entries[i].type);
    be::put16(e + krres::kRemapOffLanguage, entries[i].language);
    be::put16(e + krres::kRemapOffId, entries[i].id);
    be::put16(e + krres::kRemapOffNewId, entries[i].newId);
  }
  return out;
}

// No count is stored, so the entry number follows from the size alone. The mode fills the first
// two bytes of an entry and the rest stay zero; an empty list gives empty data.
std::vector<uint8_t> buildGraphicsModeList(const std::vector<uint16_t>& modes) {
  std::vector<uint8_t> out(modes.size() * krres::kGraphicsModeEntrySize, 0);
  for (size_t i = 0; i < modes.size(); ++i) be::put16(&out[i * krres::kGraphicsModeEntrySize], modes[i]);
  return out;
}

bool buildText(const std::u16string& text, std::vector<uint8_t>& out) {
  std::string bytes;
  // On failure `out` keeps what it held before.
  if (!narrow(text, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  out.push_back(0);
  return true;
}

KRStatus writeResourceDatabase(const std::string& path, const std::u16string& name, uint32_t type,
                               uint32_t creator, const std::vector<ResourceItem>& items, std::string& error) {
  if (name.empty() || name.size() > krdb::kMaxNameLength) {
    error = "the database name must have 1 to 31 characters";
    return kKRErrGeneral;
  }
  for (char16_t c : name) {
    uint8_t b;
    if (!KRNarrow1252(c, b) || c == 0) {
      error = "the database name has a character that Windows-1252 lacks";
      return kKRErrGeneral;
    }
  }
  // Type and id together form the key, so equal ids under different types are accepted. Duplicates
  // are found before the writer is created.
  std::set<std::pair<uint32_t, uint16_t>> seen;
  for (const ResourceItem& it : items) {
    if (!seen.insert({it.type, it.id}).second) {
      error = "resource " + std::to_string(it.id) + " of one type appears twice";
      return kKRErrGeneral;
    }
  }
  if (items.size() > krdb::kMaxEntries) {
    error = "too many resources for one database";
    return kKRErrGeneral;
  }
  ResourceDatabaseWriter writer(name, type, creator);
  for (const ResourceItem& it : items) {
    if (writer.add(it.type, it.id, it.data) != kKROk) {
      error = "cannot add a resource to " + path;
      return kKRErrGeneral;
    }
  }
  if (writer.write(path) != kKROk) {
    error = "cannot write " + path;
    return kKRErrGeneral;
  }
  return kKROk;
}

}  // namespace vtdata
