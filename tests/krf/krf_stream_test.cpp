// The serialisation stream in every mode: round trips of every field kind,
// version gating, overruns and the counted string.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "krf/core/krf_stream.h"

namespace {

// A database wrapper over plain memory, as the resource modes see one.
class MemoryDatabase : public KRStreamDatabase {
 public:
  // Offsets count bytes from the given base, and the wider reads take the high byte first,
  // matching the order in which put16 and put32 store.
  uint8_t get8(const uint8_t* d, uint32_t o) override { return d[o]; }
  uint16_t get16(const uint8_t* d, uint32_t o) override { return be::u16(d + o); }
  uint32_t get32(const uint8_t* d, uint32_t o) override { return be::u32(d + o); }
  // The interface hands over a const pointer, so each put casts that away; the tests here pass it
  // writable arrays. The value is stored and the call counted even when failPuts is set: only the
  // returned status changes, to -10.
  KRStatus put8(const uint8_t* d, uint32_t o, uint8_t v) override {
    const_cast<uint8_t*>(d)[o] = v;
    ++puts;
    return failPuts ? -10 : 0;
  }
  KRStatus put16(const uint8_t* d, uint32_t o, uint16_t v) override {
    be::put16(const_cast<uint8_t*>(d) + o, v);
    ++puts;
    return failPuts ? -10 : 0;
  }
  KRStatus put32(const uint8_t* d, uint32_t o, uint32_t v) override {
    be::put32(const_cast<uint8_t*>(d) + o, v);
    ++puts;
    return failPuts ? -10 : 0;
  }
  int puts = 0;
  bool failPuts = false;
};

// The initialisers are the sample values a round trip starts from. Several have the high bit set
// or bytes that differ from one another, so a sign extension or a swapped byte order would show in
// the result.
struct Record {
  uint8_t bytes[3] = {1, 2, 0xFF};
  uint16_t words[2] = {0x1234, 0xFFFF};
  uint32_t longs[2] = {0xDEADBEEF, 7};
  uint8_t buffer[5] = {'a', 'b', 'c', 'd', 'e'};
  char16_t chars[3] = {u'x', u'\u00e9', u'\u4e2d'};
  uint16_t late = 99;  // only in version 5 and later
};

// One field list serves measuring, reading and writing, because the stream's mode decides what
// each call does. The last argument is the version that introduced the field. Only the final
// field's version status is turned into success; the same status from an earlier field ends the
// run and is returned.
KRStatus serialise(KRStream& s, Record& r) {
  KRStatus st;
  if ((st = KRStreamSerialiseBytes(&s, r.bytes, 3, 1)) < 0) return st;
  if ((st = KRStreamSerialiseWords(&s, r.words, 2, 1)) < 0) return st;
  if ((st = KRStreamSerialiseLongs(&s, r.longs, 2, 2)) < 0) return st;
  if ((st = KRStreamSerialiseBuffer(&s, r.buffer, 5, 3)) < 0) return st;
  if ((st = KRStreamSerialiseChars(&s, r.chars, 3, 4)) < 0) return st;
  st = KRStreamSerialiseWord(&s, r.late, 5);
  return st == kKRErrVersion ? KRStatus(0) : st;
}

// The late field is left out, as a version-4 stream does not carry it. Each array is compared by
// itself, so padding between members has no effect.
bool sameFields(const Record& a, const Record& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0 && std::memcmp(a.words, b.words, sizeof a.words) == 0 &&
         std::memcmp(a.longs, b.longs, sizeof a.longs) == 0 && std::memcmp(a.buffer, b.buffer, sizeof a.buffer) == 0 &&
         std::memcmp(a.chars, b.chars, sizeof a.chars) == 0;
}

// A new Record already holds the sample values, so it would compare equal even if nothing had been
// read into it. Clearing it first makes the comparison depend on the stream.
Record zeroed() {
  Record r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  std::memset(r.words, 0, sizeof r.words);
  std::memset(r.longs, 0, sizeof r.longs);
  std::memset(r.buffer, 0, sizeof r.buffer);
  std::memset(r.chars, 0, sizeof r.chars);
  r.late = 0;
  return r;
}

// The stored size without the late field: 3 bytes, 2 words of 2, 2 longs of 4, 5 buffer bytes and
// 3 characters of 2 make 26. A version-5 stream adds 2 for the late word, giving 28.
constexpr uint16_t kRecordSize = 3 + 4 + 8 + 5 + 6;

TEST(KRStream, MeasureCountsEveryField) {
  Record r;
  KRStream s = KRStream::measure(4);
  EXPECT_EQ(serialise(s, r), 0);
  EXPECT_EQ(s.position, kRecordSize);
  KRStream s5 = KRStream::measure(5);
  EXPECT_EQ(serialise(s5, r), 0);
  EXPECT_EQ(s5.position, kRecordSize + 2);
}

TEST(KRStream, MemoryRoundTripIsBigEndian) {
  Record in;
  std::vector<uint8_t> buf(kRecordSize);
  KRStream w = KRStream::writeMemory(buf.data(), uint16_t(buf.size()), 4);
  ASSERT_EQ(serialise(w, in), 0);
  EXPECT_EQ(w.position, kRecordSize);
  // The long 7 becomes 0, 0, 0, 7, and each character takes two bytes, high byte first: U+00E9 is
  // 0, 0xE9 and U+4E2D is 0x4E, 0x2D.
  const uint8_t expected[kRecordSize] = {1,    2,    0xFF, 0x12, 0x34, 0xFF, 0xFF, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0,
                                         0,    7,    'a',  'b',  'c',  'd',  'e',  0,    'x',  0,    0xE9, 0x4E, 0x2D};
  EXPECT_EQ(std::memcmp(buf.data(), expected, kRecordSize), 0);

  Record out = zeroed();
  KRStream rd = KRStream::readMemory(buf.data(), uint16_t(buf.size()), 4);
  ASSERT_EQ(serialise(rd, out), 0);
  EXPECT_TRUE(sameFields(in, out));
  EXPECT_EQ(out.late, 0);  // a version-5 field is not read from a version-4 stream
}

TEST(KRStream, ResourceModesGoThroughTheDatabase) {
  MemoryDatabase db;
  Record in;
  std::vector<uint8_t> resource(kRecordSize);
  KRStream w = KRStream::resource(&db, resource.data(), uint16_t(resource.size()), true, 4);
  ASSERT_EQ(serialise(w, in), 0);
  // There is one put for each element whatever its width, and the buffer goes out byte by byte: 15
  // calls for 26 bytes.
  EXPECT_EQ(db.puts, 3 + 2 + 2 + 5 + 3);

  std::vector<uint8_t> viaMemory(kRecordSize);
  KRStream m = KRStream::writeMemory(viaMemory.data(), uint16_t(viaMemory.size()), 4);
  serialise(m, in);
  // Both write modes must give the same bytes, so data written in one can be read in the other.
  EXPECT_EQ(resource, viaMemory);

  Record out = zeroed();
  KRStream rd = KRStream::resource(&db, resource.data(), uint16_t(resource.size()), false, 4);
  ASSERT_EQ(serialise(rd, out), 0);
  EXPECT_TRUE(sameFields(in, out));
}

TEST(KRStream, PutFailureIsTheResult) {
  MemoryDatabase db;
  db.failPuts = true;
  uint8_t resource[4] = {};
  uint16_t v = 5;
  KRStream w = KRStream::resource(&db, resource, 4, true, 4);
  // The database's own status comes back unchanged, not replaced by one of the stream's codes.
  EXPECT_EQ(KRStreamSerialiseWord(&w, v, 1), -10);
}

TEST(KRStream, NewerFieldGivesMinus14AndLeavesThePosition) {
  uint8_t buf[8] = {};
  for (uint32_t mode : {kKRStreamMeasure, kKRStreamReadMemory, kKRStreamWriteMemory}) {
    KRStream s = KRStream::writeMemory(buf, 8, 4);
    // The factory sets up the buffer, size and version 4, and then only the mode is replaced, so
    // every mode meets the same version-5 fields.
    s.mode = mode;
    uint16_t w = 1;
    uint8_t b[2] = {};
    char16_t* text = nullptr;
    EXPECT_EQ(KRStreamSerialiseWords(&s, &w, 1, 5), kKRErrVersion);
    EXPECT_EQ(KRStreamSerialiseBuffer(&s, b, 2, 5), kKRErrVersion);
    EXPECT_EQ(KRStreamSerialiseCountedString(&s, &text, 5), kKRErrVersion);
    // The position is checked after all three calls, so none of them may have moved it.
    EXPECT_EQ(s.position, 0);
  }
}

// Writing three words into four bytes writes two, then overruns with the
// position at 4.
TEST(KRStream, ArrayOverrunStopsAtTheFailingElement) {
  for (uint32_t mode : {kKRStreamWriteMemory, kKRStreamReadMemory}) {
    // Read as big-endian words these bytes are 1 and 2. The third word would need bytes 4 and 5,
    // which lie past the size.
    uint8_t buf[4] = {0, 1, 0, 2};
    uint16_t words[3] = {7, 8, 9};
    KRStream s = mode == kKRStreamWriteMemory ? KRStream::writeMemory(buf, 4, 4) : KRStream::readMemory(buf, 4, 4);
    EXPECT_EQ(KRStreamSerialiseWords(&s, words, 3, 1), kKRErrOverrun);
    EXPECT_EQ(s.position, 4);
    if (mode == kKRStreamWriteMemory) {
      EXPECT_EQ(be::u16(buf), 7);
      EXPECT_EQ(be::u16(buf + 2), 8);
    } else {
      EXPECT_EQ(words[0], 1);
      EXPECT_EQ(words[1], 2);
      EXPECT_EQ(words[2], 9);  // untouched
    }
  }
  // A long needs four bytes and only three are there, so the element is refused as a whole and the
  // position stays at 0.
  uint8_t small[3] = {};
  uint32_t l = 1;
  KRStream s = KRStream::writeMemory(small, 3, 4);
  EXPECT_EQ(KRStreamSerialiseLong(&s, l, 1), kKRErrOverrun);
  EXPECT_EQ(s.position, 0);
}

// A byte buffer that ends exactly at the size succeeds; one byte more
// overruns in every mode, and the position still moves past the whole run.
TEST(KRStream, BufferEndingAtTheSizeFitsAndOneMoreOverruns) {
  MemoryDatabase db;
  for (uint32_t mode : {kKRStreamReadResource, kKRStreamWriteResource, kKRStreamReadMemory, kKRStreamWriteMemory}) {
    uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    uint8_t run[6] = {9, 9, 9, 9, 9, 9};
    // The array has six bytes but the stream is told five, so the last one is a guard that an
    // overrunning write would change from 6 to 9.
    KRStream s = KRStream::writeMemory(data, 5, 4);
    s.mode = mode;
    s.database = &db;
    EXPECT_EQ(KRStreamSerialiseBuffer(&s, run, 5, 1), 0) << mode;
    EXPECT_EQ(s.position, 5);
    // The first run left the position at 5; going back to 0 makes the second run too long by
    // exactly one byte.
    s.position = 0;
    EXPECT_EQ(KRStreamSerialiseBuffer(&s, run, 6, 1), kKRErrOverrun) << mode;
    EXPECT_EQ(s.position, 6);
    EXPECT_EQ(data[5], 6);  // never written past the size
  }
}

// Characters follow the byte buffer's rule, not that of the word array: three of them need 6 bytes
// of the 5, and the position still ends at 6 instead of stopping at the last whole element.
TEST(KRStream, CharsOverrunAdvancesByTheWholeRun) {
  uint8_t buf[5] = {};
  char16_t chars[3] = {u'a', u'b', u'c'};
  KRStream s = KRStream::writeMemory(buf, 5, 4);
  EXPECT_EQ(KRStreamSerialiseChars(&s, chars, 3, 1), kKRErrOverrun);
  EXPECT_EQ(s.position, 6);
  EXPECT_EQ(buf[4], 0);
}

TEST(KRStream, CountedStringStoresZeroLengthAndReadsItsText) {
  // The text is a heap array because reading replaces the pointer. The test itself frees only the
  // string left at the end, with delete[].
  char16_t* text = new char16_t[4]{u'a', u'b', u'c', 0};
  KRStream m = KRStream::measure(4);
  EXPECT_EQ(KRStreamSerialiseCountedString(&m, &text, 1), 0);
  EXPECT_EQ(m.position, 2);  // whatever the text

  // The filler shows that both bytes of the zero count are really written.
  uint8_t buf[2] = {0xAA, 0xAA};
  KRStream w = KRStream::writeMemory(buf, 2, 4);
  EXPECT_EQ(KRStreamSerialiseCountedString(&w, &text, 1), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0);
  // On a little-endian host u'a' is the bytes 'a', 0, so seen as chars the text ends there and
  // only its first character is compared.
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "a");  // the string itself is kept

  // A big-endian count of 2 comes first, then two characters of two bytes each. No terminator is
  // stored, yet the text read must have one, as the u16string below relies on it.
  const uint8_t stored[] = {0, 2, 0, 'h', 0, 'i'};
  KRStream r = KRStream::readMemory(stored, sizeof stored, 4);
  EXPECT_EQ(KRStreamSerialiseCountedString(&r, &text, 1), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"hi");

  // A zero count reads back as a null pointer, not as an empty string.
  const uint8_t empty[] = {0, 0};
  KRStream e = KRStream::readMemory(empty, sizeof empty, 4);
  EXPECT_EQ(KRStreamSerialiseCountedString(&e, &text, 1), 0);
  EXPECT_EQ(text, nullptr);

  // A length past the data is an overrun; the text holds what was there.
  const uint8_t truncated[] = {0, 5, 0, 'x'};
  KRStream t = KRStream::readMemory(truncated, sizeof truncated, 4);
  EXPECT_EQ(KRStreamSerialiseCountedString(&t, &text, 1), kKRErrOverrun);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"x");
  delete[] text;
}

TEST(KRStream, Direction) {
  KRStream s;
  // Modes 1 and 3 share one direction and modes 2 and 4 the other, while mode 0 has none.
  const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}};
  for (auto [mode, dir] : cases) {
    s.mode = mode;
    EXPECT_EQ(KRStreamDirection(&s), dir) << mode;
  }
}

TEST(KRStream, MissingBufferOrDatabaseIsAFailureNotACrash) {
  uint16_t w = 1;
  KRStream s = KRStream::readMemory(nullptr, 4, 4);
  EXPECT_LT(KRStreamSerialiseWord(&s, w, 1), 0);
  KRStream r = KRStream::resource(nullptr, nullptr, 0, false, 4);
  // With a size of 4 the word would fit, so the failure has to come from the missing database and
  // not from the length check.
  r.size = 4;
  EXPECT_LT(KRStreamSerialiseWord(&r, w, 1), 0);
}

}  // namespace
