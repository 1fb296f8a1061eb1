// Saves that are killed: a worker process (this test program, running only
// its worker test) saves two players over and over through the real save
// code, reporting each save that returned, and is killed with SIGKILL at
// varied times. Each time, every player must read back whole, with the
// progress of its last completed save or of the one under way.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/user/user_fixture.h"
#include "krf/core/krf_stream.h"

extern char** environ;

namespace {

using namespace usertest;

const char kFdVar[] = "VANTELO_USER_KILL_FD";
const char kDirVar[] = "VANTELO_USER_KILL_DIR";
const char kBaseVar[] = "VANTELO_USER_KILL_BASE";
const std::u16string kPlayers[2] = {u"Ann", u"Bo"};

// The game in the saved game slot: one number.
class CounterForm : public CKRFForm {
 public:
  int16_t serialise(KRStream* s) override { return KRStreamSerialiseLong(s, value, 1); }
  uint32_t value = 0;
};

class UserKillTest : public UserFixture {
 protected:
  // What a player's save holds: its counter, -1 when it does not read.
  int64_t readBack(int player) {
    clearStack();
    const KRStatus st = forms->restoreFormStack(kCreator, AppUserSaveDatabaseName(kPlayers[player]), 0, 0xFFFF);
    CAppUserForm* user = st == 0 ? AppFindUserForm(forms) : nullptr;
    if (!user) return -1;
    // The parts of one save agree: the counter, the stop and the game.
    CounterForm game;
    if (user->restoreForm(0, &game, false) != 0 || game.value != user->totalWinnings ||
        user->stopIndex != user->totalWinnings % appuser::kStopCount)
      return -2;
    return user->totalWinnings;
  }
};

// The worker: saves player i % 2 with counter i, for i from the base on,
// and writes "player counter" to the pipe after each save that returned.
TEST_F(UserKillTest, DISABLED_Worker) {
  const char* fd = std::getenv(kFdVar);
  const char* dir = std::getenv(kDirVar);
  const char* base = std::getenv(kBaseVar);
  if (!fd || !dir || !base) GTEST_SKIP() << "the kill test starts it";
  // The killed process never cleans up: its own folders go now.
  std::error_code ec;
  std::filesystem::remove_all(folders.root(), ec);
  ::setenv("VANTELO_SaveDir", dir, 1);
  const int out = std::atoi(fd);
  addUsers({kPlayers[0], kPlayers[1]}, 0);
  CAppUserForm* user = openUserForm();
  ASSERT_NE(user, nullptr);
  CounterForm game;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (uint32_t i = uint32_t(std::strtoul(base, nullptr, 10)); std::chrono::steady_clock::now() < end; ++i) {
    const int player = int(i % 2);
    user->totalWinnings = i;
    user->stopIndex = uint8_t(i % appuser::kStopCount);
    game.value = i;
    ASSERT_EQ(user->storeForm(0, &game), 0);
    ASSERT_EQ(user->saveUser(int16_t(player)), 0);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%d %u\n", player, i);
    if (::write(out, line, size_t(n)) != n) break;
  }
}

TEST_F(UserKillTest, EveryPlayerKeepsItsLastCompletedSave) {
  std::mt19937 random(20261219);
  int64_t expected[2] = {-1, -1};  // what each player's save holds
  constexpr int kRounds = 24;
  int killedAfterSaves = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const uint32_t base = uint32_t(round) * 1000000u;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFdVar) + "=" + std::to_string(pipeFds[1]));
    env.push_back(std::string(kDirVar) + "=" + saveDir);
    env.push_back(std::string(kBaseVar) + "=" + std::to_string(base));
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=UserKillTest.DISABLED_Worker";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    // Killed at varied times: every fourth round soon after the start,
    // likely before the first save; the others once saves have begun,
    // somewhere among them.
    std::string reported;
    char buffer[4096];
    if (round % 4 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 15)(random)));
    } else {
      pollfd first{pipeFds[0], POLLIN, 0};
      if (::poll(&first, 1, 10000) == 1) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) reported.append(buffer, size_t(n));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the worker ended on its own";
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int64_t last[2] = {-1, -1};
    std::istringstream lines(reported);
    for (int player; lines >> player;) {
      int64_t counter = 0;
      lines >> counter;
      if (player == 0 || player == 1) last[player] = counter;
    }
    if (last[0] >= 0 || last[1] >= 0) ++killedAfterSaves;

    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE("player " + std::to_string(p));
      // The save under way when the kill came: the next counter of this
      // player after its last report (or its first of the round).
      const int64_t inFlight = last[p] >= 0 ? last[p] + 2 : int64_t(base) + p;
      const int64_t held = last[p] >= 0 ? last[p] : expected[p];
      const int64_t got = readBack(p);
      if (held < 0) {
        EXPECT_TRUE(got == -1 || got == inFlight) << got;
      } else {
        EXPECT_TRUE(got == held || got == inFlight) << "held " << held << ", read " << got;
      }
      if (got >= 0) expected[p] = got;
    }
  }
  // The kills after saves had begun make the check's teeth.
  EXPECT_GE(killedAfterSaves, kRounds * 3 / 4 - 1);
  // No stray database is left beside the players' saves.
  int databases = 0;
  for (const auto& e : std::filesystem::directory_iterator(saveDir))
    if (e.path().extension() == ".pdb" && e.path().filename().string()[0] != '.') ++databases;
  EXPECT_EQ(databases, 2);
}

}  // namespace
