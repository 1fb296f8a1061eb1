/*
 * Turns the layout source into a Source whose entries each hold one finished value per mode. Text
 * goes in through parseSource and files through readSource, and both end in parseTable, which runs
 * a Parser over the TOML tree. The Parser reads the modes first, because scales, values and
 * overrides are all stored by a mode's position in that list, then the scales, then the entries,
 * where each base is worked out through scaleValue. The first fault ends the run with one message
 * that starts with the source's name.
 */
#include "tools/layout/layout_source.h"

#include "tools/layout/toml_include.h"

#include <map>
#include <set>
#include <toml++/toml.h>

namespace vtlayout {

const Entry* Source::find(std::string_view name) const {
  for (const Entry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

const Entry* Source::findIndex(uint16_t index) const {
  for (const Entry& e : entries)
    if (e.index == index) return &e;
  return nullptr;
}

int Source::modeRow(uint16_t mode) const {
  for (size_t i = 0; i < modes.size(); ++i)
    if (modes[i] == mode) return int(i);
  return -1;
}

// A row past the last mode gives an all-zero table, since no entry has a value there. The write
// into t relies on each index being below kTableSize, which the parser checks when it reads an
// entry.
std::vector<int16_t> Source::table(size_t row) const {
  std::vector<int16_t> t(kTableSize, 0);
  for (const Entry& e : entries)
    if (row < e.values.size()) t[e.index] = e.values[row];
  return t;
}

bool scaleValue(int64_t base, int64_t num, int64_t den, int16_t& out) {
  // The limits on base and num keep the product within 32768 × 64 = 2097152 either way. On false,
  // out keeps its old value.
  if (den <= 0 || base < -32768 || base > 32767 || num < 0 || num > 64) return false;
  const int64_t p = base * num;
  // Adding half of den before the division rounds to nearest, and both sides are doubled so that
  // the half stays whole. Integer division cuts towards zero, so a negative product is negated,
  // rounded and negated back: 5 × 1 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3.
  const int64_t v = p >= 0 ? (2 * p + den) / (2 * den) : -((-2 * p + den) / (2 * den));
  if (v < -32768 || v > 32767) return false;
  out = int16_t(v);
  return true;
}

std::string constantName(const std::string& name) {
  std::string out = "k";
  bool upper = true;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // A digit uses up the pending capital as a letter does, so "row_2x" becomes "kRow2x" and not
    // "kRow2X".
    out += upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

namespace {

struct Parser {
  const std::string& source;
  std::string& error;

  // Returns false so that a check can end with `return fail(...)`.
  bool fail(const std::string& message) {
    error = source + ": " + message;
    return false;
  }

  static bool validName(const std::string& s) {
    if (s.empty() || s.size() > 60 || !(s[0] >= 'a' && s[0] <= 'z')) return false;
    for (char c : s)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    // With the first-letter test above, this leaves each underscore between two letters or digits.
    return s.back() != '_' && s.find("__") == std::string::npos;
  }

  bool integer(const toml::node* n, int64_t lo, int64_t hi, int64_t& out) {
    // value_exact takes only a TOML integer, so 1.0 or "1" is refused, and a null node (a missing
    // key) fails the same way. No message is set here because the caller knows what the number was
    // for.
    auto v = n ? n->value_exact<int64_t>() : std::nullopt;
    if (!v || *v < lo || *v > hi) return false;
    out = *v;
    return true;
  }

  bool modes(const toml::table& root, Source& out) {
    const toml::array* a = root["modes"].as_array();
    if (!a || a->empty()) return fail("modes must list the screen modes");
    for (const toml::node& n : *a) {
      int64_t m = 0;
      if (!integer(&n, 1, 0x7FFF, m)) return fail("each mode must be a mode code from 1 to 32767");
      // out.modes holds the codes read so far, so modeRow finds a repeat. Unique codes give every
      // mode exactly one row.
      if (out.modeRow(uint16_t(m)) >= 0) return fail("mode " + std::to_string(m) + " is listed twice");
      out.modes.push_back(uint16_t(m));
    }
    return true;
  }

  bool scales(const toml::table& root, const Source& src, std::vector<std::pair<int64_t, int64_t>>& out) {
    const toml::table* t = root["scale"].as_table();
    if (!t) return fail("[scale] must give every mode its [numerator, denominator]");
    // A denominator of 0 marks a mode without a scale. The file cannot supply one, since it must
    // be 1 to 64, so the loop at the end finds exactly the modes left out.
    out.assign(src.modes.size(), {0, 0});
    for (const auto& [key, value] : *t) {
      int row = modeRowOfKey(src, std::string(key.str()));
      if (row < 0) return fail("scale names mode " + std::string(key.str()) + ", which modes does not list");
      const toml::array* a = value.as_array();
      int64_t num = 0, den = 0;
      if (!a || a->size() != 2 || !integer(a->get(0), 0, 64, num) || !integer(a->get(1), 1, 64, den))
        return fail("scale of mode " + std::string(key.str()) + " must be [numerator, denominator] from 0..64 and 1..64");
      out[size_t(row)] = {num, den};
    }
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i].second == 0) return fail("scale lacks mode " + std::to_string(src.modes[i]));
    return true;
  }

  static int modeRowOfKey(const Source& src, const std::string& key) {
    // TOML keys are text even when written as bare numbers. Allowing only digits, and five at
    // most, keeps std::stoul from throwing.
    if (key.empty() || key.size() > 5 || key.find_first_not_of("0123456789") != std::string::npos) return -1;
    return src.modeRow(uint16_t(std::stoul(key)));
  }

  bool entry(const toml::table& t, const Source& src, const std::vector<std::pair<int64_t, int64_t>>& scale,
             Entry& e) {
    auto name = t["name"].value<std::string>();
    if (!name || !validName(*name))
      return fail("each entry needs a name of lower-case letters, digits and single '_'" +
                  std::string(name ? " (not '" + *name + "')" : ""));
    e.name = *name;
    const std::string what = "entry '" + e.name + "'";
    int64_t index = 0;
    if (!integer(t.get("index"), 0, kTableSize - 1, index))
      return fail(what + ": index must be a whole number from 0 to " + std::to_string(kTableSize - 1));
    e.index = uint16_t(index);
    const bool hasBase = t.contains("base"), hasValues = t.contains("values");
    // The two flags are equal when both keys are given or neither is; both cases are errors.
    if (hasBase == hasValues) return fail(what + ": give either base (the rule) or values (one per mode)");
    e.values.assign(src.modes.size(), 0);
    if (hasBase) {
      int64_t base = 0;
      if (!integer(t.get("base"), -32768, 32767, base)) return fail(what + ": base must be a 16-bit signed number");
      // scale has one pair per mode in the same order as src.modes, so i serves both. A base of
      // 240 under [4, 3] is stored as 320.
      for (size_t i = 0; i < src.modes.size(); ++i)
        if (!scaleValue(base, scale[i].first, scale[i].second, e.values[i]))
          return fail(what + ": the rule takes mode " + std::to_string(src.modes[i]) + " out of the 16-bit range");
    } else {
      const toml::array* a = t["values"].as_array();
      if (!a || a->size() != src.modes.size())
        return fail(what + ": values must hold " + std::to_string(src.modes.size()) + " numbers, one per mode");
      for (size_t i = 0; i < a->size(); ++i) {
        int64_t v = 0;
        if (!integer(a->get(i), -32768, 32767, v)) return fail(what + ": every value must be a 16-bit signed number");
        e.values[i] = int16_t(v);
      }
    }
    // Overrides come last, so they replace a value from either base or values. They cannot rescue
    // a base that some scale takes out of range, because that has already failed above.
    if (const toml::node* o = t.get("modes")) {
      const toml::table* ot = o->as_table();
      if (!ot) return fail(what + ": modes must be a table of mode = value");
      for (const auto& [key, value] : *ot) {
        const int row = modeRowOfKey(src, std::string(key.str()));
        if (row < 0) return fail(what + ": overrides mode " + std::string(key.str()) + ", which modes does not list");
        int64_t v = 0;
        if (!integer(&value, -32768, 32767, v))
          return fail(what + ": the value of mode " + std::string(key.str()) + " must be a 16-bit signed number");
        e.values[size_t(row)] = int16_t(v);
      }
    }
    // Without this check a misspelt optional key, such as "mode" for "modes", would be ignored and
    // the entry would keep its unadjusted values.
    for (const auto& [key, value] : t) {
      (void)value;
      const std::string k(key.str());
      if (k != "name" && k != "index" && k != "base" && k != "values" && k != "modes")
        return fail(what + ": unknown key '" + k + "'");
    }
    return true;
  }

  bool run(const toml::table& root, Source& out) {
    if (!modes(root, out)) return false;
    std::vector<std::pair<int64_t, int64_t>> scale;
    if (!scales(root, out, scale)) return false;
    // A source without entries is valid and gives all-zero tables; a single [entry] table is not
    // an array and is refused.
    const toml::node* n = root.get("entry");
    const toml::array* a = n ? n->as_array() : nullptr;
    if (n && !a) return fail("entries must be written [[entry]]");
    std::set<std::string> names;
    std::map<uint16_t, std::string> indexes;
    if (a) {
      for (const toml::node& en : *a) {
        const toml::table* t = en.as_table();
        if (!t) return fail("each entry must be a table");
        Entry e;
        if (!entry(*t, out, scale, e)) return false;
        if (!names.insert(e.name).second) return fail("entry '" + e.name + "' is named twice");
        // emplace leaves an existing index as it is, so `it` still holds the first entry's name
        // and the message can give both.
        if (auto [it, fresh] = indexes.emplace(e.index, e.name); !fresh)
          return fail("entries '" + it->second + "' and '" + e.name + "' both take index " + std::to_string(e.index));
        out.entries.push_back(std::move(e));
      }
    }
    return true;
  }
};

}  // namespace

namespace {
bool parseTable(const toml::table& root, const std::string& sourceName, Source& out, std::string& error) {
  // The Parser appends to its Source, so it needs an empty one. Moving it over only on success
  // leaves out unchanged after a fault.
  Source src;
  Parser p{sourceName, error};
  if (!p.run(root, src)) return false;
  out = std::move(src);
  return true;
}
}  // namespace

bool parseSource(std::string_view text, const std::string& sourceName, Source& out, std::string& error) {
  toml::table root;
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    error = sourceName + ": " + std::string(e.description());
    if (e.source().begin) error += " (line " + std::to_string(e.source().begin.line) + ")";
    return false;
  }
  // A bare text has no folder against which the listed files could be found.
  if (root.contains("include")) {
    error = sourceName + ": include is read only from a source file";
    return false;
  }
  return parseTable(root, sourceName, out, error);
}

bool readSource(const std::string& path, Source& out, std::string& error) {
  toml::table root;
  return vttoml::parseWithIncludes(path, root, error) && parseTable(root, path, out, error);
}

}  // namespace vtlayout
