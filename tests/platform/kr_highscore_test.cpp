// High-score tables: defaults, positions and inserts, the stored record with
// its checksum and scramble, and the submission code.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host/bytes.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_highscore.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"
#include "support/highscore_fixture.h"

namespace {

// The table's bytes are a 64-byte header, then one 32-byte entry per place: the score at offset 0,
// the name at 4 and the extra value at 28. Several tests index the bytes directly by these
// offsets. name and score go through KRGetHighscoreEntry, while stored reads the saved preference
// record itself.
class Highscores : public kr_test::HighscoreFixture {
 protected:
  static std::u16string name(const KRHighscoreTable* t, uint32_t n) {
    return KRGetHighscoreEntry(t, n).name;
  }
  static uint32_t score(const KRHighscoreTable* t, uint32_t n) { return KRGetHighscoreEntry(t, n).score; }
  // Returns the record exactly as saved, entries still scrambled. A failed read is reported
  // through EXPECT, since ASSERT cannot return from a function with a result, so the caller still
  // gets a vector of the asked size.
  static std::vector<uint8_t> stored(uint16_t n, uint32_t size) {
    std::vector<uint8_t> b(size);
    EXPECT_EQ(KRReadPreferences(uint16_t(krprefs::kHighscoreIdBase + n), true, b.data(), size, false), 0);
    return b;
  }
};

TEST_F(Highscores, DefaultTableFromItsString) {
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(900);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(KRGetHighscoreCount(t), 5);
  // 224 bytes: the 64-byte header counts as two units of 32, and the five entries take the rest.
  EXPECT_EQ(t->bytes.size(), 7u * 32);
  EXPECT_EQ(le::u16(t->bytes.data() + 2), 0xFFFF);
  EXPECT_EQ(KRGetHighscoreOrder(t), 0);
  EXPECT_EQ(KRGetHighscoreEncoding(t), 1);
  EXPECT_EQ(KRGetHighscoreVersion(t), 3);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(name(t, i), u"Player " + std::u16string(1, char16_t(u'1' + i)));
    EXPECT_EQ(score(t, i), 10 - i);
  }
  // The stored checksum sits at offset 52, and a table fresh from its string must already carry
  // the right one.
  EXPECT_EQ(le::u32(t->bytes.data() + 52), KRComputeHighscoreChecksum(t));
  // Saved tables depend on the checksum and scramble constants: pinned.
  EXPECT_EQ(KRComputeHighscoreChecksum(t), 245130680u);
  // Taken before the scramble, so this holds the plain bytes with which the table is put back
  // below.
  std::vector<uint8_t> scrambled = t->bytes;
  _ScrambleHighscoreTable(t);
  // Offset 64 is the score of entry 0, the first word after the header.
  EXPECT_EQ(le::u32(t->bytes.data() + 64), 2637752627u);
  t->bytes = scrambled;
  KRDeleteHighscoreTable(t);
}

TEST_F(Highscores, DefaultStringEdgeCases) {
  // The first line is the number of places; each further line is a name, a score and optionally an
  // extra value, separated by commas.
  texts_->putText(901, "5\nAnna,50,7\nBo,40\n");
  texts_->putText(902, "");
  texts_->putText(903, "many\nA,1\n");
  texts_->putText(904, "99999\nA,1\n");
  // Four lines for three places, but just one is well formed: the others lack a comma, have a
  // score that is no number, or end in a stray comma.
  texts_->putText(905, "3\nno comma\nLongerThanElevenChars,30\nC,x\nD,20,\n");
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(901);
  ASSERT_NE(t, nullptr);
  // The count comes from the first line, not from the two entry lines that follow it.
  EXPECT_EQ(KRGetHighscoreCount(t), 5);
  EXPECT_EQ(name(t, 0), u"Anna");
  EXPECT_EQ(KRGetHighscoreEntry(t, 0).extra, 7u);
  EXPECT_EQ(score(t, 1), 40u);
  for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(score(t, i), 0u);  // fewer lines: empty entries
  EXPECT_EQ(KRGetDefaultHighscoreTable(902), nullptr);
  // "many" is no number, and in the next check 99999 is refused as a count. Both give null rather
  // than an empty table.
  EXPECT_EQ(KRGetDefaultHighscoreTable(903), nullptr);
  EXPECT_EQ(KRGetDefaultHighscoreTable(904), nullptr);
  EXPECT_EQ(KRGetDefaultHighscoreTable(999), nullptr);

  KRHighscoreTable* u = KRGetDefaultHighscoreTable(905);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(name(u, 0), u"LongerThanE");  // 11 characters
  // Malformed lines use up no place: the line without a comma came first, yet the next good line
  // lands in entry 0.
  EXPECT_EQ(score(u, 0), 30u);
  EXPECT_EQ(score(u, 1), 0u);  // "D,20," is malformed too
  KRDeleteHighscoreTable(u);

  // Reset: the count must agree, the string must exist.
  EXPECT_EQ(KRResetHighscoreTable(t, 900), 0);
  // The reset works in place on the caller's table, where entry 0 was "Anna" before.
  EXPECT_EQ(name(t, 0), u"Player 1");
  KRHighscoreTable* four = KRCreateHighscoreTable(4, 0);
  EXPECT_EQ(KRGetHighscoreEncoding(four), 0);
  // Four places against the five of string 900 gives -1; a string that does not exist gives -5, so
  // a caller can tell the two apart.
  EXPECT_EQ(KRResetHighscoreTable(four, 900), -1);
  EXPECT_EQ(KRResetHighscoreTable(four, 999), -5);
  KRDeleteHighscoreTable(four);
  KRDeleteHighscoreTable(t);
}

TEST_F(Highscores, PositionsAndInserts) {
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(900);  // 10 9 8 7 6
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(KRGetHighscorePosition(t, 6), -1);  // must beat the last strictly
  EXPECT_EQ(KRGetHighscorePosition(t, 5), -1);
  // 7 ties with entry 3 and so ranks below it, at 4, ahead of the 6.
  EXPECT_EQ(KRGetHighscorePosition(t, 7), 4);
  EXPECT_EQ(KRGetHighscorePosition(t, 11), 0);
  // The scores are now 10 9 8 8 7; the 6 has fallen off the end.
  EXPECT_EQ(KRInsertHighscore(t, 8, u"Tie", 42), 3);  // equal to entry 2: below it
  EXPECT_EQ(name(t, 3), u"Tie");
  EXPECT_EQ(KRGetHighscoreEntry(t, 3).extra, 42u);
  EXPECT_EQ(name(t, 4), u"Player 4");  // Player 5 dropped out
  // An insert must also renew the stored checksum, or the table would no longer match its own
  // header.
  EXPECT_EQ(le::u32(t->bytes.data() + 52), KRComputeHighscoreChecksum(t));
  EXPECT_EQ(KRInsertHighscore(t, 100, u"A name far too long", 0), 0);
  // Cut to 11 characters, the last of them the space after "far".
  EXPECT_EQ(name(t, 0), u"A name far ");
  // The table now holds 100 10 9 8 8, and 0 does not beat the last 8.
  EXPECT_EQ(KRInsertHighscore(t, 0, u"Zero", 0), -1);
  KRDeleteHighscoreTable(t);

  // Lower is better: empty places are open to any score.
  KRHighscoreTable* low = KRCreateHighscoreTable(3, 1);
  // 50 goes to the top of the empty table, 30 pushes it down, and 40 lands between them: 30 40 50.
  // After that the table is full, and 60 finds no place.
  EXPECT_EQ(KRInsertHighscore(low, 50, u"B", 0), 0);
  EXPECT_EQ(KRInsertHighscore(low, 30, u"A", 0), 0);
  EXPECT_EQ(KRInsertHighscore(low, 40, u"C", 0), 1);
  EXPECT_EQ(KRGetHighscorePosition(low, 60), -1);
  EXPECT_EQ(score(low, 2), 50u);
  KRDeleteHighscoreTable(low);

  KRHighscoreTable* none = KRCreateHighscoreTable(0, 0);
  // With no places there is no last entry to compare with, so the answer must be -1 without
  // looking at one.
  EXPECT_EQ(KRGetHighscorePosition(none, 10), -1);
  EXPECT_EQ(KRInsertHighscore(none, 10, u"X", 0), -1);
  KRDeleteHighscoreTable(none);
}

TEST_F(Highscores, StoredScrambledAndReadBackTheSame) {
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(900);
  // Makes the table differ from the default that back starts from, so their equality after the
  // read can come only from the record.
  KRInsertHighscore(t, 9, u"Me", 1);
  ASSERT_EQ(KRWriteHighscoreTable(t, 2), 0);
  std::vector<uint8_t> file = stored(2, 7 * 32);
  EXPECT_EQ(std::memcmp(file.data(), t->bytes.data(), 64), 0);       // the header as it is
  // This also shows that writing does not leave the caller's table scrambled, for then these bytes
  // would be equal.
  EXPECT_NE(std::memcmp(file.data() + 64, t->bytes.data() + 64, 5 * 32), 0);  // entries scrambled

  KRHighscoreTable* back = KRGetDefaultHighscoreTable(900);
  ASSERT_EQ(KRReadHighscoreTable(back, 2), 0);
  EXPECT_EQ(back->bytes, t->bytes);
  // Written back unchanged: the same bytes on file.
  ASSERT_EQ(KRWriteHighscoreTable(back, 2), 0);
  // The same table gives the same record each time, so nothing random goes into the scramble.
  EXPECT_EQ(stored(2, 7 * 32), file);
  // Scrambling twice restores the table.
  std::vector<uint8_t> before = t->bytes;
  _ScrambleHighscoreTable(t);
  EXPECT_NE(t->bytes, before);
  _ScrambleHighscoreTable(t);
  EXPECT_EQ(t->bytes, before);
  KRDeleteHighscoreTable(back);
  KRDeleteHighscoreTable(t);
}

TEST_F(Highscores, DamagedOrForeignRecordsLeaveTheTableAlone) {
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(900);
  ASSERT_EQ(KRWriteHighscoreTable(t, 0), 0);
  std::vector<uint8_t> good = stored(0, 7 * 32);
  uint16_t id = krprefs::kHighscoreIdBase;
  // It has the same five places as the record but other contents, so a partly applied read would
  // show up against pristine.
  KRHighscoreTable* into = KRCreateHighscoreTable(5, 0);
  std::vector<uint8_t> pristine = into->bytes;

  // The changes hit the saved bytes: 64 is the first scrambled entry, 52 the checksum, 56 the
  // version. A count of 500 would need 16064 bytes where the record has 224, and is reported as a
  // checksum error. One entry less or a single byte more is a general error, so the size must
  // match exactly.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    KRStatus want;
  } cases[] = {
      {"score changed", [](std::vector<uint8_t>& b) { b[64] ^= 0x40; }, kKRErrChecksum},
      {"checksum changed", [](std::vector<uint8_t>& b) { b[52] ^= 1; }, kKRErrChecksum},
      {"count larger than the record", [](std::vector<uint8_t>& b) { le::put16(b.data(), 500); }, kKRErrChecksum},
      {"other version", [](std::vector<uint8_t>& b) { b[56] = 4; }, kKRErrVersion},
      {"shorter record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 32); }, kKRErrGeneral},
      {"longer record", [](std::vector<uint8_t>& b) { b.resize(b.size() + 1); }, kKRErrGeneral},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the good record each time, so that the damage does not add up between cases.
    std::vector<uint8_t> b = good;
    c.change(b);
    ASSERT_EQ(KRWritePreferences(id, true, b.data(), uint32_t(b.size())), 0);
    EXPECT_EQ(KRReadHighscoreTable(into, 0), c.want);
    EXPECT_EQ(into->bytes, pristine);
  }
  // An encoding below the oldest revision allowed.
  KRGetStartupRecord().highscoreOldestRevision = 2;
  // The good record goes back first, since the last case left one that is a byte too long. Its
  // encoding is 1, below the 2 now demanded.
  ASSERT_EQ(KRWritePreferences(id, true, good.data(), uint32_t(good.size())), 0);
  EXPECT_EQ(KRReadHighscoreTable(into, 0), kKRErrVersion);
  KRGetStartupRecord().highscoreOldestRevision = 0;
  // The record refused above now reads, so the revision limit alone had stopped it.
  EXPECT_EQ(KRReadHighscoreTable(into, 0), 0);
  EXPECT_EQ(KRReadHighscoreTable(into, 7), kKRErrGeneral);  // absent
  KRDeleteHighscoreTable(into);
  KRDeleteHighscoreTable(t);
}

TEST_F(Highscores, ChecksumCoversScoresOnly) {
  KRHighscoreTable* t = KRGetDefaultHighscoreTable(900);
  uint32_t sum = KRComputeHighscoreChecksum(t);
  t->bytes[64 + 4] = 'X';          // a name
  t->bytes[64 + 28] = 0x55;        // an extra value
  EXPECT_EQ(KRComputeHighscoreChecksum(t), sum);
  t->bytes[64] ^= 1;               // a score
  EXPECT_NE(KRComputeHighscoreChecksum(t), sum);
  // The score is put back first, so that the next difference comes from byte 57 alone.
  t->bytes[64] ^= 1;
  t->bytes[57] = 0;                // the other mixing rule
  EXPECT_NE(KRComputeHighscoreChecksum(t), sum);
  KRDeleteHighscoreTable(t);
}

TEST(ModularArithmetic, NoOverflowAndKnownValues) {
  // 0xFFFFFFFF leaves 4 modulo 0xFFFFFFFB, so the result is 16. The full product needs 64 bits and
  // would be wrong if cut to 32 on the way.
  EXPECT_EQ(KRModMultiply(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFBu), uint32_t((uint64_t(4) * 4) % 0xFFFFFFFBu));
  EXPECT_EQ(KRModMultiply(123456789u, 987654321u, 1000000007u), uint32_t(123456789ull * 987654321ull % 1000000007ull));
  // 1024 modulo 1000.
  EXPECT_EQ(KRModPower(2, 10, 1000), 24u);
  EXPECT_EQ(KRModPower(5, 0, 7), 1u);
  EXPECT_EQ(KRModPower(3, 1000000006u, 1000000007u), 1u);  // Fermat
  // Modulo 1 the only remainder is 0, whatever the power.
  EXPECT_EQ(KRModPower(7, 3, 1), 0u);
}

TEST(CodeAlphabet, SymbolsAndTypedCharacters) {
  std::u16string all;
  for (uint32_t i = 0; i < 32; ++i) all += KRCodeAlphabet::symbol(i);
  // I, L, O and U are left out of the 32 symbols, so each symbol stands for five bits.
  EXPECT_EQ(all, u"0123456789ABCDEFGHJKMNPQRSTVWXYZ");
  // An index past the last symbol gives a star instead of reading beyond the alphabet.
  EXPECT_EQ(KRCodeAlphabet::symbol(32), u'*');
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(KRCodeAlphabet::value(KRCodeAlphabet::symbol(i)), int(i));
  EXPECT_EQ(KRCodeAlphabet::value(u'o'), 0);
  EXPECT_EQ(KRCodeAlphabet::value(u'I'), 1);
  EXPECT_EQ(KRCodeAlphabet::value(u'l'), 1);
  EXPECT_EQ(KRCodeAlphabet::value(u'k'), KRCodeAlphabet::value(u'K'));
  EXPECT_EQ(KRCodeAlphabet::value(u'U'), -1);
  EXPECT_EQ(KRCodeAlphabet::value(u'-'), -1);
}

TEST_F(Highscores, SubmissionCodeAndGameId) {
  // Three groups of six, two spaces and the terminator make 21.
  char16_t code[21];
  EXPECT_EQ(KREncodeHighscore(0, 1, 0, 0, code), -1);
  ASSERT_EQ(KREncodeHighscore(12345, 1, 2, 3, code), 0);
  std::u16string c = code;
  // The ending spells the device type in base 32: R is 24 and 5 is 5, and 24 * 32 + 5 = 773 =
  // 0x305.
  EXPECT_EQ(c, u"E2M1D4 582VF4 0000R5");  // device type 0x305
  ASSERT_EQ(c.size(), 20u);
  EXPECT_EQ(c[6], u' ');
  EXPECT_EQ(c[13], u' ');
  for (size_t i = 0; i < c.size(); ++i) {
    if (i != 6 && i != 13) {
      EXPECT_GE(KRCodeAlphabet::value(c[i]), 0) << i;
    }
  }
  char16_t other[21];
  ASSERT_EQ(KREncodeHighscore(12346, 1, 2, 3, other), 0);
  EXPECT_NE(std::u16string(other), c);
  // Index 14, the first character of the last group, is left out of the comparison; the five after
  // it do not depend on the score.
  EXPECT_EQ(c.substr(15), std::u16string(other).substr(15));  // same device

  // The game id is the third number of the submission string.
  texts_->putText(800, "6 1 1 0 0 0 0");
  EXPECT_EQ(KRGetHighscoreGameId(), 1);
  texts_->putText(800, "6 1 -7");
  // The sign is read too, so a negative id is a valid result.
  EXPECT_EQ(KRGetHighscoreGameId(), -7);
  texts_->putText(800, "6 1");
  // With just two numbers there is no third to take, which gives -1.
  EXPECT_EQ(KRGetHighscoreGameId(), -1);
  KRGetStartupRecord().submissionStringId = 12345;
  EXPECT_EQ(KRGetHighscoreGameId(), -1);
}

}  // namespace
