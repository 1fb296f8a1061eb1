#include <cstdio>
#include <cstring>

#include "tools/vtdata/vtdata.h"

namespace vtdata {

namespace {
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};
const Command kCommands[] = {
    {"list", &commandList, "list FILE.pdb"},
    {"build", &commandBuild, "build ..."},
    {"export", &commandExport, "export FILE.pdb qPLN|qBST ID OUT"},
    {"render", &commandRender, "render FILE.pdb ID OUT.wav"},
};

void usage() {
  std::fprintf(stderr, "usage: vtdata COMMAND ...\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  vtdata %s\n", c.usage);
}
}  // namespace

int run(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "vtdata: unknown command '%s'\n", argv[1]);
  usage();
  return 2;
}

}  // namespace vtdata
