// The host's graph functions behind the plot built-ins and the statuses they answer.
// Not the built-ins themselves.
#include "graphics/graphinterface.h"

#include <atomic>

#include "base/errortable.h"
#include "core/errors.h"
#include "graphics/graphlane.h"
#include "state/execstate.h"

namespace {

GraphInterface installed{};
std::atomic<bool> haveTable{false}; // set after installed is written, before any run reads it

// The entry is checked on its own as well as the table, so a host that fills only some functions
// gets the stub status for the rest.
template <typename F, typename... A>
int32_t callOrStub(F GraphInterface::*entry, A... args) {
    // Acquire pairs with the release store in graphSetInterface: a thread that sees true also sees
    // the whole table copied before it.
    F f = haveTable.load(std::memory_order_acquire) ? installed.*entry : nullptr;
    if (!f) return -ERR_GRAPH_WARNING_LINKED_GRAPHICS;
    // Held until f has returned; the stub answer above never waits for the lane.
    GraphLaneCall lane;
    return f(args...);
}

} // namespace

void graphSetInterface(const GraphInterface* table) {
    haveTable.store(false, std::memory_order_release);
    installed = table ? *table : GraphInterface{};
    haveTable.store(table != nullptr, std::memory_order_release);
}

int32_t graphAddGraph(qwtGraph* g) { return callOrStub(&GraphInterface::addGraph, g); }
int32_t graphAddCurveToLastGraph(qwtGraph* g) { return callOrStub(&GraphInterface::addCurveToLastGraph, g); }
int32_t graphExistingCurveCount(qwtGraph* g) { return callOrStub(&GraphInterface::existingCurveCount, g); }
int32_t graphAddAnnotation(plotAnnotation* a) { return callOrStub(&GraphInterface::addAnnotation, a); }
int32_t graphCloseAllGraphs() { return callOrStub(&GraphInterface::closeAllGraphs); }
int32_t graphClearGraphList() { return callOrStub(&GraphInterface::clearGraphList); }

// The sign is dropped, so -5 and 5 both give error 5. A curve count must therefore be tested for
// being negative before it comes here, as applyControl does.
int32_t graphStatusToError(ExecState* st, int32_t status) {
    if (status == 0) return 0;
    // Only the negative forms are warnings; the same numbers positive are returned as errors.
    if (status == -ERR_GRAPH_WARNING_LINKED_GRAPHICS || status == -ERR_GRAPH_WARNING_COMMAND_IGNORED) {
        vmRaiseWarning(st, nullptr, -status, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                       int32_t(st->srcLine), &st->errorCounter);
        return 0;
    }
    return status < 0 ? -status : status;
}
