// profcollect: the console interpreter whose every run writes a collector file of its lines and
// procedure calls (orvexprof reads them). Only the entry; start-up lives in consolestart.cpp.
#include "consolestart.h"
#include "consolestate.h"

int main(int argc, char** argv) {
    consoleState.profiled = true;
    return consoleMain(argc, argv);
}
