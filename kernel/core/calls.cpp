// Procedure entry and return: the frame switch, argument marking and checks, locals, variable
// arguments, and the hand-over of results. Not the push-frame instruction, the trace lines or gosub.
#include "core/calls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/structdef.h"
#include "core/callsfast.h"
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/profsummary.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuekinds.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr int32_t AUTOLOAD_AND_DELETE = 1;   // workspace autoload state: autoload and autodelete on
constexpr size_t DETAIL_LEN = 256;

inline int32_t errorExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t code) {
    return StackWhackError(ws, stack, freed, top, code);
}

inline bool isScalar(const ValueCell& c) { return valType(&c) == VT_SCALAR; }
inline bool isMetaMatrix(const ValueCell& c) { return valIsDataframe(&c); }
inline uint32_t metaId(const ValueCell& c) { return uint32_t(c.value); }

const char* structName(Workspace* ws, int32_t index) {
    if (!ws->structDefs.defs || index < 0 || index >= ws->structDefs.count) return "";
    return ws->structDefs.defs[index].name;
}

// The report for a procedure whose block this executor cannot run; the failure result.
[[gnu::cold, gnu::noinline]] int32_t mustRecompile(Workspace* ws, ExecState* st, ValueCell* stack,
                                                 FreedBlockSet** freed, int64_t symbol, int32_t top) {
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(ws, symbol, name);
    vmRaiseAtRun(st, ERR_MUST_RECOMPILED_UNDER_CURRENT, name);
    return errorExit(ws, stack, freed, top, 0);
}

// Declared type and structure of argument i (from 1); 0, or -1 after the report.
[[gnu::noinline]] int32_t checkArgument(Workspace* ws, ExecState* st, const ValueCell* c, const ProcParamDesc& d, int32_t i) {
    if (!d.declared) return 0;
    char detail[DETAIL_LEN];
    const int32_t type = int32_t(valType(c));
    if (type != d.declaredType) {
        char found[SYM_TYPE_NAME_BUF], expected[SYM_TYPE_NAME_BUF];
        snprintf(detail, sizeof detail, "Argument %d, found %s, expected %s", i, symTypeName(found, type),
                 symTypeName(expected, d.declaredType));
        return vmRaiseAtRun(st, ERR_ARG_TYPE, detail);
    }
    if (type == int32_t(VT_OSTRUCT) && int32_t(dblLowWord(c->value)) != d.structIndex) {
        snprintf(detail, sizeof detail, "Expecting struct %.32s, got struct %.32s", structName(ws, d.structIndex),
                 structName(ws, int32_t(dblLowWord(c->value))));
        return vmRaiseAtRun(st, ERR_STRUCTURE_ARGUMENT_MISMATCH, detail);
    }
    return 0;
}

bool olderThanQuietVersion(const ProcHeader* h) {
    if (h->versionMajor != VM_OLDEST_QUIET_MAJOR) return h->versionMajor < VM_OLDEST_QUIET_MAJOR;
    if (h->versionMinor != 0) return h->versionMinor < 0;
    return h->versionRevision < 0;
}

// ---- Return: copies and releases. ----

// A private copy of a result's data in out (out starts as the result's cell); the original is not
// touched. 0, or 30 when memory runs out (nothing is then held by out).
int32_t privateCopy(Workspace* ws, ValueCell* out) { return valDuplicateBlock(ws, out); }

bool needsPrivateCopy(const ValueCell& c) {
    const uint32_t marks = c.flags & VF_OWNERSHIP;
    return !isScalar(c) && c.data && (marks == VF_STATIC || marks == VF_FRAME);
}

// A cell of the frame that dies with it: structure, sparse matrix, or a block with its metainfo.
void releaseFrameCell(Workspace* ws, ValueCell* c) {
    valFreeBlock(ws, c, (c->flags & VF_OWNERSHIP) ? ValMeta::Release : ValMeta::Detach);
    c->flags |= VF_OWNERSHIP;
}

// Results a return keeps its bookkeeping for in its own frame; more go to the heap.
constexpr int32_t RETURN_INLINE_RESULTS = 8;

// Copies prepared before anything is released, so that a failed allocation leaves every cell as it was.
struct ResultCopies {
    ValueCell* cells = nullptr; // one per result; data null where no copy was made
    bool* handed = nullptr;     // one per result: a local's block passes to it
    int32_t count = 0;
    ValueCell inlineCells[RETURN_INLINE_RESULTS];
    bool inlineHanded[RETURN_INLINE_RESULTS];
    ResultCopies() = default;
    ResultCopies(const ResultCopies&) = delete;
    ResultCopies& operator=(const ResultCopies&) = delete;
    ~ResultCopies() {
        if (cells != inlineCells) std::free(cells);
        if (handed != inlineHanded) std::free(handed);
    }
    bool reserve(int32_t n) {
        count = n;
        if (n <= RETURN_INLINE_RESULTS) {
            cells = inlineCells;
            handed = inlineHanded;
            for (int32_t j = 0; j < n; ++j) {
                cells[j] = ValueCell{};
                handed[j] = false;
            }
            return true;
        }
        cells = static_cast<ValueCell*>(calloc(size_t(n), sizeof(ValueCell)));
        handed = static_cast<bool*>(calloc(size_t(n), sizeof(bool)));
        return cells && handed;
    }
    void discard(Workspace* ws) {
        for (int32_t j = 0; j < count; ++j)
            if (cells[j].data) valReleaseAny(ws, &cells[j]);
    }
};

// Step 5's copies (no arguments or locals): results that are static views.
int32_t prepareStaticCopies(Workspace* ws, ValueCell* results, int32_t r, ResultCopies& copies) {
    if (!copies.reserve(r)) return ERR_NOMEM;
    for (int32_t j = 0; j < r; ++j) {
        if ((results[j].flags & VF_OWNERSHIP) != VF_STATIC || !results[j].data || isScalar(results[j])) continue;
        ValueCell c = results[j];
        if (privateCopy(ws, &c)) {
            copies.discard(ws);
            return ERR_NOMEM;
        }
        if (c.data != results[j].data) copies.cells[j] = c;
    }
    return 0;
}

// Index of the first non-scalar result whose block is b, or -1.
int32_t resultWithBlock(const ValueCell* results, int32_t r, const void* b) {
    for (int32_t j = 0; j < r; ++j)
        if (!isScalar(results[j]) && results[j].data == b) return j;
    return -1;
}

// Step 6's copies: every result that will still point at static or frame-owned data once the
// locals' blocks have been handed over.
int32_t prepareResultCopies(Workspace* ws, ValueCell* stack, const CallFrame* f, int32_t depth, ValueCell* results,
                            int32_t r, ResultCopies& copies) {
    if (!copies.reserve(r)) return ERR_NOMEM;
    bool* handed = copies.handed;
    for (int32_t i = f->argBase + 1; i <= f->top; ++i) {
        const ValueCell& l = stack[i];
        if (!vmFrameOwnedAt(&l, depth) || !l.data || isScalar(l)) continue;
        const int32_t j = resultWithBlock(results, r, l.data);
        if (j >= 0) handed[j] = true;
    }
    for (int32_t j = 0; j < r; ++j) {
        if (handed[j] || !needsPrivateCopy(results[j])) continue;
        ValueCell c = results[j];
        if (privateCopy(ws, &c)) {
            copies.discard(ws);
            return ERR_NOMEM;
        }
        if (c.data != results[j].data) copies.cells[j] = c;
    }
    return 0;
}

} // namespace

char* symTypeName(char* out, int32_t type) {
    const char* name = nullptr;
    switch (type) {
    case 1: name = "(untyped)"; break;
    case int32_t(VT_KEYWORD): name = "KEYWORD  "; break;
    case int32_t(VT_MAT): name = "MATRIX   "; break;
    case int32_t(VT_PROC): name = "PROC     "; break;
    case int32_t(VT_FUN): name = "FN       "; break;
    case int32_t(VT_STRING): name = "STRING   "; break;
    case int32_t(VT_OSTRUCT): name = "STRUCT   "; break;
    case int32_t(VT_POSTRUCT): name = "STRUCT*  "; break;
    default: break;
    }
    if (name) memcpy(out, name, SYM_TYPE_NAME_BUF);
    else snprintf(out, SYM_TYPE_NAME_BUF, "??? (%d)", type);
    return out;
}

int32_t vmCallProc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                   int32_t top) {
    const int32_t d = st->callDepth + 1;
    if (d >= VM_MAX_FRAMES || st->frameCount >= VM_MAX_FRAMES) return errorExit(ws, stack, freed, top, ERR_CALLS_DEEP);
    CallFrame* caller = st->frame;
    CallFrame* f = &st->frames[st->frameCount];

    // 1. The new level: the caller's gosub depth, loop stack and frame are kept for its return.
    vmOpenLevel(st, f, d);

    // 2. The entry line comes before the definition test, so an undefined procedure still traces.
    if (st->traceFlags & TRACE_PROCS) vmTraceProc(ws, st, 1);
    if (st->profileFile) [[unlikely]]
        profEntryRecord(ws, st); // before the checks: a call that fails them keeps its entry

    // 3. A procedure without code.
    SymbolValue* callee = symValueByOffset(ws, f->symbol);
    if (!callee || !callee->cell.data) {
        vmRaiseAtRun(st, ERR_PROCEDURE_HAS_NO_DEFINITION, nullptr);
        if (ws->autoloadState == AUTOLOAD_AND_DELETE) symPurgeUndefined(ws, SYM_PURGE_REPORT);
        return errorExit(ws, stack, freed, top, 0);
    }
    const ValueCell& proc = callee->cell;

    // 4. Argument count: never fewer than declared; more only with variable arguments.
    const int32_t n = int32_t(procArgCount(&proc));
    const int32_t expected = f->argBase + n;
    if (top != expected && !((proc.flags & PROC_VARARGS) && top > expected))
        return errorExit(ws, stack, freed, top, ERR_PARAM_COUNT);

    // 5. Return position in the caller's code block; the callee's block becomes current.
    f->returnPos = vmCodeDistance(vmEnteredCodeBlock(ws, caller), pc);
    const auto* h = static_cast<const ProcHeader*>(proc.data);
    st->procHeader = h;
    const ProcParamDesc* desc = vmProcDescriptors(proc, h, n);
    if (!desc) // a block that holds no complete header cannot be run
        return mustRecompile(ws, st, stack, freed, f->symbol, top);

    // 6. Declared arguments: owned temporaries become the frame's; declared types are checked.
    ValueCell* args = &stack[f->argBase];
    for (int32_t i = 1; i <= n; ++i) {
        ValueCell* c = &args[i];
        vmMarkArgument(ws, c, d);
        if (desc[i - 1].declared && checkArgument(ws, st, c, desc[i - 1], i) < 0)
            return errorExit(ws, stack, freed, top, 0);
    }

    // 7, 8. The header.
    if (h->magic != PROC_MAGIC) return mustRecompile(ws, st, stack, freed, f->symbol, top);
    if (olderThanQuietVersion(h)) [[unlikely]] {
        char name[SYM_NAME_BUF] = "";
        symNameByOffset(ws, f->symbol, name);
        reportErrorf(ws, "Warning: %s was compiled under version %d.%d.%d\n", name, h->versionMajor,
                     h->versionMinor, h->versionRevision);
    }

    // 9. Variable arguments are marked as the declared ones, without a type check.
    const int32_t extra = top - expected;
    for (int32_t i = expected + 1; i <= top; ++i) vmMarkArgument(ws, &stack[i], d);

    // 10. Locals sit between the declared and the variable arguments.
    const int32_t m = h->locals;
    int32_t newTop = top;
    if (m > 0) {
        if (int64_t(top) + m >= int64_t(ws->stackSize)) return errorExit(ws, stack, freed, top, ERR_ACTIVE_LOCALS);
        newTop = top + m;
        if (extra > 0) memmove(&stack[expected + 1 + m], &stack[expected + 1], size_t(extra) * sizeof(ValueCell));
        vmInitLocals(stack, expected + 1, desc + n, m, d);
    }

    // 11. Into the body.
    f->top = newTop;
    pc = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(h) + sizeof(ProcHeader));
    return newTop;
}

namespace {
[[gnu::noinline]] int32_t returnWithBlocks(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                                           const uint32_t*& pc, int32_t top, int32_t r);
} // namespace

int32_t vmReturnProc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                     int32_t top) {
    const int32_t d = st->callDepth;
    if (d <= 0 || d >= VM_MAX_FRAMES) return errorExit(ws, stack, freed, top, ERR_INTERNAL); // no call to leave
    CallFrame* f = st->frame;

    // 1. The caller's gosub depth and loops; the callee's loop stack dies with it.
    vmCloseLevelLoops(st, d);

    // 2, 3.
    if (st->traceFlags & TRACE_PROCS) vmTraceProc(ws, st, 0);
    if (st->profileFile) [[unlikely]]
        profExitRecord(ws, st);
    const ValueCell* callee = vmEnteredCell(ws, f);
    const int32_t r = callee ? int32_t(procReturnCount(callee)) : 0;
    if (top - f->top != r) return errorExit(ws, stack, freed, top, ERR_RETURN_COUNT);

    // A frame of scalars owns no block: the results move down and nothing is copied or released.
    if (vmAllScalars(stack, f->argBase + 1, top)) {
        if (r == 0) {
            const int32_t callerTop = st->savedFrame[d]->top;
            vmPopFrame(ws, st, pc);
            return callerTop;
        }
        const int32_t newTop = f->argBase + r;
        if (f->top != f->argBase)
            for (int32_t j = 1; j <= r; ++j) stack[f->argBase + j] = stack[f->top + j];
        vmPopFrame(ws, st, pc);
        return newTop;
    }
    return returnWithBlocks(ws, st, stack, freed, pc, top, r);
}

namespace {

// The return of a frame in which some cell may own a block: steps 4 to 6 and A to E.
int32_t returnWithBlocks(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                         const uint32_t*& pc, int32_t top, int32_t r) {
    const int32_t d = st->callDepth;
    CallFrame* f = st->frame;

    // 4. No results: everything the frame owns is released.
    if (r == 0) {
        for (int32_t i = top; i > f->argBase; --i) {
            ValueCell* c = &stack[i];
            if (isScalar(*c)) continue; // a scalar's data slot is not a block (views copy only value and flags)
            if (valOwnsBlock(c) || (vmFrameOwnedAt(c, d) && c->data)) releaseFrameCell(ws, c);
        }
        const int32_t callerTop = st->savedFrame[d]->top;
        vmPopFrame(ws, st, pc);
        return callerTop;
    }

    ValueCell* results = &stack[top - r + 1];
    ResultCopies copies;

    // 5. No arguments or locals: only static views need their own data.
    if (f->top == f->argBase) {
        if (prepareStaticCopies(ws, results, r, copies)) return errorExit(ws, stack, freed, top, ERR_NOMEM);
        for (int32_t j = 0; j < r; ++j)
            if (copies.cells[j].data) results[j] = copies.cells[j];
        copies.count = 0;
        vmPopFrame(ws, st, pc);
        return top;
    }

    // 6. Copies first: after this nothing can fail, and a failure here has changed nothing.
    if (prepareResultCopies(ws, stack, f, d, results, r, copies)) return errorExit(ws, stack, freed, top, ERR_NOMEM);

    // A. A local's block that a result shares passes to the result; other blocks are freed.
    for (int32_t i = f->argBase + 1; i <= f->top; ++i) {
        ValueCell* l = &stack[i];
        if (!vmFrameOwnedAt(l, d) || !l->data || isScalar(*l)) continue;
        const int32_t j = resultWithBlock(results, r, l->data);
        const uint32_t type = valType(l);
        if (j >= 0) {
            results[j].flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
            valDropMetadata(ws, &results[j]);
            if (type == VT_OSTRUCT || type == VT_SPARSEMAT) l->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
            continue;
        }
        if (type >= VT_OSTRUCT) continue;
        free(l->data);
        l->data = nullptr;
        bool sharedMeta = false;
        if (isMetaMatrix(*l))
            for (int32_t k = 0; k < r && !sharedMeta; ++k)
                sharedMeta = isMetaMatrix(results[k]) && metaId(results[k]) == metaId(*l);
        if (sharedMeta) valDropMetadata(ws, l);
        else valReleaseMetadata(ws, l);
    }

    // B. Results hold their own data.
    for (int32_t j = 0; j < r; ++j) {
        if (isMetaMatrix(results[j])) valRetainMetadataId(ws, metaId(results[j]));
        if (copies.cells[j].data) results[j] = copies.cells[j];
    }
    copies.count = 0;

    // C. Structures and sparse matrices of the frame.
    for (int32_t i = f->argBase + 1; i <= f->top; ++i) {
        ValueCell* l = &stack[i];
        if (!vmFrameOwnedAt(l, d) || !l->data) continue;
        if (valType(l) == VT_OSTRUCT || valType(l) == VT_SPARSEMAT) valFreeBlock(ws, l, ValMeta::Keep);
    }

    // D, E.
    for (int32_t j = 0; j < r; ++j) valDropMetadata(ws, &results[j]);
    memmove(&stack[f->argBase + 1], results, size_t(r) * sizeof(ValueCell));
    const int32_t newTop = f->argBase + r;
    vmPopFrame(ws, st, pc);
    return newTop;
}

} // namespace

bool vmProcedureActive(const Workspace* ws, const SymbolValue* v) {
    // Level d runs st->frame's procedure; levels 2..d-1 wait in the frames saved for their callees.
    int32_t runs = 0;
    for (const ExecState* st = engThreadSlots().state; st && runs < VM_MAX_FRAMES; st = st->outerRun, ++runs) {
        if (st->ws != ws) continue;
        for (int32_t d = st->callDepth; d >= 1; --d) {
            const CallFrame* f = d == st->callDepth ? st->frame : st->savedFrame[d + 1];
            if (f && symValueByOffset(const_cast<Workspace*>(ws), f->symbol) == v) return true;
        }
    }
    return false;
}
