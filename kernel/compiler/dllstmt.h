// The foreign-library statements: dllcall (the function name, its options and the variables
// whose addresses it passes) and dlibrary (the libraries searched). Not the calls themselves.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t DLLCALL_MAX_ARGS = 100;          // without -v
constexpr int32_t DLLCALL_MAX_VECTOR_ARGS = 1000;  // with -v
constexpr int32_t DLLCALL_UNCACHED = -1;           // the site's cache index as compiled

// Modes of a compiled dlibrary.
constexpr int32_t DLIB_MODE_REPLACE = 0;    // unload all, then load the names
constexpr int32_t DLIB_MODE_LIST = 1;       // no names, no option
constexpr int32_t DLIB_MODE_ADD = 2;        // -a
constexpr int32_t DLIB_MODE_UNLOAD = 3;     // -d

// The cursor stands after the keyword; results TRANS_OK, TRANS_ERROR, TRANS_STOP.
int32_t transDllcall(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc, int32_t fileId,
                     int32_t line);
int32_t transDlibrary(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
