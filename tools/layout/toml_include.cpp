/*
 * Loads a TOML file and joins the files it includes into one tree, so that callers see a single
 * source. parseWithIncludes parses the main file, takes the include list out of it, then parses
 * each listed file and merges it in turn through mergeTables. On a fault root may already hold
 * part of the result, so it is of use only after true.
 */
#include "tools/layout/toml_include.h"

namespace vttoml {

namespace {
bool parseOne(const std::string& path, toml::table& root, std::string& error) {
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    error = path + ": " + std::string(e.description());
    if (e.source().begin) error += " (line " + std::to_string(e.source().begin.line) + ")";
    return false;
  }
  return true;
}
}  // namespace

bool mergeTables(toml::table& into, const toml::table& from, const std::string& where, std::string& error) {
  for (const auto& [key, value] : from) {
    const std::string name = where.empty() ? std::string(key.str()) : where + "." + std::string(key.str());
    toml::node* have = into.get(key.str());
    if (!have) {
      into.insert(key, value);
      continue;
    }
    if (have->is_table() && value.is_table()) {
      if (!mergeTables(*have->as_table(), *value.as_table(), name, error)) return false;
    } else if (have->is_array() && value.is_array()) {
      for (const toml::node& n : *value.as_array()) have->as_array()->push_back(n);
    } else {
      // Two single values clash even when they are equal, as does a table against an array. If
      // both files set 67 under [scale], the message names 'scale.67'.
      error = "'" + name + "' is given twice";
      return false;
    }
  }
  return true;
}

bool parseWithIncludes(const std::string& path, toml::table& root, std::string& error) {
  if (!parseOne(path, root, error)) return false;
  const toml::node* inc = root.get("include");
  if (!inc) return true;
  const toml::array* list = inc->as_array();
  if (!list) {
    error = path + ": include must be a list of file names";
    return false;
  }
  // The slash is kept so names can be appended directly: "data/layout/layout.toml" gives
  // "data/layout/".
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::vector<std::string> files;
  for (const toml::node& n : *list) {
    auto f = n.value<std::string>();
    if (!f || f->empty() || f->front() == '/' || f->find("..") != std::string::npos) {
      error = path + ": each include must name a file in the source's folder or below it";
      return false;
    }
    files.push_back(folder + *f);
  }
  // list points into root, so the names had to be copied out before this erase.
  root.erase("include");
  for (const std::string& file : files) {
    toml::table part;
    if (!parseOne(file, part, error)) return false;
    if (part.contains("include")) {
      error = file + ": an included file cannot include further files";
      return false;
    }
    std::string e;
    if (!mergeTables(root, part, "", e)) {
      error = file + ": " + e;
      return false;
    }
  }
  return true;
}

}  // namespace vttoml
