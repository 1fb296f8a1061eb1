// The built program run as a user runs it: its options, a stop signal that
// ends it through the orderly stop, a save folder or data file it cannot
// use, and a display that goes away (SDL's dummy video and audio drivers, or
// an X server of the test's own, and a save folder of the test's own).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/kr_database.h"
#include "platform/storage/kr_preferences.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(VANTELO_BUILD_DIR) + "/vantelo";

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program started with its output in files of a temporary folder.
class Program {
 public:
  // `settings` ("NAME=value") come after the test's own and replace them.
  explicit Program(std::vector<std::string> args, const std::vector<std::string>& settings = {},
                   const std::string& saveFolder = {}) {
    if (!saveFolder.empty()) save_ = saveFolder;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("SDL_", 0) == 0 || v.rfind("VANTELO_", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("VANTELO_SaveDir=" + save());
    env.push_back("XDG_CONFIG_HOME=" + dir_.file("config"));
    for (const std::string& s : settings) {
      const std::string name = s.substr(0, s.find('=') + 1);
      std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
      env.push_back(s);
    }
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string save() const { return save_.empty() ? dir_.file("save") : save_; }
  // The wait status, or -1 when the program still runs after the seconds.
  int wait(double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // True once the program holds its save folder's lock, i.e. is past its
  // start. The lock file outlives the program that made it, so the lock
  // the program holds is looked for in /proc/locks (trying to take it here
  // could make the program's own attempt fail).
  bool waitUntilRunning(double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (lockHeld()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into its message loop
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool lockHeld() const {
    std::istringstream locks(slurp("/proc/locks"));
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, kind, advisory, mode;
      long pid = 0;
      if (fields >> number >> kind >> advisory >> mode >> pid && kind == "FLOCK" && pid == pid_) return true;
    }
    return false;
  }
  std::string out() const { return slurp(dir_.file("out")); }
  std::string err() const { return slurp(dir_.file("err")); }

 private:
  TempDir dir_;
  std::string save_;
  pid_t pid_ = -1;
  bool done_ = false;
};

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

constexpr const char* kUsage = "usage: vantelo [--help] [--version] [--screen WIDTHxHEIGHT]\n";

TEST(Program, HelpAndVersion) {
  {
    Program p({"--help"});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(exitCode(p.wait()), 0);
    EXPECT_EQ(p.out().rfind(kUsage, 0), 0u) << p.out();
    EXPECT_NE(p.out().find("VANTELO_SaveDir"), std::string::npos);
    for (const char* said : {"--screen WIDTHxHEIGHT", "240x320, 480x640 or 480x800", "VANTELO_Screen", "Screen=480x800"})
      EXPECT_NE(p.out().find(said), std::string::npos) << said;
    EXPECT_EQ(p.err(), "");
  }
  {
    Program p({"--version"});
    EXPECT_EQ(exitCode(p.wait()), 0);
    EXPECT_EQ(p.out(), "vantelo " VANTELO_VERSION "\n");
  }
}

TEST(Program, UnknownOptionsGiveTheUsageOnStandardErrorAndStatus2) {
  for (const char* option : {"--fullscreen", "-x", "data.pdb"}) {
    Program p({option});
    EXPECT_EQ(exitCode(p.wait()), 2) << option;
    EXPECT_EQ(p.out(), "") << option;
    EXPECT_NE(p.err().find(kUsage), std::string::npos) << p.err();
    EXPECT_FALSE(std::filesystem::exists(p.save())) << "ends before it starts";
  }
}

TEST(Program, StopSignalsEndItThroughTheOrderlyStop) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    Program p({});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitUntilRunning()) << p.err();
    ASSERT_EQ(kill(p.pid(), sig), 0);
    const int status = p.wait();
    ASSERT_NE(status, -1) << "still running after signal " << sig;
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig << " ended it before its stop";
    EXPECT_EQ(exitCode(status), 0) << p.err();
    EXPECT_TRUE(std::filesystem::exists(p.save() + "/Vantelo-Settings.pdb")) << "settings written at the stop";
  }
}

// The screen the game draws: chosen by --screen, else by the setting
// Screen (environment, then folders.ini); a size the game does not offer is
// refused before anything starts.
TEST(Program, TheScreenIsChosenByOptionOrSettingAndABadOneRefused) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> settings;
    const char* said;
  } refused[] = {
      {{"--screen", "320x240"}, {}, "'320x240' is no screen of the game"},
      {{"--screen=big"}, {}, "'big' is no screen of the game"},
      {{"--screen"}, {}, "--screen needs a size"},
      {{}, {"VANTELO_Screen=640x480"}, "the setting Screen '640x480'"},
      {{"--screen", "480x801"}, {"VANTELO_Screen=480x800"}, "'480x801'"},
  };
  for (const auto& c : refused) {
    Program p(c.args, c.settings);
    EXPECT_EQ(exitCode(p.wait()), 2) << c.said;
    EXPECT_NE(p.err().find(c.said), std::string::npos) << p.err();
    EXPECT_NE(p.err().find("240x320, 480x640 or 480x800"), std::string::npos) << p.err();
    EXPECT_NE(p.err().find(kUsage), std::string::npos) << p.err();
    EXPECT_FALSE(std::filesystem::exists(p.save())) << "ends before it starts";
  }
  {
    // folders.ini names a bad one.
    TempDir config;
    std::filesystem::create_directories(config.file("vantelo"));
    std::ofstream(config.file("vantelo/folders.ini")) << "Screen = 1x1\n";
    Program p({}, {"XDG_CONFIG_HOME=" + config.path()});
    EXPECT_EQ(exitCode(p.wait()), 2);
    EXPECT_NE(p.err().find("the setting Screen '1x1'"), std::string::npos) << p.err();
  }
  // Each offered one starts the game, by option and by setting.
  const std::pair<std::vector<std::string>, std::vector<std::string>> started[] = {
      {{"--screen", "240x320"}, {}},
      {{"--screen=480x800"}, {"VANTELO_Screen=bad"}},  // the option wins
      {{}, {"VANTELO_Screen=480x800"}},
  };
  for (const auto& [args, settings] : started) {
    Program p(args, settings);
    ASSERT_TRUE(p.waitUntilRunning()) << p.err();
    ASSERT_EQ(kill(p.pid(), SIGTERM), 0);
    EXPECT_EQ(exitCode(p.wait()), 0) << p.err();
  }
}

// A save folder that cannot be one (a file, a path under a file) is named
// with the system's reason; it is not "already running".
TEST(Program, AnUnusableSaveFolderIsNamedWithTheSystemsReason) {
  TempDir dir;
  std::ofstream(dir.file("plain")) << "a file";
  for (const std::string& folder : {dir.file("plain"), dir.file("plain") + "/games"}) {
    Program p({}, {}, folder);
    const int status = p.wait();
    ASSERT_NE(status, -1) << "still running";
    EXPECT_NE(exitCode(status), 0);
    EXPECT_NE(p.err().find("the save folder " + folder + " cannot be used: " + std::strerror(ENOTDIR)),
              std::string::npos)
        << p.err();
    EXPECT_EQ(p.err().find("already running"), std::string::npos) << p.err();
  }
}

// A data file missing or damaged: the start names it and where it was
// looked for (or what is wrong with it), and ends.
TEST(Program, AMissingOrDamagedDataFileIsNamed) {
  const std::string built = std::string(VANTELO_BUILD_DIR) + "/data";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(built)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".pdb" && name != "Vantelo-Demo.pdb") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  enum Damage { kMissing, kCutShort, kHeaderZeroed, kEntriesPastTheEnd };
  for (const std::string& file : files) {
    for (Damage damage : {kMissing, kCutShort, kHeaderZeroed, kEntriesPastTheEnd}) {
      SCOPED_TRACE(file + " damage " + std::to_string(damage));
      TempDir install;
      for (const std::string& f : files) std::filesystem::copy_file(built + "/" + f, install.file(f));
      const std::string path = install.file(file);
      std::vector<char> bytes;
      {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      ASSERT_GT(bytes.size(), 200u);
      if (damage == kMissing) {
        std::filesystem::remove(path);
      } else {
        if (damage == kCutShort) bytes.resize(bytes.size() / 2);
        if (damage == kHeaderZeroed) std::fill(bytes.begin(), bytes.begin() + 78, 0);
        // The first entry's offset (resource list at 78: type, id, offset).
        if (damage == kEntriesPastTheEnd) std::fill(bytes.begin() + 84, bytes.begin() + 88, char(0x7F));
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
      }
      Program p({}, {"VANTELO_InstallDir=" + install.path()});
      const int status = p.wait();
      ASSERT_NE(status, -1) << "still running";
      EXPECT_NE(exitCode(status), 0);
      const std::string said = damage == kMissing
                                   ? "The data file " + file + " is missing. It was looked for in " + p.save() +
                                         " (SaveDir), " + install.path() + " (InstallDir)"
                                   : "The data file " + path + " is damaged (";
      EXPECT_NE(p.err().find(said), std::string::npos) << p.err();
      EXPECT_EQ(p.err().find("internal error"), std::string::npos) << p.err();
    }
  }
}

// An X server of the test's own on a free display; none when Xvfb is not
// installed or does not start.
class Xvfb {
 public:
  Xvfb() {
    std::string program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    for (std::string folder; program.empty() && std::getline(folders, folder, ':');)
      if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0) program = folder + "/Xvfb";
    if (program.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", "1024x900x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // It writes the display number once it listens.
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() { end(); }
  const std::string& display() const { return display_; }
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Whether another process could take the save folder's lock now.
bool lockIsFree(const std::string& folder) {
  const int fd = open((folder + "/.vantelo.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// The X server goes away under the running game: the program writes its
// settings and the player and ends at once, with the lock released, instead
// of waiting for good on the dead connection.
TEST(Program, ALostDisplayEndsItAfterItWritesWhatItCan) {
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to start";
  Program p({}, {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(p.waitUntilRunning()) << p.err();
  // Into the game: the first player is made on the first frames.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto playerSaved = [&] {
    for (const auto& e : std::filesystem::directory_iterator(p.save()))
      if (e.path().filename().string().find("Ruvanto") != std::string::npos) return true;
    return false;
  };
  while (!playerSaved() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(playerSaved()) << p.err();

  x.end();
  const int status = p.wait(10);
  ASSERT_NE(status, -1) << "still running after its display went away";
  EXPECT_EQ(exitCode(status), 1) << p.err();
  EXPECT_NE(p.err().find("the display is gone"), std::string::npos) << p.err();
  EXPECT_TRUE(lockIsFree(p.save()));
  {
    // The stop wrote the settings: the framework's record (the first run
    // done) and the game's preferences, which name the player.
    std::unique_ptr<CKRResourceDatabaseWin32> settings(KRNewResourceDatabase());
    ASSERT_EQ(settings->openPath(p.save() + "/Vantelo-Settings.pdb", false), 0);
    const uint8_t* framework = settings->getResource(krprefs::recordType(krprefs::kFrameworkId, true), 0);
    ASSERT_NE(framework, nullptr) << "the settings were not written";
    EXPECT_EQ(framework[krprefs::kSavedOffFirstRunDone], 1);
    EXPECT_NE(settings->getResource(krprefs::recordType(krprefs::id("pr"), true), 0), nullptr);
  }
  // The next start finds its settings and its player: no first run again.
  Program next({"--screen", "480x640"}, {}, p.save());
  ASSERT_TRUE(next.waitUntilRunning()) << next.err();
  ASSERT_EQ(kill(next.pid(), SIGTERM), 0);
  EXPECT_EQ(exitCode(next.wait()), 0) << next.err();
  EXPECT_EQ(next.err().find("already running"), std::string::npos) << next.err();
}

}  // namespace
