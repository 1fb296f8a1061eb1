// The host layer's own services: folder settings, language ids, the
// instance lock, text conversion and the headless back end's script.
#include <gtest/gtest.h>

#include <fstream>

#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "support/temp_dir.h"

namespace {

TEST(RegistryValue, EnvironmentThenIniThenDefaults) {
  TempDir config;
  // Both XDG variables point into the temporary folder, so the user's own settings cannot decide
  // the result.
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  ScopedEnv data("XDG_DATA_HOME", config.path() + "/data");
  std::filesystem::create_directories(config.path() + "/vantelo");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the first lookup. The folder had to be made first because ofstream creates none.
  std::ofstream(config.file("vantelo/folders.ini")) << "# folders\n[folders]\nSaveDir3 = /tmp/three \nInstallDir=/opt/v\n";

  EXPECT_EQ(host::registryValue("SaveDir3"), "/tmp/three");
  EXPECT_EQ(host::registryValue("InstallDir"), "/opt/v");
  // The ini text names SaveDir3 but not SaveDir, so this answer is the default below the data
  // folder. SaveDir4 has neither a setting nor a default.
  EXPECT_EQ(host::registryValue("SaveDir"), config.path() + "/data/vantelo");
  EXPECT_EQ(host::registryValue("SaveDir4"), std::nullopt);
  {
    ScopedEnv env("VANTELO_SaveDir3", "/env/wins");
    EXPECT_EQ(host::registryValue("SaveDir3"), "/env/wins");
  }
  std::filesystem::remove(config.file("vantelo/folders.ini"));
  // Only the presence of a value is required once the ini file is gone, not which value it is.
  EXPECT_TRUE(host::registryValue("InstallDir").has_value());
}

TEST(LanguageId, FromLocaleNames) {
  // The low ten bits of an id are the language and the rest the region, so es_ES and es_MX share
  // 0x0A. Encoding and modifier suffixes do not matter, and names without a known language fall
  // back to 0x0409.
  const std::pair<const char*, uint16_t> cases[] = {
      {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"fr_FR.UTF-8", 0x040C}, {"de_DE@euro", 0x0407},
      {"es_ES", 0x0C0A},       {"es_MX", 0x080A}, {"pt_BR", 0x0416},       {"pt_PT", 0x0816},
      {"C", 0x0409},           {"POSIX", 0x0409}, {"", 0x0409},            {"xx_YY", 0x0409},
      {"zh_TW", 0x0404},       {"sv_SE", 0x041D},
  };
  for (auto [name, id] : cases) EXPECT_EQ(host::languageIdFromLocale(name), id) << name;
}

TEST(InstanceLock, OnlyOneHolderPerFolder) {
  TempDir dir;
  // None of these nested folders exists yet, so acquire has to create the whole path.
  std::string folder = dir.path() + "/made/on/demand";
  host::InstanceLock a, b;
  ASSERT_TRUE(a.acquire(folder));
  // Both locks live in one process, so the lock must also conflict there; plain POSIX record locks
  // would let the second one through. The refusal must leave b usable, as it succeeds once a lets
  // go.
  EXPECT_FALSE(b.acquire(folder));
  a.release();
  EXPECT_TRUE(b.acquire(folder));
}

// A save folder that cannot be one says why, and only a folder locked by
// another holder reads as held elsewhere.
TEST(InstanceLock, AnUnusableFolderGivesTheSystemsReason) {
  TempDir dir;
  std::ofstream(dir.file("file")) << "not a folder";
  const struct {
    std::string folder;
    int error;
  } cases[] = {
      {dir.file("file"), ENOTDIR},             // a file
      {dir.file("file") + "/below", ENOTDIR},  // a path under a file
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    // A fresh lock for each case keeps an earlier case's error from passing for this one's.
    host::InstanceLock lock;
    EXPECT_FALSE(lock.acquire(c.folder)) << c.folder;
    EXPECT_EQ(lock.error(), c.error) << c.folder;
    EXPECT_FALSE(lock.heldElsewhere()) << c.folder;
  }
  host::InstanceLock first, second;
  ASSERT_TRUE(first.acquire(dir.path()));
  EXPECT_FALSE(second.acquire(dir.path()));
  EXPECT_TRUE(second.heldElsewhere());
}

TEST(DeviceScreen, OnlyTheOfferedSizesParse) {
  EXPECT_EQ(host::parseDeviceScreen("240x320"), (host::DeviceScreen{240, 320}));
  EXPECT_EQ(host::parseDeviceScreen("480x640"), (host::DeviceScreen{480, 640}));
  EXPECT_EQ(host::parseDeviceScreen("480x800"), (host::DeviceScreen{480, 800}));
  // The near misses rule out lenient parsing: a prefix match would accept "480x6400", and skipping
  // blanks would accept " 480x640".
  for (const char* bad : {"", "320x240", "640x480", "480X640", " 480x640", "480x640 ", "480x6400", "480", "x", "big"})
    EXPECT_EQ(host::parseDeviceScreen(bad), std::nullopt) << bad;
  EXPECT_EQ(host::DeviceScreen{}, (host::DeviceScreen{480, 640})) << "the default";
}

TEST(DebugLines, OnlyANonZeroNumberTurnsThemOn) {
  // The whole value has to be a number: "1x" starts with one but stays off, while "-1" counts
  // because it is not zero.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false},
                                                {"00", false}, {"", false}, {"no", false}, {"1x", false}};
  for (auto [value, on] : cases) {
    ScopedEnv env("VANTELO_DEBUG", value);
    EXPECT_EQ(host::debugLinesWanted(), on) << "'" << value << "'";
  }
  ScopedEnv env("VANTELO_DEBUG", "1");
  ::unsetenv("VANTELO_DEBUG");
  // The variable was "1" until just now, so the environment has to be read again at each call.
  EXPECT_FALSE(host::debugLinesWanted());
}

TEST(Utf, RoundTripsAndReplacesBadInput) {
  // The text needs two, three and four bytes per character in UTF-8, and its last character is a
  // surrogate pair in UTF-16.
  std::u16string text = u"Caf\u00e9 \u4e2d \U0001F600";
  EXPECT_EQ(host::fromUtf8(host::toUtf8(text)), text);
  EXPECT_EQ(host::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// Only well-formed UTF-8 decodes; every ill-formed piece (the longest start
// of a valid sequence, else one byte) becomes one U+FFFD, so that a decoded
// name encodes back to the bytes it came from or shows that it cannot.
TEST(Utf, DecoderTakesWellFormedSequencesOnly) {
  // The number of R in an expected text is the number of ill-formed pieces. After ED only 80 to 9F
  // may follow, so ED A0 80 breaks into three pieces, while E4 B8 is a valid start and gives one.
  const std::u16string R(1, u'\uFFFD');
  struct Case {
    const char* what;
    std::string in;
    std::u16string out;
  } cases[] = {
      {"ASCII", "abc", u"abc"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lowest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000"},
      {"highest value", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"low surrogate", "x\xED\xBF\xBFy", u"x" + R + R + R + u"y"},
      {"overlong slash", "\xC0\xAF", R + R},
      {"overlong two-byte NUL", "\xC1\x80", R + R},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", R + R + R + R},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"lead byte past F4", "\xF5\x80\x80\x80", R + R + R + R},
      {"five-byte form", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
      {"stray continuation", "a\x80" "b", u"a" + R + u"b"},
      {"invalid byte", "a\xFF" "b", u"a" + R + u"b"},
      {"cut off at the end", "\xE4\xB8", R},
      {"cut off by ASCII", "\xE4\xB8" "A", R + u"A"},
      {"cut off four-byte", "\xF0\x9F\x98" "\xC3\xA9", R + u"\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string got = host::fromUtf8(c.in);
    EXPECT_EQ(got, c.out);
    // Exactly the valid inputs come back byte for byte.
    bool valid = got.find(u'\uFFFD') == std::u16string::npos;
    // No input contains an encoded U+FFFD itself, so finding one in the result means that
    // something was replaced.
    EXPECT_EQ(host::toUtf8(got) == c.in, valid);
  }
}

TEST(FoldersIni, LinesAndTheirValues) {
  using namespace std::string_literals;
  // A missing name gives nullopt but an empty value gives "", and callers can tell them apart. A
  // line with a NUL in its value is passed over, so the next SaveDir line counts; the s suffix
  // keeps that NUL in the test text.
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> value;  // of "SaveDir"
  } cases[] = {
      {"plain", "SaveDir=/a\n", "/a"},
      {"blanks and CR trimmed", "  SaveDir =  /a b \r\n", "/a b"},
      {"first of two", "SaveDir=/1\nSaveDir=/2\n", "/1"},
      {"no final newline", "x=1\nSaveDir=/end", "/end"},
      {"comments and sections", "#SaveDir=/no\n;SaveDir=/no\n[SaveDir=/no]\n", std::nullopt},
      {"other names only", "SaveDir0=/0\nSave=/s\nSaveDirX=/x\n", std::nullopt},
      {"line without =", "SaveDir\n", std::nullopt},
      {"empty value", "SaveDir=\n", ""},
      {"value with '='", "SaveDir=/a=b\n", "/a=b"},
      {"NUL in the value", "SaveDir=/a\0b\nSaveDir=/c\n"s, "/c"},
      {"empty text", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host::folderSettingFromIni(c.text, "SaveDir"), c.value);
  }
}

intptr_t recordProc(KRWindow, uint32_t, uint32_t, uint32_t) { return 0; }

TEST(HeadlessBackend, DeliversScriptAndTimersInTimeOrder) {
  host::HeadlessBackend b;
  ASSERT_EQ(b.createWindow(u"c", u"t", &recordProc), host::kMainWindow);
  // The timer repeats every 10 ms of the back end's own clock, which nowMs reports. The two
  // messages are scheduled out of order to show that time decides, not the order of the calls.
  b.setTimer(host::kMainWindow, 1, 10);
  b.scheduleMessage(25, wm::KEYDOWN, 'A');
  b.scheduleMessage(20, wm::CHAR, 'x');
  b.setRunLimitMs(40);
  std::vector<std::pair<uint64_t, uint32_t>> seen;
  host::Message m;
  while (b.getMessage(m)) {
    seen.push_back({b.nowMs(), m.message});
    // The run limit only delivers CLOSE; it is the quit posted here that makes getMessage return
    // false and ends the loop.
    if (m.message == wm::CLOSE) b.postQuitMessage(0);
  }
  // Ties have a fixed order: at 20 the scripted message comes before the timer, and at 40 the
  // timer comes before the closing message.
  const std::vector<std::pair<uint64_t, uint32_t>> expected = {
      {10, wm::TIMER}, {20, wm::CHAR}, {20, wm::TIMER}, {25, wm::KEYDOWN},
      {30, wm::TIMER}, {40, wm::TIMER}, {40, wm::CLOSE}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(b.quitCode(), 0);
}

TEST(HeadlessBackend, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  host::HeadlessBackend b;
  b.scriptMessageBoxAnswer(mb::IDCANCEL);
  EXPECT_EQ(b.messageBox(u"text", u"caption", mb::OKCANCEL), mb::IDCANCEL);
  // The one scripted answer is used up by the first box, so this box and the next get the
  // defaults, Yes and OK. Unscripted boxes are recorded too.
  EXPECT_EQ(b.messageBox(u"q", u"c", mb::YESNO), mb::IDYES);
  EXPECT_EQ(b.messageBox(u"i", u"c", mb::OK), mb::IDOK);
  ASSERT_EQ(b.messageBoxes().size(), 3u);
  EXPECT_EQ(b.messageBoxes()[0].text, u"text");
  EXPECT_EQ(b.messageBoxes()[0].caption, u"caption");
}

TEST(HeadlessBackend, PresentKeepsTheFrame) {
  host::HeadlessBackend b;
  std::vector<uint16_t> px(4 * 3, 0x1234);
  // With a pitch of 4, index 5 is column 1 of row 1.
  px[5] = 0xF800;
  b.present(px.data(), 4, 3, 4, KRRect{0, 0, 4, 3});
  ASSERT_EQ(b.frame().width, 4);
  EXPECT_EQ(b.frame().at(1, 1), 0xF800);
  px[5] = 0;
  // The rectangle reaches past the 4 x 3 frame and is cut to columns 2 and 3 of row 2. Pixel (1,
  // 1) lies outside it and keeps its old colour although the source changed, so the frame must be
  // a copy.
  b.present(px.data(), 4, 3, 4, KRRect{2, 2, 5, 5});  // only a clipped corner
  EXPECT_EQ(b.frame().at(1, 1), 0xF800);
  EXPECT_EQ(b.presentCount(), 2);
}

}  // namespace

namespace {
TEST(HeadlessBackend, AudioOutputOutlivingTheBackEndIsSafe) {
  // The back end is held by pointer so that it can be destroyed while an output is still open.
  auto b = std::make_unique<host::HeadlessBackend>();
  auto first = b->openAudio({}, nullptr, nullptr);
  auto second = b->openAudio({}, nullptr, nullptr);
  EXPECT_EQ(static_cast<host::AudioOutput*>(b->audio()), second.get());
  second.reset();
  // audio() names the newest output still open, so closing the second has to bring back the first
  // rather than null.
  EXPECT_EQ(static_cast<host::AudioOutput*>(b->audio()), first.get());
  b.reset();
  first.reset();  // its back end is gone: nothing to tell
}
}  // namespace
