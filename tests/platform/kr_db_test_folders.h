// Temporary folders standing in for the folder settings (SaveDir,
// InstallDir, SaveDir0..9) and the current folder, for database tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kr_test {

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint64_t inodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// Makes a fresh root with one folder per setting; only the settings named by
// use() are set, every other one is unset. The current folder moves to
// root/cwd and back at the end.
class TestFolders {
 public:
  TestFolders() {
    root_ = makeTempFolder("vantelo-db");
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::create_directories(root_ + "/cwd");
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    oldCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(root_ + "/cwd");
    for (const std::string& n : allSettings()) ::unsetenv(("VANTELO_" + n).c_str());
    // SaveDir and InstallDir have defaults when unset; point them at folders
    // of this root that do not exist unless a test makes them.
    ::setenv("VANTELO_SaveDir", (root_ + "/unset-save").c_str(), 1);
    ::setenv("VANTELO_InstallDir", (root_ + "/unset-install").c_str(), 1);
  }
  ~TestFolders() {
    std::filesystem::current_path(oldCwd_);
    for (const std::string& n : allSettings()) ::unsetenv(("VANTELO_" + n).c_str());
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Sets a folder setting to root/<setting> (made) and returns the folder.
  std::string use(const std::string& setting) {
    std::string dir = root_ + "/" + setting;
    std::filesystem::create_directories(dir);
    ::setenv(("VANTELO_" + setting).c_str(), dir.c_str(), 1);
    return dir;
  }
  const std::string& root() const { return root_; }
  std::string cwd() const { return root_ + "/cwd"; }

  static std::vector<std::string> allSettings() {
    std::vector<std::string> v = {"SaveDir", "InstallDir"};
    for (int i = 0; i < 10; ++i) v.push_back("SaveDir" + std::to_string(i));
    return v;
  }

 private:
  std::string root_;
  std::string oldCwd_;
};

}  // namespace kr_test
