// The user form's record: its bytes in memory and in the save database
// (with the avatar and the sealed saved game beside it), records cut short
// or damaged, and the saved game that a damaged seal costs alone.
#include <cstring>
#include <string>

#include "host/bytes.h"
#include "krf/core/krf_stream.h"
#include "krf/services/krf_database.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_database.h"
#include "game/user/user_fixture.h"

namespace {

using namespace usertest;
using krftest::put16;
using krftest::put32;
using krftest::put8;

// kUser is the type the save database is opened with; kQfrm and kAvtr are resource types inside
// it, the first for the form records and the second for the player's own avatar.
const uint32_t kUser = KRFourCC("USER");
const uint32_t kQfrm = KRFourCC("Qfrm");
const uint32_t kAvtr = KRFourCC("AVTR");

// A bare form with one field, standing in for the game form in the saved
// game slot.
class SmallForm : public CKRFForm {
 public:
  // The same call serves measuring, writing and reading, so failRead is tested against the
  // stream's direction: a form with it set can still be measured and written, and fails just when
  // it is read back.
  int16_t serialise(KRStream* s) override {
    if (failRead && KRStreamDirection(s) == 1) return kKRErrOverrun;
    return KRStreamSerialiseLong(s, value, 1);
  }
  uint32_t value = 0;
  bool failRead = false;
};

// Every field a value of its own.
void fill(CAppUserForm& f) {
  // Neighbouring fields get different values where their type allows, so that two swapped in the
  // record show up. expectFilled() and golden() repeat these values by hand, and a change here
  // must be made in both.
  f.journeyMode = 2;
  f.arrivedAtStop = 1;
  f.needsAvatar = 0;
  f.resumeSavedGame = 1;
  f.stopIndex = 7;
  f.stopRound = 9;
  f.firstGameWinnings = 0x00012345;  // more than a byte holds
  f.souvenirTaken[0] = 1;
  f.souvenirTaken[3] = 1;
  f.souvenirTaken[6] = 1;
  f.totalWinnings = 100000;
  f.bestGameWinnings = 23000;
  f.bestStopWinnings = 41000;
  // Eight bytes are the three letters and their terminator, at two bytes a character.
  std::memcpy(f.collectedLetters, u"KPW", 8);
  f.gameWinnings = 0x01020304;
  f.computerBanks[0] = 5000;
  f.computerBanks[1] = 7000;
  f.tossUpScores[0] = 1000;
  f.tossUpScores[1] = 2000;
  f.normalRoundScore = 3100;
  f.jackpotRoundScore = 4200;
  f.mysteryRoundScore = 5300;
  f.bonusRoundScore = 25000;
  f.lettersWon = 3;
  f.roadsideRoundScore = 0x0A0B0C0D;
  f.roadsideDone = 1;
  // Slots 1 and 2 hold avatars of their own, which go into the record in full; slots 0 and 3 refer
  // to the player's own avatar and are left as a new form has them.
  f.slot(1).avatar->setName(u"Rival2");
  f.slot(2).avatar->setName(u"Rival3");
}

// Checks a form read back against the values of fill(). The ASSERT on slot 1 leaves this function,
// not the calling test, so a caller goes on after it fails.
void expectFilled(CAppUserForm& f) {
  EXPECT_EQ(f.journeyMode, 2u);
  EXPECT_EQ(f.arrivedAtStop, 1);
  EXPECT_EQ(f.needsAvatar, 0);
  EXPECT_EQ(f.resumeSavedGame, 1);
  EXPECT_EQ(f.stopIndex, 7);
  EXPECT_EQ(f.stopRound, 9);
  EXPECT_EQ(f.firstGameWinnings, 0x00012345u);
  for (uint32_t i = 0; i < appuser::kStopCount; ++i) EXPECT_EQ(f.souvenirAt(i), i == 0 || i == 3 || i == 6) << i;
  EXPECT_EQ(f.totalWinnings, 100000u);
  EXPECT_EQ(f.bestGameWinnings, 23000u);
  EXPECT_EQ(f.bestStopWinnings, 41000u);
  EXPECT_EQ(std::u16string(f.collectedLetters), u"KPW");
  EXPECT_EQ(f.gameWinnings, 0x01020304u);
  EXPECT_EQ(f.computerBanks[0], 5000u);
  EXPECT_EQ(f.computerBanks[1], 7000u);
  EXPECT_EQ(f.tossUpScores[0], 1000);
  EXPECT_EQ(f.tossUpScores[1], 2000);
  EXPECT_EQ(f.normalRoundScore, 3100u);
  EXPECT_EQ(f.jackpotRoundScore, 4200u);
  EXPECT_EQ(f.mysteryRoundScore, 5300u);
  EXPECT_EQ(f.bonusRoundScore, 25000u);
  EXPECT_EQ(f.lettersWon, 3);
  EXPECT_EQ(f.roadsideRoundScore, 0x0A0B0C0Du);
  EXPECT_EQ(f.roadsideDone, 1);
  EXPECT_EQ(f.slot(0).source, appuser::kSourceOwn);
  EXPECT_EQ(f.slot(0).avatar, f.ownAvatar());
  EXPECT_EQ(f.slot(3).avatar, f.ownAvatar());
  ASSERT_EQ(f.slot(1).source, appuser::kSourceOwned);
  EXPECT_EQ(std::u16string(f.slot(1).avatar->name()), u"Rival2");
  EXPECT_EQ(std::u16string(f.slot(2).avatar->name()), u"Rival3");
}

// The record of fill(), written from the layout field by field.
Bytes golden(CAppUserForm& f) {
  // Offsets are literal numbers rather than the program's constants, so a field moved or resized
  // in the form makes the comparison fail. The fields are packed without padding: stopRound is the
  // byte at 8 and the four bytes of firstGameWinnings follow at 9, unaligned.
  Bytes b;
  put32(b, 0, 2);
  put8(b, 4, 1);
  put8(b, 5, 0);
  put8(b, 6, 1);
  put8(b, 7, 7);
  put8(b, 8, 9);
  put32(b, 9, 0x00012345);
  for (uint32_t i = 0; i < 10; ++i) put8(b, 13 + i, (i == 0 || i == 3 || i == 6) ? 1 : 0);
  // Four bytes between the ten souvenir flags and totalWinnings; fill() sets nothing for them and
  // they are expected as zero.
  put32(b, 23, 0);
  put32(b, 27, 100000);
  put32(b, 31, 23000);
  put32(b, 35, 41000);
  const char16_t letters[26] = u"KPW";
  // All 26 places are written, the unused ones as zero: 26 characters of two bytes run from 39 to
  // 90, so gameWinnings starts at 91.
  for (uint32_t i = 0; i < 26; ++i) put16(b, 39 + 2 * i, letters[i]);
  put32(b, 91, 0x01020304);
  put32(b, 95, 5000);
  put32(b, 99, 7000);
  put16(b, 103, 1000);
  put16(b, 105, 2000);
  put32(b, 107, 3100);
  put32(b, 111, 4200);
  put32(b, 115, 5300);
  put32(b, 119, 25000);
  put8(b, 123, 3);
  put32(b, 124, 0x0A0B0C0D);
  put8(b, 128, 1);
  // The last field is the byte at 128, so the slots must start at 129.
  EXPECT_EQ(b.size(), size_t(appuser::kOffSlots));
  for (uint32_t i = 0; i < 4; ++i) {
    const size_t at = b.size();
    // A slot is a header of 27 bytes (source 4, one byte, a name of 11 characters in 22), followed
    // by an avatar record just when the source is 3. The avatar's bytes come from its own
    // writeRecord(), so what is checked here is their place and length, not their inner layout.
    const uint32_t source = (i == 1 || i == 2) ? 3 : 0;
    put32(b, at, source);
    put8(b, at + 4, 0);
    for (uint32_t c = 0; c < 11; ++c) put16(b, at + 5 + 2 * c, 0);
    if (source == 3) {
      uint8_t avatar[CAppAvatar::kRecordSize];
      EXPECT_EQ(f.slot(i).avatar->writeRecord(avatar, sizeof avatar), 0);
      b.insert(b.end(), avatar, avatar + sizeof avatar);
    }
  }
  return b;
}

// Serialises twice: a measuring pass gives the size, then the real write must end exactly there.
// The buffer starts as 0xEE, so a byte the form skips stands out against golden() instead of
// passing as zero. Sizes go through uint16_t, which limits a record to 65535 bytes.
Bytes writeRecord(CAppUserForm& f) {
  KRStream m = KRStream::measure(4);
  EXPECT_EQ(f.serialise(&m), 0);
  Bytes out(m.position, 0xEE);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), 4);
  EXPECT_EQ(f.serialise(&w), 0);
  EXPECT_EQ(w.position, out.size());
  return out;
}

// Hands back the form's status, below zero for a refused record, so that callers can test failures
// as well as successes.
int16_t readRecord(CAppUserForm& f, const Bytes& bytes) {
  KRStream r = KRStream::readMemory(bytes.data(), uint16_t(bytes.size()), 4);
  return f.serialise(&r);
}

class UserRecordTest : public UserFixture {};

TEST_F(UserRecordTest, MemoryRecordMatchesTheLayoutAndReadsBack) {
  TestUserForm f;
  fill(f);
  const Bytes bytes = writeRecord(f);
  EXPECT_EQ(bytes, golden(f));
  EXPECT_EQ(bytes.size(), appuser::kOffSlots + 4 * appuser::kSlotHeaderSize + 2 * CAppAvatar::kRecordSize);
  TestUserForm back;
  ASSERT_EQ(readRecord(back, bytes), 0);
  expectFilled(back);
}

TEST_F(UserRecordTest, ShortOrDamagedRecordsAreRefused) {
  TestUserForm f;
  fill(f);
  const Bytes bytes = writeRecord(f);
  // Every cut is refused, without reading past the data.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A new form for each length, so nothing read from an earlier cut can hide a failure.
    TestUserForm back;
    Bytes cut(bytes.begin(), bytes.begin() + long(n));
    EXPECT_LT(readRecord(back, cut), 0) << n;
  }
  // A stop past the last reads as it is: every table it indexes bounds it.
  for (uint8_t stop : {10, 255}) {
    // 10 is the first value past the last stop and 255 the largest the byte holds. The raw value
    // is kept in stopIndex, while boundedStop() brings both down to 9 and milesAt() answers for
    // that last stop.
    SCOPED_TRACE(int(stop));
    Bytes far = bytes;
    far[appuser::kOffStopIndex] = stop;
    TestUserForm back;
    ASSERT_EQ(readRecord(back, far), 0);
    EXPECT_EQ(back.stopIndex, stop);
    EXPECT_EQ(back.boundedStop(), 9u);
    EXPECT_EQ(back.milesAt(), 6683);
    EXPECT_FALSE(back.souvenirAt(stop));
    back.setSouvenir(stop, true);  // nothing to set
    for (uint32_t i = 0; i < appuser::kStopCount; ++i) EXPECT_EQ(back.souvenirAt(i), i == 0 || i == 3 || i == 6);
  }
  // Unterminated letters and names read back terminated.
  Bytes loud = bytes;
  // With all 26 places filled there is no room for a terminator, so the reader has to give up the
  // last one: 25 letters remain. The name of slot 0, which starts 5 bytes into the slot, goes from
  // 11 characters to 10 in the same way.
  for (uint32_t i = 0; i < 26; ++i) put16(loud, appuser::kOffLetters + 2 * i, u'Q');
  for (uint32_t c = 0; c < 11; ++c) put16(loud, appuser::kOffSlots + 5 + 2 * c, u'Z');
  TestUserForm back;
  ASSERT_EQ(readRecord(back, loud), 0);
  EXPECT_EQ(std::u16string(back.collectedLetters).size(), 25u);
  EXPECT_EQ(std::u16string(back.slot(0).userName).size(), 10u);
}

// ---------------------------------------------------------------------------
// In the save database.

class UserDatabaseTest : public UserFixture {
 protected:
  // Order matters: the avatar is named and the game stored before saveUser(), so that the file
  // holds them. The stored game's bytes are copied to saved first, as the reference for what the
  // file and a restored form must contain. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    UserFixture::SetUp();
    addUsers({u"Mira"}, 0);
    user = openUserForm();
    ASSERT_NE(user, nullptr);
    fill(*user);
    user->ownAvatar()->setName(u"Mira");
    user->ownAvatar()->setGender(1);
    game.value = 0xCAFEF00D;
    ASSERT_EQ(user->storeForm(0, &game), 0);
    saved.assign(user->savedGameData(), user->savedGameData() + user->savedGameSize);
    ASSERT_EQ(user->saveUser(0), 0);
  }
  std::u16string dbName() const { return AppUserSaveDatabaseName(u"Mira"); }
  // Returns a copy taken before the database closes. An empty result stands for a file that did
  // not open as well as for a resource that is missing or has no bytes.
  Bytes resource(uint32_t type, uint16_t id) {
    CKRFRsrcDatabase db;
    Bytes out;
    if (db.open(dbName(), kCreator, kUser, false) != 0) return out;
    const uint32_t n = db.platform()->getResourceSize(type, id);
    if (const uint8_t* p = n ? db.getResource(type, id) : nullptr) out.assign(p, p + n);
    db.close();
    return out;
  }
  // Replaces (or, with no bytes, removes) one resource of the save.
  void rewrite(uint32_t type, uint16_t id, const Bytes& bytes) {
    CKRFRsrcDatabase db;
    ASSERT_EQ(db.open(dbName(), kCreator, kUser, false), 0);
    // The result is not checked, so a resource that was not there to begin with does not fail the
    // test.
    db.removeResource(type, id);
    if (!bytes.empty()) {
      ASSERT_EQ(db.addResource(type, id, uint32_t(bytes.size()), bytes.data()), 0);
    }
    ASSERT_EQ(db.save(), 0);
    db.close();
  }
  // Clears the stack and loads the save from the file as it now is. The old form goes with the
  // stack, so user is reset and a test must take what it needs from it beforehand, then work with
  // the returned form. Null means that the stack was not restored or holds no user form.
  CAppUserForm* restore() {
    clearStack();
    user = nullptr;
    if (forms->restoreFormStack(kCreator, dbName(), 0, 0xFFFF) != 0) return nullptr;
    return AppFindUserForm(forms);
  }

  CAppUserForm* user = nullptr;
  SmallForm game;
  Bytes saved;
};

TEST_F(UserDatabaseTest, SavedRecordAvatarAndSealedGameReadBack) {
  const Bytes record = resource(kQfrm, 0);
  // Taken while the form from SetUp() is still open; restore() below removes it.
  const Bytes part = golden(*user);
  ASSERT_GT(record.size(), part.size());
  // The form's own part is compared as the tail of the record, because the saved record has
  // further bytes in front of it.
  EXPECT_EQ(Bytes(record.end() - long(part.size()), record.end()), part);
  EXPECT_EQ(resource(kAvtr, 0).size(), CAppAvatar::kRecordSize);
  // The seal: the checksum big-endian in bytes 0-3, the length, the game.
  const Bytes sealed = resource(appuser::kTypeSavedGame, 0);
  ASSERT_EQ(sealed.size(), appuser::kSavedGameHeader + saved.size());
  EXPECT_EQ(be::u32(sealed.data()), KRComputePrefsChecksum(sealed.data(), uint32_t(sealed.size())));
  EXPECT_EQ(be::u16(sealed.data() + 4), saved.size());
  EXPECT_EQ(Bytes(sealed.begin() + appuser::kSavedGameHeader, sealed.end()), saved);

  CAppUserForm* back = restore();
  ASSERT_NE(back, nullptr);
  expectFilled(*back);
  EXPECT_EQ(std::u16string(back->ownAvatar()->name()), u"Mira");
  EXPECT_EQ(back->ownAvatar()->gender(), 1);
  ASSERT_EQ(back->savedGameSize, saved.size());
  EXPECT_EQ(Bytes(back->savedGameData(), back->savedGameData() + back->savedGameSize), saved);
  SmallForm again;
  // Reading with the discard flag set uses the game up, hence no saved game afterwards.
  EXPECT_EQ(back->restoreForm(0, &again, true), 0);
  EXPECT_EQ(again.value, 0xCAFEF00Du);
  EXPECT_FALSE(back->hasSavedGame());
}

TEST_F(UserDatabaseTest, DamagedSavedGameCostsOnlyTheSavedGame) {
  const Bytes sealed = resource(appuser::kTypeSavedGame, 0);
  Bytes littleEndianSeal = sealed;
  // The right checksum value with its four bytes reversed, so that a reader taking either byte
  // order would be caught.
  le::put32(littleEndianSeal.data(), be::u32(sealed.data()));
  Bytes longer = sealed;
  // The length claims one byte more than there is, and the checksum is made to match again. The
  // seal therefore holds, and the length check alone has to refuse the game. The checksum is
  // computed with the old one still in bytes 0-3, which works only if those bytes do not count
  // towards it.
  put16(longer, 4, uint16_t(saved.size() + 1));
  be::put32(longer.data(), KRComputePrefsChecksum(longer.data(), uint32_t(longer.size())));
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"missing", {}},
      {"a byte of the game changed", [&] {
         Bytes b = sealed;
         b[appuser::kSavedGameHeader + 1] ^= 0x40;
         return b;
       }()},
      {"the length changed", [&] {
         Bytes b = sealed;
         // Byte 5 is the low byte of the big-endian length, so this moves the length by one while
         // the checksum stays as it was.
         b[5] ^= 1;
         return b;
       }()},
      {"the checksum in the other byte order", littleEndianSeal},
      {"a length past the data, sealed", longer},
      {"shorter than its header", Bytes(sealed.begin(), sealed.begin() + 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the resource whole, starting from the good bytes read at the top, so
    // damage does not add up. The "missing" case has no bytes, which makes rewrite() remove the
    // resource.
    rewrite(appuser::kTypeSavedGame, 0, c.bytes);
    CAppUserForm* back = restore();
    ASSERT_NE(back, nullptr);
    expectFilled(*back);
    EXPECT_EQ(std::u16string(back->ownAvatar()->name()), u"Mira");
    EXPECT_FALSE(back->hasSavedGame());
    EXPECT_EQ(back->savedGameSize, 0);
  }
}

TEST_F(UserDatabaseTest, MissingAvatarKeepsTheJourney) {
  rewrite(kAvtr, 0, {});
  CAppUserForm* back = restore();
  ASSERT_NE(back, nullptr);
  // The slots that refer to the own avatar must still point at the form's avatar, although the
  // save had no record to fill it from.
  expectFilled(*back);
  EXPECT_TRUE(back->hasSavedGame());
}

TEST_F(UserDatabaseTest, DamagedUserRecordIsRefusedCleanly) {
  const Bytes record = resource(kQfrm, 0);
  // Cut short, resealed so that only the form's own reading sees it.
  for (size_t cut : {size_t(21), size_t(40), record.size() - 50, record.size() - 1}) {
    SCOPED_TRACE(cut);
    Bytes b(record.begin(), record.begin() + long(cut));
    be::put32(b.data(), KRComputePrefsChecksum(b.data(), uint32_t(b.size())));
    rewrite(kQfrm, 0, b);
    EXPECT_EQ(restore(), nullptr);
    // A refused record must not leave a half-read user form on the stack either.
    EXPECT_EQ(forms->findForm(appuser::kFormId), nullptr);
  }
}

// ---------------------------------------------------------------------------
// The saved game slot.

TEST_F(UserRecordTest, SavedGameSlotStoresRestoresAndDiscards) {
  CAppUserForm* user = openUserForm();
  ASSERT_NE(user, nullptr);
  SmallForm game;
  user->arrivedAtStop = 1;
  // Even with no game to restore, the call clears arrivedAtStop. The flag is set again before the
  // successful read below, to show that it is cleared there too.
  EXPECT_EQ(user->restoreForm(0, &game, true), kKRErrGeneral);  // none yet
  EXPECT_EQ(user->arrivedAtStop, 0);
  game.value = 77;
  ASSERT_EQ(user->storeForm(0, &game), 0);
  ASSERT_TRUE(user->hasSavedGame());

  // Read without the discard flag: kept; a later store replaces it.
  SmallForm copy;
  user->arrivedAtStop = 1;
  EXPECT_EQ(user->restoreForm(0, &copy, false), 0);
  EXPECT_EQ(copy.value, 77u);
  EXPECT_EQ(user->arrivedAtStop, 0);
  EXPECT_TRUE(user->hasSavedGame());

  // A game that cannot be read: kept without the flag, gone with it.
  SmallForm broken;
  // The game itself was stored whole; the failure comes from the form that reads it. This
  // separates a failed read from a missing game: the discard flag alone decides whether the stored
  // bytes stay.
  broken.failRead = true;
  EXPECT_LT(user->restoreForm(0, &broken, false), 0);
  EXPECT_TRUE(user->hasSavedGame());
  EXPECT_LT(user->restoreForm(0, &broken, true), 0);
  EXPECT_FALSE(user->hasSavedGame());

  // The continue that failed elsewhere drops it and the resume flag.
  ASSERT_EQ(user->storeForm(0, &game), 0);
  user->resumeSavedGame = 1;
  user->discardSavedGame();
  EXPECT_FALSE(user->hasSavedGame());
  EXPECT_EQ(user->resumeSavedGame, 0);
}

}  // namespace
