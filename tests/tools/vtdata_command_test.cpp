// The data tool's command line: help and version, each command's help,
// and unknown options, which give the usage on standard error and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vtdata/vtdata.h"

namespace {

// Runs the data tool's command line inside the test process and gives back its status and what it
// wrote to each stream. Help and version requests must give status 0 with text on standard output
// and nothing on standard error. Wrong use must give status 2 with the usage on standard error
// alone, and a file that cannot be read gives status 1.
struct CommandRun {
  int status;
  std::string out, err;
};

// The words are taken by value, because the program's name goes in front and argv needs writable
// characters. The pointers are taken only after that insertion, which may move the strings.
CommandRun vtdata(std::vector<std::string> args) {
  args.insert(args.begin(), "vtdata");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The closing null is part of argv but not of the count: for "list a.pdb" the vector has four
  // items and the count is 3.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  CommandRun r;
  // Before "::" only namespaces, types and templates are looked up, so this finds the tool's
  // namespace and not the function of the same name.
  r.status = vtdata::run(int(argv.size()) - 1, argv.data());
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

TEST(VtdataCommand, HelpAndVersion) {
  for (const char* h : {"--help", "-h"}) {
    CommandRun r = vtdata({h});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vtdata COMMAND"), std::string::npos) << r.out;
    for (const char* c : {"vtdata list FILE.pdb", "vtdata build SOURCE.toml OUT.pdb", "vtdata export FILE.pdb",
                          "vtdata render FILE.pdb ID OUT.wav"})
      EXPECT_NE(r.out.find(c), std::string::npos) << c;
    EXPECT_EQ(r.err, "");
  }
  CommandRun v = vtdata({"--version"});
  EXPECT_EQ(v.status, 0);
  // The version macro is a string literal joined to its neighbours, so the expected line follows
  // the version being built.
  EXPECT_EQ(v.out, "vtdata " VANTELO_VERSION "\n");
}

TEST(VtdataCommand, EachCommandHasItsHelp) {
  const struct {
    const char* command;
    const char* usage;
  } cases[] = {{"list", "usage: vtdata list FILE.pdb\n"},
               {"build", "usage: vtdata build SOURCE.toml OUT.pdb [--layout LAYOUT.toml] [--data-set OTHER.toml]...\n"},
               {"export", "usage: vtdata export FILE.pdb qPLN|qBST ID OUT\n"},
               {"render", "usage: vtdata render FILE.pdb ID OUT.wav\n"}};
  for (const auto& c : cases) {
    // The help wins wherever it stands among the command's words.
    for (std::vector<std::string> args : {std::vector<std::string>{c.command, "--help"},
                                          std::vector<std::string>{c.command, "a.pdb", "-h"}}) {
      CommandRun r = vtdata(args);
      EXPECT_EQ(r.status, 0) << c.command;
      // Searching backwards from position 0 can match only at the start, so a result of 0 means
      // that the output begins with the usage.
      EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << r.out;
      EXPECT_GT(r.out.size(), std::string(c.usage).size() + 10) << "a description follows";
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(VtdataCommand, UnknownOptionsAndCommandsGiveTheUsageAndStatus2) {
  // The expected text is the start of the output. A wrong option after a known command gives that
  // command's usage, and an unknown command gives the general one.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "usage: vtdata COMMAND"},
      {{"--verbose"}, "vtdata: unknown option '--verbose'\nusage: vtdata COMMAND"},
      {{"unpack", "a.pdb"}, "vtdata: unknown command 'unpack'\nusage: vtdata COMMAND"},
      {{"list", "--long", "a.pdb"}, "vtdata list: unknown option '--long'\nusage: vtdata list FILE.pdb\n"},
      {{"build", "-q", "a.toml", "b.pdb"}, "vtdata build: unknown option '-q'\nusage: vtdata build"},
      {{"list"}, "usage: vtdata list FILE.pdb\n"},
  };
  for (const auto& c : cases) {
    CommandRun r = vtdata(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
}

// After "--" a word that starts with '-' is a file name.
TEST(VtdataCommand, DoubleDashEndsTheOptions) {
  CommandRun r = vtdata({"list", "--", "-missing.pdb"});
  // Status 1 shows that the word was taken as a file name and tried; an unknown option would give
  // 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("-missing.pdb: cannot be read"), std::string::npos) << r.err;
}

}  // namespace

namespace {
TEST(VtdataCommand, BuildTakesItsValueOptions) {
  // The build's own options reach it with their values; any other option is
  // refused before the command runs.
  CommandRun known = vtdata({"build", "missing.toml", "out.pdb", "--layout", "l.toml", "--data-set", "d.toml"});
  // The files named do not exist, so the build may fail, but not with the status for wrong use.
  EXPECT_NE(known.status, 2) << known.err;
  CommandRun unknown = vtdata({"build", "missing.toml", "out.pdb", "--colour", "red"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option '--colour'"), std::string::npos) << unknown.err;
}
}  // namespace
