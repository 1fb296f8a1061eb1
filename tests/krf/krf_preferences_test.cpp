// The framework's preference records: the stream and the raw forms through
// the settings database, with the checksum, and every way a stored record
// can fail to count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "krf/services/krf_preferences.h"
#include "krf/core/krf_stream.h"
#include "platform/storage/kr_checksum.h"
#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_startup.h"
#include "support/settings_fixture.h"

namespace {

// The tests use this id to read and write the record directly, behind the back of UserPrefs.
const uint16_t kId = krprefs::id("pr");

// The stream form, laid out like a user list: count, current user, one
// 11-unit name and an always-empty counted text; 32 bytes with the checksum.
class UserPrefs : public CKRFPreferences {
 public:
  explicit UserPrefs(CKRFObject* parent = nullptr, uint8_t saved = 1) : CKRFPreferences(parent, kId, saved) {}
  ~UserPrefs() override { delete[] text; }
  // Runs again on an object already in use, so it frees the old text before dropping the pointer.
  // Text must therefore be null or come from an array new, as the destructor also expects.
  void setDefaults() override {
    ++defaultsRun;
    count = 0;
    current = -1;
    std::memset(name, 0, sizeof name);
    delete[] text;
    text = nullptr;
  }
  // One routine serves measuring, writing and reading; the stream's mode decides which. The order
  // of the calls is the stored layout: after the 4-byte checksum come count at 4, current at 6,
  // eleven 2-byte name units at 8 and the text's length at 30, which makes 32 bytes. The first
  // negative status skips the remaining fields and is returned.
  KRStatus serialiseFields(KRStream* s) override {
    // The -7 is a status the tests can recognise when it comes back from load or save. With failIn
    // at -1 the first test is false, so no mode fails.
    if (failIn >= 0 && s->mode == uint32_t(failIn)) return -7;
    KRStatus st = KRStreamSerialiseWord(s, count, 1);
    if (st >= 0) st = KRStreamSerialiseWord(s, current, 1);
    if (st >= 0) st = KRStreamSerialiseChars(s, name, 11, 1);
    if (st >= 0) st = KRStreamSerialiseCountedString(s, &text, 1);
    return st;
  }
  int16_t count = 0;
  int16_t current = -1;
  char16_t name[11] = {};
  char16_t* text = nullptr;
  int failIn = -1;  // a stream mode in which the fields fail
  int defaultsRun = 0;
};

// The raw form: a 6-byte block after the checksum.
class RawPrefs : public CKRFPreferences {
 public:
  RawPrefs() : CKRFPreferences(nullptr, krprefs::id("rw"), 1) {}
  void setDefaults() override {
    std::memset(block, 0xEE, sizeof block);
    ++defaultsRun;
  }
  // Counts only the block: 6 here gives an expected size of 10 once the 4-byte checksum is added.
  uint32_t getFixedSize() override { return fixedSize; }
  // Both copies move size bytes to or from a 6-byte block, so fixedSize may be lowered, as one
  // test does, but raising it needs a larger block too.
  KRStatus saveRaw(uint8_t* buffer, uint32_t size) override {
    gotSize = size;
    std::memcpy(buffer, block, size);
    return 0;
  }
  KRStatus loadRaw(uint32_t size, const uint8_t* data) override {
    // Stays 0 until a raw save or load is called, which lets a test prove that loadRaw was never
    // reached.
    gotSize = size;
    std::memcpy(block, data, size);
    return rejectLoad ? -1 : 0;  // takes the bytes, then refuses them
  }
  uint8_t block[6] = {};
  uint32_t fixedSize = 6;
  uint32_t gotSize = 0;
  bool rejectLoad = false;
  int defaultsRun = 0;
};

// Passed as the parent of a preferences object, it collects that object's failures as
// file:line:status text.
class ReportingApp : public CKRFApplication {
 public:
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  std::vector<std::string> reports;
};

class PreferencesTest : public kr_test::SettingsFixture {
 protected:
  // Returns the whole record, checksum included, or an empty vector when nothing is stored under
  // the id.
  std::vector<uint8_t> stored(uint16_t id) {
    std::vector<uint8_t> b(KRGetPreferencesSize(id, true));
    if (!b.empty()) {
      EXPECT_EQ(KRReadPreferences(id, true, b.data(), uint32_t(b.size()), false), 0);
    }
    return b;
  }
  // A record written with a correct checksum.
  void put(uint16_t id, std::vector<uint8_t> bytes) {
    ASSERT_EQ(KRWritePreferencesChecked(id, true, bytes.data(), uint32_t(bytes.size()), true), 0);
  }
};

void fill(UserPrefs& p) {
  p.count = 3;
  p.current = 1;
  // Eight units are the seven letters and their terminator, which fit the eleven of name.
  std::memcpy(p.name, u"Ruvanto", 8 * sizeof(char16_t));
}

}  // namespace

TEST_F(PreferencesTest, StreamRecordRoundTripsWithItsLayout) {
  UserPrefs p;
  EXPECT_EQ(p.typeId(), kKRFTypePreferences);
  EXPECT_EQ(p.expectedSize(), 32);
  fill(p);
  ASSERT_EQ(p.save(), 0);

  std::vector<uint8_t> rec = stored(kId);
  ASSERT_EQ(rec.size(), 32u);
  // The checksum is stored little-endian, while the fields after it are big-endian.
  EXPECT_EQ(le::u32(rec.data()), KRComputePrefsChecksum(rec.data(), 32));
  EXPECT_EQ(be::u16(rec.data() + 4), 3);
  EXPECT_EQ(be::u16(rec.data() + 6), 1);
  EXPECT_EQ(be::u16(rec.data() + 8), u'R');
  EXPECT_EQ(be::u16(rec.data() + 30), 0);  // the empty text's length

  reopen();
  UserPrefs q;
  // A value that is neither the default 0 nor the stored 3, so the 3 below must come from the
  // load.
  q.count = 7;
  EXPECT_EQ(q.load(), 0);
  EXPECT_EQ(q.count, 3);
  EXPECT_EQ(q.current, 1);
  EXPECT_EQ(std::u16string(q.name), u"Ruvanto");
}

TEST_F(PreferencesTest, RecordsThatDoNotCountLeaveTheDefaults) {
  UserPrefs good;
  fill(good);
  ASSERT_EQ(good.save(), 0);
  std::vector<uint8_t> rec = stored(kId);
  ASSERT_EQ(rec.size(), 32u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool checksum;
  } cases[] = {
      {"one byte short", std::vector<uint8_t>(rec.begin(), rec.end() - 1), true},
      {"one byte long", [&] { auto b = rec; b.push_back(0); return b; }(), true},
      {"wrong checksum", [&] { auto b = rec; b[10] ^= 1; return b; }(), false},
      {"zero checksum", [&] { auto b = rec; std::memset(b.data(), 0, 4); return b; }(), false},
  };
  // The first two cases carry a correct checksum, so only their length of 31 or 33 can reject
  // them. The last two keep the right 32 bytes, so only the checksum can.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checked write would supply a valid checksum and spoil the last two cases, so those bytes
    // go in through the plain write.
    if (c.checksum) put(kId, c.bytes);
    else ASSERT_EQ(KRWritePreferences(kId, true, c.bytes.data(), uint32_t(c.bytes.size())), 0);
    UserPrefs p;
    // Filled first, so that the zeros and the -1 below show load putting the defaults in place
    // rather than leaving the object untouched.
    fill(p);
    EXPECT_EQ(p.load(), kKRErrSizeMismatch);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.current, -1);
    EXPECT_EQ(p.name[0], 0);
  }
  // Absent: the unsaved kind is another record.
  UserPrefs unsaved(nullptr, 0);
  fill(unsaved);
  EXPECT_EQ(unsaved.load(), kKRErrSizeMismatch);
  EXPECT_EQ(unsaved.count, 0);
}

TEST_F(PreferencesTest, FieldsThatFailToReadAreReplacedByTheDefaults) {
  // A right-sized, right-checksummed record whose counted text claims more
  // characters than the record holds.
  std::vector<uint8_t> bytes(32, 0);
  be::put16(bytes.data() + 4, 2);
  be::put16(bytes.data() + 6, 0);
  be::put16(bytes.data() + 8, u'X');
  // Offset 30 is the last two bytes of the record, so a length of 40 has no characters behind it.
  // Size and checksum are both right, and the failure arises only inside serialiseFields, after
  // count and name were read.
  be::put16(bytes.data() + 30, 40);
  put(kId, bytes);
  UserPrefs p;
  EXPECT_EQ(p.load(), kKRErrSizeMismatch);
  EXPECT_EQ(p.count, 0);  // not the 2 read before the failure
  EXPECT_EQ(p.name[0], 0);
  // One load ran the defaults twice. The last run has to follow the failed read, or the 2 and the
  // X would remain.
  EXPECT_EQ(p.defaultsRun, 2);
}

TEST_F(PreferencesTest, RawRecordRoundTrip) {
  RawPrefs r;
  EXPECT_EQ(r.expectedSize(), 10);
  const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(r.block, block, 6);
  ASSERT_EQ(r.save(), 0);
  EXPECT_EQ(r.gotSize, 6u);
  std::vector<uint8_t> rec = stored(krprefs::id("rw"));
  ASSERT_EQ(rec.size(), 10u);
  EXPECT_EQ(std::memcmp(rec.data() + 4, block, 6), 0);
  EXPECT_EQ(le::u32(rec.data()), KRComputePrefsChecksum(rec.data(), 10));

  reopen();
  RawPrefs back;
  EXPECT_EQ(back.load(), 0);
  EXPECT_EQ(back.gotSize, 6u);
  EXPECT_EQ(std::memcmp(back.block, block, 6), 0);

  // A block the subclass refuses: the defaults come back.
  RawPrefs refuse;
  refuse.rejectLoad = true;
  EXPECT_EQ(refuse.load(), kKRErrSizeMismatch);
  // loadRaw had already copied the stored block, which starts with 1, so 0xEE shows the defaults
  // were applied after the refusal.
  EXPECT_EQ(refuse.block[0], 0xEE);
  EXPECT_EQ(refuse.defaultsRun, 2);

  // A subclass whose fixed size changed reads an old record as absent.
  RawPrefs resized;
  // The expected size is now 5 + 4 = 9 against a stored 10, so the record is turned down before
  // loadRaw sees it.
  resized.fixedSize = 5;
  EXPECT_EQ(resized.load(), kKRErrSizeMismatch);
  EXPECT_EQ(resized.gotSize, 0u);
}

TEST_F(PreferencesTest, NothingAfterTheChecksumWritesNothing) {
  class Empty : public CKRFPreferences {
   public:
    Empty() : CKRFPreferences(nullptr, krprefs::id("em"), 1) {}
    void setDefaults() override {}
  } e;
  EXPECT_EQ(e.expectedSize(), 4);
  // A record of only its 4-byte checksum is refused with an error, and no entry is created under
  // the id.
  EXPECT_EQ(e.save(), kKRErrSizeMismatch);
  EXPECT_EQ(KRGetPreferencesSize(krprefs::id("em"), true), 0u);
}

TEST_F(PreferencesTest, MeasuringAndWritingFailures) {
  ReportingApp app;
  UserPrefs p(&app);
  p.failIn = kKRStreamMeasure;
  // A failure while measuring returns the fields' own status, unlike a failed read, which load
  // answers with kKRErrSizeMismatch.
  EXPECT_EQ(p.load(), -7);
  EXPECT_EQ(p.save(), -7);
  ASSERT_EQ(app.reports.size(), 2u);
  // Finding the prefix at position 0 checks the file name, and the next check takes the status at
  // the end. The line number between them is left open.
  EXPECT_EQ(app.reports[0].rfind(".\\krf_preferences:", 0), 0u) << app.reports[0];
  EXPECT_TRUE(app.reports[0].ends_with(":-7"));
  EXPECT_EQ(KRGetPreferencesSize(kId, true), 0u);

  // Filling fails: nothing is written.
  UserPrefs w(&app);
  // Measuring succeeds this time, so save gets as far as filling its buffer before the fields
  // fail.
  w.failIn = kKRStreamWriteMemory;
  EXPECT_EQ(w.save(), -7);
  EXPECT_EQ(KRGetPreferencesSize(kId, true), 0u);
}

TEST_F(PreferencesTest, WithoutASettingsDatabase) {
  KRClosePreferences();
  UserPrefs p;
  fill(p);
  EXPECT_LT(p.save(), 0);
  // A missing database looks to load like a missing record: the same status, and the count of 3
  // set by fill goes back to 0.
  EXPECT_EQ(p.load(), kKRErrSizeMismatch);
  EXPECT_EQ(p.count, 0);
}
