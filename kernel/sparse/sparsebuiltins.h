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

// The solver built-ins (sparsesolvers.cpp); spsol and spsolpd share one handler, given the matrix type.
int32_t intr_spsol(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top, int32_t type);
int32_t intr_spconjgradsol(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spbiconjgradsol(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spchol(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_spldl(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_splu(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_speigv(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);

// Block placement, selective scaling and the transpose product (sparseblocks.cpp).
int32_t intr_spdiagrvmat(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_sptscalar(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
int32_t intr_sptrtdense(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top);
