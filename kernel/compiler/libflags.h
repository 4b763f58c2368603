// The flags of the lib statement: `-` words before, between and after its names, folded into the
// library tool's flags word. Not the library tool itself.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t LIB_FLAGS_DEFAULT = 1;    // LEAVEPATH, UPDATE
// Fields of the flags word.
constexpr int32_t LIB_PATH_BITS = 0x3;      // path switch: LIB_NOPATH .. LIB_ORVEXPATH
constexpr int32_t LIB_OP_BITS = 0xc;        // operation: LIB_UPDATE .. LIB_LIST
constexpr int32_t LIB_DISK_BIT = 0x10;      // DISK; read by no operation
constexpr int32_t LIB_WEAK_BIT = 0x20;      // WEAK: index lines hold the names alone
constexpr int32_t LIB_NOPATH = 0, LIB_LEAVEPATH = 1, LIB_ADDPATH = 2, LIB_ORVEXPATH = 3;
constexpr int32_t LIB_UPDATE = 0, LIB_BUILD = 4, LIB_DELETE = 8, LIB_LIST = 12;
constexpr int32_t LIB_FLAG_COUNT = 12;      // entries of libflags.def

// Reads flag words while a `-` follows: 1 with the cursor after the last, 0 after a reported
// message (one compile error counted).
int32_t libParseFlags(CompileSession* cp, const char** cursor, int32_t* flags, int32_t fileId, int32_t line);
// The flag word i in the order of comparison, or null.
const char* libFlagName(int32_t i);
