// One item of an argument list of the embedding interface, as the interpreter reads it.
// Not the list operations (creation, filling, release), which the embedding interface owns.
#pragma once

#include <cstdint>

struct ArgListItem_s {
    int32_t kind;      // value type code: 0 empty, 6 matrix, 13 string, 15 string array, 16 scalar, 17 N-d array
    int64_t rows;      // rows; dimension count of an N-d array
    int64_t cols;
    int32_t complex;   // bit 0: complex
    int64_t length;    // string length in bytes, terminator included
    void* data;
    double value;      // scalar value; metadata id of a returned dataframe
    uint64_t words;    // data block size in 8-byte words
    int32_t metadata;  // 1 for a returned dataframe
    int32_t freeable;  // 1: the list owns the data block
};
