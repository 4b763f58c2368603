// The sparse construction and conversion built-ins: handlers reached by opcode from the executors.
// Not the sparse library (sparselib/) nor the sparse operators; handlers only check arguments and store results.
#pragma once

#include <cstdint>

#include "core/opcodes.h" // OPC_ of the sparse built-ins

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Common handler signature: the call's n arguments are stack[top-n+1] .. stack[top]; the result
// replaces stack[top-n+1]. Returns the new top, or the error exit's negative result.
using SparseBuiltin = int32_t (*)(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed,
                                  CallFrame* frame, int32_t top);

int32_t intr_densetosp(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_densetospre(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_packedtosp(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spcreate(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_speye(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spones(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spzeros(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_sptodense(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spdensesubmat(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spsubmat(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spgetnze(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spnumnze(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
