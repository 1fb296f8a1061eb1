// vtlayout LAYOUT.toml OUT.h OUT.cpp: writes the program's layout tables
// from their readable source. The header names every entry's index
// (applayout::kLogicalWidth = 864, ...); the source holds one 868-entry
// KRFLayoutTable per screen mode, in the order of the source's mode list,
// and that list. Both files are written whole through a temporary file, so
// an interrupted build leaves no half file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/layout/layout_source.h"

namespace {

// Returns false on any failure. The temporary file lies beside the target, so the rename stays
// within one directory and replaces an older file in one step.
bool writeFile(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream before the rename. Binary mode keeps the line ends the
    // same on every platform.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Pushes the buffered text out now, so that a full disk shows in the stream's state before the
    // old file is replaced.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

std::string header(const vtlayout::Source& src, const std::string& sourceName) {
  std::ostringstream h;
  h << "// Written by vtlayout from " << sourceName << "; edit that file, not this one.\n"
    << "#pragma once\n\n#include <cstdint>\n\nstruct KRFLayoutTable;\n\n"
    << "// The screen modes the tables serve, in table order.\n"
    << "inline constexpr int kAppLayoutModeCount = " << src.modes.size() << ";\n"
    << "extern const uint16_t kAppLayoutModes[kAppLayoutModeCount];\n"
    << "extern const KRFLayoutTable kAppLayoutTables[kAppLayoutModeCount];\n\n"
    << "// The indexes of the named entries.\nnamespace applayout {\n";
  for (const vtlayout::Entry& e : src.entries)
    h << "inline constexpr uint16_t " << vtlayout::constantName(e.name) << " = " << e.index << ";\n";
  h << "}  // namespace applayout\n";
  return h.str();
}

// Writes one row per mode, in the same order as the mode list, so one index serves both arrays.
std::string tables(const vtlayout::Source& src, const std::string& sourceName, const std::string& headerName) {
  std::ostringstream c;
  c << "// Written by vtlayout from " << sourceName << "; edit that file, not this one.\n"
    << "#include \"" << headerName << "\"\n\n#include \"krf/core/krf_application.h\"\n\n"
    << "const uint16_t kAppLayoutModes[kAppLayoutModeCount] = {";
  for (size_t i = 0; i < src.modes.size(); ++i) c << (i ? ", " : "") << src.modes[i];
  c << "};\n\nconst KRFLayoutTable kAppLayoutTables[kAppLayoutModeCount] = {\n";
  for (size_t row = 0; row < src.modes.size(); ++row) {
    const std::vector<int16_t> t = src.table(row);
    c << "    // mode " << src.modes[row] << "\n    {{";
    for (size_t i = 0; i < t.size(); ++i) {
      if (i % 20 == 0) c << "\n        ";
      c << t[i] << (i + 1 < t.size() ? "," : "");
      // Twenty values to a line: value 19 ends its line with a comma and no trailing space, and
      // value 20 starts the next.
      if (i % 20 != 19 && i + 1 < t.size()) c << ' ';
    }
    c << "}},\n";
  }
  c << "};\n";
  return c.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vtlayout LAYOUT.toml OUT.h OUT.cpp\n");
    // Wrong usage exits with 2, a failed read or write with 1.
    return 2;
  }
  vtlayout::Source src;
  std::string error;
  if (!vtlayout::readSource(argv[1], src, error)) {
    std::fprintf(stderr, "vtlayout: %s\n", error.c_str());
    return 1;
  }
  const std::string sourceName = std::filesystem::path(argv[1]).filename().string();
  // Only the file name of OUT.h is kept, so build/gen/app.h is included as "layout/app.h", and the
  // compiler's search path must lead to it under that name.
  const std::string headerName = "layout/" + std::filesystem::path(argv[2]).filename().string();
  // The header goes first; if it fails, the tables are not written.
  if (!writeFile(argv[2], header(src, sourceName)) || !writeFile(argv[3], tables(src, sourceName, headerName))) {
    std::fprintf(stderr, "vtlayout: cannot write %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  return 0;
}
