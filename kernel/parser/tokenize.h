// The second parser's built-ins.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// tokenizeinstruction(text): a column of token texts and a matrix of one row per token (kind,
// start column, end column, start line, end line, scan error); two missing values for no token.
int32_t intr_tokenizeinstruction(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                                 int32_t top);
