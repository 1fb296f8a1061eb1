// The resource manager over in-memory sources and the program's own table:
// search order, remapping, graphics modes, texts and their fallbacks.
#include <gtest/gtest.h>

#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/shell/kr_language.h"
#include "platform/kr_resource_test_source.h"
#include "platform/shell/kr_startup.h"
#include "support/exe_strings.h"

using kr_test::MemorySource;

namespace {

// Fills in-memory sources, adds them to the one global resource manager and checks which source,
// id or text answers a request. The manager reads remap, graphics-mode and string-set lists when a
// source is added and again when mode or language is reselected, so the tests put these lists in
// before add(). Plain resources are looked up at the time of the request and may be put in later.
// What getResource or getString returns is given back with KRFreeResource.
constexpr uint32_t kPLN = KRFourCC("qPLN");

class ResourceManager : public ::testing::Test {
 protected:
  // The manager is global to the test process. It is emptied before a test because another suite
  // may have left sources in it, and afterwards so that these sources do not answer elsewhere.
  void SetUp() override { m().clear(); }
  void TearDown() override { m().clear(); }
  static CKRResourceManager& m() { return KRGetResourceManager(); }
  // Gives the pointer back so that a test can go on filling the source or read its counters. The
  // check is an EXPECT because gtest's ASSERT macros work only in functions returning void.
  MemorySource* add(MemorySource* s) {
    EXPECT_EQ(m().addSource(s), 0);
    return s;
  }
  // A null resource gives an empty vector, so a missing resource shows as a failed comparison. An
  // empty resource looks the same.
  static std::vector<uint8_t> bytes(KRResource* r) {
    return r ? std::vector<uint8_t>(r->data, r->data + r->size) : std::vector<uint8_t>();
  }
};

TEST_F(ResourceManager, NewestSourceAnswersFirst) {
  MemorySource* older = add(new MemorySource);
  MemorySource* newer = add(new MemorySource);
  older->put(kPLN, 5, {1});
  newer->put(kPLN, 5, {2});
  // Id 6 is in the older source alone: a miss in the newest passes the request on to the next.
  older->put(kPLN, 6, {3});
  KRResource* r = m().getResource(kPLN, 5);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>{2});
  EXPECT_EQ(r->source, newer);
  KRFreeResource(r);
  r = m().getResource(kPLN, 6);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>{3});
  KRFreeResource(r);
  EXPECT_EQ(m().getResource(kPLN, 7), nullptr);
}

TEST_F(ResourceManager, NoIdAsksNoSource) {
  MemorySource* s = add(new MemorySource);
  s->put(kPLN, 0xFFFF, {1});
  // Adding the source already asked it for its lists, so the count starts afresh here. The
  // resource put in above would be found if the manager did ask.
  s->asked = 0;
  EXPECT_EQ(m().getResource(kPLN, 0xFFFF), nullptr);
  EXPECT_EQ(s->asked, 0);
}

TEST_F(ResourceManager, RemappingWithAndWithoutTheExactFlag) {
  MemorySource* s = new MemorySource;
  // The entries read mode, type, language, id, new id, with 0 for any mode or language. Id 10
  // stands twice, to 11 and to 12, and 20 leads to an id that no source has.
  s->put(krres::kTypeRemapList, 1,
         kr_test::remapList({{0, kPLN, 0, 10, 11}, {0, kPLN, 0, 20, 21}, {0, kPLN, 0, 10, 12}}));
  s->put(kPLN, 10, {10});
  s->put(kPLN, 11, {11});
  s->put(kPLN, 20, {20});  // 21 exists nowhere
  add(s);
  EXPECT_EQ(m().findRemappedId(kPLN, 10), 11);  // the first entry wins
  // 0xFFFF stands for "no id", the same value that getResource refuses without asking a source.
  EXPECT_EQ(m().findRemappedId(kPLN, 30), 0xFFFF);
  // The type belongs to the key: id 10 of another type is not remapped.
  EXPECT_EQ(m().findRemappedId(KRFourCC("qFRM"), 10), 0xFFFF);

  KRResource* r = m().getResource(kPLN, 10, true);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>{11});
  KRFreeResource(r);
  // The new id is missing: the id asked for, unless exact.
  r = m().getResource(kPLN, 20, false);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>{20});
  KRFreeResource(r);
  // Resource 20 itself exists, but the exact flag rules out falling back to it when 21 is missing.
  EXPECT_EQ(m().getResource(kPLN, 20, true), nullptr);
  // With the exact flag only a remapped id answers: 11 exists but has no
  // remapping of its own.
  EXPECT_EQ(m().getResource(kPLN, 11, true), nullptr);
  r = m().getResource(kPLN, 11, false);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>{11});
  KRFreeResource(r);
}

TEST_F(ResourceManager, RemappingFollowsModeAndLanguageAfterReselection) {
  MemorySource* s = new MemorySource;
  s->put(krres::kTypeRemapList, 1,
         kr_test::remapList({{69, kPLN, 0, 10, 11}, {0, kPLN, 1036, 20, 21}, {70, kPLN, 1036, 30, 31}}));
  add(s);
  // No resource 11, 21 or 31 exists in this test: findRemappedId consults the list alone and does
  // not check that the new id can be loaded.
  EXPECT_EQ(m().findRemappedId(kPLN, 10), 0xFFFF);  // mode 0 admits only "any"
  EXPECT_EQ(m().findRemappedId(kPLN, 20), 0xFFFF);
  ASSERT_EQ(m().setGraphicsModeAndLanguage(69, 1033), 0);
  EXPECT_EQ(m().findRemappedId(kPLN, 10), 11);
  EXPECT_EQ(m().findRemappedId(kPLN, 20), 0xFFFF);
  // The first entry now fails on its mode, 69. The second passes because its mode is 0 and its
  // language fits, and the third matches on both.
  ASSERT_EQ(m().setGraphicsModeAndLanguage(70, 1036), 0);
  EXPECT_EQ(m().findRemappedId(kPLN, 10), 0xFFFF);
  EXPECT_EQ(m().findRemappedId(kPLN, 20), 21);
  EXPECT_EQ(m().findRemappedId(kPLN, 30), 31);
  EXPECT_EQ(s->unloads, 2);  // every reselection drops the cached data
}

TEST_F(ResourceManager, GraphicsModesAreDistinctInOrderMet) {
  MemorySource* a = new MemorySource;
  // Mode 69 is in both lists, which decides what is left once b is removed.
  a->put(krres::kTypeGraphicsModeList, 0, kr_test::modeList({68, 69}));
  MemorySource* b = new MemorySource;
  b->put(krres::kTypeGraphicsModeList, 0, kr_test::modeList({69, 90}));
  add(a);
  add(b);
  EXPECT_EQ(KRIsGraphicsModeAvailable(68), 1);
  EXPECT_EQ(KRIsGraphicsModeAvailable(90), 1);
  EXPECT_EQ(KRIsGraphicsModeAvailable(67), 0);
  ASSERT_EQ(m().setGraphicsModeAndLanguage(68, 1033), 0);  // rebuilt, still all there
  EXPECT_EQ(m().hasGraphicsMode(69), 1);
  EXPECT_EQ(m().removeSource(b), 0);
  // 90 came from b alone and goes with it, while 69 stays because a lists it too.
  EXPECT_EQ(m().hasGraphicsMode(90), 0);
  EXPECT_EQ(m().hasGraphicsMode(69), 1);
}

TEST_F(ResourceManager, DamagedRemapListFailsWithoutEntries) {
  MemorySource* s = new MemorySource;
  std::vector<uint8_t> ril = kr_test::remapList({{0, kPLN, 0, 10, 11}});
  // The list is 6 + 12 = 18 bytes long, and 50 entries would need 606.
  be::put16(&ril[2], 50);  // the count goes past the resource
  s->put(krres::kTypeRemapList, 1, ril);
  EXPECT_LT(m().addSource(s), 0);
  // The one real entry is whole, yet it is not kept: a list is taken entirely or not at all.
  EXPECT_EQ(m().findRemappedId(kPLN, 10), 0xFFFF);
}

TEST_F(ResourceManager, TextFromStringSetThenDataTextThenProgramTable) {
  kr_test::ScopedExeStrings strings;
  m().addSource(new CKRResourceSourceEXE);
  MemorySource* s = new MemorySource;
  // One set for language 1033 in any mode, its texts starting at block 100. Text 7420 is in the
  // set and also stands alone, so the first lookup shows which of the two wins.
  s->put(krres::kTypeStringHeader, 0, kr_test::stringHeader(1, {{1033, 0, 100}}));
  s->put(krres::kTypeStringBlock, 100, kr_test::stringBlock({{7420, "From the set"}}));
  s->putText(7421, "From a text");
  s->putText(7420, "Hidden text");
  add(s);

  KRResource* r = m().getString(7420);
  EXPECT_EQ(kr_test::textOf(r), u"From the set");
  KRFreeResource(r);
  r = m().getString(7421);
  EXPECT_EQ(kr_test::textOf(r), u"From a text");
  EXPECT_EQ(r->type, krres::kTypeText);
  KRFreeResource(r);
  r = m().getString(7423);
  ASSERT_NE(r, nullptr);
  // The resource type tells which step of the search answered; here neither the set nor a single
  // text has the id.
  EXPECT_EQ(r->type, krres::kTypeExeString);
  EXPECT_EQ(kr_test::textOf(r), u"SOFTWARE\\Apps\\Vantelo Deluxe");
  KRFreeResource(r);
  EXPECT_EQ(m().getString(12345), nullptr);

  char16_t buf[8];
  // The 8 counts the terminating NUL, so 7 characters are copied.
  EXPECT_EQ(KRCopyStringResource(7420, buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"From th");
  EXPECT_EQ(KRCopyStringResource(12345, buf, 8), 0);
  // A failed copy still writes the NUL, so the caller gets an empty string and not the earlier
  // text.
  EXPECT_EQ(buf[0], 0);
}

TEST_F(ResourceManager, ReselectionRechoosesStringSets) {
  MemorySource* s = new MemorySource;
  s->put(krres::kTypeStringHeader, 0, kr_test::stringHeader(1, {{1033, 0, 100}, {1036, 69, 101}}));
  s->put(krres::kTypeStringBlock, 100, kr_test::stringBlock({{1, "one"}}));
  s->put(krres::kTypeStringBlock, 101, kr_test::stringBlock({{1, "un"}}));
  add(s);
  KRResourceRef ref;
  EXPECT_EQ(std::u16string(ref.lockString(1)), u"one");
  // The second set needs both language 1036 and mode 69, so both are changed before the text is
  // asked for again.
  KRSetLanguage(1036);
  EXPECT_EQ(KRSetGraphicsMode(69), 0);
  EXPECT_EQ(KRGetGraphicsMode(), 69);
  EXPECT_EQ(std::u16string(ref.lockString(1)), u"un");
  EXPECT_EQ(ref.getStringLength(1), 2);
  EXPECT_EQ(ref.lockString(2), nullptr);
  // Language and mode are program-wide, so they go back to 0 for the tests that follow.
  KRSetLanguage(0);
  KRSetGraphicsMode(0);
}

TEST_F(ResourceManager, ProgramTableStringsAndResourceText) {
  static const KRExeStringEntry table[] = {{900, u"5\nPlayer 1,10\n"}, {4006, u"Own text"}};
  kr_test::ScopedExeStrings strings(table);
  CKRResourceSourceEXE exe;
  KRResource* r = exe.getResource(krres::kTypeExeString, 900);
  ASSERT_NE(r, nullptr);
  // The size does not tell the length of the text: these 14 characters and their NUL take up 30
  // bytes of the 2048. Callers have to measure with KRGetResourceTextLength.
  EXPECT_EQ(r->size, 2048u);
  EXPECT_EQ(r->source, &exe);
  std::u16string want = table[0].text;
  EXPECT_EQ(KRGetResourceTextLength(r), want.size());
  char16_t small[5];
  // Room for 5 includes the NUL, and the result counts the 4 characters copied without it.
  EXPECT_EQ(KRCopyResourceText(r, 5, small), 4);
  EXPECT_EQ(std::u16string(small), want.substr(0, 4));
  KRFreeResource(r);
  EXPECT_EQ(exe.getResource(krres::kTypeExeString, 1), nullptr);
  EXPECT_EQ(exe.getResource(kPLN, 1), nullptr);
  // The application's table comes before the shell's own alert texts, which
  // stand without one.
  EXPECT_EQ(std::u16string(KRExeString(4006)), u"Own text");
  KRSetExeStrings(nullptr, 0);
  EXPECT_EQ(std::u16string(KRExeString(4006)).substr(0, 6), u"ERROR|");
  // Id 900 was in the application's table alone, so nothing answers once that is gone.
  EXPECT_EQ(KRExeString(900), nullptr);

  // An 8-bit text without a NUL: widened to the end of its data.
  uint8_t raw[] = {'a', 0x80, 'b'};
  KRResource t;
  KRInitResource(&t);
  t.type = krres::kTypeText;
  t.data = raw;
  t.size = 3;
  // Byte 0x80 is the euro sign in Windows-1252, U+20AC. A plain widening of each byte would give
  // U+0080.
  EXPECT_EQ(kr_test::textOf(&t), u"a\u20ACb");
  EXPECT_EQ(t.ownsWide, 1);
  KRReleaseResource(&t);
  EXPECT_EQ(t.wideCopy, nullptr);
}

TEST_F(ResourceManager, StartLevelTwoAddsTheProgramSource) {
  kr_test::ScopedExeStrings strings;
  kr_test::TestFolders folders;
  folders.use("SaveDir");
  KRGetStartupRecord().creatorCode = KRFourCC("KRZP");
  EXPECT_EQ(KRStartApplication(2), 0);
  // The test added no source of its own, so this text shows that the start did.
  KRResource* r = m().getString(7420);
  EXPECT_EQ(kr_test::textOf(r), u"Vantelo");
  KRFreeResource(r);
  EXPECT_EQ(m().addSourceDatabases(KRFourCC("KRZP"), KRFourCC("QRES")), -1);  // no data files here
}

}  // namespace
