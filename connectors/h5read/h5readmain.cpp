// The HDF5 reader program's entry (h5read.h).
#include "h5read.h"

int main(int argc, char** argv) { return h5readMain(argc, argv); }
