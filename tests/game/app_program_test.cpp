// The built program run as a user runs it: its options, and a stop signal
// that ends it through the orderly stop (SDL's dummy video and audio
// drivers, a save folder of the test's own).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  explicit Program(std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("SDL_", 0) == 0 || v.rfind("VANTELO_", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("VANTELO_SaveDir=" + save());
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
  std::string save() const { return dir_.file("save"); }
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
  // start.
  bool waitUntilRunning(double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (std::filesystem::exists(save() + "/.vantelo.lock")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into its message loop
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string out() const { return slurp(dir_.file("out")); }
  std::string err() const { return slurp(dir_.file("err")); }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  bool done_ = false;
};

int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(Program, HelpAndVersion) {
  {
    Program p({"--help"});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(exitCode(p.wait()), 0);
    EXPECT_EQ(p.out().rfind("usage: vantelo [--help] [--version]\n", 0), 0u) << p.out();
    EXPECT_NE(p.out().find("VANTELO_SaveDir"), std::string::npos);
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
    EXPECT_NE(p.err().find("usage: vantelo [--help] [--version]\n"), std::string::npos) << p.err();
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

}  // namespace
