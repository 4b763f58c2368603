// Procedure calls through the embedding interface: the short call program written into a program
// handle's code, its run, and the return list made from the values left on the value stack.
// Not the call machinery of the executor (frames, argument checks, returns).
#pragma once

#include <cstdint>

struct ArgList_s;
struct ValueCell;
struct Workspace;

constexpr int64_t CALL_PROGRAM_HEAD = 16;  // PROC and its offset
constexpr int64_t CALL_PROGRAM_ITEM = 16;  // one push and its item address
constexpr int64_t CALL_PROGRAM_TAIL = 8;   // CALLPROC, AUTOSTOP

// Fills list with one item per cell (cells[0] .. cells[n-1]), taking owned blocks and copying the
// others; cells of kinds that do not cross the interface are released and leave empty items.
// 0, or 30 (logged) when a block cannot be allocated; the cells not reached are released.
int32_t GetReturns(Workspace* ws, ArgList_s* list, ValueCell* cells, uint32_t n);
