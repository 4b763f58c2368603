// Procedure calls through the embedding interface: PROC, one push per argument, CALLPROC and
// AUTOSTOP written over the handle's code and run; returns gathered into a new list.
// Not the executor's call machinery.
#include "engine/proccall.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "state/program.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/executor.h"
#include "values/freedblocks.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "state/arglist.h"
#include "engine/engineerror.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "engine/progrun.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

// Runs a procedure by writing a tiny program (procedure offset, argument pushes, call, stop),
// executing it and turning the values left on the stack into a new ArgList_s. Calls from a host go
// through callProc, which locks the program handle, overwrites its code buffer and runs on a fresh
// stack. A call made from inside a running foreign function instead borrows the thread's current
// stack, so the live cells are saved first and put back afterwards. Both paths meet in
// writeCallProgram and returnList, and GetReturns moves or copies the cells into list items. The
// pushes hold item addresses, so an argument list has to outlive the run.
constexpr size_t LOG_TEXT_LEN = 128;

// memcpy lets the 8-byte operands go into a buffer of 4-byte code words without any alignment or
// aliasing demands.
void putWord(uint8_t* code, int64_t at, uint32_t w) { memcpy(code + at, &w, sizeof w); }
void putQword(uint8_t* code, int64_t at, int64_t q) { memcpy(code + at, &q, sizeof q); }

// Sizes the buffer before anything is written, so it must agree with what writeCallProgram emits.
// Two arguments give 16 + 2 * 16 + 8 = 56 bytes.
int64_t callProgramBytes(int32_t items) {
    return CALL_PROGRAM_HEAD + CALL_PROGRAM_ITEM * int64_t(items) + CALL_PROGRAM_TAIL;
}

// Writes the call program for the procedure at offset with the items (freeable ones taken over
// when takeFreeable) and the extra view items; returns its length in bytes.
int64_t writeCallProgram(uint8_t* code, int64_t offset, ArgListItem_s* items, int32_t n, bool takeFreeable,
                         ArgListItem_s* extra, int32_t extraCount) {
    putWord(code, 0, OPC_PROC);
    putWord(code, 4, 0);
    putQword(code, 8, offset);
    int64_t at = CALL_PROGRAM_HEAD;
    auto push = [&](ArgListItem_s* it, bool take) {
        putWord(code, at, take ? OPC_PUSHFREEABLEARGUMENT : OPC_PUSHARGUMENT);
        putWord(code, at + 4, 0);
        // The operand is the item's address, not a copy, so the item array may be neither moved
        // nor freed until the run has ended.
        putQword(code, at + 8, int64_t(reinterpret_cast<intptr_t>(it)));
        at += CALL_PROGRAM_ITEM;
    };
    // An item not marked freeable is pushed as a plain argument even when takeFreeable is set.
    for (int32_t k = 0; k < n; ++k) push(&items[k], takeFreeable && items[k].freeable == 1);
    for (int32_t k = 0; k < extraCount; ++k) push(&extra[k], false);
    putWord(code, at, OPC_CALLPROC);
    putWord(code, at + 4, OPC_AUTOSTOP);
    return at + CALL_PROGRAM_TAIL;
}

// The code buffer holds at least bytes (grown when an argument list is very long).
bool ensureCode(CompiledProgram* cp, int64_t bytes) {
    if (cp->code && cp->codeSize >= bytes + CODE_BUF_SLACK) return true;
    // Rounds up to a multiple of CODE_BUF_STEP that is strictly larger than needed; an exact
    // multiple still gains one more step.
    int64_t size = ((bytes + CODE_BUF_SLACK) / CODE_BUF_STEP + 1) * CODE_BUF_STEP;
    void* b = realloc(cp->code, size_t(size));
    // A failed realloc leaves the old block valid, and cp still points to it with its old size.
    if (!b) return false;
    cp->code = static_cast<uint32_t*>(b);
    cp->codeSize = size;
    return true;
}

// Records the error and yields the null result, so a caller can do both in one return statement.
ArgList_s* failNull(int32_t err) {
    engSetError(err);
    return nullptr;
}

void logNoMemory(const char* text) { mtengLog(ERR_NOMEM, text); }

// Empties a list's items array (the list is reused for the returns).
void clearListItems(ArgList_s* list) {
    // Only blocks marked freeable belong to the list; other data pointers are merely dropped.
    for (int32_t i = 0; i < list->count; ++i)
        if (list->items[i].kind != 0 && list->items[i].freeable == 1) free(list->items[i].data);
    free(list->items);
    list->items = nullptr;
    list->count = 0;
}

// Returns lie in stack[1] to stack[top]; cell 0 is not one of them. With top at 0 the result is an
// empty list, not null. Errors are recorded here, so a caller that gets null has nothing to add.
ArgList_s* returnList(Workspace* ws, ValueCell* stack, int32_t top, const char* blankText) {
    ArgList_s* list = ORVEX_NewArgList();
    if (!list) {
        engSetError(ERR_NOMEM);
        logNoMemory(blankText);
        // GetReturns will not run on this path, so the cells it would have consumed are released
        // here.
        if (top > 0) for (int32_t i = 1; i <= top; ++i) valReleaseAny(ws, &stack[i]);
        return nullptr;
    }
    if (top > 0 && GetReturns(ws, list, &stack[1], uint32_t(top)) != 0) {
        ORVEX_ReleaseArgList(list);
        return failNull(ERR_NOMEM);
    }
    return list;
}

// Checks, runs and collects under the handle's run lock. After a successful entry, failures only
// set err and fall through to the common end, which is what keeps engProgramLeave paired with
// engProgramEnterRun.
ArgList_s* callProc(ProgramHandle* ph, const char* name, ArgList_s* args, bool freeArgs) {
    const char* blankText = freeArgs ? "Cannot malloc blank return ArgList in CallProcFreeArgs()"
                                     : "Cannot malloc blank return ArgList in CallProc()";
    if (!ph) return failNull(ERR_NULL_PROGRAM_HANDLE);
    // Exclusive unless the program may not assign globals: the procedure may change any global.
    if (engProgramEnterRun(ph, EngLockMode::Exclusive) != 0) return nullptr; // 496 / 495 recorded
    ArgList_s* result = nullptr;
    int32_t err = 0;
    CompiledProgram* cp = ph->body->compiled;
    Workspace* ws = ph->body->workspaceHandle->body->ws;
    ValueCell* stack = nullptr;
    try {
        int64_t off = -1;
        SymbolValue* sv = nullptr;
        // A null list is a call without arguments.
        const int32_t n = args ? args->count : 0;
        // The order of the tests matters: the name is checked before the lookup, the offset is
        // found before its value is read, and the handle's code is left alone until the symbol is
        // known to be a procedure.
        if (!name) {
            err = ERR_NULL_PROCEDURE_NAME;
        } else if ((off = symLookup(ws, name, 0)) < 0) {
            err = ERR_SYMBOL_NOT_FOUND;
        } else if (!(sv = symValueByOffset(ws, off)) || valType(&sv->cell) != VT_PROC) {
            err = ERR_WRONG_CALL_TYPE;
        } else if (!ensureCode(cp, callProgramBytes(n))) {
            err = ERR_NOMEM;
        } else if (!(stack = engRunStackCreate(ph))) {
            err = ERR_NOMEM;
        } else {
            cp->codeLength = writeCallProgram(reinterpret_cast<uint8_t*>(cp->code), off, args ? args->items : nullptr,
                                              n, freeArgs, nullptr, 0);
            FreedBlockSet* freed = nullptr;
            if (int32_t code = freedBlockSetCreate(&freed)) {
                engRunSetFailureNotice(code);
                err = code;
            } else {
                int32_t top = 0;
                int32_t status = engRunProgram(ph, stack, &freed, &top);
                freedBlockSetDestroy(&freed);
                cp->code[0] = OPC_AUTOSTOP; // later runs of the handle end at once
                // Released only now because the call program pointed into the list. Clearing args
                // keeps the release at the end from freeing it a second time.
                if (freeArgs) {
                    ORVEX_ReleaseArgList(args);
                    args = nullptr;
                }
                int32_t mapped = engRunStatusError(status);
                // A status counts as an error here only if engRunStatusError maps it to a
                // different number. One that comes back unchanged is judged by top alone, where a
                // negative value is reported as ERR_NOMEM.
                if (status != VM_STATUS_DONE && mapped != status) err = mapped;
                else if (top >= 0) result = returnList(ws, stack, top, blankText);
                else err = ERR_NOMEM;
            }
        }
    } catch (...) {
        err = ERR_NOMEM;
    }
    if (err) engSetError(err);
    // A call refused before anything was set up leaves the list with the host.
    const bool refused = err == ERR_NULL_PROCEDURE_NAME || err == ERR_SYMBOL_NOT_FOUND || err == ERR_WRONG_CALL_TYPE;
    if (freeArgs && args && !refused) ORVEX_ReleaseArgList(args);
    // Frees just the cell array; blocks of returned values have by now moved to the list or been
    // released by GetReturns.
    free(stack);
    engProgramLeave(ph);
    return result;
}

// Static views of the current procedure's extra arguments, for passing them on.
int32_t viewItem(const ValueCell& c, ArgListItem_s* it) {
    *it = ArgListItem_s{};
    // Returns 1 for a filled view and 0 for a kind that is not passed on, so the caller can add
    // the result to its count. A scalar carries its number in the item and returns early, having
    // no block.
    switch (valType(&c)) {
    case VT_SCALAR:
        it->kind = VT_SCALAR;
        it->value = c.value;
        return 1;
    case VT_MAT:
        it->kind = VT_MAT;
        if (!valIsEmpty(&c)) {
            it->rows = c.rows;
            it->cols = c.cols;
        }
        break;
    case VT_ARRAY:
        it->kind = VT_ARRAY;
        if (!valIsEmpty(&c)) it->rows = c.rows;
        break;
    case VT_STRING:
        it->kind = VT_STRING;
        it->length = c.cols;
        break;
    case VT_STRARRAY:
        it->kind = VT_STRARRAY;
        it->rows = c.rows;
        it->cols = c.cols;
        break;
    default:
        return 0;
    }
    // The view borrows the cell's block: freeable stays 0, so nothing may free the data through
    // it.
    it->complex = valIsComplex(&c) ? 1 : 0;
    it->data = c.data;
    it->words = c.size;
    return 1;
}

} // namespace

// With n at 0 the list is left untouched, old items included. Otherwise the old items are cleared
// only once the new array exists.
int32_t GetReturns(Workspace* ws, ArgList_s* list, ValueCell* cells, uint32_t n) {
    if (n == 0) return 0;
    auto* items = static_cast<ArgListItem_s*>(calloc(n, sizeof(ArgListItem_s)));
    if (!items) {
        char msg[LOG_TEXT_LEN];
        snprintf(msg, sizeof msg, "Cannot malloc %u bytes for argument descriptors in GetReturns()",
                 unsigned(n * sizeof(ArgListItem_s)));
        mtengLog(ERR_NOMEM, msg);
        for (uint32_t i = 0; i < n; ++i) valReleaseAny(ws, &cells[i]);
        return ERR_NOMEM;
    }
    clearListItems(list);
    list->items = items;
    list->count = int32_t(n);

    for (uint32_t i = 0; i < n; ++i) {
        ValueCell& c = cells[i];
        ArgListItem_s& it = items[i];
        // A cell flagged as a reference is copied even if it also carries an ownership mark,
        // because its block must stay where it is.
        const bool owned = valOwnsBlock(&c) && !(c.flags & VF_REFERENCE);
        const char* what = nullptr;
        uint64_t bytes = c.size * 8;
        switch (valType(&c)) {
        case VT_SCALAR: {
            // A scalar has no block of its own, so it crosses as a 1 x 1 matrix in a new one that
            // the list owns.
            auto* d = static_cast<double*>(malloc(sizeof(double)));
            if (!d) {
                mtengLog(ERR_NOMEM, "Cannot malloc scalar in GetReturns()");
                for (uint32_t j = i + 1; j < n; ++j) valReleaseAny(ws, &cells[j]);
                return ERR_NOMEM;
            }
            *d = c.value;
            it.kind = VT_MAT;
            it.rows = it.cols = 1;
            it.words = 1;
            it.data = d;
            it.freeable = 1;
            continue;
        }
        case VT_MAT:
        case VT_ARRAY:
            // The item keeps its kind but has no data and zero sizes, so an owned block has to be
            // released here.
            if (valIsEmpty(&c)) { // an empty value arrives as the empty item
                if (owned) valRelease(ws, &c);
                it.kind = int32_t(valType(&c));
                continue;
            }
            it.kind = int32_t(valType(&c));
            it.rows = c.rows;
            it.cols = valType(&c) == VT_MAT ? c.cols : 0;
            it.complex = valIsComplex(&c) ? 1 : 0;
            if ((c.flags & VF_METADATA) && valType(&c) == VT_MAT) {
                it.metadata = 1;
                it.value = c.value;
            }
            what = valType(&c) == VT_MAT ? "Cannot malloc %1.0f bytes for matrix in GetReturns()"
                                         : "Cannot malloc %1.0f bytes for array in GetReturns()";
            break;
        case VT_STRING:
            it.kind = VT_STRING;
            it.length = c.cols;
            // Sizes count 8-byte words, while a string's cols counts bytes: a string of 6 in one
            // word copies 6 bytes, not 8.
            if (c.cols >= 0 && uint64_t(c.cols) < bytes) bytes = uint64_t(c.cols);
            what = "Cannot malloc %1.0f bytes for string in GetReturns()";
            break;
        case VT_STRARRAY:
            it.kind = VT_STRARRAY;
            it.rows = c.rows;
            it.cols = c.cols;
            what = "Cannot malloc %1.0f bytes for string array in GetReturns()";
            break;
        default:
            valReleaseAny(ws, &c); // structures, sparse matrices, procedures: an empty item
            continue;
        }
        it.words = c.size;
        it.freeable = 1;
        if (owned) {
            it.data = c.data; // taken over: the stack array is freed without its cells' blocks
            continue;
        }
        // malloc(0) may return null, so an empty block asks for one byte and null can only mean
        // failure.
        void* b = malloc(c.size ? size_t(c.size) * 8 : 1);
        if (!b) {
            char msg[LOG_TEXT_LEN];
            snprintf(msg, sizeof msg, what, double(c.size * 8));
            mtengLog(ERR_NOMEM, msg);
            // Kind, shape and the freeable mark were set before the allocation; blanking the item
            // keeps it from describing a block it never got.
            it = ArgListItem_s{};
            for (uint32_t j = i + 1; j < n; ++j) valReleaseAny(ws, &cells[j]);
            return ERR_NOMEM;
        }
        if (bytes && c.data) memcpy(b, c.data, size_t(bytes));
        it.data = b;
    }
    return 0;
}

// The argument list stays with the host, and even its freeable items are pushed as plain
// arguments.
extern "C" ArgList_s* ORVEX_CallProc(ProgramHandle* ph, const char* name, ArgList_s* args) {
    return callProc(ph, name, args, false);
}

// The list is released once a run has been attempted or set-up ran out of memory. It remains the
// host's after a null handle, a failed entry, or a name that is null, unknown or not a procedure.
extern "C" ArgList_s* ORVEX_CallProcFreeArgs(ProgramHandle* ph, const char* name, ArgList_s* args) {
    return callProc(ph, name, args, true);
}

// Runs on the calling thread's current execution state and stack. Errors found before the run
// leave args with the caller; after it, args is released whatever the status.
extern "C" ArgList_s* ORVEX_CallProcFromForeign(int64_t offset, ArgList_s* args, int32_t passOn) {
    EngineThreadSlots& slots = engThreadSlots();
    ExecState* st = slots.state;
    if (!slots.workspace || !slots.workspace->body || !st || !slots.stack || !slots.top)
        return failNull(ERR_UNDEFINED); // no foreign call runs on this thread
    Workspace* ws = slots.workspace->body->ws;
    // An offset must fall exactly on a table entry, and entry 0 is refused. With 56-byte entries,
    // 112 is entry 2 and 100 is rejected.
    const int64_t index = offset / SYM_VALUE_BYTES;
    if (offset < 0 || offset % SYM_VALUE_BYTES != 0 || index < 1 || index >= ws->symbolCount)
        return failNull(ERR_UNDEFINED);
    SymbolValue* sv = reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + offset);
    if (valType(&sv->cell) != VT_PROC) return failNull(ERR_WRONG_CALL_TYPE);

    ValueCell* stack = slots.stack;
    const int32_t savedTop = *slots.top;
    // Extra arguments of the running procedure, passed on as views (even a single one).
    int32_t extra = 0;
    const ProcHeader* header = static_cast<const ProcHeader*>(st->procHeader);
    if (passOn && header && st->frame) {
        // Extra arguments start just above the declared ones: argBase 10 and 3 descriptors give
        // first = 14, so a top of 16 means 3 extras.
        int32_t first = st->frame->argBase + header->descriptors + 1;
        if (st->frame->top >= first) extra = st->frame->top - first + 1;
    }
    const int32_t n = args ? args->count : 0;
    const int64_t bytes = callProgramBytes(n + extra);
    auto* block = static_cast<uint8_t*>(calloc(1, size_t(bytes + int64_t(extra) * int64_t(sizeof(ArgListItem_s)))));
    if (!block) return failNull(ERR_NOMEM);
    // The item views share the allocation with the program. A program of three items is 72 bytes,
    // already a multiple of 8, so the rounding adds nothing and the allocation has no room for
    // padding.
    auto* extraItems = reinterpret_cast<ArgListItem_s*>(block + ((bytes + 7) & ~int64_t(7)));
    int32_t viewed = 0;
    for (int32_t k = 0; k < extra; ++k)
        viewed += viewItem(stack[st->frame->argBase + header->descriptors + 1 + k], &extraItems[viewed]);
    // Cell 0 is saved even when the stack is empty: a top of -1 saves 1 cell, a top of 5 saves 6.
    const int32_t savedCells = savedTop >= 0 ? savedTop + 1 : 1;
    auto* saved = static_cast<ValueCell*>(malloc(sizeof(ValueCell) * size_t(savedCells)));
    if (!saved) {
        free(block);
        return failNull(ERR_NOMEM);
    }
    // Copies the cells but not the blocks they point to.
    memcpy(saved, stack, sizeof(ValueCell) * size_t(savedCells));
    FreedBlockSet* freed = nullptr;
    if (int32_t code = freedBlockSetCreate(&freed)) {
        free(saved);
        free(block);
        return failNull(code);
    }
    const uint64_t floor = stack[0].size;
    stack[0].size = 0;
    int32_t top = 0;
    // Uses viewed rather than extra, since arguments of kinds that viewItem skips leave no gap in
    // extraItems.
    int64_t len = writeCallProgram(block, offset, args ? args->items : nullptr, n, true, extraItems, viewed);
    const uint32_t* code = reinterpret_cast<const uint32_t*>(block);
    int32_t status = vmExecute(slots.workspace, slots.program, st, slots.compiled, code, len, code, stack, &freed, &top);
    // The block holds both the instructions and the extra items, so it has to last until vmExecute
    // returns.
    free(block);
    freedBlockSetDestroy(&freed);
    ORVEX_ReleaseArgList(args);

    ArgList_s* result = nullptr;
    int32_t mapped = engRunStatusError(status);
    if (status != VM_STATUS_DONE && mapped != status) engSetError(mapped);
    else if (top >= 0) result = returnList(ws, stack, top, "Cannot malloc blank return ArgList in CallProcFreeArgs()");
    else engSetError(ERR_NOMEM);
    // The stack is restored only after returnList has emptied it, because the returns occupy the
    // same cells that the saved copy overwrites.
    stack[0].size = floor;
    memcpy(stack, saved, sizeof(ValueCell) * size_t(savedCells));
    free(saved);
    return result;
}
