// The build of a data file from its readable source.
#pragma once

#include <string>

#include "host/kr_types.h"

namespace vtdata {
// Reads a TOML source and writes the resource database it describes; -1 and
// a message on any error in the source or when the file cannot be written.
KRStatus buildDataFile(const std::string& sourcePath, const std::string& outPath, std::string& error);
}  // namespace vtdata
