/*
 * Checks that escaping turns a database name into text that can serve as a single file name, and
 * that unescaping gives back exactly the name that went in. One test sends awkward names through
 * both directions, one feeds malformed text to the unescaping side, and the last carries an
 * escaped name with parent-folder steps through creating and reopening a database in a temporary
 * folder.
 */
#include "platform/storage/kr_db_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/host.h"
#include "kr_db_test_folders.h"
#include "platform/storage/kr_database.h"
#include "platform/shell/kr_text.h"

namespace {

// What the escaped form must never be or hold.
void expectSafe(const std::u16string& e) {
  // An empty name may stay empty, so the leading dot is looked for only when there is a first
  // character.
  EXPECT_FALSE(e.empty() ? false : e[0] == u'.');
  EXPECT_NE(e, u"..");
  for (char16_t c : e) {
    EXPECT_GE(c, 0x20);
    EXPECT_LT(c, 0x7F);
    EXPECT_NE(c, u'/');
    EXPECT_NE(c, u'\\');
    EXPECT_NE(c, u'.');
  }
}

}  // namespace

TEST(KRDatabaseName, EscapingIsSafeAndReadsBackTheSameName) {
  // The explicit length 6 keeps the embedded null; without it the string would end after "nul".
  const std::u16string names[] = {
      u"Ruvanto",      u"../../etc/passwd", u".hidden",   u"..",          u"a/b\\c",
      u"Mr. Smith",    u"100% sure",        u"%0041",     u"Zoë Ça",      u"\u20AC uro",      u"%0041",
      u"tab\there",    u"line\nbreak",      u"   ",       u"\U0001F600",  std::u16string(u"nul\0in", 6),
      u"CON",          u"a:b*c?d\"e<f>g|h", u"plain-name_(1)", u"",
  };
  for (const std::u16string& n : names) {
    SCOPED_TRACE(host::toUtf8(n));
    std::u16string e = KREscapeDatabaseName(n);
    expectSafe(e);
    // This starting text matches none of the names, so a call that returned true without writing
    // its result would fail the comparison below, even for the empty name.
    std::u16string back = u"unchanged";
    ASSERT_TRUE(KRUnescapeDatabaseName(e, back));
    EXPECT_EQ(back, n);
    // The 8-bit name field keeps it unchanged.
    EXPECT_EQ(KRWidenText(KRNarrowText(e)), e);
  }
  EXPECT_EQ(KREscapeDatabaseName(u"Ann"), u"Ann");
  EXPECT_EQ(KREscapeDatabaseName(u"../x"), u"%2E%2E%2Fx");
  // Different names never share an escaped form.
  EXPECT_NE(KREscapeDatabaseName(u"a.b"), KREscapeDatabaseName(u"a%2Eb"));
}

TEST(KRDatabaseName, MalformedEscapesAreRefused) {
  std::u16string out = u"kept";
  // "%41" is refused although its digits are valid: "A" is written unescaped, so accepting it
  // would give one name two spellings.
  for (const char16_t* bad : {u"%", u"%1", u"%zz", u"%41", u"%u0041", u"%u00E9", u"%u12", u"a/b", u"x.y", u"%e9"}) {
    EXPECT_FALSE(KRUnescapeDatabaseName(bad, out)) << host::toUtf8(bad);
    // One string serves all rounds, so a refused call that wrote to it would show here.
    EXPECT_EQ(out, u"kept");
  }
}

TEST(KRDatabaseName, EscapedNameStaysInItsFolder) {
  kr_test::TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::u16string name = KREscapeDatabaseName(u"../../escape");
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.create(name, KRFourCC("VTLO"), KRFourCC("USER")), 0);
  int inFolder = 0;
  for (auto& e : std::filesystem::directory_iterator(save)) {
    (void)e;
    ++inFolder;
  }
  EXPECT_EQ(inFolder, 1);
  EXPECT_FALSE(std::filesystem::exists(folders.root() + "/escape.pdb"));
  ASSERT_EQ(db.open(name, KRFourCC("VTLO"), KRFourCC("USER"), false, false), 0);
  std::u16string back;
  ASSERT_TRUE(KRUnescapeDatabaseName(db.name(), back));
  EXPECT_EQ(back, u"../../escape");
}
