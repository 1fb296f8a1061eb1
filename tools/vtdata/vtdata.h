// The data tool's command line.
#pragma once

namespace vtdata {
// Runs one command (argv[1] names it); the process exit status.
int run(int argc, char** argv);
}  // namespace vtdata
