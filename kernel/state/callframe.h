// Call frames and compiled-procedure headers: the records of the call machinery.
// Not the calls themselves (procedure entry and return live with the executor's call handlers).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t VM_MAX_FRAMES = 4098;     // frame array entries per run; entry 0 is the main program
constexpr int32_t VM_MAX_CALL_FRAMES = 4096; // frames that may be pushed (error 70 beyond)
constexpr int32_t VM_GOSUB_DEPTH = 999;     // gosub stack entries
constexpr int32_t VM_LOOP_LEVELS = 100;     // for-loop levels per call level

struct CallFrame {
    int32_t top;       // value-stack row of the frame's last local
    int32_t argBase;   // row below the first argument
    int32_t callFile;  // source-file id of the current call position
    int32_t callLine;  // line of that position
    int64_t symbol;    // byte offset of the called SymbolValue in the value table
    int64_t returnPos; // byte distance from the caller's code block start
};
static_assert(sizeof(CallFrame) == 32);

constexpr int32_t PROC_MAGIC = -3;
constexpr int32_t COMPILER_VERSION_MAJOR = 25;
constexpr int32_t COMPILER_VERSION_MINOR = 0;
constexpr int32_t COMPILER_VERSION_REVISION = 1;

// Opens every compiled procedure's code block; code words follow, descriptors after the code.
struct ProcHeader {
    int32_t magic;            // PROC_MAGIC
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t versionRevision;
    int32_t locals;           // number of locals
    int32_t descriptors;      // arguments plus locals
    int64_t descriptorOffset; // byte offset of the ProcParamDesc array from the header
};
static_assert(sizeof(ProcHeader) == 32);
static_assert(offsetof(ProcHeader, descriptorOffset) == 24);

constexpr size_t PROC_NAME_LEN = 32;

struct ProcParamDesc {
    char name[PROC_NAME_LEN]; // compared without case; not terminated when 32 long
    int32_t reserved;
    int32_t structIndex;   // declared structure definition
    int32_t declaredType;  // value type code
    int32_t declared;      // nonzero when the type was declared
    int32_t assignments;   // compiler's count of assignments
    int32_t references;    // compiler's count of uses
};
static_assert(sizeof(ProcParamDesc) == 56);
