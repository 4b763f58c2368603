// The compiled program: its code words and what the executors read of it.
// Not the compile session (compsession.h) nor the compiler itself.
#pragma once

#include <cstdint>
#include <cstdio>

struct Workspace;

// Code buffer.
constexpr int64_t CODE_BUF_STEP = 1048576; // the buffer grows in whole MiB
constexpr int64_t CODE_BUF_SLACK = 128;    // bytes below the end an emitter may still write

// Procedure flags word: the bits of a procedure value's flags above its type code.
constexpr uint32_t PROCF_USES_GLOBALS = 0x100u;     // bit 8
constexpr uint32_t PROCF_RETURNS_SHIFT = 9;         // bits 9-18
constexpr uint32_t PROCF_ARGS_SHIFT = 19;           // bits 19-28
constexpr uint32_t PROCF_COUNT_MASK = 0x3ffu;
constexpr uint32_t PROCF_DYNARGS = 0x20000000u;     // bit 29: `...` in the argument list
constexpr uint32_t PROCF_VALUE_BITS = 0x3fffff00u;  // bits 8-29, copied into the value's flags

struct CompiledProgram {
    uint32_t* code;        // first 32-bit code word: the base of the code buffer
    int64_t codeLength;    // in bytes: the result size of the compile
    int32_t altExecutor;   // 1 selects the alternative executor build

    Workspace* ws;

    int64_t codeSize;      // bytes allocated at code, a multiple of CODE_BUF_STEP
    int32_t roExisting;    // the program may not assign globals: its runs share the workspace
    char* defsFile;        // library-statement compiles: file of what they define
    int32_t sameStructsAgain; // compiled again: a definition with the same members is the existing one
    // Program text: pairs {code word offset, 1-based line within the text} of its statements
    // outside procedures, by offset; a pair of line 0 ends the text's code. Null otherwise.
    int32_t* textLines;
    int64_t textLinePairs;
};

// The line within program text of the statement whose code holds pc (a word after the
// statement's first), or 0 when pc is not in the code of a text statement.
int32_t progTextLineAt(const CompiledProgram* cp, const uint32_t* pc);
