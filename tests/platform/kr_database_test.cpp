/*
 * Checks the resource and record database classes against real files: what they write, how they
 * find a file by name, and how they answer failed writes and damaged input. The usual path is to
 * build an image in memory, write it into a search folder, open it by name or path, and compare
 * the answers or the raw bytes on disk. The offsets used throughout follow one layout: a 78-byte
 * header, 10 bytes per resource entry, a 2-byte gap, then the data. One object holds one open
 * database, so it must be closed, or a new object made, before the next open. Folder settings live
 * in process-wide environment variables, so tests that need folders set them up through
 * TestFolders before touching a database.
 */
#include "platform/storage/kr_database.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "kr_db_test_folders.h"
#include "support/testdata.h"

using kr_test::inodeOf;
using kr_test::readBytes;
using kr_test::TestFolders;
using kr_test::writeBytes;

namespace {

// A search or open by name has to agree with the file on both creator and type. The tests pair
// kQRES with resource databases and kUSER with record databases.
constexpr uint32_t kCreator = KRFourCC("VTLO");
constexpr uint32_t kQRES = KRFourCC("QRES");
constexpr uint32_t kUSER = KRFourCC("USER");

// One resource to be laid out in an image. It carries no offset, because offsets follow from the
// order and the sizes of the resources before it.
struct Res {
  uint32_t type;
  uint16_t id;
  std::vector<uint8_t> data;
};

// Builds a resource database file in memory. Since this goes through krdb::buildImage, the layout
// itself is pinned elsewhere: by the hand-written 80 bytes of the empty database test and by the
// files from outside.
std::vector<uint8_t> resourceImage(const std::string& name, uint32_t type, uint32_t creator,
                                   const std::vector<Res>& res) {
  KRDatabaseHeader h;
  h.name = name;
  h.attributes = krdb::kResourceDatabaseAttributes;
  h.version = 1;
  h.type = type;
  h.creator = creator;
  std::vector<KRDatabaseEntry> entries;
  std::vector<const uint8_t*> data;
  for (const Res& r : res) {
    KRDatabaseEntry e;
    e.type = r.type;
    e.id = r.id;
    e.size = uint32_t(r.data.size());
    entries.push_back(e);
    // Only a pointer is kept, so the vectors in res must outlive the buildImage call below. For an
    // empty resource the pointer may be null, with size 0.
    data.push_back(r.data.data());
  }
  return krdb::buildImage(true, h, entries, data);
}

// Takes ints so that characters and numbers can stand in one list without a narrowing error; each
// value is cut to its low 8 bits.
std::vector<uint8_t> bytesOf(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

// Repeatable test bytes. Because i * 7 repeats after 256 bytes, i >> 8 is added to tell the blocks
// apart: with seed 1, byte 0 is 1 and byte 256 is 2, so data shifted by a whole block is noticed.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
  return v;
}

// The three-resource database most tests start from.
std::vector<uint8_t> sampleImage(const std::string& name = "Sample") {
  // With three entries the list ends at 78 + 30 = 108 and the data starts at 110. The resources
  // then begin at 110, 113 and 413. The last is empty, so its offset equals the file size of 413.
  return resourceImage(name, kQRES, kCreator,
                       {{KRFourCC("tSTR"), 1, bytesOf({'h', 'i', 0})},
                        {KRFourCC("qPLN"), 7, pattern(300, 1)},
                        {KRFourCC("tSTR"), 2, {}}});
}

// Every name the folder search reports, from a restart to its end.
std::vector<std::u16string> allFound(CKRResourceDatabaseWin32& db) {
  // The search position is kept in core() between calls. Passing true restarts it, passing false
  // goes on from the last hit, and a nonzero status marks the end.
  std::vector<std::u16string> found;
  std::u16string name;
  for (KRStatus st = db.core().findDatabase(kCreator, kQRES, true, name); st == 0;
       st = db.core().findDatabase(kCreator, kQRES, false, name))
    found.push_back(name);
  return found;
}

}  // namespace

// --- The file format ---

TEST(KRDatabaseFormat, EmptyResourceDatabaseIsExactlyHeaderAndGap) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.create(u"Empty", kCreator, kQRES), 0);
  // Creating only writes the file; a separate open is needed before resources can be added.
  EXPECT_FALSE(db.isOpen());

  // 78 bytes of header plus the 2-byte gap. The whole file is compared, so a byte not set below
  // has to be zero.
  std::vector<uint8_t> want(80, 0);
  std::memcpy(want.data(), "Empty", 5);
  want[33] = 9;  // attributes: resource + backup
  want[35] = 1;  // version
  std::memcpy(want.data() + 60, "QRES", 4);
  std::memcpy(want.data() + 64, "VTLO", 4);
  EXPECT_EQ(readBytes(save + "/Empty.pdb"), want);

  CKRRecordDatabaseWin32 rec;
  ASSERT_EQ(rec.create(u"EmptyRec", kCreator, kUSER), 0);
  std::vector<uint8_t> got = readBytes(save + "/EmptyRec.pdb");
  ASSERT_EQ(got.size(), 80u);
  // The same low attribute byte as above without the resource bit: 9 - 1 = 8. Byte 77 is the low
  // byte of the entry count.
  EXPECT_EQ(got[33], 8);
  EXPECT_EQ(got[77], 0);
}

TEST(KRDatabaseFormat, CreateMakesTheSaveFolderAndFallsBackOnlyWithoutOne) {
  TestFolders folders;
  // Several levels deep and not created here, so create() has to make the missing parents as well.
  std::string save = folders.root() + "/deep/save/folder";
  ::setenv("VANTELO_SaveDir", save.c_str(), 1);
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.create(u"Made", kCreator, kQRES), 0);
  EXPECT_TRUE(std::filesystem::exists(save + "/Made.pdb"));

  // A save folder that cannot be made (a file stands in its way) is a
  // failure, not a file in the folder the program started from.
  writeBytes(folders.root() + "/blocker", {1});
  ::setenv("VANTELO_SaveDir", (folders.root() + "/blocker/sub").c_str(), 1);
  // The object can be reused because create() left it closed. Both classes are tried, since each
  // has its own create().
  EXPECT_EQ(db.create(u"Here", kCreator, kQRES), -1);
  EXPECT_EQ(CKRRecordDatabaseWin32().create(u"Here", kCreator, kUSER), -1);
  EXPECT_FALSE(std::filesystem::exists(folders.cwd() + "/Here.pdb"));

  // Only a SaveDir without a path sends the file to the current folder.
  ::unsetenv("VANTELO_SaveDir");
  std::filesystem::create_directories(folders.root() + "/config/vantelo");
  writeBytes(folders.root() + "/config/vantelo/folders.ini", bytesOf({'S', 'a', 'v', 'e', 'D', 'i', 'r', '='}));
  ASSERT_EQ(db.create(u"Here", kCreator, kQRES), 0);
  EXPECT_TRUE(std::filesystem::exists(folders.cwd() + "/Here.pdb"));
}

TEST(KRDatabaseFormat, WriteThenReadBackInBothModes) {
  TestFolders folders;
  folders.use("SaveDir");
  // A size kept in 16 bits would come back as 70000 - 65536 = 4464.
  std::vector<uint8_t> big = pattern(70000, 3);  // more than 64 KiB
  {
    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.create(u"RoundTrip", kCreator, kQRES), 0);
    ASSERT_EQ(db.open(u"RoundTrip", kCreator, kQRES, false, false), 0);
    EXPECT_EQ(db.addResource(KRFourCC("tSTR"), 5, 3, "abc"), 0);
    EXPECT_EQ(db.addResource(KRFourCC("qBIG"), 1, uint32_t(big.size()), big.data()), 0);
    // Type and id together are the key. The refused add must leave the first data in place, which
    // the "ab" read back below confirms.
    EXPECT_EQ(db.addResource(KRFourCC("tSTR"), 5, 1, "x"), -1);  // exists
    EXPECT_EQ(db.addResource(KRFourCC("none"), 0, 0, nullptr), 0);
    ASSERT_EQ(db.close(), 0);
    // Closing is not idempotent: a second close answers -1.
    EXPECT_EQ(db.close(), -1);
  }
  for (bool lazy : {false, true}) {
    SCOPED_TRACE(lazy ? "lazy" : "full");
    CKRResourceDatabaseWin32 db;
    // Neither the file name lookup nor the comparison with the stored name may depend on case, as
    // the file and its header both say "RoundTrip".
    ASSERT_EQ(db.open(u"roundtrip", kCreator, kQRES, lazy, false), 0);  // name ignoring case
    EXPECT_EQ(db.isLazy(), lazy);
    EXPECT_EQ(db.resourceCount(), 3u);
    EXPECT_EQ(db.getResourceSize(KRFourCC("qBIG"), 1), 70000u);
    const uint8_t* p = db.getResource(KRFourCC("qBIG"), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + big.size()), big);
    char buf[8] = {};
    // Asks for 2 of the 3 stored bytes. No terminator is written, so the string ends correctly
    // only because buf starts out zeroed.
    EXPECT_EQ(db.readResource(KRFourCC("tSTR"), 5, 2, buf), 2u);
    EXPECT_EQ(std::string(buf), "ab");
    // A non-null pointer is what tells an empty resource from an absent one, because
    // getResourceSize gives 0 for this one and an absent one has no data to point to.
    EXPECT_NE(db.getResource(KRFourCC("none"), 0), nullptr);  // empty but present
    EXPECT_EQ(db.getResourceSize(KRFourCC("none"), 0), 0u);
    EXPECT_EQ(db.getResource(KRFourCC("tSTR"), 6), nullptr);
    EXPECT_EQ(db.getResource(KRFourCC("tSTR"), 0xFFFF), nullptr);
    EXPECT_EQ(db.readResource(KRFourCC("tSTR"), 6, 8, buf), 0u);
    EXPECT_EQ(db.loadResource(KRFourCC("tSTR"), 6), kKRErrNotFound);
    EXPECT_EQ(db.releaseResource(KRFourCC("tSTR"), 5), -1);
    // An open on an object already in use is refused and leaves the current database open, so a
    // caller cannot switch files without closing first.
    EXPECT_EQ(db.open(u"RoundTrip", kCreator, kQRES, lazy, false), kKRErrNoDatabase);  // already open
    EXPECT_TRUE(db.isOpen());
  }
}

TEST(KRDatabaseFormat, RecordDatabaseWriteThenReadBack) {
  TestFolders folders;
  folders.use("SaveDir");
  {
    CKRRecordDatabaseWin32 db;
    ASSERT_EQ(db.create(u"Records", kCreator, kUSER), 0);
    ASSERT_EQ(db.open(u"Records", kCreator, kUSER, false), 0);
    uint32_t index = 99;
    uint8_t* a = db.appendRecord(4, &index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(index, 0u);
    std::memcpy(a, "abcd", 4);
    // The first buffer was filled before this append and is not touched after it, so the test does
    // not rely on earlier pointers surviving a growing database.
    uint8_t* b = db.appendRecord(70000, &index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(index, 0u);  // the record that was last before
    b[69999] = 0x5A;
    ASSERT_NE(db.appendRecord(1, &index), nullptr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(db.releaseRecord(0), 0);
    ASSERT_EQ(db.close(), 0);
  }
  for (bool lazy : {false, true}) {
    CKRRecordDatabaseWin32 db;
    // The lazy flag is the fifth argument here but the fourth in the resource class. Both are
    // bool, so swapping them compiles without complaint.
    ASSERT_EQ(db.open(u"Records", kCreator, kUSER, false, lazy), 0);
    ASSERT_EQ(db.getRecordCount(), 3u);
    EXPECT_EQ(db.getRecordSize(0), 4u);
    EXPECT_EQ(db.getRecordSize(1), 70000u);
    EXPECT_EQ(std::memcmp(db.getRecord(0), "abcd", 4), 0);
    EXPECT_EQ(db.getRecord(1)[69999], 0x5A);
    // One past the last index is answered with null, and its size with 0, rather than being a
    // precondition on the caller.
    EXPECT_EQ(db.getRecord(3), nullptr);
    EXPECT_EQ(db.getRecordSize(3), 0u);
  }
}

TEST(KRDatabaseFormat, ResaveIsByteForByteTheSame) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::vector<uint8_t> image = sampleImage();
  writeBytes(save + "/Sample.pdb", image);
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  // A change and its undoing make the database write itself.
  ASSERT_EQ(db.addResource(KRFourCC("temp"), 1, 1, "t"), 0);
  ASSERT_EQ(db.removeResource(KRFourCC("temp"), 1), 0);
  ASSERT_EQ(db.save(), 0);
  // Removing the added entry must bring back three entries in their old order, with the offsets
  // 110, 113 and 413 computed as before; a leftover entry would move the data by 10 bytes.
  EXPECT_EQ(readBytes(save + "/Sample.pdb"), image);
  ASSERT_EQ(db.close(), 0);
  EXPECT_EQ(readBytes(save + "/Sample.pdb"), image);
}

TEST(KRDatabaseFormat, UnchangedDatabaseIsNotRewritten) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string path = save + "/Sample.pdb";
  writeBytes(path, sampleImage());
  // The inode serves as the rewrite detector. Content alone could not show one, since an unchanged
  // database would be written with identical bytes.
  uint64_t inode = inodeOf(path);
  {
    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
    ASSERT_NE(db.getResource(KRFourCC("qPLN"), 7), nullptr);
    EXPECT_FALSE(db.isChanged());
    EXPECT_EQ(db.save(), 0);
    EXPECT_EQ(db.close(), 0);
  }
  EXPECT_EQ(inodeOf(path), inode);  // every rewrite replaces the file by rename

  // Bytes changed in place in a handed-out buffer do count as a change.
  {
    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
    // The byte was 1, from pattern(300, 1), so this is a real difference. No setter is called, and
    // the database must still notice it or the edit would be lost on close.
    db.getResource(KRFourCC("qPLN"), 7)[0] = 0xEE;
    EXPECT_TRUE(db.isChanged());
    EXPECT_EQ(db.close(), 0);
  }
  EXPECT_NE(inodeOf(path), inode);
  CKRResourceDatabaseWin32 db;
  // Opened again in a new object, so the byte comes from the file and not from the memory of the
  // object that changed it.
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, true, false), 0);
  EXPECT_EQ(db.getResource(KRFourCC("qPLN"), 7)[0], 0xEE);
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(save)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

namespace {
// Directory order is unspecified, so the names are sorted to allow comparison with a fixed list.
// Hidden files are included, and the dot sorts before letters, which puts them first.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A small tmpfs mounted over a folder for the life of the object, so that
// a test can fill it or make it read-only (which, unlike a folder's mode
// bits, holds for root too). mounted() is false where mounting is not
// allowed.
class SmallFileSystem {
 public:
  // The folder must already exist. Whatever it held is hidden while the mount lasts, so files a
  // test needs have to be written after this. The options are stored because remounting passes
  // them again.
  SmallFileSystem(const std::string& dir, const char* size) : dir_(dir), options_(std::string("size=") + size) {
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  // MNT_DETACH takes the mount out of the tree at once, even if a file in it is still in use.
  // Without a successful mount there is nothing to undo.
  ~SmallFileSystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // MS_REMOUNT changes the existing mount instead of stacking a second one on top, so the files in
  // it stay. Leaving out MS_RDONLY makes it writable again. Gives false if the system refuses.
  bool setReadOnly(bool on) {
    unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
  }

 private:
  std::string dir_;
  std::string options_;
  bool mounted_ = false;
};

// Fills a file system with one file until nothing more fits.
void fill(const std::string& path) {
  // Returns without writing anything if the file cannot be opened.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::vector<char> block(4096, 'f');
  // A short count from fwrite means the file system took no more, which ends the loop.
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
  }
  std::fclose(f);
}
}  // namespace

// A save that cannot be written keeps the old file, answers -1 with the
// reason, and keeps every change in memory for the next save, which works
// once the folder is writable again.
TEST(KRDatabaseFormat, FailedSaveKeepsTheOldFileAndTheDataForTheNextSave) {
  struct Case {
    const char* what;
    const char* mountSize;  // a tmpfs of that size over SaveDir, or none
    // fs is null in the case without a mount size, so only the functions of mounted cases may use
    // it.
    std::function<void(const std::string& dir, SmallFileSystem* fs)> breakIt, repair;
  } cases[] = {
      {"read-only folder", "256k", [](const std::string&, SmallFileSystem* fs) { ASSERT_TRUE(fs->setReadOnly(true)); },
       [](const std::string&, SmallFileSystem* fs) { ASSERT_TRUE(fs->setReadOnly(false)); }},
      {"full disk", "64k", [](const std::string& dir, SmallFileSystem*) { fill(dir + "/filler"); },
       [](const std::string& dir, SmallFileSystem*) { std::filesystem::remove(dir + "/filler"); }},
      {"folder that is a file", nullptr,
       [](const std::string& dir, SmallFileSystem*) {
         // The folder is moved aside with its contents and a plain file takes its name, so no file
         // can be created under that path. This needs no mount and therefore runs without special
         // rights.
         std::filesystem::rename(dir, dir + ".moved");
         writeBytes(dir, {1});
       },
       [](const std::string& dir, SmallFileSystem*) {
         std::filesystem::remove(dir);
         std::filesystem::rename(dir + ".moved", dir);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolders folders;
    std::string save = folders.use("SaveDir");
    // Declared after folders, so the mount is gone before folders is destroyed, also when the loop
    // continues early or a check returns.
    std::unique_ptr<SmallFileSystem> fs;
    if (c.mountSize) {
      fs = std::make_unique<SmallFileSystem>(save, c.mountSize);
      if (!fs->mounted()) {
        std::printf("[ SKIPPED  ] %s: mounting a small tmpfs is not allowed here (%s)\n", c.what,
                    std::strerror(errno));
        continue;
      }
    }
    // Written only now that the mount is in place; written earlier, the file would lie hidden
    // beneath it.
    std::string path = save + "/Sample.pdb";
    const std::vector<uint8_t> image = sampleImage();
    writeBytes(path, image);

    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
    // The image grows to 120 bytes of header, list and gap, 303 bytes of old data and 5000 new
    // ones, 5423 in total. That is more than one 4096-byte page, so the full-disk case has no room
    // for it.
    ASSERT_EQ(db.addResource(KRFourCC("new "), 1, 5000, pattern(5000, 9).data()), 0);
    c.breakIt(save, fs.get());
    // A failed ASSERT inside a lambda leaves only the lambda, so the test has to stop itself here;
    // going on without the obstacle would give misleading results.
    if (HasFatalFailure()) return;
    EXPECT_EQ(db.save(), -1);
    EXPECT_NE(db.lastWriteError(), 0);
    // The change mark must survive the failure. An unchanged database is not rewritten, so without
    // the mark the later save would report success and write nothing.
    EXPECT_TRUE(db.isChanged());
    EXPECT_EQ(db.close(), -1);  // stays open with its data
    EXPECT_TRUE(db.isOpen());
    ASSERT_NE(db.getResource(KRFourCC("new "), 1), nullptr);
    c.repair(save, fs.get());
    if (HasFatalFailure()) return;
    // Looked at only after the repair: until then the path may lead nowhere, as with the moved
    // folder, or the filler file would appear in the listing.
    EXPECT_EQ(readBytes(path), image);
    EXPECT_EQ(filesIn(save), std::vector<std::string>{"Sample.pdb"});  // no temporary left

    ASSERT_EQ(db.save(), 0);
    // A successful save clears the reason left by the failed one.
    EXPECT_EQ(db.lastWriteError(), 0);
    EXPECT_EQ(db.close(), 0);
    CKRResourceDatabaseWin32 back;
    // openPath takes the file directly, with no folder search and no name to match.
    ASSERT_EQ(back.openPath(path, false), 0);
    EXPECT_EQ(back.getResourceSize(KRFourCC("new "), 1), 5000u);
    EXPECT_EQ(back.resourceCount(), 4u);
  }
}

// A rewrite killed half-way leaves its temporary file; the next rewrite of
// that database removes it, so none accumulate. Other files stay.
TEST(KRDatabaseFormat, NextWriteRemovesTemporariesOfAKilledWrite) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  writeBytes(save + "/Sample.pdb", sampleImage());
  // Only the first two are leftovers of Sample.pdb: a leading dot, the file name, then a suffix of
  // exactly six letters or digits. The others each miss one part: another database, five
  // characters, no leading dot, and a hyphen in the suffix.
  for (const char* name : {".Sample.pdb.AbC123", ".Sample.pdb.x9Y8z7", ".Other.pdb.AbC123", ".Sample.pdb.keep1",
                           "Sample.pdb.AbC123", ".Sample.pdb.ab-123"})
    writeBytes(save + "/" + name, {1, 2, 3});
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  ASSERT_EQ(db.addResource(KRFourCC("new "), 1, 1, "n"), 0);
  ASSERT_EQ(db.save(), 0);
  EXPECT_EQ(filesIn(save), (std::vector<std::string>{".Other.pdb.AbC123", ".Sample.pdb.ab-123", ".Sample.pdb.keep1",
                                                      "Sample.pdb", "Sample.pdb.AbC123"}));
  // The same for a new file made over a leftover.
  writeBytes(save + "/.Fresh.pdb.Q1w2E3", {1});
  ASSERT_EQ(db.create(u"Fresh", kCreator, kQRES), 0);
  EXPECT_FALSE(std::filesystem::exists(save + "/.Fresh.pdb.Q1w2E3"));
}

TEST(KRDatabaseFormat, LazyModeNeverWrites) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string path = save + "/Sample.pdb";
  std::vector<uint8_t> image = sampleImage();
  writeBytes(path, image);

  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  ASSERT_EQ(db.addResource(KRFourCC("new "), 1, 1, "n"), 0);
  // Unloading switches a fully loaded database to lazy mode. From here on save() fails, since
  // writing a database with data missing from memory would lose that data.
  EXPECT_EQ(db.unloadResource(KRFourCC("qPLN"), 7), 0);
  EXPECT_TRUE(db.isLazy());
  EXPECT_EQ(db.unloadResource(KRFourCC("qPLN"), 8), kKRErrNotFound);
  EXPECT_EQ(db.save(), -1);
  // Data that exists only in memory survives unloading.
  EXPECT_EQ(db.unloadAll(), 0);
  // The file has no copy of this resource, so dropping it on unload would lose it for good.
  ASSERT_NE(db.getResource(KRFourCC("new "), 1), nullptr);
  EXPECT_EQ(db.loadAll(), 0);
  // Unloaded above, so this byte was read from the file again: 1 + 7 = 8.
  EXPECT_EQ(db.getResource(KRFourCC("qPLN"), 7)[1], pattern(300, 1)[1]);
  // Closing succeeds although the added resource is dropped. In lazy mode a 0 from close() does
  // not mean that changes reached the file.
  EXPECT_EQ(db.close(), 0);
  EXPECT_EQ(readBytes(path), image);
}

TEST(KRDatabaseFormat, ResizeKeepsTheBytesThatFit) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  writeBytes(save + "/Sample.pdb", sampleImage());
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, true, false), 0);
  // The database is lazy and this resource has not been fetched yet, so resizing has to bring in
  // its 3 bytes first. The 2 added bytes must be zero.
  ASSERT_EQ(db.resizeResource(KRFourCC("tSTR"), 1, 5), 0);
  EXPECT_EQ(db.getResourceSize(KRFourCC("tSTR"), 1), 5u);
  EXPECT_EQ(std::memcmp(db.getResource(KRFourCC("tSTR"), 1), "hi\0\0\0", 5), 0);
  ASSERT_EQ(db.resizeResource(KRFourCC("tSTR"), 1, 1), 0);
  EXPECT_EQ(db.getResource(KRFourCC("tSTR"), 1)[0], 'h');
  // Resizing never creates a resource; an absent id is an error, as it is for removal.
  EXPECT_EQ(db.resizeResource(KRFourCC("tSTR"), 9, 1), -1);
  EXPECT_EQ(db.removeResource(KRFourCC("tSTR"), 9), -1);
}

TEST(KRDatabaseFormat, RemoveDeletesAndReportsAFailedDeletion) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string path = save + "/Sample.pdb";
  writeBytes(path, sampleImage());
  CKRResourceDatabaseWin32 db;
  // Differs from close(), which answers -1 on a database that is not open.
  EXPECT_EQ(db.remove(), 0);  // closed: nothing to do
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  EXPECT_EQ(db.remove(), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(db.isOpen());

  writeBytes(path, sampleImage());
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  std::filesystem::remove(path);  // gone under it: the deletion fails
  // The caller learns that the deletion did not happen, even though the file is gone either way.
  EXPECT_EQ(db.remove(), -1);

  CKRRecordDatabaseWin32 rec;
  ASSERT_EQ(rec.create(u"Rec", kCreator, kUSER), 0);
  ASSERT_EQ(rec.open(u"Rec", kCreator, kUSER, false), 0);
  std::filesystem::remove(save + "/Rec.pdb");
  EXPECT_EQ(rec.remove(), -1);
}

// --- The folder search ---

TEST(KRDatabaseSearch, OpenTakesTheFirstFolderInOrder) {
  TestFolders folders;
  std::vector<std::string> order = {"SaveDir", "InstallDir"};
  // Gives 13 places in all: SaveDir, InstallDir, SaveDir0 to SaveDir9, and the current folder
  // last.
  for (int i = 0; i < 10; ++i) order.push_back("SaveDir" + std::to_string(i));
  std::vector<std::string> dirs;
  for (const std::string& s : order) dirs.push_back(folders.use(s));
  dirs.push_back(folders.cwd());
  // Each folder holds "Same" with one resource telling the folder's number.
  for (size_t i = 0; i < dirs.size(); ++i)
    writeBytes(dirs[i] + "/Same.pdb", resourceImage("Same", kQRES, kCreator, {{KRFourCC("fold"), 0, {uint8_t(i)}}}));

  for (size_t expect = 0; expect < dirs.size(); ++expect) {
    SCOPED_TRACE(expect);
    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.open(u"Same", kCreator, kQRES, false, false), 0);
    // The winner tells its own position. Its file is then deleted, so the next round has to fall
    // through to the following folder, until none is left.
    EXPECT_EQ(db.getResource(KRFourCC("fold"), 0)[0], expect);
    db.close();
    std::filesystem::remove(dirs[expect] + "/Same.pdb");
  }
  CKRResourceDatabaseWin32 db;
  EXPECT_EQ(db.open(u"Same", kCreator, kQRES, false, false), kKRErrNoDatabase);
}

TEST(KRDatabaseSearch, FindDatabaseReportsEveryFolderInOrder) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string install = folders.use("InstallDir");
  std::string s0 = folders.use("SaveDir0");
  std::string s9 = folders.use("SaveDir9");
  // Reported once for each folder, as duplicates are not merged. No folder holds two matching
  // files, so the expected order does not depend on how a directory is listed.
  writeBytes(save + "/Twice.pdb", sampleImage("Twice"));
  writeBytes(install + "/Twice.pdb", sampleImage("Twice"));
  writeBytes(s0 + "/Zero.PDB", sampleImage("Zero"));  // the extension in any case
  writeBytes(s9 + "/Nine.pdb", sampleImage("Nine"));
  writeBytes(folders.cwd() + "/Here.pdb", sampleImage("Here"));
  // This and the next three must be skipped: a wrong type, valid content under a wrong extension,
  // a file too short for a header, and a folder whose name looks like a database.
  writeBytes(install + "/Other.pdb", resourceImage("Other", KRFourCC("PUZZ"), kCreator, {}));
  writeBytes(install + "/notes.txt", sampleImage("notes"));
  writeBytes(install + "/Short.pdb", {1, 2, 3});
  std::filesystem::create_directories(install + "/folder.pdb");

  CKRResourceDatabaseWin32 db;
  EXPECT_EQ(allFound(db), (std::vector<std::u16string>{u"Twice", u"Twice", u"Zero", u"Nine", u"Here"}));
  // After the end the search starts over.
  std::u16string name;
  // The call that ended allFound also reset the position, so even without a restart the first
  // folder comes up again.
  ASSERT_EQ(db.core().findDatabase(kCreator, kQRES, false, name), 0);
  EXPECT_EQ(name, u"Twice");

  EXPECT_EQ(db.core().findDatabase(KRFourCC("none"), kQRES, true, name), -1);
  ASSERT_EQ(db.core().findDatabase(kCreator, KRFourCC("PUZZ"), true, name), 0);
  EXPECT_EQ(name, u"Other");

  // A name found opens (the extension in any case too).
  CKRResourceDatabaseWin32 zero;
  EXPECT_EQ(zero.open(u"Zero", kCreator, kQRES, true, false), 0);
}

TEST(KRDatabaseSearch, RestartInTheMiddleStartsAgainAtTheFirstFolder) {
  TestFolders folders;
  writeBytes(folders.use("SaveDir") + "/First.pdb", sampleImage("First"));
  writeBytes(folders.use("InstallDir") + "/Second.pdb", sampleImage("Second"));
  writeBytes(folders.cwd() + "/Third.pdb", sampleImage("Third"));
  CKRResourceDatabaseWin32 db;
  std::u16string name;
  ASSERT_EQ(db.core().findDatabase(kCreator, kQRES, true, name), 0);
  EXPECT_EQ(name, u"First");
  ASSERT_EQ(db.core().findDatabase(kCreator, kQRES, false, name), 0);
  EXPECT_EQ(name, u"Second");
  // Two steps have already been taken, so a restart that kept the old position would miss "First"
  // and "Second".
  EXPECT_EQ(allFound(db), (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
}

TEST(KRDatabaseSearch, EveryNameFoundLeadsBackToItsFile) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  // The stored name "Cafe" differs from the file name on purpose, to show which one the search
  // reports. Below, "b" is a literal of its own because a hex escape would otherwise swallow it as
  // another digit.
  writeBytes(save + "/Caf\xC3\xA9.pdb", sampleImage("Cafe"));
  // Names that are not UTF-8: a Latin-1 byte, an overlong "/", a surrogate.
  for (const char* bad : {"Caf\xE9", "a\xC0\xAF" "b", "x\xED\xA0\x80"})
    writeBytes(save + "/" + bad + ".pdb", sampleImage("Bad"));
  CKRResourceDatabaseWin32 db;
  std::vector<std::u16string> found = allFound(db);
  // The names that are not UTF-8 are left out, since converted to UTF-16 they could not lead back
  // to their files.
  EXPECT_EQ(found, std::vector<std::u16string>{u"Caf\u00E9"});
  // Needs the any-name flag, as the header says "Cafe".
  EXPECT_EQ(db.open(found[0], kCreator, kQRES, false, true), 0);
}

TEST(KRDatabaseSearch, StoredNameMustMatchUnlessAnyName) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  writeBytes(save + "/FileName.pdb", sampleImage("Stored Name"));
  CKRResourceDatabaseWin32 db;
  // The file is found by its name but rejected for the name inside it. The next line fails the
  // other way round: the stored name is not used to look for files.
  EXPECT_EQ(db.open(u"FileName", kCreator, kQRES, false, false), kKRErrNoDatabase);
  EXPECT_EQ(db.open(u"Stored Name", kCreator, kQRES, false, false), kKRErrNoDatabase);
  EXPECT_EQ(db.open(u"FileName", kCreator, kQRES, false, true), 0);
  EXPECT_EQ(db.name(), u"Stored Name");
  // Required for the checks below. An open on a database still in use also answers
  // kKRErrNoDatabase, so they would pass without testing creator and type.
  db.close();
  // Creator and type must match whatever the flag.
  EXPECT_EQ(db.open(u"FileName", kCreator, kUSER, false, true), kKRErrNoDatabase);
  EXPECT_EQ(db.open(u"FileName", KRFourCC("else"), kQRES, false, true), kKRErrNoDatabase);
}

TEST(KRDatabaseSearch, ShortOrForeignFileDoesNotHideALaterFolder) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string install = folders.use("InstallDir");
  // 40 bytes cannot hold the 78-byte header. The search must pass over this file rather than stop
  // at the first one with the right name.
  writeBytes(save + "/Data.pdb", std::vector<uint8_t>(40, 0));
  writeBytes(install + "/Data.pdb", sampleImage("Data"));
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Data", kCreator, kQRES, false, false), 0);
  EXPECT_EQ(db.path(), install + "/Data.pdb");
}

TEST(KRDatabaseSearch, NamesThatWouldLeaveTheFolderAreRefused) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  writeBytes(folders.root() + "/Outside.pdb", sampleImage("Outside"));
  CKRResourceDatabaseWin32 db;
  // Outside.pdb exists, is valid and is opened with the any-name flag, so only the refusal of the
  // name can make that open fail. The last string gets an explicit length because it would
  // otherwise end at its zero character.
  for (const std::u16string& bad : {std::u16string(u"../Outside"), std::u16string(u"a/b"), std::u16string(u".."),
                                    std::u16string(u""), std::u16string(u"x\0y", 3)}) {
    EXPECT_EQ(db.open(bad, kCreator, kQRES, false, true), kKRErrNoDatabase);
    EXPECT_EQ(db.create(bad, kCreator, kQRES), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(folders.root() + "/a"));
}

// --- Damaged files ---

namespace {
// Overwrites a big-endian field in place. The bounds are not checked, so at + 4 must lie within
// the vector; put16 needs at + 2.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { be::put32(v.data() + at, x); }
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { be::put16(v.data() + at, x); }
}  // namespace

TEST(KRDatabaseDamage, EveryInconsistencyFailsCleanly) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  const std::vector<uint8_t> good = sampleImage("Bad");  // 3 entries: list at 78, data at 110
  ASSERT_EQ(be::u32(good.data() + 78 + 6), 110u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case changes its own copy of the good image, so it carries just the damage it names.
  auto mutate = [&](const char* what, auto f) {
    std::vector<uint8_t> b = good;
    f(b);
    cases.push_back({what, b});
  };
  // 5000 entries would need 50000 bytes of list in a file of 413.
  mutate("count larger than the file", [](auto& b) { put16(b, 76, 5000); });
  // An entry's offset field sits 6 bytes into it, after type and id. The first entry now starts at
  // 200 and the second at 110, which would give the first a negative size.
  mutate("offsets out of order", [](auto& b) { put32(b, 78 + 10 + 6, 100 + 10); put32(b, 78 + 6, 200); });
  // 414 in a file of 413 bytes. The unchanged value 413 is still valid, as an empty last resource
  // starts exactly at the end.
  mutate("offset past the end", [](auto& b) { put32(b, 78 + 20 + 6, uint32_t(b.size() + 1)); });
  // 90 lies between the start of the list at 78 and the first permitted data offset, 110.
  mutate("offset inside the entry list", [](auto& b) { put32(b, 78 + 6, 90); });
  // Fills the whole 32-byte name field, so reading up to a zero byte would run on into the
  // attributes.
  mutate("name without terminator", [](auto& b) { std::memset(b.data(), 'N', 32); });
  // The list needs bytes 78 to 107, so the cut falls inside the third entry.
  mutate("list cut short", [](auto& b) { b.resize(100); });
  mutate("header cut short", [](auto& b) { b.resize(60); });
  {
    // A database without entries, with a valid name, type and creator. Cut to 79 bytes, it lacks
    // only the second byte of the gap.
    std::vector<uint8_t> b(80, 0);
    std::memcpy(b.data(), "Bad", 3);
    b[33] = 9;
    std::memcpy(b.data() + 60, "QRES", 4);
    std::memcpy(b.data() + 64, "VTLO", 4);
    b.resize(79);
    cases.push_back({"truncated gap", b});
  }
  cases.push_back({"empty file", {}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(save + "/Bad.pdb", c.bytes);
    for (bool lazy : {false, true}) {
      CKRResourceDatabaseWin32 db;
      EXPECT_EQ(db.openPath(save + "/Bad.pdb", lazy), -1);
      EXPECT_FALSE(db.isOpen());
      // The code may differ from case to case, depending on whether the search or the reading
      // rejects the file, so only success is ruled out.
      KRStatus viaSearch = db.open(u"Bad", kCreator, kQRES, lazy, true);
      EXPECT_NE(viaSearch, 0);
      CKRRecordDatabaseWin32 rec;
      EXPECT_NE(rec.openPath(save + "/Bad.pdb", lazy), 0);
    }
    // The file is left as it was.
    EXPECT_EQ(readBytes(save + "/Bad.pdb"), c.bytes);
  }
}

TEST(KRDatabaseDamage, FileShrunkUnderALazyDatabase) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::vector<uint8_t> image = sampleImage();
  writeBytes(save + "/Sample.pdb", image);
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, true, false), 0);
  // The qPLN data covers 113 to 412, so the cut at 150 leaves the header, the list and the first
  // resource whole and only shortens this one.
  image.resize(150);
  writeBytes(save + "/Sample.pdb", image);
  EXPECT_EQ(db.getResource(KRFourCC("qPLN"), 7), nullptr);
  // Answers -1 and not kKRErrNotFound: the entry is known, but its data cannot be read.
  EXPECT_EQ(db.loadResource(KRFourCC("qPLN"), 7), -1);
  EXPECT_EQ(db.loadAll(), -1);
  std::filesystem::remove(save + "/Sample.pdb");
  EXPECT_EQ(db.loadAll(), 0);  // no file: nothing read
}

TEST(KRDatabaseDamage, LastEntryRunsToTheEndOfTheFile) {
  TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::vector<uint8_t> image = sampleImage();
  image.push_back(0xAB);
  image.push_back(0xCD);
  writeBytes(save + "/Sample.pdb", image);
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.open(u"Sample", kCreator, kQRES, false, false), 0);
  // The list stores offsets and no sizes. A size is the next offset minus the entry's own, and for
  // the last entry the file length stands in: 415 - 413 = 2.
  EXPECT_EQ(db.getResourceSize(KRFourCC("tSTR"), 2), 2u);
  EXPECT_EQ(db.getResource(KRFourCC("tSTR"), 2)[1], 0xCD);
}

// --- Files from outside ---

namespace {
std::string palm(const char* name) { return testDataPath(std::string("palm/") + name); }
}  // namespace

TEST(KRDatabaseOutside, HelloResourceDatabase) {
  SKIP_WITHOUT_TESTDATA("palm/hello-v1.prc");
  for (bool lazy : {false, true}) {
    CKRResourceDatabaseWin32 db;
    ASSERT_EQ(db.openPath(palm("hello-v1.prc"), lazy), 0);
    EXPECT_EQ(db.name(), u"Hello, World");
    EXPECT_EQ(db.header().type, KRFourCC("appl"));
    EXPECT_EQ(db.header().creator, KRFourCC("WRLD"));
    ASSERT_EQ(db.resourceCount(), 5u);
    struct Want {
      const char* type;
      uint16_t id;
      uint32_t size;
    } want[] = {{"code", 0, 24}, {"code", 1, 648}, {"data", 0, 43}, {"pref", 0, 10}, {"rloc", 0, 4}};
    // resourceAt must give the entries in file order, which the table above relies on.
    for (uint32_t i = 0; i < 5; ++i) {
      uint32_t type, size;
      uint16_t id;
      ASSERT_TRUE(db.resourceAt(i, type, id, size));
      char t[5];
      // The big-endian bytes of a type are its four letters in reading order; the fifth char ends
      // the string.
      be::put32(reinterpret_cast<uint8_t*>(t), type);
      t[4] = 0;
      EXPECT_STREQ(t, want[i].type);
      EXPECT_EQ(id, want[i].id);
      EXPECT_EQ(size, want[i].size);
    }
    std::vector<uint8_t> raw = readBytes(palm("hello-v1.prc"));
    const uint8_t* pref = db.getResource(KRFourCC("pref"), 0);
    ASSERT_NE(pref, nullptr);
    // The position follows from the entries before it: 78 + 5 * 10 + 2 = 130, and 130 + 24 + 648 +
    // 43 = 845.
    EXPECT_EQ(std::memcmp(pref, raw.data() + 845, 10), 0);
    EXPECT_FALSE(db.isChanged());
  }
}

TEST(KRDatabaseOutside, RecordDatabasesReadEachRecordAtItsOwnOffset) {
  SKIP_WITHOUT_TESTDATA("palm");
  // Both files keep an application-info block between the gap and the first
  // record, so the records do not follow the gap.
  struct File {
    const char* name;
    uint32_t count;
    uint32_t firstOffset;
    uint32_t firstSize;
  } files[] = {{"ToDoDB.pdb", 10, 442, 45}, {"tWmanual.pdb", 40, 864, 16}};
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> raw = readBytes(palm(f.name));
    for (bool lazy : {false, true}) {
      CKRRecordDatabaseWin32 db;
      ASSERT_EQ(db.openPath(palm(f.name), lazy), 0);
      ASSERT_EQ(db.getRecordCount(), f.count);
      EXPECT_EQ(db.getRecordSize(0), f.firstSize);
      ASSERT_NE(db.getRecord(0), nullptr);
      EXPECT_EQ(std::memcmp(db.getRecord(0), raw.data() + f.firstOffset, f.firstSize), 0);
      uint32_t total = 0;
      for (uint32_t i = 0; i < db.getRecordCount(); ++i) total += db.getRecordSize(i);
      // The sizes are differences between neighbouring offsets, so they must add up to the span
      // from the first record to the end of the file, with nothing lost or counted twice.
      EXPECT_EQ(total, raw.size() - f.firstOffset);
    }
  }
}

// --- Field access ---

TEST(KRCoreDatabase, BigEndianFieldAccess) {
  CKRCoreDatabaseWin32 core;
  // The three fields fill bytes 0 to 1, 2 to 5 and 6 to 13 without overlapping. The 8-byte one
  // starts at 6, so access may not assume alignment.
  uint8_t buf[16] = {};
  core.putU16(buf, 0, 0x1234);
  core.putU32(buf, 2, 0x89ABCDEF);
  core.putU64(buf, 6, 0x0102030405060708ull);
  EXPECT_EQ(buf[0], 0x12);
  EXPECT_EQ(buf[2], 0x89);
  EXPECT_EQ(buf[6], 0x01);
  EXPECT_EQ(buf[13], 0x08);
  EXPECT_EQ(core.getU16(buf, 0), 0x1234);
  EXPECT_EQ(core.getU32(buf, 2), 0x89ABCDEFu);
  EXPECT_EQ(core.getU64(buf, 6), 0x0102030405060708ull);
  char16_t wide[3] = {u'A', 0x20AC, u'C'};
  // One byte is kept per character, so the high half is lost: 0x20AC is stored as 0xAC and comes
  // back as 0x00AC. Only characters up to 0xFF survive the round trip.
  core.copyWideToBytesIn(buf, wide, 0, 3);
  EXPECT_EQ(buf[1], 0xAC);  // the low byte
  char16_t back[3];
  core.copyBytesToWide(back, buf, 0, 3);
  EXPECT_EQ(back[1], 0xAC);
}

TEST(KRCoreDatabase, NewObjects) {
  // The caller owns what these functions return, and unique_ptr releases it with delete, so they
  // must hand out single objects made with new.
  std::unique_ptr<CKRResourceDatabaseWin32> r(KRNewResourceDatabase());
  std::unique_ptr<CKRRecordDatabaseWin32> d(KRNewRecordDatabase());
  ASSERT_TRUE(r && d);
  EXPECT_FALSE(r->isOpen());
  EXPECT_EQ(r->close(), -1);
  EXPECT_EQ(d->close(), -1);
  EXPECT_EQ(d->save(), -1);
}

TEST(KRDatabaseSearch, NameLongerThanTheHeaderFieldIsFoundAndOpensAgain) {
  TestFolders folders;
  folders.use("SaveDir");
  // 47 characters. The header field has 32 bytes including the terminator, so only the first 31
  // are stored, while the file name keeps them all.
  std::u16string longName = u"A database name well past thirty-one characters";
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.create(longName, kCreator, kQRES), 0);
  std::u16string found;
  ASSERT_EQ(db.core().findDatabase(kCreator, kQRES, true, found), 0);
  EXPECT_EQ(found, longName);
  // Opens without the any-name flag, so the comparison has to accept a stored name that is the
  // requested one cut to 31 characters.
  ASSERT_EQ(db.open(found, kCreator, kQRES, false, false), 0);
  EXPECT_EQ(db.name(), longName.substr(0, 31));
}

// Naming a data file: where a name is looked for, the file found, and what
// is wrong with a file that does not read whole, for every cut and for
// foreign and unreadable files.
TEST(KRDatabaseLookup, NamesTheFoldersTheFileAndItsDamage) {
  TestFolders folders;
  const std::string save = folders.use("SaveDir");
  const std::string install = folders.use("InstallDir");
  const std::string numbered = folders.use("SaveDir4");
  {
    const KRDatabaseLookup missing = KRLookUpDatabaseFile(u"Game-Data");
    EXPECT_EQ(missing.path, "");
    // Only folders that are set appear, in search order, with SaveDir4 standing for the numbered
    // ones. The current folder comes last and has no setting name.
    const std::vector<std::pair<std::string, std::string>> searched = {
        {"SaveDir", save}, {"InstallDir", install}, {"SaveDir4", numbered}, {"", folders.cwd()}};
    EXPECT_EQ(missing.folders, searched);
  }
  const std::vector<uint8_t> whole =
      resourceImage("Game-Data", kQRES, kCreator, {{kQRES, 1, pattern(40, 1)}, {kQRES, 2, pattern(30, 2)}});
  writeBytes(install + "/Game-Data.pdb", whole);
  EXPECT_EQ(KRLookUpDatabaseFile(u"Game-Data").path, install + "/Game-Data.pdb");
  EXPECT_EQ(KRDatabaseFileDamage(install + "/Game-Data.pdb", kCreator), "");
  // An intact file with another creator gets its own message, separate from the ones for damage.
  EXPECT_EQ(KRDatabaseFileDamage(install + "/Game-Data.pdb", KRFourCC("KRZP")), "not a data file of this game");

  // Every cut: none crashes; one short of the entry list and the first
  // entry's data is damage (a cut in the last entry's data leaves a file
  // that reads, shorter: the entries' sizes come from their offsets).
  const std::string cut = install + "/Cut.pdb";
  // 78 + 2 * 10 + 2 = 100, so the first resource covers 100 to 139 and the second 140 to 169.
  const size_t firstData = krdb::firstDataOffset(true, 2);
  for (size_t n = 0; n < whole.size(); ++n) {
    writeBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    const std::string damage = KRDatabaseFileDamage(cut, kCreator);
    // Below 78 bytes the exact message is fixed. From 78 to 139 some damage must be reported. From
    // 140 on the second resource just gets shorter, down to size 0 at 140, so nothing is demanded
    // there.
    if (n < krdb::kHeaderSize) EXPECT_EQ(damage, "too short for a data file") << n;
    else if (n < firstData + 40) EXPECT_FALSE(damage.empty()) << n;
  }
  // Entries pointing past the end, and a file that cannot be read.
  std::vector<uint8_t> pastTheEnd = whole;
  // Bytes 84 to 87 are the offset field of the first entry: the list starts at 78 and the field 6
  // bytes into the entry.
  std::fill(pastTheEnd.begin() + 84, pastTheEnd.begin() + 88, uint8_t(0x7F));
  writeBytes(cut, pastTheEnd);
  EXPECT_EQ(KRDatabaseFileDamage(cut, kCreator), "cut short or damaged: its entries do not fit the file");
  // Root may read the file whatever its mode bits say, so the check would fail there.
  if (::geteuid() != 0) {
    ::chmod(cut.c_str(), 0);
    EXPECT_EQ(KRDatabaseFileDamage(cut, kCreator), std::strerror(EACCES));
  }
  // For a file that cannot be opened the system's own error text is passed on, so a missing file
  // reads differently from a damaged one.
  EXPECT_EQ(KRDatabaseFileDamage(install + "/None.pdb", kCreator), std::strerror(ENOENT));
}
