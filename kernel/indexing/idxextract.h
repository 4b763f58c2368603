// Extraction entry points: the value that an index list selects from a variable or a temporary.
// Not the handlers that build the lists (idxops.cpp) nor the fast paths that skip them.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

// Common form: the result cell (the reference's slot), the index-list cell, the source cell, the
// value stack, the freed-block set, the frame and the new top. Each returns that top, or the error
// exit's value. The list's owned block and an owned source are released on every path.
using IdxExtractFn = int32_t (*)(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                                 ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);

int32_t idxExtractMatrix(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t idxExtractArray(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                        FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t idxExtractSparse(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t idxExtractStruct(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t idxExtractStringArray(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                              ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t idxExtractString(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top);

// Shared steps of the extraction routines.
// Failure: the result holds nothing, an owned source is released, then the error exit.
int32_t idxExtractFail(Workspace* ws, ValueCell* result, ValueCell* source, ValueCell* stack,
                       FreedBlockSet** freed, int32_t top, int32_t err);
// A list without sublists: internal error 204 reported, owned source released, error exit.
int32_t idxExtractNoList(Workspace* ws, ValueCell* result, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, int32_t top);
// Releases the list cell's block when it owns one.
void idxReleaseList(Workspace* ws, ValueCell* list);
// Runs an extraction body once the list has sublists; a list without them and an allocation failure
// in the body end as idxExtractNoList and idxExtractFail do.
int32_t idxExtractGuarded(IdxExtractFn body, Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                          ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);

// Fast paths (taken == false: the general path continues, nothing changed).
int32_t idxFastRbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                    bool* taken);
int32_t idxFastComma(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     bool* taken);
int32_t idxFastRange(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     int64_t g, int64_t c, bool* taken);
