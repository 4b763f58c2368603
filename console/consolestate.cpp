// The console's process-wide record and the two ways a console session ends.
// Not start-up (consolestart.cpp), which fills the record.
#include "consolestate.h"

#include <cstdio>
#include <cstdlib>

#include "engine/consoleapi.h"
#include "engine/orvex.h"

ConsoleState consoleState{};

void consoleHold(ProgramHandle* ph) {
    if (consoleState.held && consoleState.held != ph) ORVEX_FreeProgram(consoleState.held);
    consoleState.held = ph;
}

void consoleHoldEmpty() {
    consoleHold(nullptr);
    if (consoleState.workspace) consoleState.held = ORVEX_CompileEmpty(consoleState.workspace, 0);
}

void consoleExit(int32_t status) {
    consoleHold(nullptr);
    if (consoleState.workspace) ORVEX_FreeWorkspace(consoleState.workspace);
    consoleState.workspace = nullptr;
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    std::fflush(stdout);
    std::fflush(stderr);
    consoleEndWithoutWaiting(status);
    std::exit(status);
}
