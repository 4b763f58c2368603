// The HDF5 reader's whole run as a function: the program's main, and what a build that drives the
// reader's code in a forked child (without an exec) calls there.
// Not the exchange (h5stream.h).
#pragma once

// Serves the file of the arguments ([--unlocked] FILE.h5) over standard input and output until the
// interpreter closes its end; the program's exit status.
int h5readMain(int argc, char** argv);
