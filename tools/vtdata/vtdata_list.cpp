// Stand-in until the command exists.
#include <cstdio>

#include "tools/vtdata/vtdata.h"

namespace vtdata {

int commandList(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "vtdata: 'list' is not available yet\n");
  return 2;
}

}  // namespace vtdata
