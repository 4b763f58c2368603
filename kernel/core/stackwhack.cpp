// The common error exit: one release pass over the live cells of a value stack.
// Not the executor's stack bookkeeping; after the pass the stack above the base is dead.
#include "core/stackwhack.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "values/freedblocks.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "base/errortable.h"
#include "base/globallocks.h"
#include "state/threadslots.h"
#include "hashpool/addressset.h"

const char* const STACKWHACK_NOMEM_TEXT =
    "\nOut of memory in StackWhack(), cannot reclaim stack memory, memory will be leaked...\n";

int32_t vmStackBase(const ValueCell* stack) {
    return int32_t(uint32_t(stack[0].size));
}

// Cells that a release pass leaves alone: scalars, views held by someone else, targets, cells without a block.
static bool whackSkips(const ValueCell* c) {
    return valType(c) == VT_SCALAR || (c->flags & (VF_REFERENCE | VF_STATIC)) != 0 || c->data == nullptr;
}

// Null every cell below i that still points at block b, so nobody frees or reads it again.
static void whackSweepAliases(ValueCell* stack, int32_t i, const void* b) {
    for (int32_t j = 1; j < i; ++j) {
        ValueCell* a = &stack[j];
        if ((a->flags & VF_REFERENCE) || valType(a) == VT_SCALAR || a->data != b) continue;
        a->data = nullptr;
        a->flags &= ~VF_METADATA;
    }
}

void StackWhack(Workspace* ws, ValueCell* stack, FreedBlockSet** setVar, int32_t top) {
    FreedBlockSet* inUse;
    FreedBlockSet* temporary = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(interruptMutex);
        inUse = setVar ? *setVar : nullptr;
        if (!inUse) {
            temporary = new (std::nothrow) FreedBlockSet{nullptr};
            if (temporary) temporary->blocks = tbbAddressHashCreate();
            if (!temporary || !temporary->blocks) {
                delete temporary;
                temporary = nullptr;
            }
            inUse = temporary;
        }
    }
    if (!inUse) {
        engPutError(STACKWHACK_NOMEM_TEXT);
        return;
    }

    {
        std::lock_guard<std::recursive_mutex> release(stackReleaseMutex);
        int32_t base = vmStackBase(stack);
        for (int32_t i = top; i > base; --i) {
            ValueCell* c = &stack[i];
            if (whackSkips(c)) continue;
            void* b = c->data;
            valFreeBlockOnce(ws, setVar, inUse, c);
            c->flags |= VF_OWNERSHIP;
            whackSweepAliases(stack, i, b);
        }
        // A freed address may be handed out again by the allocator; a later pass must not mistake
        // that new block for this one, so the run's set remembers addresses for one pass only.
        if (!temporary) freedBlockSetForget(setVar, inUse);
    }

    if (temporary) {
        tbbAddressHashFree(temporary->blocks);
        delete temporary;
    }
}

int32_t StackWhackError(Workspace* ws, ValueCell* stack, FreedBlockSet** setVar, int32_t top, int32_t code) {
    StackWhack(ws, stack, setVar, top);
    if (code == 0 || code == ERR_USER_INTERRUPT) return -1;
    if (code == INT32_MIN) return INT32_MIN; // -|INT32_MIN| does not exist
    return code < 0 ? code : -code;
}
