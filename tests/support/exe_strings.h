// A program string table for tests: the texts the shell and the settings
// database take from the application, registered for a scope.
#pragma once

#include "platform/storage/kr_exe_resources.h"

namespace kr_test {

inline constexpr KRExeStringEntry kProgramTexts[] = {
    {7420, u"Vantelo"},
    {7421, u"Vantelo Deluxe"},
    {7423, u"SOFTWARE\\Apps\\Vantelo Deluxe"},
};

// Registers a table for the life of the object, and none after it.
class ScopedExeStrings {
 public:
  template <size_t N>
  explicit ScopedExeStrings(const KRExeStringEntry (&table)[N]) {
    KRSetExeStrings(table);
  }
  ScopedExeStrings() : ScopedExeStrings(kProgramTexts) {}
  ~ScopedExeStrings() { KRSetExeStrings(nullptr, 0); }
  ScopedExeStrings(const ScopedExeStrings&) = delete;
  ScopedExeStrings& operator=(const ScopedExeStrings&) = delete;
};

}  // namespace kr_test
