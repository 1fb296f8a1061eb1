// The readable source of the program's layout tables (data/layout/
// layout.toml): one named entry per metric the program or a form reads,
// with its index in the 868-entry table and its value in every screen mode.
// Both the table generator (vtlayout) and the data tool (vtdata, for the
// symbolic layout indexes of forms) read it through this parser, so the
// names exist once.
//
// The source:
//   modes = [67, 68, ...]        the screen modes, in the program's order
//   [scale]                      per mode: [numerator, denominator]
//   67 = [1, 1]
//   [[entry]]
//   name = "logical_width"       lower case, digits and '_'
//   index = 864                  0 to 867
//   base = 240                   the rule: base × numerator / denominator
//   modes = { 70 = 299 }         optional overrides of the rule
//   values = [240, 240, ...]     instead of base: one value per mode
// Entries the source does not name are 0 in every table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtlayout {

inline constexpr int kTableSize = 868;

struct Entry {
  std::string name;
  uint16_t index = 0;
  std::vector<int16_t> values;  // one per mode, in the order of Source::modes
};

struct Source {
  std::vector<uint16_t> modes;
  std::vector<Entry> entries;  // in source order

  // The entry of a name or of an index; null when the source has none.
  const Entry* find(std::string_view name) const;
  const Entry* findIndex(uint16_t index) const;
  // The position of a mode code in `modes`, or -1.
  int modeRow(uint16_t mode) const;
  // The whole table of one mode row: every named entry's value, 0 elsewhere.
  std::vector<int16_t> table(size_t row) const;
};

// The value a base gives under a scale: base × num / den rounded to the
// nearest (halves away from zero); false when it leaves the i16 range.
bool scaleValue(int64_t base, int64_t num, int64_t den, int16_t& out);

// Parses a source text (its name for messages); false and a message naming
// the entry on any fault.
bool parseSource(std::string_view text, const std::string& sourceName, Source& out, std::string& error);
bool readSource(const std::string& path, Source& out, std::string& error);

// The C++ constant of an entry name: "logical_width" -> "kLogicalWidth".
std::string constantName(const std::string& name);

}  // namespace vtlayout
