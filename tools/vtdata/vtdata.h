// The data tool's command line. Each command lives in its own source file.
#pragma once

namespace vtdata {
// Runs one command (argv[1] names it); the process exit status.
int run(int argc, char** argv);

// The commands; each gets the arguments after its name.
int commandList(int argc, char** argv);    // list FILE.pdb
int commandBuild(int argc, char** argv);   // build a data-set file from its sources
int commandExport(int argc, char** argv);  // export FILE.pdb qPLN|qBST ID OUT
int commandRender(int argc, char** argv);  // render FILE.pdb ID OUT.wav
int commandSynth(int argc, char** argv);   // synth SCORE.toml OUT.wav [NAME]
int commandSheet(int argc, char** argv);   // sheet FILE.pdb OUT.png: every sprite on one picture
}  // namespace vtdata
