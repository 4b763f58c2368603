// The dllcall statement over the foreign-library table: the call site's words, the argument
// addresses and the call itself. Not the table, the cache or dlibrary (foreignlib.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

// Calls function with arguments 0..n-1 of args as its n pointer parameters (1 <= n <= 100) and
// gives its int result; 1 without a call for any other n.
int32_t dllcallInvoke(void* function, void* const* args, int32_t n);

// pc: at the word after the opcode, moved behind the site's last descriptor. The stack top after
// the call, -1 after a reported error, or a negated error number.
int32_t intr_dllcall(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t** pc,
                     int32_t top);
