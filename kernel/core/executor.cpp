// The executor loop in its two builds (normal and alternative) and the thread-task entry.
// Not the handlers it dispatches to, nor the debugger's one-word executor.
#include "core/executor.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <pthread.h>

#include "state/program.h"
#include "core/assign.h"
#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "core/calls.h"
#include "core/callsfast.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/elemwords.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/execcore.h"
#include "core/forstep.h"
#include "core/indexlist.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/profrecords.h"
#include "core/profsummary.h"
#include "core/stackwhack.h"
#include "core/scalarstmt.h"
#include "core/sourcefiles.h"
#include "core/pushops.h"
#include "core/symtable.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "state/settings.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/threadtask.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t VM_DISPATCH_FIRST = OPC_FIRST_OPERAND;   // the dispatch covers 2..2095
constexpr uint32_t VM_DISPATCH_LAST = OPC_LAST_OPERATION;
constexpr size_t VM_MESSAGE_LEN = OPC_TRACE_LONG + SRCFILE_NAME_BUF + 128; // termination: both names, the numbers

// The fuzz build stops a run as if interrupted after this many instructions, so that fuzzed
// programs may loop and jump; every other build has no limit.
#ifdef ORVEX_FUZZ_STEP_LIMIT
constexpr int64_t VM_STEP_LIMIT = ORVEX_FUZZ_STEP_LIMIT;
#else
constexpr int64_t VM_STEP_LIMIT = 0;
#endif

// How the loop treats a code word before the dispatch table.
enum LoopKind : uint8_t {
    LK_HANDLER = 0,   // ordinary handler through the table
    LK_OWN,           // handled by the loop (step 3)
    LK_BINARY,        // binary operator with the stack bookkeeping in the loop (step 4)
};

constexpr uint32_t binaryOps[] = {
    OPC_PLUS, OPC_MINUS, OPC_DOTMULT, OPC_DOTDIV, OPC_NE, OPC_NEF, OPC_NEC, OPC_LT, OPC_LTF, OPC_LTE,
    OPC_LTEF, OPC_GT, OPC_GTF, OPC_GTE, OPC_GTEF, OPC_EQ, OPC_EQF, OPC_DOTAND, OPC_DOTOR, OPC_DOTXOR,
    OPC_DOTEQV, OPC_DOTEQ, OPC_DOTEQF, OPC_DOTGT, OPC_DOTGTF, OPC_DOTLT, OPC_DOTLTF, OPC_DOTGTE, OPC_DOTGTEF,
    OPC_DOTLTE, OPC_DOTLTEF, OPC_DOTNE, OPC_DOTNEF, OPC_DOTNEC, OPC_SPDOTEQF, OPC_SPDOTNEF, OPC_SPDOTLTF,
    OPC_SPDOTLTEF, OPC_SPDOTGTF, OPC_SPDOTGTEF,
};
static_assert(sizeof(binaryOps) / sizeof(binaryOps[0]) == 40);

constexpr uint32_t ownOps[] = {
    OPC_INTSCAL, OPC_LMAT, OPC_T_LINE, OPC_T_FILE, // always fast cases: never reach the table
    OPC_T_SRCLINE, OPC_T_SRCFILE, OPC_GOTO, OPC_MASKON, OPC_MASKOFF, OPC_NDPCLEX, OPC_AUTOSTOP,
    OPC_THREADEND, OPC_SYSTEM, OPC_NEW, OPC_RUN, OPC_THREADBEGIN, OPC_THREADJOIN, OPC_THREADFOR, OPC_ASSIGN,
    OPC_MASSIGN, OPC_SLEEP, OPC_CHKINTR, OPC_GOSUB, OPC_RET, OPC_COMLOG, OPC_DLIBRARY, OPC_ITERATE,
    OPC_ENDITER, OPC_ITERBREAK, OPC_CLS, OPC_CLOSEA, OPC_SCREEN, OPC_DOSWINCLOSEALL,
};

// The common cases the loop does itself before the table; each leaves to the table when its
// operands are not the plain ones it handles.
enum FastCase : uint8_t {
    FC_NONE = 0,
    FC_LINE,     // line-number word: never reaches the table
    FC_FILE,     // file and line word (procedure entries and returns): never reaches the table
    FC_LOCAL,    // push of a local (a scalar in place; else the general push)
    FC_INTSCAL,  // push of an integer constant
    FC_GLOBAL,   // push of a global scalar
    FC_REAL,     // push of a real constant
    FC_REF,      // plain reference or (indexed) target of a global or a local matrix
    FC_ASSIGN,   // a scalar into a global or local scalar, or into one element of a real matrix
    FC_RBRK,     // x[i] of a real vector variable, and the one-index list of y[i] = v
    FC_COUNTER,  // the for-loop counter
    FC_NEXT,     // the for-loop step
    FC_ADD, FC_SUB, FC_MUL, FC_DIV, // two scalars
    FC_EQ, FC_NE, FC_LT, FC_LE, FC_GT, FC_GE, // two scalars, neither a NaN
    FC_FRAME,    // the frame of a procedure or function call
    FC_CALL,     // entry into the called procedure
    FC_RETURN,   // return from it
    FC_STRCON,   // a string constant that `$+` then consumes at once, viewed in the code
    FC_ELEMREAD,   // x[i] of a real vector variable by a plain index (fused word)
    FC_ELEMTARGET, // the target y[i] by a plain index (fused word)
    FC_SCALASSIGN, // guarded scalar assignment: its program over doubles, else its general code
    FC_STRAPPEND,  // `v = v $+ w`: w appended to v's own block, else the join and the store
};

struct LoopTables {
    uint8_t kind[VM_DISPATCH_LAST + 1] = {};
    uint8_t fast[VM_DISPATCH_LAST + 1] = {};
    uint16_t fastOps[64] = {};                   // the opcodes with a fast case, fastCount of them
    int32_t fastCount = 0;
    uint16_t altTwin[VM_DISPATCH_LAST + 1] = {}; // alternative build, main level: element-wise twin
    constexpr LoopTables() {
        for (uint32_t op : binaryOps) kind[op] = LK_BINARY;
        for (uint32_t op : ownOps) kind[op] = LK_OWN;
        const uint16_t twins[][2] = {
            {OPC_MULT, OPC_DOTMULT}, {OPC_DIV, OPC_DOTDIV}, {OPC_EQV, OPC_DOTEQV}, {OPC_AND, OPC_DOTAND},
            {OPC_OR, OPC_DOTOR}, {OPC_XOR, OPC_DOTXOR}, {OPC_NOT, OPC_DOTNOT}, {OPC_NE, OPC_DOTNE},
            {OPC_NEF, OPC_DOTNE}, {OPC_NEC, OPC_DOTNE}, {OPC_LT, OPC_DOTLT}, {OPC_LTF, OPC_DOTLT},
            {OPC_LTE, OPC_DOTLTE}, {OPC_LTEF, OPC_DOTLTE}, {OPC_GT, OPC_DOTGT}, {OPC_GTF, OPC_DOTGT},
            {OPC_GTE, OPC_DOTGTE}, {OPC_GTEF, OPC_DOTGTE}, {OPC_EQ, OPC_DOTEQ}, {OPC_EQF, OPC_DOTEQ},
            {OPC_STRLT, OPC_DSTLT}, {OPC_STRLTE, OPC_DSTLTE}, {OPC_STRGT, OPC_DSTGT}, {OPC_STRGTE, OPC_DSTGTE},
            {OPC_STREQ, OPC_DSTEQ}, {OPC_STRNE, OPC_DSTNE}, {OPC_STRNEC, OPC_DSTNE},
            {OPC_XPRIMEY, OPC_XPRIMEY}, // no twin: popped as a binary operator
        };
        for (const auto& tw : twins) altTwin[tw[0]] = tw[1];
        const uint16_t fastCases[][2] = {
            {OPC_MAT, FC_GLOBAL}, {OPC_SCAL, FC_REAL}, {OPC_MAT + OP_TARGET, FC_REF},
            {OPC_LMAT + OP_TARGET, FC_REF}, {OPC_MAT + OP_INDEXED, FC_REF}, {OPC_LMAT + OP_INDEXED, FC_REF},
            {OPC_MAT + OP_INDEXED + OP_TARGET, FC_REF}, {OPC_LMAT + OP_INDEXED + OP_TARGET, FC_REF},
            {OPC_ASSIGN, FC_ASSIGN}, {OPC_RBRK, FC_RBRK}, {OPC_ITERVAL, FC_COUNTER},
            {OPC_ITERATE, FC_NEXT}, {OPC_PLUS, FC_ADD}, {OPC_MINUS, FC_SUB}, {OPC_MULT, FC_MUL},
            {OPC_DOTMULT, FC_MUL}, {OPC_DIV, FC_DIV}, {OPC_DOTDIV, FC_DIV},
            {OPC_EQ, FC_EQ}, {OPC_EQF, FC_EQ}, {OPC_DOTEQ, FC_EQ}, {OPC_DOTEQF, FC_EQ},
            {OPC_NE, FC_NE}, {OPC_NEF, FC_NE}, {OPC_NEC, FC_NE}, {OPC_DOTNE, FC_NE}, {OPC_DOTNEF, FC_NE},
            {OPC_DOTNEC, FC_NE}, {OPC_LT, FC_LT}, {OPC_LTF, FC_LT}, {OPC_DOTLT, FC_LT}, {OPC_DOTLTF, FC_LT},
            {OPC_LTE, FC_LE}, {OPC_LTEF, FC_LE}, {OPC_DOTLTE, FC_LE}, {OPC_DOTLTEF, FC_LE},
            {OPC_GT, FC_GT}, {OPC_GTF, FC_GT}, {OPC_DOTGT, FC_GT}, {OPC_DOTGTF, FC_GT},
            {OPC_GTE, FC_GE}, {OPC_GTEF, FC_GE}, {OPC_DOTGTE, FC_GE}, {OPC_DOTGTEF, FC_GE},
            {OPC_PROC, FC_FRAME}, {OPC_FUN, FC_FRAME}, {OPC_CALLPROC, FC_CALL}, {OPC_CALLUDF, FC_CALL},
            {OPC_CALLKEY, FC_CALL}, {OPC_PROCRET, FC_RETURN}, {OPC_FRET, FC_RETURN},
        };
        for (const auto& fc : fastCases) {
            fast[fc[0]] = uint8_t(fc[1]);
            fastOps[fastCount++] = fc[0];
        }
    }
};
constexpr LoopTables loopTables{};
static_assert(loopTables.fastCount <= 64);

// ---- Calls out of the loop: error exit, reporter, interrupt machinery. ----

inline int32_t errorExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t code) {
    return StackWhackError(ws, stack, freed, top, code);
}

// The unlocked first look after assignments: a stale value only delays the stop to the next check.
inline bool quickInterruptTest(const ExecState* st) {
    return (std::atomic_ref<int32_t>(*st->stopCode).load(std::memory_order_relaxed) |
            interruptPending.load(std::memory_order_relaxed)) != 0;
}

inline int32_t checkInterrupt(WorkspaceHandle* handle, ProgramBody* program, ExecState* st) {
    return engCheckInterrupt(handle ? handle->body : nullptr, program, st, pthread_self());
}

// The poll of backward jumps and loop ends: one relaxed load of the flag every stop request
// (Ctrl+C included) raises; only a raised flag pays for the full check.
inline bool stopAtLoopEdge(WorkspaceHandle* handle, ProgramBody* program, ExecState* st) {
    return interruptPending.load(std::memory_order_relaxed) != 0 && checkInterrupt(handle, program, st) != 0;
}

// A fast case stands in for the entry the subsystems registered, never for one replaced later.
inline bool standsIn(const VmDispatchEntry& entry, const VmDispatchEntry& registered) {
    return entry.handler == registered.handler && entry.binary == registered.binary &&
           (entry.handler || entry.binary);
}

// The fast cases of one activation, read off the table once: a case holds only while the
// registered entry it stands in for is still the table's. Indexed by opcode (after the alternative
// build's twin), FC_NONE where the table decides.
struct FastNow {
    uint8_t fc[VM_DISPATCH_LAST + 1];
    FastNow() {
        std::memset(fc, 0, sizeof fc);
        for (int32_t i = 0; i < loopTables.fastCount; ++i) {
            const uint32_t op = loopTables.fastOps[i];
            if (standsIn(vmDispatchTable[op], vmRegisteredTable[op])) fc[op] = loopTables.fast[op];
        }
        fc[OPC_T_LINE] = FC_LINE;
        fc[OPC_T_FILE] = FC_FILE;
        fc[OPC_LMAT] = FC_LOCAL;
        fc[OPC_INTSCAL] = FC_INTSCAL;
        if (standsIn(vmDispatchTable[OPC_STRCON_ORVEX], vmRegisteredTable[OPC_STRCON_ORVEX]) &&
            standsIn(vmDispatchTable[OPC_STRADD], vmRegisteredTable[OPC_STRADD]) &&
            standsIn(vmDispatchTable[OPC_STRAPPEND], vmRegisteredTable[OPC_STRAPPEND]))
            fc[OPC_STRCON_ORVEX] = FC_STRCON;
        // A fused one-element word stands for the indexed word, the index push and `]`: its case
        // holds while every one of them has the entry it was registered with.
        bool plainIndex = true;
        for (uint32_t op : {OPC_RBRK, OPC_ITERVAL, OPC_MAT})
            plainIndex = plainIndex && standsIn(vmDispatchTable[op], vmRegisteredTable[op]);
        for (uint32_t op : {OPC_ELEMREAD, OPC_LELEMREAD, OPC_ELEMTARGET, OPC_LELEMTARGET}) {
            const uint32_t origin = elemWordOrigin(op);
            if (plainIndex && standsIn(vmDispatchTable[op], vmRegisteredTable[op]) &&
                standsIn(vmDispatchTable[origin], vmRegisteredTable[origin]))
                fc[op] = (origin & OP_TARGET) ? FC_ELEMTARGET : FC_ELEMREAD;
        }
        // The guarded word computes what the words of its general code would: only while each
        // of them is the registered one.
        bool scalarWords = true;
        for (uint32_t op : {OPC_SCALASSIGN, OPC_ASSIGN, OPC_MAT, OPC_SCAL, OPC_ITERVAL, OPC_PLUS, OPC_MINUS, OPC_MULT,
                            OPC_DOTMULT, OPC_DIV, OPC_DOTDIV})
            scalarWords = scalarWords && standsIn(vmDispatchTable[op], vmRegisteredTable[op]);
        if (scalarWords) fc[OPC_SCALASSIGN] = FC_SCALASSIGN;
        // The append does what the join and the store it stands before would.
        if (standsIn(vmDispatchTable[OPC_STRAPPEND], vmRegisteredTable[OPC_STRAPPEND]) &&
            standsIn(vmDispatchTable[OPC_STRADD], vmRegisteredTable[OPC_STRADD]) &&
            standsIn(vmDispatchTable[OPC_ASSIGN], vmRegisteredTable[OPC_ASSIGN]))
            fc[OPC_STRAPPEND] = FC_STRAPPEND;
    }
};

inline const ValueCell* globalCellAt(const Workspace* ws, int64_t offset) {
    return &reinterpret_cast<const SymbolValue*>(reinterpret_cast<const char*>(ws->values) + offset)->cell;
}

// The value of a fused word's index when it is a plain number: the loop counter, or a local or
// global real scalar (what the index push and `]` take without the table).
inline bool elemIndexValue(const Workspace* ws, const ValueCell* stack, const ExecState* st, const ElemIndex& ix,
                           double* d) {
    if (ix.kind == OPC_ITERVAL) {
        *d = vmForCounter(st, int32_t(ix.operand));
        return true;
    }
    const ValueCell* v = ix.kind == OPC_LMAT ? &stack[st->frame->argBase + ix.operand] : globalCellAt(ws, ix.operand);
    if (valType(v) != VT_SCALAR || (v->flags & VF_INDEXED)) return false;
    *d = v->value;
    return true;
}

// The operand of the fused word before pc and its index, when the index is a plain number from 1
// on (truncated, as every index is) and the stack has room for the two cells the words it stands
// for push.
inline bool elemFastIndex(const Workspace* ws, const ValueCell* stack, const ExecState* st, int32_t s,
                          const uint32_t* pc, int64_t* loc, ElemIndex* ix, int64_t* i) {
    if (s + 1 >= ws->stackSize) return false;
    *loc = codeTakeQword(pc);
    double d;
    if (!elemIndexAt(pc, ix) || !elemIndexValue(ws, stack, st, *ix, &d)) return false;
    if (!(d >= 1.0 && d < 9007199254740992.0)) return false; // NaN, below 1, huge
    *i = int64_t(d);
    return true;
}

// A view of a variable's cell, field by field: the cell was just written that way (an append that
// grew it), and one wide copy would wait on those narrow stores.
inline void viewOf(ValueCell& to, const ValueCell& from) {
    to.value = from.value;
    to.flags = from.flags;
    to.aux = from.aux;
    to.size = from.size;
    to.data = from.data;
    to.rows = from.rows;
    to.cols = from.cols;
}

// Two scalar operands above the frame's locals: the case the loop computes itself.
inline bool scalarPair(const ValueCell* stack, int32_t s, const CallFrame* frame) {
    return s >= frame->top + 2 && valType(&stack[s - 1]) == VT_SCALAR && valType(&stack[s]) == VT_SCALAR;
}

// Two scalars that compare as plain doubles: no NaN (missing values have their own rules) and no
// column metadata for the comparison to detach.
inline bool plainComparePair(const ValueCell* stack, int32_t s, const CallFrame* frame) {
    return scalarPair(stack, s, frame) && !(stack[s - 1].flags & VF_METADATA) && stack[s - 1].value == stack[s - 1].value &&
           stack[s].value == stack[s].value;
}

// The scalar that the global entry sym, or without one the local of index local, holds now as a
// plain scalar assignment writes it; else null.
inline ValueCell* scalarPlaceOf(ValueCell* stack, const ExecState* st, SymbolValue* sym, int64_t local) {
    ValueCell* place;
    if (sym) {
        place = &sym->cell;
    } else {
        place = &stack[st->frame->argBase + local];
        if (asgHolds(place, st->callDepth)) return nullptr;
    }
    return valType(place) == VT_SCALAR ? place : nullptr;
}

// The place a plain scalar assignment writes: a global or local that holds a scalar now, or null.
inline ValueCell* scalarPlace(Workspace* ws, ValueCell* stack, const ExecState* st, int32_t s, SymbolValue** sym) {
    const CallFrame* f = st->frame;
    if (s < f->top + 2) return nullptr;
    const ValueCell& target = stack[s - 1];
    if (!(target.flags & VF_REFERENCE) || valType(&stack[s]) != VT_SCALAR) return nullptr;
    if (valType(&target) == OPC_MAT) {
        if (execInLoopPassCall(st)) return nullptr;
        *sym = symValueByOffset(ws, target.rows);
        return *sym ? scalarPlaceOf(stack, st, *sym, 0) : nullptr;
    }
    return valType(&target) == OPC_LMAT ? scalarPlaceOf(stack, st, nullptr, target.rows) : nullptr;
}

// Writes a scalar into a place that holds one, as a plain assignment does.
inline void storeScalar(ValueCell* place, SymbolValue* sym, double value) {
    place->value = value;
    place->flags = VF_SCALAR_STATIC;
    place->data = nullptr;
    place->size = 1;
    place->rows = place->cols = 1;
    if (sym) sym->kind = int16_t(VT_SCALAR);
}

// One step's operand combined with acc, the value on top.
template <uint32_t Mode>
inline void applyScalarStep(double& acc, double* v, uint32_t& d, double y) {
    if constexpr (Mode == SS_PUSH) {
        v[d++ & (SCALARSTMT_DEPTH - 1)] = acc;
        acc = y;
    } else if constexpr (Mode == SS_ADD) {
        acc += y;
    } else if constexpr (Mode == SS_SUB) {
        acc -= y;
    } else if constexpr (Mode == SS_MUL) {
        acc *= y;
    } else {
        acc /= y;
    }
}

// The guarded word's program: its value into *out when every operand holds a plain scalar now.
// Indexes wrap inside the stack whatever the code says.
[[gnu::always_inline]] inline bool runScalarSteps(const Workspace* ws, const ValueCell* stack, const ExecState* st,
                                                  const ScalarStep* step, uint32_t n, double* out) {
    double v[SCALARSTMT_DEPTH];
    double acc = 0.0;
    uint32_t d = 0;
    constexpr uint32_t mask = SCALARSTMT_DEPTH - 1;
    for (const ScalarStep* end = step + n; step != end; ++step) {
        // Every value of the masked kind has a case: the table needs no range check.
        static_assert(SS_STACK_DIV + 3 == 31);
        switch (step->kind & 31) {
#define VM_SCALAR_STEPS(MODE)                                                                      \
    case scalarStepKind(MODE, SS_GLOBAL): {                                                        \
        const ValueCell* c = globalCellAt(ws, step->operand);                                      \
        if (valType(c) != VT_SCALAR) return false;                                                 \
        applyScalarStep<MODE>(acc, v, d, c->value);                                                \
        break;                                                                                     \
    }                                                                                              \
    case scalarStepKind(MODE, SS_LOCAL): {                                                         \
        const ValueCell* c = &stack[st->frame->argBase + step->operand];                           \
        if (valType(c) != VT_SCALAR) return false;                                                 \
        applyScalarStep<MODE>(acc, v, d, c->value);                                                \
        break;                                                                                     \
    }                                                                                              \
    case scalarStepKind(MODE, SS_REAL):                                                            \
        applyScalarStep<MODE>(acc, v, d, std::bit_cast<double>(step->operand));                    \
        break;                                                                                     \
    case scalarStepKind(MODE, SS_INT): applyScalarStep<MODE>(acc, v, d, double(int32_t(step->arg))); break; \
    case scalarStepKind(MODE, SS_COUNTER):                                                         \
        applyScalarStep<MODE>(acc, v, d, vmForCounter(st, int32_t(step->arg)));                    \
        break;
            VM_SCALAR_STEPS(SS_PUSH)
            VM_SCALAR_STEPS(SS_ADD)
            VM_SCALAR_STEPS(SS_SUB)
            VM_SCALAR_STEPS(SS_MUL)
            VM_SCALAR_STEPS(SS_DIV)
#undef VM_SCALAR_STEPS
        case SS_STACK_ADD: acc = v[--d & mask] + acc; break;
        case SS_STACK_SUB: acc = v[--d & mask] - acc; break;
        case SS_STACK_MUL: acc = v[--d & mask] * acc; break;
        case SS_STACK_DIV: acc = v[--d & mask] / acc; break;
        case SS_STACK_DIV + 1: case SS_STACK_DIV + 2: case SS_STACK_DIV + 3: return false;
        }
    }
    if (d != 1) return false;
    *out = acc;
    return true;
}

void raiseError(ExecState* st, int32_t errnum) {
    vmRaiseError(st, nullptr, errnum, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                 int32_t(st->srcLine), &st->errorCounter);
}

// The traceback: error form, or break form with withBreak.
void printTraceback(Workspace* ws, ExecState* st, int32_t withBreak) { vmPrintTraceback(ws, st, withBreak); }

void logTermination(Workspace* ws, ExecState* st, uint32_t c, const uint32_t* pc, int32_t s, int32_t status) {
    char desc[OPC_TRACE_LONG];
    char file[SRCFILE_NAME_BUF];
    char msg[VM_MESSAGE_LEN];
    opcodeTraceName(ws, int32_t(c), desc, sizeof desc, pc);
    vmSourceFileName(ws, st->fileId, file, sizeof file);
    if (desc[0])
        snprintf(msg, sizeof msg, "Executer terminated from '%s' with s = %d, r = %d, c = %d, line = %d, file = '%s'\n",
                 desc, s, status, int32_t(c), int32_t(st->line), file);
    else
        snprintf(msg, sizeof msg, "Executer terminated with s = %d, r = %d, c = %d, line = %d, file = '%s'\n", s,
                 status, int32_t(c), int32_t(st->line), file);
    mtengLog(0, msg);
}

// Restores the thread slots of the enclosing run (none for the outermost) when a run ends,
// so that no later callback on this thread reaches the state of a finished run.
struct ThreadSlotScope {
    EngineThreadSlots& slots = engThreadSlots();
    WorkspaceHandle* handle = slots.workspace;
    ProgramBody* program = slots.program;
    ExecState* state = slots.state;
    CompiledProgram* compiled = slots.compiled;
    ThreadSlotScope(WorkspaceHandle* h, ProgramBody* p, ExecState* s, CompiledProgram* c) {
        slots.workspace = h;
        slots.program = p;
        slots.state = s;
        slots.compiled = c;
    }
    ~ThreadSlotScope() {
        slots.workspace = handle;
        slots.program = program;
        slots.state = state;
        slots.compiled = compiled;
    }
};

// The loop's code pointer in the thread's slots for the life of one loop; the outer loop's after.
struct RunPcScope {
    const uint32_t* const* outer = engThreadSlots().runPc;
    explicit RunPcScope(const uint32_t* const* pc) { engThreadSlots().runPc = pc; }
    ~RunPcScope() { engThreadSlots().runPc = outer; }
    RunPcScope(const RunPcScope&) = delete;
    RunPcScope& operator=(const RunPcScope&) = delete;
};

// ---- The loop. ----

// Prof: the profiled variant; every line marker, call and return takes its record.
template <bool Alt, bool Prof>
int32_t runLoop(WorkspaceHandle* handle, ProgramBody* program, ExecState* st, CompiledProgram* compiled,
                const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                FreedBlockSet** freed, int32_t* topInOut) {
    Workspace* ws = vmRunWorkspace(handle, st);
    int32_t noStopCode = 0;
    const bool ownStopCode = st->stopCode == nullptr;
    if (ownStopCode) st->stopCode = &noStopCode; // cleared again before returning

    VmThreadTasks tasks{};
    VmContext ctx;
    // Handlers move the code pointer through ctx.pc; the loop keeps its own in a register and
    // hands it over around each handler call.
    const uint32_t* handedPc = pc;
    vmInitContext(ctx, handle, program, ws, st, compiled, codeStart, codeLength, &handedPc, stack, freed, &tasks);
    const RunPcScope runPcScope(&handedPc); // error reports find the statement's line in program text
    auto callHandler = [&](const VmDispatchEntry& e, int32_t top) {
        handedPc = pc;
        const int32_t r = e.handler(ctx, top);
        pc = handedPc;
        return r;
    };
    ctx.altBuild = Alt ? 1 : 0;

    const FastNow fastNow;
    int32_t s = *topInOut;
    uint32_t c = 0;
    [[maybe_unused]] int64_t steps = 0;
    bool stepLimitReached = false;

    // Threaded dispatch: every fast case ends in its own fetch and jump, so that each has its own
    // branch history; FC_NONE (index 0) leads to the table. In FastCase order.
    static const void* const fastLabel[] = {
        &&tablePath, &&fcLine, &&fcFile, &&fcLocal, &&fcIntScal, &&fcGlobal, &&fcReal, &&fcRef, &&fcAssign,
        &&fcRbrk, &&fcCounter, &&fcNext, &&fcAdd, &&fcSub, &&fcMul, &&fcDiv, &&fcEq, &&fcNe, &&fcLt, &&fcLe,
        &&fcGt, &&fcGe, &&fcFrame, &&fcCall, &&fcReturn, &&fcStrCon, &&fcElemRead, &&fcElemTarget,
        &&fcScalAssign, &&fcStrAppend,
    };
    static_assert(sizeof fastLabel / sizeof fastLabel[0] == FC_STRAPPEND + 1);
    uint32_t op = 0;

// The next word: its opcode (after the alternative build's twin) and the jump to its case.
// pc's address never leaves the loop: callees get a copy and hand it back.
#define VM_NEXT()                                                                                  \
    do {                                                                                           \
        if constexpr (VM_STEP_LIMIT > 0) {                                                         \
            if (++steps > VM_STEP_LIMIT) {                                                         \
                stepLimitReached = true;                                                           \
                goto interrupted;                                                                  \
            }                                                                                      \
        }                                                                                          \
        c = *pc++;                                                                                 \
        if (c - VM_DISPATCH_FIRST > VM_DISPATCH_LAST - VM_DISPATCH_FIRST) goto undefined;          \
        op = c;                                                                                    \
        if constexpr (Alt) {                                                                       \
            if (st->callDepth == 0 && loopTables.altTwin[c]) op = loopTables.altTwin[c];          \
        }                                                                                          \
        goto* fastLabel[fastNow.fc[op]];                                                           \
    } while (0)

// Two scalars compared as plain doubles; else the table.
#define VM_COMPARE(REL)                                                                            \
    do {                                                                                           \
        if (!plainComparePair(stack, s, st->frame)) goto tablePath;                                \
        stack[s - 1].value = stack[s - 1].value REL stack[s].value ? 1.0 : 0.0;                    \
        --s;                                                                                       \
        VM_NEXT();                                                                                 \
    } while (0)

// The call words go straight to the call machinery; pc is handed over in a copy so that the
// loop's own stays in a register.
#define VM_CALL_OUT(FN)                                                                            \
    do {                                                                                           \
        const uint32_t* at = pc;                                                                   \
        s = FN(ws, st, stack, freed, at, s);                                                       \
        pc = at;                                                                                   \
        if (s < 0) goto failed;                                                                    \
        VM_NEXT();                                                                                 \
    } while (0)

    for (;;) {
        VM_NEXT();
    fcLine: {
        st->line = *pc++;
        if constexpr (Prof) profLineRecord(st);
        VM_NEXT();
    }
    fcFile: {
        st->fileId = pc[0];
        st->line = pc[1];
        pc += 2;
        if constexpr (Prof) profLineRecord(st);
        VM_NEXT();
    }
    fcLocal: {
        const uint32_t* at = pc;
        const ValueCell& v = stack[st->frame->argBase + codeTakeQword(at)];
        if (s < ws->stackSize && valType(&v) == VT_SCALAR) [[likely]] {
            stack[s + 1].value = v.value;
            stack[s + 1].flags = v.flags;
            ++s;
            pc = at;
        } else if (s < ws->stackSize && valType(&v) == VT_STRING && v.rows != 0) {
            viewOf(stack[s + 1], v); // as the general push leaves it
            ++s;
            pc = at;
        } else {
            at = pc;
            s = vmPushLocal(ws, stack, freed, st->frame, at, s);
            pc = at;
            if (s < 0) goto failed;
        }
        // Line words come only before a run of local pushes, never inside one.
        if (*pc == OPC_T_LINE) [[unlikely]] {
            c = *pc++;
            goto undefined;
        }
        VM_NEXT();
    }
    fcIntScal: {
        if (s >= ws->stackSize) [[unlikely]] {
            s = errorExit(ws, stack, freed, s, ERR_STACK_OVERFLOW);
            goto failed;
        }
        stack[s + 1].value = double(int32_t(*pc++));
        stack[s + 1].flags = VF_SCALAR_STATIC;
        ++s;
        VM_NEXT();
    }
    fcGlobal: {
        const uint32_t* at = pc;
        const ValueCell& v = *globalCellAt(ws, codeTakeQword(at));
        if (s >= ws->stackSize) goto tablePath;
        if (valType(&v) == VT_SCALAR) {
            stack[s + 1].value = v.value;
            stack[s + 1].flags = v.flags;
        } else if (valType(&v) == VT_STRING && v.rows != 0) {
            viewOf(stack[s + 1], v); // as the general push leaves it
        } else {
            goto tablePath;
        }
        ++s;
        pc = at;
        VM_NEXT();
    }
    fcReal: {
        if (s >= ws->stackSize) goto tablePath;
        stack[s + 1].value = std::bit_cast<double>(codeTakeQword(pc));
        stack[s + 1].flags = VF_SCALAR_STATIC;
        ++s;
        VM_NEXT();
    }
    fcRef: {
        if (s >= ws->stackSize) goto tablePath;
        stack[s + 1] = ValueCell{};
        stack[s + 1].flags = (vmRefFlags(op) & ~VF_TYPE_MASK) | (op & 0xffu);
        stack[s + 1].rows = codeTakeQword(pc);
        ++s;
        VM_NEXT();
    }
    fcAssign: {
        SymbolValue* sym = nullptr;
        ValueCell* place = scalarPlace(ws, stack, st, s, &sym);
        if (!place) {
            if (vmAssignChangesNothing(ws, st, stack, s)) { // `s = s $+ t`, s grown in place
                s -= 2;
                if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
                VM_NEXT();
            }
            double* at = vmElementStorePlace(ws, st, stack, &stack[s], &stack[s - 1], &stack[s - 2], s);
            if (!at) goto tablePath;
            *at = stack[s].value;
            s -= 3;
            if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
            VM_NEXT();
        }
        storeScalar(place, sym, stack[s].value);
        s -= 2;
        if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
        VM_NEXT();
    }
    fcRbrk: {
        if (s < st->frame->top + 2) goto tablePath;
        ValueCell& ix = stack[s];
        ValueCell& ref = stack[s - 1];
        if (valType(&ix) != VT_SCALAR || (ix.flags & VF_INDEXED)) goto tablePath;
        const double d = ix.value;
        if (!(d >= 1.0 && d < 9007199254740992.0)) goto tablePath; // NaN, below 1, huge: the handler
        const uint32_t form = valType(&ref);
        if (form != OPC_MAT && form != OPC_LMAT) goto tablePath;
        const int64_t i = int64_t(d); // truncated, as every index is
        const uint32_t marks = ref.flags & (VF_REFERENCE | VF_INDEXED);
        if (marks == (VF_REFERENCE | VF_INDEXED)) { // y[i] = v: the list stays in its cell
            idxSetCellList(&ix, 1, i, 0);
            VM_NEXT();
        }
        if (marks != VF_INDEXED) goto tablePath;
        const ValueCell* var = form == OPC_MAT ? globalCellAt(ws, ref.rows) : &stack[st->frame->argBase + ref.rows];
        if (valType(var) != VT_MAT || !var->data || (var->flags & (VF_COMPLEX | VF_METADATA))) goto tablePath;
        if ((var->rows != 1 && var->cols != 1) || i > var->rows * var->cols) goto tablePath;
        ref = ValueCell{};
        valSetScalar(&ref, static_cast<const double*>(var->data)[i - 1]);
        --s;
        VM_NEXT();
    }
    fcCounter: {
        if (s >= ws->stackSize) goto tablePath;
        // A scalar is its value and flags, as the pushes of scalar variables leave it.
        stack[s + 1].value = vmForCounter(st, int32_t(*pc++));
        stack[s + 1].flags = VF_SCALAR_STATIC;
        ++s;
        VM_NEXT();
    }
    fcNext: {
        pc = vmForNext(st, pc);
        if (stopAtLoopEdge(handle, program, st)) goto interrupted;
        VM_NEXT();
    }
    fcAdd: {
        if (!scalarPair(stack, s, st->frame)) goto tablePath;
        stack[s - 1].value += stack[s].value;
        --s;
        VM_NEXT();
    }
    fcSub: {
        if (!scalarPair(stack, s, st->frame)) goto tablePath;
        stack[s - 1].value -= stack[s].value;
        --s;
        VM_NEXT();
    }
    fcMul: {
        if (!scalarPair(stack, s, st->frame)) goto tablePath;
        stack[s - 1].value *= stack[s].value;
        --s;
        VM_NEXT();
    }
    fcDiv: {
        if (!scalarPair(stack, s, st->frame)) goto tablePath;
        stack[s - 1].value /= stack[s].value;
        --s;
        VM_NEXT();
    }
    fcEq: VM_COMPARE(==);
    fcNe: VM_COMPARE(!=);
    fcLt: VM_COMPARE(<);
    fcLe: VM_COMPARE(<=);
    fcGt: VM_COMPARE(>);
    fcGe: VM_COMPARE(>=);
    fcFrame: {
        if (s < ws->stackSize && st->frameCount < VM_MAX_CALL_FRAMES) [[likely]] {
            CallFrame& f = st->frames[++st->frameCount];
            f.top = f.argBase = s;
            f.symbol = codeTakeQword(pc);
            VM_NEXT();
        }
        VM_CALL_OUT(vmPushFrame); // it reports the full stack or the call depth
    }
    fcCall: {
        const int32_t t = vmEnterPlain(ws, st, stack, pc, s);
        if (t < 0) VM_CALL_OUT(vmCallProc); // traced, undefined, wrong count, typed, varargs: full entry
        if constexpr (Prof) profEntryRecord(ws, st); // the call passed every check of the full entry
        s = t;
        VM_NEXT();
    }
    fcReturn: {
        if constexpr (Prof) {
            if (vmPlainReturnCount(ws, st, stack, s) < 0) VM_CALL_OUT(vmReturnProc);
            profExitRecord(ws, st); // before the frame goes, as the full return writes it
        }
        const int32_t t = vmLeavePlain(ws, st, stack, pc, s);
        if (t < 0) VM_CALL_OUT(vmReturnProc); // traced, wrong count, blocks in the frame: full return
        s = t;
        VM_NEXT();
    }
    fcStrCon: {
        // `s $+ "x"` before an assignment: $+ only reads the constant's characters (cols of them,
        // the terminator included) and releases it, so it is pushed as a view of the code's bytes
        // instead of a block of its own. The words after it keep any wider read inside the code.
        if (s >= ws->stackSize) goto tablePath;
        const uint32_t* at = pc;
        (void)codeTakeQword(at); // the word count the code states: the view has exactly the words it needs
        const uint64_t bytes = uint64_t(codeTakeQword(at));
        const char* text = reinterpret_cast<const char*>(at);
        const auto* next = reinterpret_cast<const uint32_t*>(text + ((bytes + 3) & ~uint64_t(3)));
        if (bytes == 0 || text[bytes - 1] != 0 || (next[0] != OPC_STRADD && next[0] != OPC_STRAPPEND) ||
            next[1] != OPC_ASSIGN)
            goto tablePath;
        ValueCell& r = stack[s + 1];
        r = ValueCell{};
        r.flags = VT_STRING | VF_STATIC;
        r.rows = 1;
        r.cols = int64_t(bytes);
        r.size = (bytes + 7) / 8;
        r.data = const_cast<char*>(text);
        ++s;
        pc = next;
        VM_NEXT();
    }
    fcElemRead: {
        // x[i]: the element of a real vector by an index in range, as the three words it stands
        // for leave it; anything else runs those words.
        int64_t loc, i;
        ElemIndex ix;
        if (!elemFastIndex(ws, stack, st, s, pc, &loc, &ix, &i)) goto elemAsOrigin;
        const ValueCell* var = op == OPC_ELEMREAD ? globalCellAt(ws, loc) : &stack[st->frame->argBase + loc];
        if (valType(var) != VT_MAT || !var->data || (var->flags & (VF_COMPLEX | VF_METADATA))) goto elemAsOrigin;
        if ((var->rows != 1 && var->cols != 1) || i > var->rows * var->cols) goto elemAsOrigin;
        stack[s + 1].value = static_cast<const double*>(var->data)[i - 1];
        stack[s + 1].flags = VF_SCALAR_STATIC;
        ++s;
        pc = ix.next;
        VM_NEXT();
    }
    fcElemTarget: {
        // The target y[i]: its reference and the one-index list in its cell, as the three words
        // leave them for a plain index from 1 on; anything else runs those words.
        int64_t loc, i;
        ElemIndex ix;
        if (!elemFastIndex(ws, stack, st, s, pc, &loc, &ix, &i)) goto elemAsOrigin;
        const uint32_t origin = elemWordOrigin(op);
        stack[s + 1] = ValueCell{};
        stack[s + 1].flags = (vmRefFlags(origin) & ~VF_TYPE_MASK) | (origin & 0xffu);
        stack[s + 1].rows = loc;
        idxSetCellList(&stack[s + 2], 1, i, 0);
        s += 2;
        pc = ix.next;
        VM_NEXT();
    }
    elemAsOrigin:
        // The fused word runs as the indexed word it stands for; its index and `]` follow.
        c = op = elemWordOrigin(op);
        goto* fastLabel[fastNow.fc[op]];
    fcScalAssign: {
        const ScalarStmtHead* head = scalarStmtHead(pc);
        const ScalarStep* step = scalarStmtSteps(head);
        double value;
        if (step->kind == SS_GLOBAL) {
            if (execInLoopPassCall(st)) goto scalarGeneral;
            // The code's own value offset, as the pushes of globals take it.
            SymbolValue* sym = reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + step->operand);
            if (valType(&sym->cell) != VT_SCALAR || !runScalarSteps(ws, stack, st, step + 1, *pc, &value))
                goto scalarGeneral;
            storeScalar(&sym->cell, nullptr, value);
            sym->kind = int16_t(VT_SCALAR);
        } else {
            ValueCell* place = scalarPlaceOf(stack, st, nullptr, step->operand);
            if (!place || !runScalarSteps(ws, stack, st, step + 1, *pc, &value)) goto scalarGeneral;
            storeScalar(place, nullptr, value);
        }
        pc = scalarStmtAfter(head);
        if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
        VM_NEXT();
    scalarGeneral:
        pc = scalarStmtGeneral(scalarStmtHead(pc));
        VM_NEXT();
    }
    fcStrAppend: {
        // The store that follows would change nothing after the append: both words are done.
        const int32_t used = *pc == OPC_ASSIGN ? vmStrAppendInPlace(ws, st, stack, s) : 0;
        if (!used) {
            if (vmStrChainKept(st, stack, s)) goto tablePath; // the kept right operands are joined first
            c = op = OPC_STRADD;
            goto* fastLabel[fastNow.fc[op]];
        }
        s -= used;
        ++pc;
        if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
        VM_NEXT();
    }
#undef VM_CALL_OUT
#undef VM_COMPARE
#undef VM_NEXT

    tablePath:
        {
            const VmDispatchEntry& entry = vmDispatchTable[op];
            uint8_t kind = loopTables.kind[op];
            if constexpr (Alt) {
                if (op == OPC_XPRIMEY && st->callDepth == 0) kind = LK_BINARY;
            }
            if (kind == LK_HANDLER) [[likely]] {
                if (!entry.handler) goto undefined;
                ctx.opcode = op;
                ctx.frame = st->frame;
                s = callHandler(entry, s);
                if (s < 0) goto failed;
                continue;
            }
            if (kind == LK_BINARY) {
                if (!entry.binary) goto undefined;
                if (s < st->frame->top + 2) {
                    s = errorExit(ws, stack, freed, s, ERR_MISSING_ARGS);
                    goto failed;
                }
                --s;
                if (int32_t err = entry.binary(ws, &stack[s], &stack[s + 1])) {
                    s = errorExit(ws, stack, freed, s + 1, err);
                    goto failed;
                }
                continue;
            }
            // Instructions of the loop itself.
            ctx.opcode = op;
            ctx.frame = st->frame;
            switch (op) {
            case OPC_T_SRCLINE:
                st->srcLine = *pc++;
                continue;
            case OPC_T_SRCFILE: {
                const uint32_t* next = codeReadSrcFileRecord(pc, st->srcFile, sizeof st->srcFile);
                if (!next) goto undefined;
                pc = next;
                continue;
            }
            case OPC_GOTO: {
                const uint32_t* target = codeJumpTarget(pc);
                if (target <= pc && stopAtLoopEdge(handle, program, st)) goto interrupted;
                pc = target;
                continue;
            }
            case OPC_MASKON:
            case OPC_MASKOFF:
            case OPC_NDPCLEX:
                continue;
            case OPC_AUTOSTOP:
                st->programEnded = 1;
                goto finished;
            case OPC_THREADEND:
                if (s != st->frame->top) {
                    s = errorExit(ws, stack, freed, s, ERR_MISSING_ARGS);
                    goto failed;
                }
                st->programEnded = 1;
                goto finished;
            case OPC_SYSTEM:
                if (!entry.handler) goto undefined;
                s = callHandler(entry, s);
                if (s < 0) goto failed;
                st->programEnded = 1;
                goto finished;
            case OPC_NEW:
                if (!entry.handler) goto undefined;
                callHandler(entry, s); // clears the workspace
                StackWhack(ws, stack, freed, s);
                s = 0;
                st->programEnded = 1; // the run ends normally with the workspace it emptied
                goto finished;
            case OPC_RUN:
                if (!compiled) {
                    s = errorExit(ws, stack, freed, s, 0);
                    raiseError(st, ERR_CANNOT_CALL_RUN_FROM);
                    goto finished;
                }
                if (!entry.handler) goto undefined;
                s = callHandler(entry, s);
                if (s < 0) goto failed;
                continue;
            case OPC_THREADBEGIN: {
                if (!entry.handler) goto undefined;
                ctx.taskCode = codeAfterQword(pc);
                int32_t r = callHandler(entry, s);
                if (r >= 0) {
                    pc = codeJumpTarget(pc);
                    continue;
                }
                s = r;
                goto windDown;
            }
            case OPC_THREADFOR: {
                if (!entry.handler) goto undefined;
                ctx.workers = vmThreadLoopWorkers(ws);
                int32_t r = callHandler(entry, s);
                if (r >= 0) {
                    s = r;
                    continue;
                }
                s = r;
                goto windDown;
            }
            case OPC_THREADJOIN:
                if (!entry.handler) goto undefined;
                ctx.joinAbort = 0;
                s = callHandler(entry, s);
                if (s < 0) goto failed;
                continue;
            case OPC_ASSIGN:
            case OPC_MASSIGN:
                if (!entry.handler) goto undefined;
                s = callHandler(entry, s);
                // Unlocked first look: a stale value only delays the stop to the next check.
                if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) goto interrupted;
                if (s < 0) goto failed;
                continue;
            case OPC_SLEEP:
                if (!entry.handler) goto undefined;
                s = callHandler(entry, s);
                if (engInterruptPending(st) && checkInterrupt(handle, program, st)) goto interrupted;
                if (s < 0) goto failed;
                continue;
            case OPC_CHKINTR:
                if (engInterruptPending(st) && checkInterrupt(handle, program, st)) goto interrupted;
                continue;
            case OPC_GOSUB:
            case OPC_RET: // jumps either way: polled as a backward jump
                if (!entry.handler) goto undefined;
                if (callHandler(entry, s) != 0) goto finished; // it has reported; top unchanged
                if (stopAtLoopEdge(handle, program, st)) goto interrupted;
                continue;
            case OPC_COMLOG:
            case OPC_DLIBRARY:
                if (!entry.handler) goto undefined;
                if (callHandler(entry, s) != 0) goto finished; // it has reported; top unchanged
                continue;
            case OPC_ITERATE:
            case OPC_ENDITER:
                if (!entry.handler) goto undefined;
                callHandler(entry, s); // moves *ctx.pc: the next pass, or past the loop
                if (stopAtLoopEdge(handle, program, st)) goto interrupted;
                continue;
            case OPC_ITERBREAK:
            case OPC_CLS:
            case OPC_CLOSEA:
            case OPC_SCREEN:
            case OPC_DOSWINCLOSEALL:
                if (!entry.handler) goto undefined;
                callHandler(entry, s); // moves *ctx.pc, or has no result the loop uses
                continue;
            default:
                goto undefined;
            }
        }
    }

windDown:
    handedPc = pc;
    s = vmWindDownTasks(ctx, s);
    if (s < -1) goto failed;
    goto finished;

undefined:
    vmReportUndefined(ws, st, c, pc, Alt);
    s = errorExit(ws, stack, freed, s, 0); // the values pushed so far go with the run
    goto finished;

interrupted:
    s = errorExit(ws, stack, freed, s, 0);
    goto finished;

failed:
    if (s <= -2) {
        engSetStopCode(st, ENG_STOP_ERROR);
        handedPc = pc;
        if (s > VM_OWN_TEXT) raiseError(st, -s);
        else s = -1;
        printTraceback(ws, st, 0);
    }

finished: {
    int32_t status;
    switch (stepLimitReached ? ENG_INTR_STOP_ALL : checkInterrupt(handle, program, st)) {
    case 0: status = st->programEnded ? VM_STATUS_DONE : VM_STATUS_FAILED; break;
    case ENG_INTR_THREAD:
        printTraceback(ws, st, 1);
        engClearThreadInterrupt(pthread_self());
        status = VM_STATUS_STOPPED;
        break;
    case ENG_STOP_ERROR: status = VM_STATUS_FAILED; break;
    case ENG_STOP_END: status = VM_STATUS_END; break;
    case ENG_STOP_STOP: status = VM_STATUS_STOP; break;
    default:
        printTraceback(ws, st, 1);
        status = VM_STATUS_STOPPED;
        break;
    }
    if (engExitLog.load(std::memory_order_relaxed) && s < 0) logTermination(ws, st, c, pc, s, status);
    *topInOut = s;
    if (tasks.pool && tasks.poolDestroy) tasks.poolDestroy(tasks.pool);
    if (ownStopCode) st->stopCode = nullptr;
    return status;
}
}

} // namespace

int32_t vmExecute(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                  const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                  FreedBlockSet** freed, int32_t* top) {
    ExecState* outer = engThreadSlots().state;
    if (outer != state) state->outerRun = outer;
    ThreadSlotScope slots(handle, program, state, compiled);
    if (state->profileFile) [[unlikely]]
        return runLoop<false, true>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
    return runLoop<false, false>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
}

int32_t vmExecuteAlt(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                     const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                     FreedBlockSet** freed, int32_t* top) {
    if (state->profileFile) [[unlikely]]
        return runLoop<true, true>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
    return runLoop<true, false>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
}

// The math kit keeps no per-thread buffers that outlive a task here.
void taskFreeThreadBuffers() {}

ThreadTaskRecord* vmThreadTaskMain(ThreadTaskRecord* task) {
    EngineThreadSlots& slots = engThreadSlots();
    slots.programOutput = task->programOutput;
    slots.errorOutput = task->errorOutput;
    slots.formattedError = task->formattedError;
    slots.flushOutput = task->flushOutput;
    slots.inputString = task->inputString;
    slots.inputChar = task->inputChar;
    slots.inputCharWait = task->inputCharWait;
    slots.inputCheck = task->inputCheck;
    slots.cursorPosition = task->cursorPosition;
    const bool alt = task->altExecutor != 0;
    const ProfCaller callerRecords = task->state->profileFile ? profTaskStart(task) : ProfCaller{};
    int32_t top = task->top;
    ++slots.taskDepth;
    task->status = alt ? vmExecuteAlt(task->handle, task->program, task->state, nullptr, task->codeStart,
                                      task->codeLength, task->taskCode, task->stack, task->freed, &top)
                       : vmExecute(task->handle, task->program, task->state, nullptr, task->codeStart,
                                   task->codeLength, task->taskCode, task->stack, task->freed, &top);
    --engThreadSlots().taskDepth;
    task->top = top;
    if (task->state->profileFile) profTaskEnd(task, callerRecords); // before the run's last record
    taskFreeThreadBuffers();
    return task;
}
