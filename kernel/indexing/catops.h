// Handlers of the concatenation and string operators: ~ and |, their chained forms, $~ and $|,
// $+ and the string comparisons. Not indexing (idxops.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

// Two-operand ~ and |: the left cell (top - 1) takes the result; new top or the error exit's value.
int32_t op_hcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t op_vcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t hcatSparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right);
int32_t vcatSparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right);
int32_t hcatStruct(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right);
int32_t vcatStruct(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right);

// Chained ~ and |: the code word after the opcode is the operand count n; the first operand's cell
// (top - n + 1) takes the result.
int32_t op_chainedhcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                       const uint32_t** pc, int32_t top);
int32_t op_chainedvcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                       const uint32_t** pc, int32_t top);

// The sparse join steps (0 or an error number), shared by the pairwise and chained forms.
int32_t chainedHcatSparseStep(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t catSparseJoin(Workspace* ws, ValueCell* left, ValueCell* right, bool horizontal);

// $~ and $|.
int32_t op_hcatstrarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_vcatstrarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
// In place: scalar, matrix or string to a string array; 0, or 1 after reporting 30 or 71.
int32_t valToStringArray(Workspace* ws, ExecState* exec, ValueCell* c);

// $+.
int32_t op_stradd(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
// $+ followed by `=`, whose target sits below the operands: a variable appended to itself
// (`s = s $+ t`) grows in place when its block is its own alone.
int32_t op_straddBeforeAssign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);

// The string comparisons: the $ family (one scalar) and the .$ family (a 0/1 matrix).
enum class StrRelation { Eq, Ne, Lt, Le, Gt, Ge };
int32_t strCompareOp(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                     StrRelation rel, bool elementwise);

// Character element text of 8 bytes: its characters up to the first zero byte, at most 8.
inline uint64_t catCharElementLength(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    uint64_t n = 0;
    while (n < 8 && b[n]) ++n;
    return n;
}
