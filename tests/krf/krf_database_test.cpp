// The database wrappers, and the serialisation stream's resource modes
// through the resource wrapper over a real file.
#include <gtest/gtest.h>

#include "krf/services/krf_database.h"
#include "krf/core/krf_stream.h"
#include "platform/storage/kr_database.h"
#include "tests/platform/kr_db_test_folders.h"

namespace {

constexpr uint32_t kCreator = KRFourCC("KRZP");
constexpr uint32_t kUser = KRFourCC("USER");
constexpr uint32_t kRec = KRFourCC("Qfrm");

// The first block writes and closes the database, and its object is destroyed before a second
// object opens the same name. The values checked at the end therefore have to come from the file,
// not from memory left by the writer.
TEST(DatabaseWrappers, AStreamWritesIntoAResourceAndReadsItBackFromTheFile) {
  kr_test::TestFolders folders;
  folders.use("SaveDir");
  {
    CKRFRsrcDatabase db;
    ASSERT_TRUE(db.valid());
    ASSERT_EQ(db.create(u"Ruvanto", kCreator, kUser), 0);
    ASSERT_EQ(db.open(u"Ruvanto", kCreator, kUser, false), 0);
    // The resource starts as a single byte and is then grown to 11, the exact total of the three
    // writes below: 4 for the long, 2 for the word and 5 for the bytes.
    ASSERT_EQ(db.addResource(kRec, 0, 1, "\0"), 0);
    ASSERT_EQ(db.resizeResource(kRec, 0, 11), 0);
    EXPECT_EQ(db.getResourceSize(kRec, 0), 11);
    // Fetched only after the resize, so that the pointer refers to the resource at its final size.
    uint8_t* data = db.getResource(kRec, 0);
    ASSERT_NE(data, nullptr);
    KRStream s = KRStream::resource(&db, data, 11, true, 4);
    uint32_t a = 0xDEADBEEF;
    uint16_t b = 0x1234;
    uint8_t c[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(KRStreamSerialiseLong(&s, a, 1), 0);
    ASSERT_EQ(KRStreamSerialiseWord(&s, b, 1), 0);
    ASSERT_EQ(KRStreamSerialiseBytes(&s, c, 5, 1), 0);
    EXPECT_EQ(KRStreamSerialiseBytes(&s, c, 1, 1), kKRErrOverrun);  // past the resource
    EXPECT_EQ(data[0], 0xDE);  // big-endian in place
    db.releaseResource(kRec, 0);
    ASSERT_EQ(db.close(), 0);  // the stream's writes alone make the file change
  }
  CKRFRsrcDatabase db;
  std::u16string name;
  ASSERT_EQ(db.findDatabase(kCreator, kUser, true, name), 0);
  EXPECT_EQ(name, u"Ruvanto");
  // The name differs in case from the one used at creation, and the open must still succeed.
  ASSERT_EQ(db.open(u"ruvanto", kCreator, kUser, false), 0);
  uint8_t* data = db.getResource(kRec, 0);
  ASSERT_NE(data, nullptr);
  KRStream s = KRStream::resource(&db, data, db.getResourceSize(kRec, 0), false, 4);
  // Cleared first, so that a read which reports success but stores nothing fails the comparisons.
  uint32_t a = 0;
  uint16_t b = 0;
  uint8_t c[5] = {};
  ASSERT_EQ(KRStreamSerialiseLong(&s, a, 1), 0);
  ASSERT_EQ(KRStreamSerialiseWord(&s, b, 1), 0);
  ASSERT_EQ(KRStreamSerialiseBytes(&s, c, 5, 1), 0);
  EXPECT_EQ(a, 0xDEADBEEFu);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c[4], 5);
  // The word follows the 4-byte long, so it sits at offset 4; the database accessor must use the
  // same byte order as the stream.
  EXPECT_EQ(db.getU16(data, 4), 0x1234);
  EXPECT_EQ(db.removeResource(kRec, 0), 0);
  EXPECT_EQ(db.getResource(kRec, 0), nullptr);
  ASSERT_EQ(db.deleteDatabase(), 0);
  EXPECT_NE(db.open(u"Ruvanto", kCreator, kUser, false), 0);
}

TEST(DatabaseWrappers, ResourceSizesOfSixtyFourKiBSaturate) {
  kr_test::TestFolders folders;
  folders.use("SaveDir");
  CKRFRsrcDatabase db;
  ASSERT_EQ(db.create(u"Big", kCreator, kUser), 0);
  ASSERT_EQ(db.open(u"Big", kCreator, kUser, false), 0);
  // 0x10000 is one more than 16 bits can hold. Cut to 16 bits it would read as 0, the same answer
  // the absent resource 2 gives below.
  std::vector<uint8_t> big(0x10000, 7);
  ASSERT_EQ(db.addResource(kRec, 1, uint32_t(big.size()), big.data()), 0);
  EXPECT_EQ(db.getResourceSize(kRec, 1), 0xFFFF);  // not 0
  EXPECT_EQ(db.getResourceSize(kRec, 2), 0);
  db.close();
}

TEST(DatabaseWrappers, RecordDatabase) {
  kr_test::TestFolders folders;
  folders.use("SaveDir");
  {
    CKRFRecDatabase db;
    ASSERT_EQ(db.create(u"Notes", kCreator, KRFourCC("DATA")), 0);
    ASSERT_EQ(db.open(u"Notes", kCreator, KRFourCC("DATA"), false), 0);
    uint32_t index = 99;
    uint8_t* r = db.appendRecord(4, &index);
    ASSERT_NE(r, nullptr);
    db.putU32(r, 0, 0x01020304);
    // The record is filled through a raw pointer, so the change is reported by hand here; in the
    // resource test the stream's writes do that.
    db.platform()->markChanged();
    ASSERT_EQ(db.close(), 0);
  }
  CKRFRecDatabase db;
  ASSERT_EQ(db.open(u"Notes", kCreator, KRFourCC("DATA"), false), 0);
  ASSERT_EQ(db.getRecordCount(), 1u);
  EXPECT_EQ(db.getRecordSize(0), 4u);
  EXPECT_EQ(db.getU32(db.getRecord(0), 0), 0x01020304u);
  // With one record, index 1 is the first past the end.
  EXPECT_EQ(db.getRecord(1), nullptr);
  db.releaseRecord(0);
  EXPECT_EQ(db.deleteDatabase(), 0);
}

TEST(DatabaseWrappers, AMissingOrDamagedFileDoesNotOpen) {
  kr_test::TestFolders folders;
  std::string dir = folders.use("SaveDir");
  CKRFRsrcDatabase db;
  EXPECT_EQ(db.open(u"Nobody", kCreator, kUser, false), kKRErrNoDatabase);
  // The file exists under the name being opened, so this open has to fail on the contents: 40 zero
  // bytes. Any negative status passes, while the missing file above must give one particular
  // error.
  kr_test::writeBytes(dir + "/Broken.pdb", std::vector<uint8_t>(40, 0));
  EXPECT_LT(db.open(u"Broken", kCreator, kUser, true), 0);
}

}  // namespace
