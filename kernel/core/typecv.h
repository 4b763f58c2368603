// typecv: the type numbers of globals named by a text or a column of names.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

int32_t intr_typecv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
