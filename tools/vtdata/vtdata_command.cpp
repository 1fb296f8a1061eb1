/*
 * Looks up the first argument in a fixed table of commands and hands the words after it to that
 * entry's function. The table also holds the usage line, the help text and the names of options
 * that take a value, so one parsing loop serves each command. Options are only recognised here,
 * not interpreted: they stay in the word list in their given order for the chosen function to
 * read. Help and version requests end with status 0 and misuse found here with status 2; otherwise
 * the function's own result is returned.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/vtdata/vtdata.h"

#ifndef VANTELO_VERSION
// Used only when the build does not define the version itself.
#define VANTELO_VERSION "unknown"
#endif

namespace vtdata {

namespace {
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
  const char* help;
  // The command's own options, each taking a value (null-terminated).
  const char* const* valueOptions = nullptr;
};
const char* const kBuildOptions[] = {"--layout", "--data-set", nullptr};
const char* const kSheetOptions[] = {"--scale", nullptr};
const Command kCommands[] = {
    {"list", &commandList, "list FILE.pdb",
     "Lists a Palm database's entries: a header line, then one line per\n"
     "resource (type, id, size) or record.\n"},
    {"build", &commandBuild, "build SOURCE.toml OUT.pdb [--layout LAYOUT.toml] [--data-set OTHER.toml]...",
     "Writes a data file from its readable source: string sets, texts, id\n"
     "remapping, graphics-mode lists, images ([[image]], from PNG), sprite sets\n"
     "([[sprites]]), bitmap-font glyph sets ([[font]], DejaVu Sans found through\n"
     "fontconfig unless a font file is named), sounds ([[sound]], from WAV or\n"
     "a synthesiser score) and forms ([[form]]). Forms name layout entries of\n"
     "--layout and the ids, strings and pictures of every --data-set source.\n",
     kBuildOptions},
    {"export", &commandExport, "export FILE.pdb qPLN|qBST ID OUT",
     "Writes image ID (qPLN) as the PNG file OUT, or each sprite of set ID (qBST)\n"
     "as OUT/SPRITE.png, through the program's own loaders.\n"},
    {"render", &commandRender, "render FILE.pdb ID OUT.wav",
     "Plays sound resource ID through the program's own loaders and mixer into\n"
     "a 22050 Hz stereo WAV file.\n"},
    {"synth", &commandSynth, "synth SCORE.toml OUT.wav [NAME]",
     "Renders score NAME of a score file (its only score when no name is given)\n"
     "through the synthesiser into a mono 16-bit WAV file.\n"},
    {"sheet", &commandSheet, "sheet FILE.pdb OUT.png [--scale N]",
     "Draws every sprite and glyph of the file's sprite sets (qBST) on one PNG\n"
     "contact sheet, a heading per set and each sprite's id under it, through\n"
     "the program's own loader; --scale N (1 to 8) enlarges the sheet.\n",
     kSheetOptions},
};

void usage(FILE* to) {
  std::fprintf(to, "usage: vtdata COMMAND ...   (vtdata COMMAND --help for one command)\n");
  for (const Command& c : kCommands) std::fprintf(to, "       vtdata %s\n", c.usage);
}

void help() {
  std::printf("vtdata %s: writes and reads the data files of the word-puzzle game.\n\n", VANTELO_VERSION);
  usage(stdout);
  std::printf("\n  -h, --help     show this text and end\n      --version  show the version and end\n");
}

bool isHelp(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }
// An option: a word that starts with '-' and is not a lone "-".
bool isOption(const char* a) { return a[0] == '-' && a[1] != 0; }
// Walks the list up to its null end, so a new option list must keep that last entry. A command
// without a list has a null pointer here and matches nothing.
bool takesValue(const Command& c, const char* a) {
  for (const char* const* o = c.valueOptions; o && *o; ++o)
    if (std::strcmp(*o, a) == 0) return true;
  return false;
}
}  // namespace

// The checks before the table search apply to the first word alone; options of a command are
// judged later, once its entry and so its option list are known.
int run(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  if (isHelp(argv[1])) {
    help();
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vtdata %s\n", VANTELO_VERSION);
    return 0;
  }
  if (isOption(argv[1])) {
    std::fprintf(stderr, "vtdata: unknown option '%s'\n", argv[1]);
    usage(stderr);
    return 2;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // The command's own words; "--" ends the options, so that a file whose
    // name starts with '-' can still be named.
    std::vector<char*> words;
    bool options = true;
    for (int i = 2; i < argc; ++i) {
      if (options && std::strcmp(argv[i], "--") == 0) {
        options = false;
      } else if (options && isHelp(argv[i])) {
        // Help wins over whatever was collected so far, and the command does not run. Only a word
        // in option position counts: in "--layout --help" the second word has already been taken
        // as the value.
        std::printf("usage: vtdata %s\n\n%s", c.usage, c.help);
        return 0;
      } else if (options && takesValue(c, argv[i]) && i + 1 < argc) {
        // The value is taken unseen together with its option, so it may itself start with '-'. An
        // option that comes last has no value to take and ends in the next branch with status 2.
        words.push_back(argv[i]);
        words.push_back(argv[++i]);
      } else if (options && isOption(argv[i])) {
        std::fprintf(stderr, "vtdata %s: unknown option '%s'\nusage: vtdata %s\n", c.name, argv[i], c.usage);
        return 2;
      } else {
        words.push_back(argv[i]);
      }
    }
    // The null keeps the usual argv convention and is left out of the count. The command's name is
    // not passed on, so argv[0] is the first operand: "export F.pdb qPLN 5 o.png" arrives as four
    // words.
    words.push_back(nullptr);
    return c.run(int(words.size()) - 1, words.data());
  }
  std::fprintf(stderr, "vtdata: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return 2;
}

}  // namespace vtdata
