// The build of a data file from its readable source.
#pragma once

#include <string>
#include <toml++/toml.h>
#include <vector>

#include "host/kr_types.h"

namespace vtdata {
// What a source with forms is checked against: the layout source and the
// other sources of the data set (their names, images, glyph sets, texts).
struct BuildOptions {
  std::string layoutPath;
  std::vector<std::string> dataSet;
};

// Parses a TOML source; false and a message naming the file and line.
bool parseSource(const std::string& path, toml::table& root, std::string& error);

// Reads a TOML source and writes the resource database it describes; -1 and
// a message on any error in the source or when the file cannot be written.
KRStatus buildDataFile(const std::string& sourcePath, const std::string& outPath, std::string& error);
KRStatus buildDataFile(const std::string& sourcePath, const std::string& outPath, const BuildOptions& options,
                       std::string& error);
}  // namespace vtdata
