// The run state the output fuzz targets call handlers with: a workspace holding the print
// defaults, an execution state, a value stack, and output hooks that discard the text.
// Not a test fixture: nothing is checked here beyond what the sanitizers check.
#pragma once

#include <cstdint>
#include <memory>

#include "state/callframe.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

constexpr int32_t FUZZ_STACK_CELLS = 32;

struct FuzzOutEnv {
    std::unique_ptr<Workspace> wsHolder;
    std::unique_ptr<ExecState> stHolder;
    Workspace* ws;
    ExecState* st;
    ValueCell stack[FUZZ_STACK_CELLS];
    FreedBlockSet* freed = nullptr;
    CallFrame* frame;
    EngineThreadSlots saved;
    int32_t top = 1;

    FuzzOutEnv();
    ~FuzzOutEnv();
    FuzzOutEnv(const FuzzOutEnv&) = delete;
    FuzzOutEnv& operator=(const FuzzOutEnv&) = delete;
    // Puts a value on the stack above the frame base (false when the stack is full).
    bool push(const ValueCell& c);
    // Releases the cells from above the base up to `to` (the top a handler returned; the
    // handler has released what lay above it) and forgets the rest.
    void clear(int32_t to);
};
