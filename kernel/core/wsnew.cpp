// The workspace clear and its cleanup-handler registry. A program can only name a handler by a number,
// so the registry accepts only addresses that native code declared first, and calls them through the
// declared function pointer: no number from a program is ever called as code.
#include "core/wsnew.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "base/ownerlists.h"
#include "core/structtable.h"
#include "state/callframe.h"
#include "base/dblconvert.h"
#include "base/errortable.h"
#include "core/sourcefiles.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "state/workspace.h"
#include "hashpool/addressset.h"

namespace {


// Held for each insertion into and lookup in the permitted table, but not while a handler runs.
std::mutex gPermitLock;
std::unordered_map<uintptr_t, WsCleanupHandler>& permitted() {
    static auto* table = new std::unordered_map<uintptr_t, WsCleanupHandler>(); // lives to process end
    return *table;
}

// Hands back a copy of the pointer, so the lock is released before the caller uses it. A handler
// may therefore call wsPermitCleanupHandler itself without deadlocking on this non-recursive
// mutex.
WsCleanupHandler permittedHandler(uintptr_t address) {
    std::lock_guard<std::mutex> guard(gPermitLock);
    auto it = permitted().find(address);
    return it == permitted().end() ? nullptr : it->second;
}

// The key serves only for a fresh lookup; an address without a permitted entry is skipped.
void runCleanupHandler(const void* key, void*) {
    if (WsCleanupHandler fn = permittedHandler(reinterpret_cast<uintptr_t>(key))) fn();
}

WsServiceOps gServices;

const WsServiceOps& services() {
    // Owners enter their parts through wsRegisterServices, which writes gServices directly. It
    // must not go through services(), because that would re-enter the initialization of this
    // static.
    static const bool ready = (hookRunOwners(HookTable::WsServices), true); // once, thread-safe
    (void)ready;
    return gServices;
}

} // namespace

// Permitting the same function twice just rewrites its entry. An allocation failure in the map is
// turned into an error code, so no bad_alloc reaches the native caller.
int32_t wsPermitCleanupHandler(WsCleanupHandler fn) {
    if (!fn) return ERR_INVALID_ARG;
    try {
        std::lock_guard<std::mutex> guard(gPermitLock);
        permitted()[reinterpret_cast<uintptr_t>(fn)] = fn;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

void wsRegisterServices(const WsServiceOps& ops) {
    // Null members leave the earlier entry alone, so several owners can each fill in their own
    // part; a later non-null one replaces it.
    if (ops.resetPlots) gServices.resetPlots = ops.resetPlots;
    if (ops.clearData) gServices.clearData = ops.clearData;
    if (ops.closeFiles) gServices.closeFiles = ops.closeFiles;
}

void wsCloseFiles(Workspace* ws, ExecState* exec) {
    if (auto op = services().closeFiles) op(ws, exec);
}

void wsClearServices(Workspace* ws) {
    const WsServiceOps& sv = services();
    if (sv.resetPlots) sv.resetPlots(ws);
    if (sv.clearData) sv.clearData(ws);
    if (ws->cleanupHandlers) {
        // The handlers run before the set is emptied, and the set itself is kept for reuse. A
        // second clear calls none of them unless they were registered again.
        tbbAddressHashIterate(ws->cleanupHandlers, runCleanupHandler, nullptr);
        tbbAddressHashClear(ws->cleanupHandlers);
    }
}

void wsReleaseSymbols(Workspace* ws) {
    if (ws->values) {
        // Starts at 1 because entry 0 is the reserved symbol. The loop needs the old symbolCount,
        // which is why the count drops to 1 only afterwards.
        for (int32_t k = 1; k < ws->symbolCount; ++k) {
            valFreeBlock(ws, &ws->values[k].cell, ValMeta::Keep);
            memset(&ws->values[k], 0, sizeof(SymbolValue)); // no stale block pointer survives the clear
        }
    }
    if (ws->symbols) ws->symbolCount = 1;
}

int32_t wsNew(Workspace* ws) {
    // Services go first, so plot, data and cleanup handlers run while the symbol values, structure
    // definitions and source-file table still exist.
    wsClearServices(ws);
    wsCloseFiles(ws, nullptr);
    wsReleaseSymbols(ws);
    wsStructDefsFree(ws);
    srcFileTableFree(ws->sourceFiles);
    ws->sourceFiles = srcFileTableCreate();
    return -1;
}

int32_t intr_registercleanuphandler(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                                    int32_t top) {
    if (top - (frame ? frame->top : 0) < 1 || (stack[top].flags & VF_REFERENCE))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    double x;
    // The address may come as a scalar or as a matrix holding one element; other types are a type
    // mismatch.
    if (valType(c) == VT_SCALAR) {
        x = c->value;
    } else if (valType(c) == VT_MAT && c->rows * c->cols == 1 && c->data) {
        x = static_cast<const double*>(c->data)[0];
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    x = std::nearbyint(x);
    // Written as a negated test so that NaN fails too. The exclusive upper bound keeps the
    // conversion to uint64_t in range. An input of -0.3 rounds to negative zero and passes here,
    // but address 0 is refused below since null can't be permitted.
    if (!(x >= 0.0 && x < DBL_TWO_POW_64)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    uintptr_t address = uintptr_t(uint64_t(x));
    if (!permittedHandler(address)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    // The set is created on the first registration, so a workspace without handlers has none.
    if (!ws->cleanupHandlers) ws->cleanupHandlers = tbbAddressHashCreate();
    if (tbbAddressHashInsert(ws->cleanupHandlers, reinterpret_cast<const void*>(address)) < 0)
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    valReleaseAny(ws, c);
    return top - 1;
}
