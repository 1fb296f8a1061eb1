/*
 * Runs the `vtdata list` command inside the test process and compares its exit status and printed
 * text with what each database should give. The helper list() captures both output streams around
 * vtdata::run and hands back a ListRun, on which the checks rest. The input comes from sample Palm
 * databases, from files the tool's own writers have just made, and from an image damaged in one
 * place at a time. Files made by the tests live in a TempDir that each test creates for itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/kr_database.h"
#include "tools/vtdata/vtdata.h"
#include "support/temp_dir.h"
#include "support/testdata.h"
#include "tools/vtdata/vtdata_pdb_writer.h"

namespace {

struct ListRun {
  int status;
  std::string out;
  std::string err;
};

// The pointers in argv point into the strings of args, so args must stay alive and unchanged until
// run returns.
ListRun list(const std::string& path) {
  std::vector<std::string> args = {"vtdata", "list", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = vtdata::run(int(argv.size()), argv.data());
  std::fflush(stdout);
  ListRun r;
  r.status = status;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

std::string palm(const char* name) { return testDataPath(std::string("palm/") + name); }

// A file that cannot be opened gives an empty vector, so comparing two results proves nothing
// unless the size is checked as well.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(VtdataList, OutsideFilesListAsTheyAre) {
  SKIP_WITHOUT_TESTDATA("palm");
  ListRun hello = list(palm("hello-v1.prc"));
  EXPECT_EQ(hello.status, 0) << hello.err;
  EXPECT_EQ(hello.out,
            "name=Hello, World type=appl creator=WRLD count=5\n"
            "code 0 24\n"
            "code 1 648\n"
            "data 0 43\n"
            "pref 0 10\n"
            "rloc 0 4\n");

  ListRun todo = list(palm("ToDoDB.pdb"));
  EXPECT_EQ(todo.status, 0) << todo.err;
  EXPECT_EQ(todo.out,
            "name=ToDoDB type=DATA creator=todo count=10\n"
            "record 0 45\n"
            "record 1 32\n"
            "record 2 31\n"
            "record 3 41\n"
            "record 4 32\n"
            "record 5 60\n"
            "record 6 104\n"
            "record 7 29\n"
            "record 8 30\n"
            "record 9 0\n");  // its offset is the end of the file

  ListRun manual = list(palm("tWmanual.pdb"));
  EXPECT_EQ(manual.status, 0) << manual.err;
  EXPECT_EQ(manual.out.substr(0, manual.out.find('\n')), "name=tWmanual type=TEXt creator=REAd count=40");
  // One heading line and one line for each of the 40 records make 41.
  EXPECT_EQ(std::count(manual.out.begin(), manual.out.end(), '\n'), 41);
}

TEST(VtdataList, WhatTheWriterWritesTheProgramReads) {
  TempDir dir;
  vtdata::ResourceDatabaseWriter w(u"Vantelo-Data", KRFourCC("QRES"), KRFourCC("VTLO"));
  ASSERT_EQ(w.add(KRFourCC("qSTB"), 100, {1, 2, 3}), 0);
  // 70000 is above 65535, so a size cut to 16 bits would show up as 4464 in the listing.
  ASSERT_EQ(w.add(KRFourCC("qBIG"), 1, std::vector<uint8_t>(70000, 0x11)), 0);
  // A type and id already added is refused and the first data stays: the listing below still gives
  // qSTB 100 three bytes.
  ASSERT_EQ(w.add(KRFourCC("qSTB"), 100, {9}), -1);
  ASSERT_EQ(w.write(dir.file("data.pdb")), 0);

  ListRun r = list(dir.file("data.pdb"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "name=Vantelo-Data type=QRES creator=VTLO count=2\nqSTB 100 3\nqBIG 1 70000\n");

  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(dir.file("data.pdb"), false), 0);
  EXPECT_EQ(db.header().attributes, 9);
  EXPECT_EQ(db.getResource(KRFourCC("qSTB"), 100)[2], 3);
  db.close();

  vtdata::RecordDatabaseWriter rw(u"Records", KRFourCC("DATA"), KRFourCC("VTLO"));
  ASSERT_EQ(rw.add({5, 6}, 0x40), 0);
  ASSERT_EQ(rw.add({}), 0);
  ASSERT_EQ(rw.write(dir.file("rec.pdb")), 0);
  r = list(dir.file("rec.pdb"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "name=Records type=DATA creator=VTLO count=2\nrecord 0 2\nrecord 1 0\n");
  CKRRecordDatabaseWin32 rec;
  ASSERT_EQ(rec.openPath(dir.file("rec.pdb"), false), 0);
  EXPECT_EQ(rec.getRecordAttributes(0), 0x40);

  // The writer and the program's create agree on an empty database.
  vtdata::ResourceDatabaseWriter empty(u"Empty", KRFourCC("QRES"), KRFourCC("VTLO"));
  ASSERT_EQ(empty.write(dir.file("w.pdb")), 0);
  // createPath takes the creator before the type, while the writer's constructor takes the type
  // before the creator.
  ASSERT_EQ(CKRResourceDatabaseWin32::createPath(dir.file("c.pdb"), u"Empty", KRFourCC("VTLO"), KRFourCC("QRES")), 0);
  EXPECT_EQ(readBytes(dir.file("w.pdb")), readBytes(dir.file("c.pdb")));
  EXPECT_EQ(readBytes(dir.file("w.pdb")).size(), 80u);
}

TEST(VtdataList, DamagedFilesGiveAClearErrorAndFail) {
  TempDir dir;
  vtdata::ResourceDatabaseWriter w(u"Bad", KRFourCC("QRES"), KRFourCC("VTLO"));
  w.add(KRFourCC("abcd"), 1, {1, 2, 3, 4});
  std::vector<uint8_t> good = w.image();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    auto b = good;
    // The count is the two bytes at 76. With 900 there, the entry table would run far past the end
    // of this small file.
    be::put16(b.data() + 76, 900);
    cases.push_back({"count", b});
  }
  {
    auto b = good;
    // The first entry starts at 78 and its data offset follows a four-byte type and a two-byte id,
    // hence the 6.
    be::put32(b.data() + 78 + 6, 5000);
    cases.push_back({"offset", b});
  }
  {
    auto b = good;
    // 40 bytes end inside the header, before the count at 76.
    b.resize(40);
    cases.push_back({"short", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // list opens the file.
    std::ofstream(dir.file("bad.pdb"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    ListRun r = list(dir.file("bad.pdb"));
    EXPECT_NE(r.status, 0);
    // The heading must not be printed before the damage is found.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("bad.pdb"), std::string::npos) << r.err;
  }
  ListRun missing = list(dir.file("missing.pdb"));
  EXPECT_NE(missing.status, 0);
  EXPECT_FALSE(missing.err.empty());
}
