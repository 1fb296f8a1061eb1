// The outside test files (VANTELO_TESTDATA_DIR, the shared test data); a
// test that reads them is skipped when they are missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string testDataPath(const std::string& relative) {
  return std::string(VANTELO_TESTDATA_DIR) + "/" + relative;
}

// Skips the running test when the outside file or folder is missing.
#define SKIP_WITHOUT_TESTDATA(relative)                                                                     \
  do {                                                                                                       \
    std::error_code testdata_ec_;                                                                            \
    if (!std::filesystem::exists(testDataPath(relative), testdata_ec_))                                      \
      GTEST_SKIP() << "outside test data missing: " << testDataPath(relative)                               \
                   << " (set VANTELO_TESTDATA_DIR to the folder of the shared test files)";                  \
  } while (0)
