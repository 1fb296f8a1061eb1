// Sources split over several files: a source's top-level `include` lists
// further TOML files (relative to the source's folder) whose contents join
// it. Tables merge key by key, arrays (and arrays of tables) are appended in
// the order the files are listed, and a value given twice is an error. An
// included file may not include further files.
#pragma once

#include <string>
#include <toml++/toml.h>

namespace vttoml {

// Parses `path` and merges the files its `include` names into it; false and
// a message naming the file and the key on any fault.
bool parseWithIncludes(const std::string& path, toml::table& root, std::string& error);

// Merges `from` into `into`; `where` names the key path for messages.
bool mergeTables(toml::table& into, const toml::table& from, const std::string& where, std::string& error);

}  // namespace vttoml
