// The flags of the lib statement: `-` words before, between and after its names, folded into the
// library tool's flags word. Not the library tool itself.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t LIB_FLAGS_DEFAULT = 1;    // LEAVEPATH, UPDATE
constexpr int32_t LIB_FLAG_COUNT = 12;      // entries of libflags.def

// Reads flag words while a `-` follows: 1 with the cursor after the last, 0 after a reported
// message (one compile error counted).
int32_t libParseFlags(CompileSession* cp, const char** cursor, int32_t* flags, int32_t fileId, int32_t line);
// The flag word i in the order of comparison, or null.
const char* libFlagName(int32_t i);
