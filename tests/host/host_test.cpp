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
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  ScopedEnv data("XDG_DATA_HOME", config.path() + "/data");
  std::filesystem::create_directories(config.path() + "/vantelo");
  std::ofstream(config.file("vantelo/folders.ini")) << "# folders\n[folders]\nSaveDir3 = /tmp/three \nInstallDir=/opt/v\n";

  EXPECT_EQ(host::registryValue("SaveDir3"), "/tmp/three");
  EXPECT_EQ(host::registryValue("InstallDir"), "/opt/v");
  EXPECT_EQ(host::registryValue("SaveDir"), config.path() + "/data/vantelo");
  EXPECT_EQ(host::registryValue("SaveDir4"), std::nullopt);
  {
    ScopedEnv env("VANTELO_SaveDir3", "/env/wins");
    EXPECT_EQ(host::registryValue("SaveDir3"), "/env/wins");
  }
  std::filesystem::remove(config.file("vantelo/folders.ini"));
  EXPECT_TRUE(host::registryValue("InstallDir").has_value());
}

TEST(LanguageId, FromLocaleNames) {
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
  std::string folder = dir.path() + "/made/on/demand";
  host::InstanceLock a, b;
  ASSERT_TRUE(a.acquire(folder));
  EXPECT_FALSE(b.acquire(folder));
  a.release();
  EXPECT_TRUE(b.acquire(folder));
}

TEST(Utf, RoundTripsAndReplacesBadInput) {
  std::u16string text = u"Caf\u00e9 \u4e2d \U0001F600";
  EXPECT_EQ(host::fromUtf8(host::toUtf8(text)), text);
  EXPECT_EQ(host::fromUtf8("a\xff" "b"), u"a\uFFFDb");
  EXPECT_EQ(host::fromUtf8("\xe4\xb8"), u"\uFFFD");  // truncated sequence
  EXPECT_EQ(host::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

intptr_t recordProc(KRWindow, uint32_t, uint32_t, uint32_t) { return 0; }

TEST(HeadlessBackend, DeliversScriptAndTimersInTimeOrder) {
  host::HeadlessBackend b;
  ASSERT_EQ(b.createWindow(u"c", u"t", &recordProc), host::kMainWindow);
  b.setTimer(host::kMainWindow, 1, 10);
  b.scheduleMessage(25, wm::KEYDOWN, 'A');
  b.scheduleMessage(20, wm::CHAR, 'x');
  b.setRunLimitMs(40);
  std::vector<std::pair<uint64_t, uint32_t>> seen;
  host::Message m;
  while (b.getMessage(m)) {
    seen.push_back({b.nowMs(), m.message});
    if (m.message == wm::CLOSE) b.postQuitMessage(0);
  }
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
  EXPECT_EQ(b.messageBox(u"q", u"c", mb::YESNO), mb::IDYES);
  EXPECT_EQ(b.messageBox(u"i", u"c", mb::OK), mb::IDOK);
  ASSERT_EQ(b.messageBoxes().size(), 3u);
  EXPECT_EQ(b.messageBoxes()[0].text, u"text");
  EXPECT_EQ(b.messageBoxes()[0].caption, u"caption");
}

TEST(HeadlessBackend, PresentKeepsTheFrame) {
  host::HeadlessBackend b;
  std::vector<uint16_t> px(4 * 3, 0x1234);
  px[5] = 0xF800;
  b.present(px.data(), 4, 3, 4, KRRect{0, 0, 4, 3});
  ASSERT_EQ(b.frame().width, 4);
  EXPECT_EQ(b.frame().at(1, 1), 0xF800);
  px[5] = 0;
  b.present(px.data(), 4, 3, 4, KRRect{2, 2, 5, 5});  // only a clipped corner
  EXPECT_EQ(b.frame().at(1, 1), 0xF800);
  EXPECT_EQ(b.presentCount(), 2);
}

}  // namespace

namespace {
TEST(HeadlessBackend, AudioOutputOutlivingTheBackEndIsSafe) {
  auto b = std::make_unique<host::HeadlessBackend>();
  auto first = b->openAudio({}, nullptr, nullptr);
  auto second = b->openAudio({}, nullptr, nullptr);
  EXPECT_EQ(static_cast<host::AudioOutput*>(b->audio()), second.get());
  second.reset();
  EXPECT_EQ(static_cast<host::AudioOutput*>(b->audio()), first.get());
  b.reset();
  first.reset();  // its back end is gone: nothing to tell
}
}  // namespace
