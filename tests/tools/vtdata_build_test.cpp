// The data tool's string-set, remap and graphics-mode writers and its build
// command, read back through the program's resource manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/kr_database.h"
#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/shell/kr_text.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_resources.h"

namespace {

// Writes resource files with the data tool, from TOML text or directly from resource items, and
// asks the program's resource manager for the strings, remaps and graphics modes in them. A test
// takes a folder as InstallDir or SaveDir, builds into it and calls addSourceDatabases, which must
// come before the lookups. The manager is shared by the whole process, so the fixture clears it
// around each test. The tests of refused sources look at the build's status and message instead,
// and most also check that no output file is left.
constexpr uint32_t kPLN = KRFourCC("qPLN");
const uint32_t kCreator = KRFourCC("KRZP");
const uint32_t kQRES = KRFourCC("QRES");

// A null resource and a null text both become an empty string, so a caller cannot tell a missing
// text from an empty one. The result is a copy and does not depend on the resource.
std::u16string text(KRResource* r) {
  const char16_t* t = r ? KRGetResourceText(r) : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

// The text is copied before the resource is freed. An unknown id gives an empty string.
std::u16string managerString(uint16_t id) {
  KRResource* r = KRGetResourceManager().getString(id);
  std::u16string t = text(r);
  KRFreeResource(r);
  return t;
}

class DataTool : public ::testing::Test {
 protected:
  void SetUp() override { KRGetResourceManager().clear(); }
  // This runs before folders_ is destroyed, so the manager is cleared while the folders' object
  // still exists.
  void TearDown() override { KRGetResourceManager().clear(); }

  // The stream closes at the end of its statement, so the file is complete when the path is
  // returned. A second call with the same folder and name replaces the first file.
  std::string writeSource(const std::string& dir, const std::string& body, const std::string& name = "source.toml") {
    std::string path = dir + "/" + name;
    std::ofstream(path) << body;
    return path;
  }
  kr_test::TestFolders folders_;
};

TEST_F(DataTool, StringSetsFollowTheBlockRule) {
  std::vector<vtdata::StringSetSource> sets(2);
  sets[0].language = 1033;
  // The ids are 0, 7, 14 and so on up to 273. As 7 % 3 is 1, successive texts fall into the three
  // blocks in turn, and each block gets a share.
  for (uint16_t id = 0; id < 40; ++id) sets[0].texts[uint16_t(id * 7)] = u"text " + KRWidenText(std::to_string(id));
  sets[1].language = 1031;
  sets[1].mode = 69;
  sets[1].texts[14] = u"Gr\u00FC\u00DFe";
  std::vector<vtdata::ResourceItem> items;
  std::string error;
  ASSERT_EQ(vtdata::buildStringSets(sets, 3, 500, items, error), 0) << error;
  // One header, then three blocks for each of the two sets, which makes seven items.
  ASSERT_EQ(items.size(), 1u + 2 * 3);
  KRStringSetHeader h;
  ASSERT_EQ(KRParseStringSetHeader(items[0].data.data(), uint32_t(items[0].data.size()), h), 0);
  EXPECT_EQ(h.blockCount, 3);
  ASSERT_EQ(h.sets.size(), 2u);
  EXPECT_EQ(h.sets[0].firstBlock, 500);
  // The second set's blocks follow the first set's directly: 500 + 3 = 503.
  EXPECT_EQ(h.sets[1].firstBlock, 503);
  EXPECT_EQ(h.sets[1].mode, 69);
  for (size_t b = 1; b < items.size(); ++b) {
    const std::vector<uint8_t>& d = items[b].data;
    // Blocks 500 to 502 belong to the first set and those from 503 on to the second. The block
    // rule needs the first block of the right set.
    uint16_t setFirst = items[b].id < 503 ? 500 : 503;
    uint16_t previous = 0;
    for (uint32_t e = 0; e < d[0]; ++e) {
      // A block starts with a count byte, followed by entries of six bytes that each begin with a
      // big-endian id. The entry at e = 2 is therefore at byte 13.
      uint16_t id = be::u16(&d[1 + 6 * e]);
      EXPECT_EQ(krres::blockFor(setFirst, 3, id), items[b].id);  // the block rule
      // The first entry has nothing before it. Id 0 is in the first block and would fail a strict
      // comparison with the starting value 0.
      if (e) {
        EXPECT_GT(id, previous);  // sorted
      }
      previous = id;
      const uint8_t* t;
      uint16_t len;
      EXPECT_EQ(KRFindStringInBlock(d.data(), uint32_t(d.size()), id, t, len), 0);
    }
  }
  const uint8_t* t;
  uint16_t len;
  // Item 1 is block 500, so item 6 is block 505, the one that 14 % 3 = 2 selects in the second
  // set.
  ASSERT_EQ(KRFindStringInBlock(items[6].data.data(), uint32_t(items[6].data.size()), 14, t, len), 0);  // 503 + 14 % 3
  // The literal is split before the last letter, since "e" would otherwise be read as another hex
  // digit of the escape.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t), len), "Gr\xFC\xDF" "e");

  // Too many texts for one block: with no count given, enough are taken.
  std::vector<vtdata::StringSetSource> big(1);
  // The count of a block is one byte, so a block can hold at most 255 texts. Two blocks would get
  // 300 each, which is too many, and three get 200 each.
  for (uint16_t id = 0; id < 600; ++id) big[0].texts[id] = u"x";
  ASSERT_EQ(vtdata::buildStringSets(big, 0, 10, items, error), 0);
  ASSERT_EQ(KRParseStringSetHeader(items[0].data.data(), uint32_t(items[0].data.size()), h), 0);
  EXPECT_EQ(h.blockCount, 3);
  // A count given by the caller is not raised when the texts do not fit; the call fails instead.
  EXPECT_EQ(vtdata::buildStringSets(big, 2, 10, items, error), -1);
  // Three blocks from 0xFFFD would reach 0xFFFF, and that is refused.
  EXPECT_EQ(vtdata::buildStringSets(big, 3, 0xFFFD, items, error), -1);  // block ids run out
  big[0].texts[7] = u"\u4E2D";  // not in Windows-1252
  EXPECT_EQ(vtdata::buildStringSets(big, 0, 10, items, error), -1);
  EXPECT_NE(error.find("Windows-1252"), std::string::npos);
}

TEST_F(DataTool, BuiltFileGivesItsStringsRemapsAndModes) {
  std::string install = folders_.use("InstallDir");
  std::string src = writeSource(folders_.root(), R"(
name = "Test-Strings"
creator = "KRZP"
graphics_modes = [68, 69]
[ids]
hello = 100
both = 101
[strings]
first_block = 200
blocks = 2
[[strings.set]]
language = 1033
[strings.set.texts]
hello = "Hello"
"102" = "By number"
[[strings.set]]
language = 1036
mode = 69
[strings.set.texts]
hello = "Bonjour"
[texts]
both = "Caf\u00e9 text"
[[remap]]
mode = 69
type = "qPLN"
id = 10
new_id = 11
)");
  std::string error;
  // The output file has to be called after the source's name, or the build refuses it.
  ASSERT_EQ(vtdata::buildDataFile(src, install + "/Test-Strings.pdb", error), 0) << error;

  CKRResourceManager& m = KRGetResourceManager();
  // This source answers for strings that the built file does not hold, such as 4006 below.
  m.addSource(new CKRResourceSourceEXE);
  ASSERT_EQ(m.addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(managerString(100), u"Hello");
  EXPECT_EQ(managerString(102), u"By number");
  EXPECT_EQ(managerString(101), u"Caf\u00E9 text");  // a "qSTR" in the file
  // Only the start of the text is compared. On an empty string substr(0, 6) gives an empty string,
  // so a missing text fails the check without an exception.
  EXPECT_EQ(managerString(4006).substr(0, 6), u"ERROR|");  // the program's own table
  EXPECT_EQ(m.hasGraphicsMode(69), 1);
  EXPECT_EQ(m.hasGraphicsMode(70), 0);
  // The remap belongs to mode 69, which is not yet set, so there is no answer, shown by 0xFFFF.
  // The same question gives 11 once the mode is set below.
  EXPECT_EQ(m.findRemappedId(kPLN, 10), 0xFFFF);
  // Mode and language are set together, and both match the second set, so string 100 changes from
  // English to French.
  ASSERT_EQ(m.setGraphicsModeAndLanguage(69, 1036), 0);
  EXPECT_EQ(managerString(100), u"Bonjour");
  EXPECT_EQ(managerString(102), u"");  // the French set lacks it; no text or table entry either
  EXPECT_EQ(m.findRemappedId(kPLN, 10), 11);
}

TEST_F(DataTool, FileFoundLaterAnswers) {
  std::string save = folders_.use("SaveDir");
  std::string install = folders_.use("InstallDir");
  auto build = [&](const std::string& dir, const std::string& name, const std::string& hello) {
    // Both files hold string 100, which shows whose text wins. Each also has one string of its
    // own, 101 in SaveDir and 102 in InstallDir, which shows that both files were read.
    std::string src = writeSource(dir, "name = \"" + name + "\"\ncreator = \"KRZP\"\n[texts]\n\"100\" = \"" + hello +
                                           "\"\n\"" + (dir == save ? "101" : "102") + "\" = \"only\"\n");
    std::string error;
    // A fatal failure here leaves only the lambda, so the test itself goes on and the lookups
    // below fail as well.
    ASSERT_EQ(vtdata::buildDataFile(src, dir + "/" + name + ".pdb", error), 0) << error;
  };
  build(save, "First", "from SaveDir");
  build(install, "Second", "from InstallDir");
  // One call takes in both folders. The InstallDir file wins string 100, so it is the one found
  // later.
  ASSERT_EQ(KRGetResourceManager().addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(managerString(100), u"from InstallDir");
  EXPECT_EQ(managerString(101), u"only");
  EXPECT_EQ(managerString(102), u"only");
}

TEST_F(DataTool, DamagedDataFilesNeverCrash) {
  std::string install = folders_.use("InstallDir");
  vtdata::ResourceItem header{krres::kTypeStringHeader, 0, {0, 0, 0, 0, 1, 4, 9, 0, 0, 100}};  // zero blocks
  // By the layout read in the string-set test, the first byte claims 50 entries, while the six
  // bytes after it have room for one.
  vtdata::ResourceItem block{krres::kTypeStringBlock, 100, {50, 0, 1, 0, 7, 0, 1}};
  std::string error;
  ASSERT_EQ(vtdata::writeResourceDatabase(install + "/Bad.pdb", u"Bad", kQRES, kCreator, {header, block}, error), 0);
  CKRResourceManager& m = KRGetResourceManager();
  // The damaged strings do not make the loading fail. They show only in the lookup, which finds
  // nothing, whereas the damaged remap list below fails the loading itself.
  ASSERT_EQ(m.addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(m.getString(1), nullptr);

  // A remap count past its resource: a failure, and no remapping.
  m.clear();
  std::vector<uint8_t> ril = vtdata::buildRemapList({{0, kPLN, 0, 10, 11}});
  // The list is built correctly with one entry, and then the big-endian count at byte 2 is
  // overwritten to claim nine.
  be::put16(&ril[2], 9);
  ASSERT_EQ(vtdata::writeResourceDatabase(install + "/Bad.pdb", u"Bad", kQRES, kCreator,
                                          {{krres::kTypeRemapList, 1, ril}}, error), 0);
  EXPECT_LT(m.addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(m.findRemappedId(kPLN, 10), 0xFFFF);

  // A file whose stored name differs from its file name never answers.
  m.clear();
  ASSERT_EQ(vtdata::writeResourceDatabase(install + "/Bad.pdb", u"Other", kQRES, kCreator,
                                          {{kPLN, 3, {1, 2, 3}}}, error), 0);
  // A wrong stored name is not a failure of the loading: the call gives 0 and the file's resources
  // are just not found.
  EXPECT_EQ(m.addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(m.getResource(kPLN, 3), nullptr);
}

TEST_F(DataTool, BuildRefusesBadSources) {
  // Each case has one mistake and an output name that fits its source, except where the name
  // itself is the mistake. X in Y.pdb is refused because the manager would not answer from such a
  // file. The id 70000 is above 65535, the largest that a 16-bit id can hold.
  struct Case {
    const char* what;
    std::string body;
    std::string out;
  } cases[] = {
      {"not TOML", "name = \n", "X.pdb"},
      {"no name", "creator = \"KRZP\"\n", "X.pdb"},
      {"bad creator", "name = \"X\"\ncreator = \"KRZ\"\n", "X.pdb"},
      {"file named otherwise", "name = \"X\"\ncreator = \"KRZP\"\n", "Y.pdb"},
      {"name too long", "name = \"" + std::string(32, 'n') + "\"\ncreator = \"KRZP\"\n", std::string(32, 'n') + ".pdb"},
      {"unknown id", "name = \"X\"\ncreator = \"KRZP\"\n[texts]\nnope = \"a\"\n", "X.pdb"},
      {"id out of range", "name = \"X\"\ncreator = \"KRZP\"\n[ids]\na = 70000\n", "X.pdb"},
      {"text outside the code page", "name = \"X\"\ncreator = \"KRZP\"\n[texts]\n\"1\" = \"\u4e2d\"\n", "X.pdb"},
      {"set without language", "name = \"X\"\ncreator = \"KRZP\"\n[strings]\nfirst_block = 1\n[[strings.set]]\nmode = 0\n",
       "X.pdb"},
      {"strings without sets", "name = \"X\"\ncreator = \"KRZP\"\n[strings]\nfirst_block = 1\n", "X.pdb"},
      {"bad graphics mode", "name = \"X\"\ncreator = \"KRZP\"\ngraphics_modes = [\"a\"]\n", "X.pdb"},
      {"bad remap type", "name = \"X\"\ncreator = \"KRZP\"\n[[remap]]\ntype = \"ab\"\nid = 1\nnew_id = 2\n", "X.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string src = writeSource(folders_.root(), c.body);
    std::string out = folders_.root() + "/" + c.out;
    std::string error;
    EXPECT_EQ(vtdata::buildDataFile(src, out, error), -1);
    EXPECT_FALSE(error.empty());
    // A refused build must leave nothing behind. Most cases share X.pdb, so a file left by one
    // would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  std::string error;
  // A source that does not exist gives the same status as a bad one.
  EXPECT_EQ(vtdata::buildDataFile(folders_.root() + "/missing.toml", folders_.root() + "/X.pdb", error), -1);
}

// Every character of a text must have a glyph in the fonts: a mark the
// code page has but the fonts lack is refused, naming the string and the
// mark; the fonts' letters, marks, spaces and line breaks pass.
TEST_F(DataTool, BuildRefusesATextTheFontsCannotDraw) {
  // The head stops after "help = ", so a case's text, with its own quotes, completes the last
  // line. The error must name both the number 40 and the word "help".
  const std::string head =
      "name = \"X\"\ncreator = \"KRZP\"\n[ids]\nhelp = 40\n[strings]\nfirst_block = 1\n[[strings.set]]\n"
      "language = 1033\n[strings.set.texts]\nhelp = ";
  struct Case {
    const char* text;
    const char* refused;  // the character named, or null when it builds
  } cases[] = {
      {"\"ten stops; see\"", ";"},
      {"\"50% off\"", "%"},
      {"\"a_b\"", "_"},
      {"\"<b>\"", "<"},
      {"\"caf\u00e9 \u00a3 & \u00bfqu\u00e9? \\\"#1\\\"\\nnext line\"", nullptr},
      {"\"ABC xyz 0-9 !$'-,.?:/+()={}@\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string src = writeSource(folders_.root(), head + c.text + "\n");
    const std::string out = folders_.root() + "/X.pdb";
    // A case that builds leaves X.pdb behind, which would spoil the check for a missing file in a
    // refused case after it. Removing it first makes the order of the cases unimportant.
    std::filesystem::remove(out);
    std::string error;
    const KRStatus st = vtdata::buildDataFile(src, out, error);
    if (!c.refused) {
      EXPECT_EQ(st, 0) << error;
      continue;
    }
    EXPECT_EQ(st, -1);
    EXPECT_NE(error.find("string 40 ('help')"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("'") + c.refused + "', which the fonts cannot draw"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(DataTool, TheDataSetsFirstFileGivesTheProgramsTexts) {
  // Unlike the other tests, this one builds nothing itself but reads the data set from the build
  // folder, so the data must have been built first.
  std::string dir = std::string(VANTELO_BUILD_DIR) + "/data";
  ASSERT_TRUE(std::filesystem::exists(dir + "/Vantelo-Strings.pdb"));
  ::setenv("VANTELO_InstallDir", dir.c_str(), 1);
  CKRResourceManager& m = KRGetResourceManager();
  m.addSource(new CKRResourceSourceEXE);
  ASSERT_EQ(m.addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(managerString(2235), u"Sorry");
  EXPECT_EQ(managerString(1012), u"OK");
  // Here the wording is left free, and only a missing or empty text fails.
  for (uint16_t id : {800, 801, 802, 2236, 2237, 2238, 2239, 2240}) EXPECT_FALSE(managerString(id).empty()) << id;
  // The portrait modes whose screens the data set covers, and only those.
  for (int16_t mode : {68, 74, 90}) EXPECT_EQ(KRIsGraphicsModeAvailable(mode), 1) << mode;
  for (int16_t mode : {67, 69, 70, 75, 91}) EXPECT_EQ(KRIsGraphicsModeAvailable(mode), 0) << mode;
  // No set has language 1031, yet the call succeeds. Falling back works for a whole missing
  // language, not for a single string that the chosen set lacks, as the test with the French set
  // shows.
  ASSERT_EQ(m.setGraphicsModeAndLanguage(90, 1031), 0);  // other languages fall back to English
  EXPECT_EQ(managerString(2235), u"Sorry");
}

}  // namespace

TEST_F(DataTool, IncludedFilesJoinTheirSource) {
  std::string install = folders_.use("InstallDir");
  const std::string dir = folders_.root();
  // The included file declares the id "bye" itself and opens a set of the same language as the
  // main source, so both the ids and the sets have to be joined.
  writeSource(dir, "[ids]\nbye = 101\n[[strings.set]]\nlanguage = 1033\n[strings.set.texts]\nbye = \"Bye\"\n",
              "part.toml");
  std::string src = writeSource(dir, R"(
name = "Test-Parts"
creator = "KRZP"
include = ["part.toml"]
[ids]
hello = 100
[strings]
first_block = 200
[[strings.set]]
language = 1033
[strings.set.texts]
hello = "Hello"
)");
  std::string error;
  ASSERT_EQ(vtdata::buildDataFile(src, install + "/Test-Parts.pdb", error), 0) << error;
  ASSERT_EQ(KRGetResourceManager().addSourceDatabases(kCreator, kQRES), 0);
  EXPECT_EQ(managerString(100), u"Hello");
  EXPECT_EQ(managerString(101), u"Bye");  // one English set of both files

  struct Case {
    const char* name;
    const char* part;     // the included file
    const char* include;  // the include line
    const char* message;  // in the error
  } cases[] = {
      {"a key given twice", "[ids]\nhello = 7\n", "include = [\"part.toml\"]", "'ids.hello' is given twice"},
      {"a text given twice", "[[strings.set]]\nlanguage = 1033\n[strings.set.texts]\nhello = \"Hi\"\n",
       "include = [\"part.toml\"]", "given twice in one set"},
      {"a nested include", "include = [\"x.toml\"]\n", "include = [\"part.toml\"]", "cannot include"},
      {"a path out of the folder", "", "include = [\"../part.toml\"]", "source's folder"},
      {"an absolute path", "", "include = [\"/etc/passwd\"]", "source's folder"},
      {"a missing file", "", "include = [\"none.toml\"]", "none.toml"},
      {"not a list", "", "include = \"part.toml\"", "list of file names"},
  };
  // The main source stays the same but for its include line, so a failure comes from that line or
  // from the included file.
  for (const Case& c : cases) {
    writeSource(dir, c.part, "part.toml");
    // The include line comes before the first table header, since in TOML a key after a header
    // belongs to that table.
    std::string s = writeSource(dir, std::string("name = \"Test-Parts\"\ncreator = \"KRZP\"\n") + c.include +
                                         "\n[ids]\nhello = 100\n[strings]\nfirst_block = 200\n[[strings.set]]\n"
                                         "language = 1033\n[strings.set.texts]\nhello = \"Hello\"\n");
    // The string is shared with the successful build above and with the other cases, so it is
    // emptied before each build.
    error.clear();
    EXPECT_NE(vtdata::buildDataFile(s, install + "/Test-Parts.pdb", error), 0) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}
