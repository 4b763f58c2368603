// The compiled program: code words and the compiler's tables.
// Not the compiler itself.
#pragma once

#include <cstdint>

struct CompiledProgram {
    uint32_t* code;        // first 32-bit code word
    int64_t codeLength;    // in bytes
    int32_t altExecutor;   // 1 selects the alternative executor build
};
