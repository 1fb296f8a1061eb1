// The settings database: record access with and without checksum, the two
// "KR" records, and the folder maker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>

#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_database.h"
#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"
#include "support/exe_strings.h"
#include "support/settings_fixture.h"

namespace {

// Runs the global preference functions against a real database file in the fixture's save folder.
// The usual path is write, reopen(), read back, so that a value has to come through the file. The
// framework settings sit in one shared struct that _ReadFrameworkSettings fills and
// _WriteFrameworkSettings stores, so the round-trip test clears it before reading back. A test
// that closes the preferences opens them again before it ends. The checksum and folder tests need
// no open database and do without the fixture.
class Preferences : public kr_test::SettingsFixture {
 protected:
  std::string file() const { return save_ + "/Vantelo-Settings.pdb"; }

  // As a member it is in place before gtest calls SetUp() and stays until after TearDown(), so the
  // program texts cover the opening of the database as well as the test body.
  kr_test::ScopedExeStrings strings_;
};

TEST_F(Preferences, DatabaseIsNamedAfterTheTitleAndMadeInSaveDir) {
  EXPECT_EQ(KRPreferencesDatabaseName(), u"Vantelo-Settings");
  ASSERT_TRUE(std::filesystem::exists(file()));
  KRDatabaseHeader h;
  // The test has written nothing yet: opening the preferences was enough to make the file. Its
  // header holds the bare database name, without the .pdb ending.
  ASSERT_EQ(krdb::readFileHeader(file(), h), 0);
  EXPECT_EQ(h.name, "Vantelo-Settings");
  EXPECT_EQ(h.type, KRFourCC("PREF"));
  EXPECT_EQ(h.creator, KRFourCC("KRZP"));
}

TEST_F(Preferences, RecordsReadBackOnlyAtTheirExactLength) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(KRWritePreferences(krprefs::id("pr"), true, data, sizeof data), 0);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::id("pr"), true), 6u);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::id("pr"), false), 0u);  // saved and unsaved are apart
  reopen();
  uint8_t out[8] = {};
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 6, false), 0);
  EXPECT_EQ(std::memcmp(out, data, 6), 0);
  // The record starts with 1, so out[0] would no longer be 0xAA if either failing read copied even
  // one byte. Lengths 5 and 7 lie on both sides of the stored 6: a record is neither cut short nor
  // padded.
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 5, false), -1);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 7, false), -1);
  EXPECT_EQ(out[0], 0xAA);  // a failed read leaves the buffer alone
  EXPECT_EQ(KRReadPreferences(krprefs::id("CM"), true, out, 6, false), -1);
}

TEST_F(Preferences, WritingTwiceKeepsOneRecordWithTheSecondData) {
  const uint8_t a[] = {1, 2, 3};
  const uint8_t b[] = {9, 8, 7, 6};
  // The lengths differ on purpose: the second write has to replace the record's size, 3 by 4,
  // along with its bytes.
  ASSERT_EQ(KRWritePreferences(krprefs::id("pr"), true, a, 3), 0);
  ASSERT_EQ(KRWritePreferences(krprefs::id("pr"), true, b, 4), 0);
  reopen();
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(file(), false), 0);
  // Counted in the file itself, because a read by id could succeed with a stale duplicate still
  // lying beside the new record.
  EXPECT_EQ(db.resourceCount(), 1u);
  uint8_t out[4];
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 4, false), 0);
  EXPECT_EQ(std::memcmp(out, b, 4), 0);
}

TEST_F(Preferences, ChecksummedRecords) {
  uint8_t data[16];
  for (int i = 0; i < 16; ++i) data[i] = uint8_t(i * 7);
  ASSERT_EQ(KRWritePreferencesChecked(krprefs::id("pr"), true, data, 16, true), 0);
  // The checked write also puts the sum into the caller's first four bytes, so the buffer cannot
  // be const and loses what it held there. Computing the sum again afterwards gives the same value
  // because those four bytes are not part of it.
  EXPECT_EQ(le::u32(data), KRComputePrefsChecksum(data, 16));
  reopen();
  uint8_t out[16];
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 16, true), 0);
  EXPECT_EQ(std::memcmp(out, data, 16), 0);
  // Read without the flag: the same bytes.
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 16, false), 0);

  // One byte changed behind the checksum's back.
  data[9] ^= 1;
  // With the last argument false the bytes are stored as given. A true here would renew the sum
  // over the changed byte 9 (63 became 62), and the checked read below would succeed.
  ASSERT_EQ(KRWritePreferencesChecked(krprefs::id("pr"), true, data, 16, false), 0);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 16, true), -1);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 16, false), 0);
  // A stored checksum that is wrong.
  data[9] ^= 1;
  // Byte 9 is back at 63, so the data agrees with its old sum again and the overwritten sum alone
  // makes the checked read fail.
  le::put32(data, 0x12345678);
  ASSERT_EQ(KRWritePreferencesChecked(krprefs::id("pr"), true, data, 16, false), 0);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, out, 16, true), -1);
  // Too short to hold a checksum.
  EXPECT_EQ(KRWritePreferencesChecked(krprefs::id("pr"), true, data, 3, true), -1);
}

TEST(PrefsChecksum, FixedConstantsAndOnlyBytesFromFourCount) {
  uint8_t a[4] = {1, 2, 3, 4};
  uint8_t b[4] = {0xFF, 0, 0x7F, 9};
  // Four bytes are all checksum field and no data, so their values do not matter and the result
  // equals that of an empty input, for which a null pointer is accepted.
  EXPECT_EQ(KRComputePrefsChecksum(a, 4), KRComputePrefsChecksum(b, 4));
  EXPECT_EQ(KRComputePrefsChecksum(a, 4), KRComputePrefsChecksum(nullptr, 0));
  uint8_t c[8] = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4};
  uint8_t d[8] = {0, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(KRComputePrefsChecksum(c, 8), KRComputePrefsChecksum(d, 8));
  // The change is in the last byte, which shows that the sum runs to the end of the buffer.
  d[7] = 5;
  EXPECT_NE(KRComputePrefsChecksum(c, 8), KRComputePrefsChecksum(d, 8));
  // Saved files depend on these values: they must never change.
  EXPECT_EQ(KRComputePrefsChecksum(a, 4), 0x67BF1AE7u);
  uint8_t e[12] = {0, 0, 0, 0, 'V', 'a', 'n', 't', 'e', 'l', 'o', 0};
  EXPECT_EQ(KRComputePrefsChecksum(e, 12), 0xCAA902E8u);
}

TEST_F(Preferences, FrameworkSettingsRoundTrip) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  s.frameSetting = 7;
  s.tickPeriod = 4;
  s.acknowledgedState = 0x1234;
  s.requestedState = 256;  // the exit request that ends a run
  s.soundMode = 1;
  s.firstRunDone = 1;
  s.volumesSet = 1;
  s.musicVolume = 200;
  // 256 does not fit in one byte, so a volume stored in 8 bits would come back as 0.
  s.effectsVolume = 256;
  s.musicOff = 1;
  s.effectsOff = 0;
  s.language = 1036;
  s.wantedOrientation = 2;
  s.waveVolume = 0xABCD4000u;
  s.waveVolumeSet = 1;
  ASSERT_EQ(_WriteFrameworkSettings(), 0);
  // Both sizes are part of the file format. Reads ask for an exact length, so a record of another
  // size counts as absent and the user's settings fall back to the defaults.
  EXPECT_EQ(KRGetPreferencesSize(krprefs::kFrameworkId, false), 12u);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::kFrameworkId, true), 200u);
  reopen();
  // s refers to the shared struct, so this wipes the live settings. Without it the checks below
  // would pass on the values set above even if the read did nothing.
  s = KRFrameworkSettings{};
  ASSERT_EQ(_ReadFrameworkSettings(), 0);
  EXPECT_EQ(s.frameSetting, 7);
  EXPECT_EQ(s.tickPeriod, 4);
  EXPECT_EQ(s.acknowledgedState, 0x1234u);
  EXPECT_EQ(s.requestedState, 512u);  // never trusted: the next run must start
  EXPECT_EQ(s.soundMode, 1u);
  EXPECT_EQ(s.firstRunDone, 1);
  EXPECT_EQ(s.musicVolume, 200);
  EXPECT_EQ(s.effectsVolume, 256);
  EXPECT_EQ(s.musicOff, 1);
  EXPECT_EQ(s.language, 1036);
  EXPECT_EQ(s.wantedOrientation, 2u);
  EXPECT_EQ(s.waveVolume, 0xABCD4000u);
  EXPECT_EQ(s.waveVolumeSet, 1);

  // The record images at the offsets of their on-file layout, little-endian.
  uint8_t saved[200];
  ASSERT_EQ(KRReadPreferences(krprefs::kFrameworkId, true, saved, 200, false), 0);
  EXPECT_EQ(le::u32(saved + 152), 1u);
  EXPECT_EQ(saved[172], 1);
  EXPECT_EQ(le::u16(saved + 178), 200);
  EXPECT_EQ(le::u16(saved + 180), 256);
  EXPECT_EQ(saved[182], 1);
  EXPECT_EQ(le::u16(saved + 194), 1036);
  // These four bytes, 196 to 199, are the last of the 200-byte record.
  EXPECT_EQ(le::u32(saved + 196), 2u);
  EXPECT_EQ(le::u32(saved + 184), 0xABCD4000u);  // in bytes no earlier field uses
  EXPECT_EQ(saved[188], 1);
  uint8_t unsaved[12];
  ASSERT_EQ(KRReadPreferences(krprefs::kFrameworkId, false, unsaved, 12, false), 0);
  EXPECT_EQ(le::u16(unsaved), 7);
  EXPECT_EQ(le::i16(unsaved + 2), 4);
  // The file still holds the 256 that was written, while the read above gave 512: the value is
  // replaced on reading, not on writing.
  EXPECT_EQ(le::u32(unsaved + 8), 256u);
}

TEST_F(Preferences, AbsentOrMissizedRecordsGiveTheDefaults) {
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  // No framework record exists yet. That is the normal state of a first run, so the read succeeds
  // and fills in the defaults.
  ASSERT_EQ(_ReadFrameworkSettings(), 0);
  EXPECT_EQ(s.frameSetting, 10);
  EXPECT_EQ(s.tickPeriod, -1);
  EXPECT_EQ(s.acknowledgedState, 512u);
  EXPECT_EQ(s.requestedState, 512u);
  EXPECT_EQ(s.soundMode, 3u);

  // One byte too few, one too many, and an empty record. The 0x11 filling would show up as
  // soundMode 0x11111111 if any part of a missized record were used.
  for (uint32_t size : {199u, 201u, 0u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> rec(size, 0x11);
    ASSERT_EQ(KRWritePreferences(krprefs::kFrameworkId, true, rec.data(), size), 0);
    // The right size is 12. If these bytes were used, frameSetting would read 0x2222 and not 10.
    std::vector<uint8_t> un(13, 0x22);
    ASSERT_EQ(KRWritePreferences(krprefs::kFrameworkId, false, un.data(), 13), 0);
    ASSERT_EQ(_ReadFrameworkSettings(), 0);
    EXPECT_EQ(s.soundMode, 3u);
    EXPECT_EQ(s.musicVolume, 0);
    EXPECT_EQ(s.language, 0);
    EXPECT_EQ(s.firstRunDone, 0);
    EXPECT_EQ(s.frameSetting, 10);  // a 13-byte unsaved record is no record
  }
}

TEST_F(Preferences, UnchangedDatabaseIsNotRewritten) {
  // The first pass puts both records into the file, so that the second has something equal to
  // compare with. requestedState is 512 in both passes, since a read sets it to that value.
  ASSERT_EQ(_ReadFrameworkSettings(), 0);
  ASSERT_EQ(_WriteFrameworkSettings(), 0);
  reopen();
  // Age the file, then run a whole start and stop with nothing changed.
  struct utimbuf old = {1000000, 1000000};
  ASSERT_EQ(::utime(file().c_str(), &old), 0);
  // Two signs of a rewrite are watched: writing in place changes the modification time, and
  // putting a new file in the old one's place changes the inode.
  uint64_t inode = kr_test::inodeOf(file());
  ASSERT_EQ(_ReadFrameworkSettings(), 0);
  ASSERT_EQ(_WriteFrameworkSettings(), 0);
  ASSERT_EQ(KRClosePreferences(), 0);
  struct stat st;
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000);
  EXPECT_EQ(kr_test::inodeOf(file()), inode);
  ASSERT_EQ(KROpenPreferences(), 0);
  // A changed setting is written.
  KRGetFrameworkSettings().musicVolume = 99;
  ASSERT_EQ(_WriteFrameworkSettings(), 0);
  ASSERT_EQ(KRClosePreferences(), 0);
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_NE(st.st_mtime, 1000000);
  ASSERT_EQ(KROpenPreferences(), 0);
}

TEST_F(Preferences, WithoutADatabaseReadsAndWritesFail) {
  ASSERT_EQ(KRClosePreferences(), 0);
  EXPECT_FALSE(KRHasPreferences());
  uint8_t b[4] = {};
  EXPECT_EQ(KRWritePreferences(krprefs::id("pr"), true, b, 4), -1);
  EXPECT_EQ(KRReadPreferences(krprefs::id("pr"), true, b, 4, false), -1);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::id("pr"), true), 0u);
  EXPECT_EQ(KRSavePreferences(), -1);
  EXPECT_EQ(KRClosePreferences(), -1);
  // Unlike the record functions above, this one reports success without a database, so a program
  // that could not open its settings still starts with usable values.
  ASSERT_EQ(_ReadFrameworkSettings(), 0);  // the defaults stand
  EXPECT_EQ(KRGetFrameworkSettings().soundMode, 3u);
  ASSERT_EQ(KROpenPreferences(), 0);
}

TEST_F(Preferences, DamagedSettingsFileIsReplacedByANewOne) {
  ASSERT_EQ(KRClosePreferences(), 0);
  // Fifty equal bytes are no database. They are written while the preferences are closed, so that
  // the open meets them as it would at program start.
  kr_test::writeBytes(file(), std::vector<uint8_t>(50, 0x41));
  ASSERT_EQ(KROpenPreferences(), 0);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::kFrameworkId, true), 0u);
}

// At shutdown there is no window for an alert: a settings file that cannot
// be written is reported on standard error, and the old file stays.
TEST_F(Preferences, FailedWriteAtShutdownIsReportedOnStandardError) {
  // A pending change is needed: with nothing changed the close would not write, and so could not
  // fail.
  const uint8_t data[] = {1, 2, 3};
  ASSERT_EQ(KRWritePreferences(krprefs::id("pr"), true, data, sizeof data), 0);
  const std::vector<uint8_t> before = kr_test::readBytes(file());
  // The save folder turns into a file.
  std::filesystem::rename(save_, save_ + ".moved");
  // With a plain file where the folder was, any path below it fails with ENOTDIR. This also works
  // when the tests run as root, where taking away write permission would not stop the write.
  kr_test::writeBytes(save_, {1});
  testing::internal::CaptureStderr();
  EXPECT_EQ(KRClosePreferences(), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("vantelo: the settings could not be saved to " + file() + ": Not a directory"),
            std::string::npos)
      << err;
  // A failed close still closes. The database is gone from memory, and the record written above
  // with it.
  EXPECT_FALSE(KRHasPreferences());
  auto* headless = dynamic_cast<host::HeadlessBackend*>(&host::backend());
  ASSERT_NE(headless, nullptr);
  EXPECT_TRUE(headless->messageBoxes().empty());
  std::filesystem::remove(save_);
  std::filesystem::rename(save_ + ".moved", save_);
  EXPECT_EQ(kr_test::readBytes(file()), before);
  ASSERT_EQ(KROpenPreferences(), 0);
}

TEST(CreateDirectoryPath, MakesEveryLevel) {
  kr_test::TestFolders folders;
  std::string deep = folders.root() + "/a/b/c";
  EXPECT_EQ(KRCreateDirectoryPath(deep), 0);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_EQ(KRCreateDirectoryPath(deep + "/"), 0);  // existing
  EXPECT_EQ(KRCreateDirectoryPath(""), -1);
  // A bare name without any slash is refused, just like the empty path.
  EXPECT_EQ(KRCreateDirectoryPath("a"), -1);
  kr_test::writeBytes(folders.root() + "/file", {1});
  EXPECT_EQ(KRCreateDirectoryPath(folders.root() + "/file/sub"), -1);
  // The path exists but is no folder. Success therefore means that a folder is there, not merely
  // that the name is taken.
  EXPECT_EQ(KRCreateDirectoryPath(folders.root() + "/file"), -1);
}

}  // namespace
