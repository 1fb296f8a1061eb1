// String sets, id remapping and graphics-mode lists: the readers over bytes
// and a source's choice of its string set.
#include <gtest/gtest.h>

#include "platform/storage/kr_resource_format.h"
#include "platform/kr_resource_test_source.h"

using kr_test::MemorySource;
using kr_test::stringBlock;
using kr_test::stringHeader;

namespace {

// Parses the sets back from a four-block header and returns the chosen index, or -1 for none.
// EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
int choose(const std::vector<kr_test::SetDesc>& sets, uint16_t language, int16_t mode) {
  std::vector<uint8_t> d = stringHeader(4, sets);
  KRStringSetHeader h;
  EXPECT_EQ(KRParseStringSetHeader(d.data(), uint32_t(d.size()), h), 0);
  return KRChooseStringSet(h, language, mode);
}

// The language part of a score is 32 for the wanted language, 16 for English (1033) and 0
// otherwise; the mode part is 2 for the same mode, 1 for a set of mode 0 and 0 otherwise. For
// language 1036 and mode 68 the three sets get 16+1, 32+0 and 32+1, so index 2 wins.
TEST(StringSetChoice, ScoresLanguageAndModeByTheirMatch) {
  std::vector<kr_test::SetDesc> sets = {{1033, 0, 10}, {1036, 69, 20}, {1036, 0, 30}};
  KRStringSetInfo en{1033, 0, 10}, fr69{1036, 69, 20}, fr{1036, 0, 30};
  EXPECT_EQ(KRScoreStringSet(en, 1036, 68), 17);
  EXPECT_EQ(KRScoreStringSet(fr69, 1036, 68), 32);
  EXPECT_EQ(KRScoreStringSet(fr, 1036, 68), 33);
  EXPECT_EQ(choose(sets, 1036, 68), 2);
  EXPECT_EQ(KRScoreStringSet(fr69, 1036, 69), 34);
  EXPECT_EQ(choose(sets, 1036, 69), 1);
  // English wins over a foreign set of the right mode.
  EXPECT_EQ(choose({{1033, 68, 10}, {1031, 68, 20}}, 1041, 68), 0);
  EXPECT_EQ(KRScoreStringSet({1031, 68, 20}, 1041, 68), 2);
}

// Two sets of 33 points leave index 0 chosen, as a later set has to score more. Mode 0x145 is
// compared as 0x45, or 69, so the exact match gets 34 against 33. In the last case the scores are
// 0 and 16.
TEST(StringSetChoice, FirstOfEqualScoresStaysAndZeroIsNeverChosen) {
  EXPECT_EQ(choose({{1036, 0, 10}, {1036, 0, 20}}, 1036, 68), 0);
  // Foreign set of another mode: score 0.
  EXPECT_EQ(choose({{1031, 70, 10}}, 1041, 68), -1);
  // Only the low 8 bits of the current mode count.
  EXPECT_EQ(choose({{1031, 0, 10}, {1031, 0x45, 20}}, 1031, int16_t(0x145)), 1);
  // Before any reselection (mode 0, language 0) only English or any-mode
  // sets score.
  EXPECT_EQ(choose({{1031, 69, 10}, {1033, 69, 20}}, 0, 0), 1);
}

// Mode 0 is the current mode before any screen mode is set: a set of mode 0
// then matches the mode exactly (2 points), not only as "any mode" (1).
TEST(StringSetChoice, ScoresAtCurrentModeZero) {
  struct Case {
    KRStringSetInfo set;
    uint16_t language;
    int score;
  } cases[] = {
      {{1036, 0, 10}, 1036, 34},  // the best score: the scan stops here
      {{1033, 0, 10}, 1041, 18},
      {{1031, 0, 10}, 1041, 2},
      {{1033, 69, 10}, 1041, 16},
      {{1031, 69, 10}, 1041, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set.language << "/" << int(c.set.mode));
    EXPECT_EQ(KRScoreStringSet(c.set, c.language, 0), c.score);
  }
  // The scores are 16+2, 32+0 and 32+2, so the wanted language in the current mode wins from the
  // last place.
  EXPECT_EQ(choose({{1033, 0, 10}, {1041, 69, 20}, {1041, 0, 30}}, 1041, 0), 2);
}

TEST(StringSetHeader, DamagedHeadersAreRefused) {
  std::vector<uint8_t> good = stringHeader(3, {{1033, 0, 100}, {1031, 0, 103}});
  KRStringSetHeader h;
  ASSERT_EQ(KRParseStringSetHeader(good.data(), uint32_t(good.size()), h), 0);
  EXPECT_EQ(h.blockCount, 3);
  ASSERT_EQ(h.sets.size(), 2u);
  EXPECT_EQ(h.sets[1].firstBlock, 103);

  std::vector<uint8_t> zeroBlocks = stringHeader(0, {{1033, 0, 100}});
  EXPECT_EQ(KRParseStringSetHeader(zeroBlocks.data(), uint32_t(zeroBlocks.size()), h), -1);
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(KRParseStringSetHeader(good.data(), uint32_t(n), h), -1);  // truncated
  }
  // The set count lies at offset 3; raising it from 2 to 3 claims a set that the bytes do not
  // hold.
  std::vector<uint8_t> tooMany = good;
  be::put16(&tooMany[3], 3);
  EXPECT_EQ(KRParseStringSetHeader(tooMany.data(), uint32_t(tooMany.size()), h), -1);
  EXPECT_EQ(KRParseStringSetHeader(nullptr, 0, h), -1);
}

// A block starts with a one-byte entry count, followed by six-byte entries with the text offset at
// 2 and the text length at 4. A lookup returns 0 with a pointer and a length, -5 for an absent id
// and -1 for damage.
TEST(StringBlock, FindsSortedEntriesAndRefusesDamagedBlocks) {
  std::vector<uint8_t> b = stringBlock({{3, "three"}, {10, ""}, {17, "seventeen"}, {24, "x"}});
  const uint8_t* text;
  uint16_t len;
  ASSERT_EQ(KRFindStringInBlock(b.data(), uint32_t(b.size()), 17, text, len), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), len), "seventeen");
  ASSERT_EQ(KRFindStringInBlock(b.data(), uint32_t(b.size()), 10, text, len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(KRFindStringInBlock(b.data(), uint32_t(b.size()), 4, text, len), -5);

  std::vector<uint8_t> empty = {0};
  // One zero byte is a whole block without entries; with size 0 even the count is missing, which
  // is damage.
  EXPECT_EQ(KRFindStringInBlock(empty.data(), 1, 3, text, len), -5);
  EXPECT_EQ(KRFindStringInBlock(empty.data(), 0, 3, text, len), -1);

  // Entry list past the end of the block.
  std::vector<uint8_t> pastEnd = b;
  pastEnd[0] = 200;
  EXPECT_EQ(KRFindStringInBlock(pastEnd.data(), uint32_t(pastEnd.size()), 17, text, len), -1);
  // A text past the end of the block.
  std::vector<uint8_t> longText = b;
  // Bytes 17 and 18 hold the length of the third entry, whose id is also 17.
  be::put16(&longText[1 + 6 * 2 + 4], 500);
  EXPECT_EQ(KRFindStringInBlock(longText.data(), uint32_t(longText.size()), 17, text, len), -1);
  std::vector<uint8_t> farOffset = b;
  be::put16(&farOffset[1 + 6 * 3 + 2], 0xFFFF);
  EXPECT_EQ(KRFindStringInBlock(farOffset.data(), uint32_t(farOffset.size()), 24, text, len), -1);
  for (size_t n = 0; n < b.size(); ++n) KRFindStringInBlock(b.data(), uint32_t(n), 24, text, len);
}

TEST(RemapList, ReadsEntriesAndRefusesCountsPastTheResource) {
  std::vector<uint8_t> d = kr_test::remapList({{0, KRFourCC("qPLN"), 0, 10, 11}, {68, KRFourCC("qFRM"), 1031, 5, 6}});
  std::vector<KRRemapEntry> out;
  ASSERT_EQ(KRParseRemapList(d.data(), uint32_t(d.size()), out), 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].mode, 68);
  EXPECT_EQ(out[1].type, KRFourCC("qFRM"));
  EXPECT_EQ(out[1].language, 1031);
  EXPECT_EQ(out[1].id, 5);
  EXPECT_EQ(out[1].newId, 6);

  // A wider stride: the extra bytes are skipped.
  std::vector<uint8_t> wide = kr_test::remapList({{0, 1, 0, 2, 3}, {0, 4, 0, 5, 6}}, 16);
  ASSERT_EQ(KRParseRemapList(wide.data(), uint32_t(wide.size()), out), 0);
  ASSERT_EQ(out.size(), 2u);
  // This is the second entry's newId only if the reader steps by the stride of 16 and not by 12.
  EXPECT_EQ(out[1].newId, 6);

  struct Case {
    const char* what;
    int16_t count;
    uint16_t stride;
    size_t size;
    KRStatus want;
    size_t entries;
  } cases[] = {
      {"no entries", 0, 12, d.size(), 0, 0},
      {"negative count", -3, 12, d.size(), 0, 0},
      {"count past the resource", 3, 12, d.size(), -1, 0},
      {"huge count", 0x7FFF, 12, d.size(), -1, 0},
      {"stride below an entry", 2, 4, d.size(), -1, 0},
      {"last entry cut short", 2, 12, d.size() - 1, -1, 0},
      {"header cut short", 2, 12, 5, -1, 0},
  };
  // The list still holds two entries when the loop starts, so the expected sizes of 0 also show
  // that an empty or refused list clears it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> x = d;
    // The count lies at offset 2 and the stride at offset 4. The cast stores -3 as 0xFFFD, which
    // has to be read as signed to pass as an empty list.
    be::put16(&x[2], uint16_t(c.count));
    be::put16(&x[4], c.stride);
    EXPECT_EQ(KRParseRemapList(x.data(), uint32_t(c.size), out), c.want);
    EXPECT_EQ(out.size(), c.entries);
  }
}

// A trailing partial entry is dropped without an error, unlike in a remap list: 29 bytes give two
// modes and 9 give none, both with status 0. The second call also has to empty the list.
TEST(GraphicsModeList, OneModePerWholeEntry) {
  std::vector<uint8_t> d = kr_test::modeList({68, 69, 74});
  std::vector<uint16_t> out;
  ASSERT_EQ(KRParseGraphicsModeList(d.data(), 29, out), 0);
  EXPECT_EQ(out, (std::vector<uint16_t>{68, 69}));
  ASSERT_EQ(KRParseGraphicsModeList(d.data(), 9, out), 0);
  EXPECT_TRUE(out.empty());
}

// An id's block is the set's first block plus the id modulo the block count: with two blocks, 2237
// goes to 100+1 and 2234 to 100+0.
TEST(SourceStrings, ChoosesSetAndFindsTextInItsBlock) {
  MemorySource s;
  // Two blocks per set; English from block 100, French from 102.
  s.put(krres::kTypeStringHeader, 0, stringHeader(2, {{1033, 0, 100}, {1036, 0, 102}}));
  s.put(krres::kTypeStringBlock, 100, stringBlock({{2234, "even"}}));
  s.put(krres::kTypeStringBlock, 101, stringBlock({{2235, "Sorry"}, {2237, "odd \x80"}}));
  s.put(krres::kTypeStringBlock, 103, stringBlock({{2235, "Pardon"}}));

  ASSERT_EQ(s.initStrings(1033, 68), 0);
  ASSERT_TRUE(s.hasStringSet());
  EXPECT_EQ(s.stringBlockCount(), 2);
  EXPECT_EQ(s.firstStringBlock(), 100);
  // The caller has to free the resource with KRFreeResource. It carries the id of the text, not of
  // the block, and a null source.
  KRResource* r = s.getString(2237);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, krres::kTypeText);
  EXPECT_EQ(r->id, 2237);
  EXPECT_EQ(r->source, nullptr);
  EXPECT_EQ(kr_test::textOf(r), u"odd \u20AC");  // Windows-1252 0x80 is the euro sign
  EXPECT_EQ(KRGetResourceTextLength(r), 5);
  KRFreeResource(r);
  EXPECT_EQ(s.getString(2236), nullptr);  // block 100 lacks it

  ASSERT_EQ(s.initStrings(1036, 68), 0);
  EXPECT_EQ(s.firstStringBlock(), 102);
  r = s.getString(2235);
  EXPECT_EQ(kr_test::textOf(r), u"Pardon");
  KRFreeResource(r);
  EXPECT_EQ(s.getString(2234), nullptr);  // block 102 does not exist
}

// Without a header the setup succeeds with no set, while a header of zero blocks is an error, as
// an id modulo zero has no result. The lookup then gives null even for id 0, whose text is in
// block 100.
TEST(SourceStrings, NoHeaderOrZeroBlocksGivesNoSet) {
  MemorySource s;
  EXPECT_EQ(s.initStrings(1033, 0), 0);
  EXPECT_FALSE(s.hasStringSet());
  EXPECT_EQ(s.getString(1), nullptr);

  s.put(krres::kTypeStringHeader, 0, stringHeader(0, {{1033, 0, 100}}));
  s.put(krres::kTypeStringBlock, 100, stringBlock({{0, "zero"}}));
  EXPECT_EQ(s.initStrings(1033, 0), -1);
  EXPECT_FALSE(s.hasStringSet());
  EXPECT_EQ(s.getString(0), nullptr);

  // Only a foreign set of another mode: nothing scores.
  s.put(krres::kTypeStringHeader, 0, stringHeader(1, {{1031, 70, 100}}));
  EXPECT_EQ(s.initStrings(1041, 68), 0);
  EXPECT_FALSE(s.hasStringSet());
  EXPECT_EQ(s.stringBlockCount(), 0);
}

// Setup succeeds over the damaged block; the damage first shows in the lookup, which gives null as
// for a missing id. Nine entries would need 1+9*6=55 bytes.
TEST(SourceStrings, DamagedBlockGivesNoText) {
  MemorySource s;
  s.put(krres::kTypeStringHeader, 0, stringHeader(1, {{1033, 0, 100}}));
  std::vector<uint8_t> b = stringBlock({{5, "five"}});
  b[0] = 9;  // entries past the block
  s.put(krres::kTypeStringBlock, 100, b);
  ASSERT_EQ(s.initStrings(1033, 0), 0);
  EXPECT_EQ(s.getString(5), nullptr);
}

}  // namespace
