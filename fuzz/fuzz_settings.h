// A settings database for the fuzzers of its records. It is made in a
// private folder under $TMPDIR that is removed again at once: the database
// is read whole when opened and lives in memory from then on, nothing ever
// writes it back, and nothing is left on disk even when a run stops.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/bytes.h"
#include "host/kr_types.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"

namespace fuzz {

inline bool openScratchSettings() {
  static const bool open = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantelo-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return false;
    ::setenv("VANTELO_SaveDir", tmpl.c_str(), 1);
    KRGetStartupRecord().creatorCode = KRFourCC("KRZP");
    KRGetStartupRecord().highscoreVersion = 3;
    bool ok = KROpenPreferences() == kKROk;
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return ok;
  }();
  return open;
}

}  // namespace fuzz
