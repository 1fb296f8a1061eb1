#include <cstdio>
#include <cstring>

#include "tools/vtdata/vtdata.h"

namespace vtdata {

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vtdata COMMAND ...\n");
    return 2;
  }
  std::fprintf(stderr, "vtdata: unknown command '%s'\n", argv[1]);
  return 2;
}

}  // namespace vtdata
