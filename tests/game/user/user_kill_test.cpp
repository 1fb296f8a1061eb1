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

#include <algorithm>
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
const char kModeVar[] = "VANTELO_USER_KILL_MODE";
const std::u16string kPlayers[2] = {u"Ann", u"Bo"};
const std::u16string kRenamed[2] = {u"Cy", u"Dee"};

// The game in the saved game slot: one number.
class CounterForm : public CKRFForm {
 public:
  int16_t serialise(KRStream* s) override { return KRStreamSerialiseLong(s, value, 1); }
  uint32_t value = 0;
};

class UserKillTest : public UserFixture {
 protected:
  // Starts a worker in that mode from that counter, kills it at a time
  // drawn for the round, and answers what it reported.
  std::string runAndKill(const char* mode, uint32_t base, int round, std::mt19937& random) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    std::vector<std::string> env;
    // The worker runs one test of its own: the sharding of this run (which
    // would give it no test, or leave it to another shard) is not its.
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || v.rfind("GTEST_SHARD_INDEX=", 0) == 0 ||
          v.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back(std::string(kFdVar) + "=" + std::to_string(pipeFds[1]));
    env.push_back(std::string(kDirVar) + "=" + saveDir);
    env.push_back(std::string(kBaseVar) + "=" + std::to_string(base));
    env.push_back(std::string(kModeVar) + "=" + mode);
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
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      ADD_FAILURE() << "no worker";
      return {};
    }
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
    EXPECT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the worker ended on its own";
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    return reported;
  }
  // What a player's save holds: its counter; -1 when there is none, -2
  // when there is one that does not read whole.
  int64_t readBack(const std::u16string& name) {
    clearStack();
    const KRStatus st = forms->restoreFormStack(kCreator, AppUserSaveDatabaseName(name), 0, 0xFFFF);
    CAppUserForm* user = st == 0 ? AppFindUserForm(forms) : nullptr;
    // A database made for a first save and killed before its records
    // came holds nothing: no save yet. Anything else that does not come
    // back is damage.
    if (!user) return st == 0 || !std::filesystem::exists(savePath(name)) ? -1 : -2;
    // The parts of one save agree: the counter, the stop and the game.
    CounterForm game;
    if (user->restoreForm(0, &game, false) != 0 || game.value != user->totalWinnings ||
        user->stopIndex != user->totalWinnings % appuser::kStopCount)
      return -2;
    return user->totalWinnings;
  }
};

// The worker. Mode "saves": saves player i % 2 with counter i, for i from
// the base on. Mode "renames": one player, saved as Cy with the base, then
// renamed Dee, Cy, Dee ... with each next counter. After each save or
// rename that returned it writes "player counter" to the pipe.
TEST_F(UserKillTest, DISABLED_Worker) {
  const char* fd = std::getenv(kFdVar);
  const char* dir = std::getenv(kDirVar);
  const char* base = std::getenv(kBaseVar);
  const char* mode = std::getenv(kModeVar);
  if (!fd || !dir || !base || !mode) GTEST_SKIP() << "the kill test starts it";
  // The killed process never cleans up: its own folders go now.
  std::error_code ec;
  std::filesystem::remove_all(folders.root(), ec);
  ::setenv("VANTELO_SaveDir", dir, 1);
  const int out = std::atoi(fd);
  const bool renames = std::string(mode) == "renames";
  if (renames) addUsers({kRenamed[0]}, 0);
  else addUsers({kPlayers[0], kPlayers[1]}, 0);
  CAppUserForm* user = openUserForm();
  ASSERT_NE(user, nullptr);
  CounterForm game;
  const uint32_t first = uint32_t(std::strtoul(base, nullptr, 10));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (uint32_t i = first; std::chrono::steady_clock::now() < end; ++i) {
    const int player = renames ? 0 : int(i % 2);
    user->totalWinnings = i;
    user->stopIndex = uint8_t(i % appuser::kStopCount);
    game.value = i;
    ASSERT_EQ(user->storeForm(0, &game), 0);
    if (renames && i != first) ASSERT_EQ(user->renameUser(0, kRenamed[(i - first) % 2]), 0);
    else ASSERT_EQ(user->saveUser(int16_t(player)), 0);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%d %u\n", player, i);
    if (::write(out, line, size_t(n)) != n) break;
  }
}

// The last counter each player reported, -1 for none.
void lastReported(const std::string& reported, int64_t (&last)[2]) {
  last[0] = last[1] = -1;
  std::istringstream lines(reported);
  for (int player; lines >> player;) {
    int64_t counter = 0;
    lines >> counter;
    if (player == 0 || player == 1) last[player] = counter;
  }
}

TEST_F(UserKillTest, ARenameKilledHalfWayLosesNothing) {
  std::mt19937 random(1912);
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const std::u16string& name : kRenamed) std::filesystem::remove(savePath(name));
    const uint32_t base = uint32_t(round) * 1000000u;
    int64_t last[2];
    lastReported(runAndKill("renames", base, round, random), last);
    const int64_t held[2] = {readBack(kRenamed[0]), readBack(kRenamed[1])};
    for (int64_t h : held) EXPECT_NE(h, -2) << "a save that does not read whole";
    const int64_t newest = std::max(held[0], held[1]);
    if (last[0] < 0) {
      EXPECT_TRUE(newest == -1 || newest == int64_t(base)) << newest;
      continue;
    }
    // The last completed rename, or the one under way; never nothing.
    EXPECT_TRUE(newest == last[0] || newest == last[0] + 1) << "reported " << last[0] << ", read " << newest;
    // The newest progress is under the name it was saved with.
    const int newestName = held[0] >= held[1] ? 0 : 1;
    EXPECT_EQ(uint32_t(newest - base) % 2, uint32_t(newestName));
  }
}

TEST_F(UserKillTest, EveryPlayerKeepsItsLastCompletedSave) {
  std::mt19937 random(20261219);
  int64_t expected[2] = {-1, -1};  // what each player's save holds
  constexpr int kRounds = 24;
  int killedAfterSaves = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const uint32_t base = uint32_t(round) * 1000000u;
    const std::string reported = runAndKill("saves", base, round, random);
    int64_t last[2];
    lastReported(reported, last);
    if (last[0] >= 0 || last[1] >= 0) ++killedAfterSaves;

    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE("player " + std::to_string(p));
      // The save under way when the kill came: the next counter of this
      // player after its last report (or its first of the round).
      const int64_t inFlight = last[p] >= 0 ? last[p] + 2 : int64_t(base) + p;
      const int64_t held = last[p] >= 0 ? last[p] : expected[p];
      const int64_t got = readBack(kPlayers[p]);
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
