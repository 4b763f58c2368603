// The desktop debugger's session record and what its parts share: the run block a debug session
// runs on, and the lookups the step commands, watches and descriptions have in common.
// Not the console's debugger, which keeps its own state.
#pragma once

#include <cstdint>

#include "debugger/dbgstep.h"
#include "engine/orvexhost.h"
#include "state/execstate.h"

struct CompiledProgram;
struct FreedBlockSet;
struct Workspace;

// One debug session's run: its own execution state, value stack and position; the stepping
// engine's part (breakpoint tables, executed lines, last stop) is the base.
struct uidebugRunBlock : DbgEngine {
    uidebugSession* self;
    ProgramHandle* program;      // not owned
    WorkspaceHandle* workspace;
    ExecState exec;              // holds the call frames; frame 0 is the main program
    ValueCell* stack;            // owned while a session runs; cell 0 holds the release floor
    FreedBlockSet** freed;
    CompiledProgram* compiled;
    const uint32_t* pc;          // the next code word
    int32_t top;
    uidebugErrorRecord error;
    int32_t savedLineNumbers;
};

struct uidebugSession {
    WorkspaceHandle* workspace; // not owned
    double libStamp;            // library-index stamp of the last build
    int32_t libCount;
    char (*libNames)[UIDEBUG_PATH_LEN];
    int32_t libFileCount;
    uidebugLibFile* libFiles;
    int32_t libSymbolCount;
    uidebugLibSymbol* libSymbols;
    uidebugRunBlock run;
    int32_t active;             // 1 from start to stop
};

// The session's workspace, or null.
Workspace* uidebugWorkspace(const uidebugSession* s);
