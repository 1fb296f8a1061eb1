/*
 * Reads the manager's own big-endian resources into structs and looks strings up in them. A parsed
 * string-set header goes to KRChooseStringSet; the chosen set's first block and the header's block
 * count give, through krres::blockFor, the block that KRFindStringInBlock searches. The remap and
 * graphics-mode parsers stand apart from that path and fill vectors. Counts declared in the data
 * are checked against the bytes left before entries are read. No state is kept between calls, and
 * a found text points into the caller's buffer, so it lives no longer than that buffer.
 */
#include "platform/storage/kr_resource_format.h"

KRStatus KRParseStringSetHeader(const uint8_t* data, uint32_t size, KRStringSetHeader& out) {
  out = KRStringSetHeader{};
  KRCursor in(data, size);
  uint16_t blockCount = in.be16();
  in.skip(1);
  uint16_t setCount = in.be16();
  if (!in.ok() || blockCount == 0) return kKRErrGeneral;
  // Checked before reserving and before out is filled, so a refused header leaves zero blocks and
  // no sets. Three sets, for example, need 15 bytes here.
  if (uint64_t(setCount) * krres::kStringSetSize > in.remaining()) return kKRErrGeneral;
  out.blockCount = blockCount;
  out.sets.reserve(setCount);
  for (uint16_t i = 0; i < setCount; ++i) {
    KRStringSetInfo s;
    s.language = in.be16();
    s.mode = in.u8();
    s.firstBlock = in.be16();
    out.sets.push_back(s);
  }
  return in.ok() ? kKROk : kKRErrGeneral;
}

// Language outweighs mode: the right language with a foreign mode scores 32, while US English with
// the exact mode scores 18. A set in another language can still score 1 or 2 by its mode alone.
// Only the low 8 bits of the mode are compared.
int KRScoreStringSet(const KRStringSetInfo& set, uint16_t language, int16_t mode) {
  int score = 0;
  if (set.language == language)
    score += krres::kScoreLanguage;
  else if (set.language == krres::kLanguageEnglishUS)
    score += krres::kScoreEnglish;
  if (set.mode == uint8_t(mode))
    score += krres::kScoreMode;
  else if (set.mode == 0)
    score += krres::kScoreAnyMode;
  return score;
}

int KRChooseStringSet(const KRStringSetHeader& header, uint16_t language, int16_t mode) {
  int best = 0;
  int chosen = -1;
  for (size_t i = 0; i < header.sets.size(); ++i) {
    int score = KRScoreStringSet(header.sets[i], language, mode);
    if (score > best) {
      best = score;
      chosen = int(i);
    }
    if (best >= krres::kScoreBest) break;
  }
  return chosen;
}

KRStatus KRFindStringInBlock(const uint8_t* data, uint32_t size, uint16_t stringId, const uint8_t*& text,
                             uint16_t& length) {
  text = nullptr;
  length = 0;
  KRCursor in(data, size);
  uint8_t count = in.u8();
  if (!in.ok()) return kKRErrGeneral;
  if (uint32_t(count) * krres::kStringEntrySize > in.remaining()) return kKRErrGeneral;
  const uint8_t* entries = in.data() + krres::kStringBlockHeaderSize;
  int lo = 0;
  int hi = int(count) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    const uint8_t* e = entries + uint32_t(mid) * krres::kStringEntrySize;
    uint16_t id = be::u16(e);
    if (id == stringId) {
      // The offset counts from the start of the block, not from the entry list, hence the fresh
      // cursor. In a block of 100 bytes, offset 90 with length 12 is refused.
      uint16_t offset = be::u16(e + 2);
      uint16_t len = be::u16(e + 4);
      KRCursor t(data, size);
      if (!t.seek(offset)) return kKRErrGeneral;
      const uint8_t* p = t.bytes(len);
      if (!p) return kKRErrGeneral;
      text = p;
      length = len;
      return kKROk;
    }
    // Relies on ascending ids; in an unsorted block an id that is present may be reported as not
    // found.
    if (id < stringId)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return kKRErrNotFound;
}

KRStatus KRParseRemapList(const uint8_t* data, uint32_t size, std::vector<KRRemapEntry>& out) {
  out.clear();
  KRCursor in(data, size);
  in.skip(2);
  int16_t count = in.bei16();
  uint16_t stride = in.be16();
  if (!in.ok()) return kKRErrGeneral;
  // Tested before the stride, so an empty list is accepted whatever stride it declares.
  if (count <= 0) return kKROk;
  if (stride < krres::kRemapEntrySize) return kKRErrGeneral;
  // The last entry needs only its own 12 bytes, not a full stride: 3 entries with stride 16 need 2
  // * 16 + 12 = 44 bytes.
  uint64_t needed = uint64_t(count - 1) * stride + krres::kRemapEntrySize;
  if (needed > in.remaining()) return kKRErrGeneral;
  const uint8_t* base = in.data() + krres::kRemapHeaderSize;
  out.reserve(uint32_t(count));
  for (int i = 0; i < count; ++i) {
    KRCursor e(base + uint32_t(i) * stride, krres::kRemapEntrySize);
    KRRemapEntry r;
    r.mode = e.be16();
    r.type = e.be32();
    r.language = e.be16();
    r.id = e.be16();
    r.newId = e.be16();
    if (!e.ok()) {
      out.clear();
      return kKRErrGeneral;
    }
    out.push_back(r);
  }
  return kKROk;
}

KRStatus KRParseGraphicsModeList(const uint8_t* data, uint32_t size, std::vector<uint16_t>& out) {
  out.clear();
  KRCursor in(data, size);
  // A partial entry at the end is ignored: 25 bytes give two modes and leave 5 bytes unread.
  while (in.remaining() >= krres::kGraphicsModeEntrySize) {
    out.push_back(in.be16());
    in.skip(krres::kGraphicsModeEntrySize - 2);
  }
  return kKROk;
}
