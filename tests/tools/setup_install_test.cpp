// Setting up and installing: scripts/deps.sh finds the process that holds a
// lock of the package system and waits for it, and `cmake --install` puts
// the data files, and only those, into the data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Runs a shell command; its standard output and its exit status.
std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  status = pclose(p);
  return out;
}

const std::string kDeps = std::string("bash ") + VANTELO_SOURCE_DIR + "/scripts/deps.sh";

// A record lock as apt and dpkg take it, held by this process.
struct HeldLock {
  explicit HeldLock(const std::string& path) : fd(open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    held = fd >= 0 && fcntl(fd, F_SETLK, &l) == 0;
  }
  ~HeldLock() {
    if (fd >= 0) close(fd);
  }
  int fd;
  bool held = false;
};

TEST(DepsScript, NamesTheProcessThatHoldsALockAndWaitsForIt) {
  TempDir dir;
  const std::string lock = dir.file("lock"), free = dir.file("free"), absent = dir.file("absent");
  std::ofstream(free) << "";
  int status = 0;
  EXPECT_EQ(run(kDeps + " --lock-holder " + absent + " " + free, status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run(kDeps + " --wait-for-locks " + free + " 2>&1", status), "");
  EXPECT_EQ(status, 0);

  HeldLock held(lock);
  ASSERT_TRUE(held.held);
  const std::string pid = std::to_string(getpid());
  const std::string holder = run(kDeps + " --lock-holder " + absent + " " + free + " " + lock, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(holder.rfind(pid + " (", 0), 0u) << holder;
  EXPECT_NE(holder.find("test_tools"), std::string::npos) << holder;

  // The wait runs out and says who holds the lock.
  const std::string said = run("VANTELO_LOCK_WAIT=5 " + kDeps + " --wait-for-locks " + lock + " 2>&1", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("waiting for the package system, locked by process " + pid), std::string::npos) << said;
  EXPECT_NE(said.find("still locked after 5 s, by process " + pid), std::string::npos) << said;
}

TEST(Install, PutsTheDataFilesOnlyIntoTheDataFolder) {
  if (!std::filesystem::exists(std::string(VANTELO_BUILD_DIR) + "/data/Vantelo-Strings.pdb"))
    GTEST_SKIP() << "the data set is not built";
  TempDir prefix;
  int status = 0;
  const std::string log =
      run("cmake --install " + std::string(VANTELO_BUILD_DIR) + " --prefix " + prefix.path() + " 2>&1", status);
  ASSERT_EQ(status, 0) << log;
  const std::filesystem::path data = std::filesystem::path(prefix.path()) / "share/vantelo/data";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(e.is_regular_file()) << name << " is not a data file";
    EXPECT_EQ(e.path().extension(), ".pdb") << name;
    EXPECT_NE(name, "Vantelo-Demo.pdb") << "the form demonstration is for the tests only";
    files.push_back(name);
  }
  for (const char* needed : {"Vantelo-Strings.pdb", "Vantelo-Fonts.pdb", "Vantelo-Sounds.pdb", "KRZP-Puzzles.pdb",
                             "Vantelo-Avatars.pdb"})
    EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
}

}  // namespace
