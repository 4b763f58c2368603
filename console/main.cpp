// torvex: the console interpreter. Only the entry; start-up lives in consolestart.cpp.
#include "consolestart.h"

int main(int argc, char** argv) { return consoleMain(argc, argv); }
