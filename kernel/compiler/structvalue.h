// Release of structure values: the member data of every element, then the member block.
// Not structure creation or copying; those come with the structure built-ins.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct StructMember;

// Member records of a structure cell: the member count is the high half of its value word.
uint32_t structMemberCount(const ValueCell* c);
// Member records of a structure value: member count x rows x cols (0 for no elements).
uint64_t structRecordCount(const ValueCell* c);

// Frees every member's data and the member block, nulls the data pointer; flags unchanged. 1 when no block.
int32_t structValueFree(Workspace* ws, ValueCell* c);
// Frees the data of count member records as structValueFree does for one element; the records stay.
// 1 for a null pointer, else 0.
int32_t structMembersFree(Workspace* ws, StructMember* members, uint64_t count);
// The same through the freed-block set, each block freed once; 0 also when the member block was freed already.
int32_t structValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c);
