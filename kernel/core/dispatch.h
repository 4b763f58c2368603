// The opcode dispatch table and the handler contract shared by every subsystem.
// Not the executor loop; it only reads this table.
#pragma once

#include <cstdint>

struct Workspace;
struct WorkspaceHandle;
struct WorkspaceBody;
struct ProgramBody;
struct ExecState;
struct CompiledProgram;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

constexpr uint32_t VM_OPCODE_LIMIT = 4096; // opcodes 0..4095; operations use 1128..2095

// Handler results besides a new top (>= 0).
constexpr int32_t VM_REPORTED = -1;                // error reported (or run ended) already
constexpr int32_t VM_OWN_TEXT = -2147483647;       // reported with its own composed text
constexpr int32_t VM_OWN_TEXT_ALT = INT32_MIN;     // treated as VM_OWN_TEXT
inline constexpr int32_t vmErr(int32_t errnum) { return -errnum; }

// The thread tasks one executor activation has started (filled by the thread statements).
struct VmThreadTasks {
    int32_t started;              // tasks started so far
    void* list;                   // the tasks' records
    void* pool;                   // task pool, created on first use
    void (*poolDestroy)(void* pool); // set with the pool; the loop calls it when the run ends
    int32_t joinStatus;           // join status word
};

// What one executor activation hands a handler; each handler reads the parts it needs.
struct VmContext {
    WorkspaceHandle* handle;
    ProgramBody* program;
    Workspace* ws;
    ExecState* state;
    CompiledProgram* compiled;
    const uint32_t* codeStart;
    int64_t codeLength;
    const uint32_t** pc;     // code pointer by reference: at the word after the opcode
    ValueCell* stack;
    FreedBlockSet** freed;   // the run's freed-block set, by reference
    CallFrame* frame;        // current call frame
    uint32_t opcode;
    int32_t altBuild;        // 1 in the alternative executor build (selector of spsolpd)
    VmThreadTasks* tasks;    // the activation's thread tasks
    const uint32_t* taskCode; // threadbegin: first word of the task's code
    int32_t joinAbort;       // threadjoin: 0, or -1 to wind the started tasks down
    int32_t workers;         // threadfor: number of workers
};

// Uniform entry of the table; adapters forward to handlers of their own signatures.
// Results: the new top (>= 0), VM_REPORTED, a negated error number, or VM_OWN_TEXT. Shapes the
// loop treats apart: status statements (gosub, return, comlog, dlibrary) return 0 to go on;
// code-pointer instructions (endfor, ENDITER, ITERBREAK) move *ctx.pc and cannot fail;
// result-less statements (cls, closeall, screen, doswincloseall) have their result ignored.
using VmHandler = int32_t (*)(VmContext& ctx, int32_t top);

// The table entry of a handler that takes the common arguments (workspace, run state, stack,
// freed-block set, frame, top): vmRegisterHandler(OPC_..., vmPlainHandler<intr_...>).
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t vmPlainHandler(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

// Binary operators: the loop does the stack bookkeeping; 0 or an error number.
using VmBinaryOp = int32_t (*)(Workspace* ws, ValueCell* left, ValueCell* right);

struct VmDispatchEntry {
    VmHandler handler;
    VmBinaryOp binary;
};

// The one table, filled once by vmInitDispatch.
extern VmDispatchEntry vmDispatchTable[VM_OPCODE_LIMIT];
// The table as the subsystems registered it, copied once at the end of vmInitDispatch. The
// executor's own fast cases stand in only for these entries: an entry replaced later is called.
extern VmDispatchEntry vmRegisteredTable[VM_OPCODE_LIMIT];

// Enters a handler; returns false when the opcode is out of range or taken.
bool vmRegisterHandler(uint32_t opcode, VmHandler handler);
bool vmRegisterBinary(uint32_t opcode, VmBinaryOp op);
// A program's own form of a handler (the console's answers), entered after vmInitDispatch and
// before any run; false when the opcode is out of range.
bool vmReplaceHandler(uint32_t opcode, VmHandler handler);

// Runs every subsystem's registration function once; safe to call from many threads.
void vmInitDispatch();
// Registrations that the table refused (opcode out of range or already taken), after vmInitDispatch;
// each directory registers only its own opcodes, so none are expected.
uint32_t vmRefusedRegistrations();

// The core's own registration; each directory above has one of its own, run in the order the top
// hands down (base/ownerlists.h).
void coreRegisterHandlers();
