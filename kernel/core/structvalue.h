// Structure values: the default instance of a definition and the release of member data.
// Not the copies (structcopy.h) nor member assignment.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct StructMember;
struct StructDef;
struct StructMemberDef;

// Member records of a structure cell: the member count is the high half of its value word.
uint32_t structMemberCount(const ValueCell* c);
// Member records of a structure value: member count x rows x cols (0 for no elements).
uint64_t structRecordCount(const ValueCell* c);

// Makes the cell a 1 x 1 structure of the definition with default members (scalars 0, empty strings,
// empty matrices, nested default instances); the cell keeps only its owner-depth bits. Nested
// definitions come from the workspace's live table. 0; ERR_NOMEM after an out-of-memory message, the
// cell then an uninitialised structure without data.
int32_t initialize_strucdesc(Workspace* ws, ValueCell* c, const StructDef* def, const StructMemberDef* members);

// Frees every member's data and the member block, nulls the data pointer; flags unchanged. 1 when no block.
int32_t structValueFree(Workspace* ws, ValueCell* c);
// Frees the data of count member records as structValueFree does for one element; the records stay.
// 1 for a null pointer, else 0.
int32_t structMembersFree(Workspace* ws, StructMember* members, uint64_t count);
// The same through the freed-block set, each block freed once; 0 also when the member block was freed already.
int32_t structValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c);
