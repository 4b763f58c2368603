// Deep copies of structure values and of runs of member records.
// Not the release of structures (structvalue.h) nor member assignment.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct StructMember;

// Gives the structure cell a private deep copy of its member block and clears its ownership marks.
// 0, or 1 when memory runs out (the cell is then unchanged).
int32_t structValueDup(Workspace* ws, ValueCell* c);
// Deep-copies in place the data of count member records; every member cell stays static.
// 0, or 1 when memory runs out (the records then point at the original data again).
int32_t structMembersDup(Workspace* ws, StructMember* members, uint64_t count);
