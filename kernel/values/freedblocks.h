// The freed-block set of a run: addresses of data blocks already freed, so a block shared by cells is freed once.
// Not the release passes themselves (StackWhack); only the set and its once-only free.
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct AddressSet;
struct Workspace;

struct FreedBlockSet {
    AddressSet* blocks;
};

// Results of freedBlockSetCreate besides 0.
constexpr int32_t FBS_ERR_EXISTS = 99;

// Creates a set into *setVar: 0, 99 when one exists already, 30 when out of memory (*setVar left null).
int32_t freedBlockSetCreate(FreedBlockSet** setVar);
// Frees the set *setVar holds and nulls the variable.
void freedBlockSetDestroy(FreedBlockSet** setVar);

// The calls below work on the set in use; they lock the interrupt mutex only when that set is the run's (*setVar).
// Records a block released by another path so that it is never freed again.
void freedBlockSetAdd(FreedBlockSet** setVar, FreedBlockSet* inUse, const void* block);
// 1 when the block is recorded, else 0.
int32_t freedBlockSetContains(FreedBlockSet** setVar, FreedBlockSet* inUse, const void* block);
// 1 when the block was recorded already (nothing done); else records it, frees it and returns 0.
int32_t freedBlockSetFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, void* block);
// Ends one release pass: the recorded addresses are forgotten, since the allocator may hand them out again.
void freedBlockSetForget(FreedBlockSet** setVar, FreedBlockSet* inUse);

// Writes the notice that a release pass runs on a temporary set (the run has none).
void freedBlockSetLocalNotice();
