// Constant assignments: `let`, `matrix`, `string`, `sparse matrix` and name = { ... }. The
// constant is built while compiling and its data written into the code behind the statement's
// instruction. Not the constant lists themselves (declare.h) nor the run-time pushes.
#pragma once

#include <cstddef>
#include <cstdint>

struct CompileSession;

// Code of one statement: the target operand, the code word, padding to 8, this header, its data
// words (laid out as the value), then ASSIGN.
// | offset | width | field                                                        |
// |--------|-------|--------------------------------------------------------------|
// | 0      | i64   | rows; for an N-dimensional array the number of dimensions    |
// | 8      | i64   | columns                                                      |
// | 16     | i32   | 1 when complex (real block, then imaginary block)            |
// | 20     | i32   | 1 for the empty matrix                                       |
// | 24     | i32   | type code: 6, 13, 15, 17 or 38                               |
// | 28     | 4     | not used                                                     |
// | 32     | i64   | size of the data in 8-byte words                             |
struct ConstantBlock {
    int64_t rows;
    int64_t cols;
    int32_t complex;
    int32_t empty;
    int32_t type;
    int32_t unused;
    int64_t size;
};
static_assert(sizeof(ConstantBlock) == 40, "the run side reads the header at these offsets");
static_assert(offsetof(ConstantBlock, cols) == 8);
static_assert(offsetof(ConstantBlock, complex) == 16);
static_assert(offsetof(ConstantBlock, empty) == 20);
static_assert(offsetof(ConstantBlock, type) == 24);
static_assert(offsetof(ConstantBlock, size) == 32);

constexpr int64_t LET_STRING_SLACK = 32768;      // string list capacity beyond the remaining text
constexpr int64_t LET_STRING_RESERVE = 33280;    // code room made for it beyond the remaining text
constexpr int64_t LET_STRING_ELEMENT_BYTES = 17; // code room per declared string-array element

// The statement text after the keyword (the whole statement for name = { ... }) at *cursor.
// 1 translated, 0 after a reported error or when nothing is emitted, -1 when memory ran out.
int32_t transLet(CompileSession* cp, const char** cursor, uint8_t** code, int32_t codeWord, int32_t fileId,
                 int32_t line);
