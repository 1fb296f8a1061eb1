// Stand-in until the command exists.
#include <cstdio>

#include "tools/vtdata/vtdata.h"

namespace vtdata {

int commandBuild(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "vtdata: 'build' is not available yet\n");
  return 2;
}

}  // namespace vtdata
