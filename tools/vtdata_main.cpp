/*
 * Passes the command line to vtdata::run, whose result becomes the exit status.
 */
#include <cstdio>

#include "tools/vtdata/vtdata.h"

int main(int argc, char** argv) { return vtdata::run(argc, argv); }
