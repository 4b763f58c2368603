// The library statement: choosing the active library index files, running their initialisation
// files, and the listing of the library path and the active libraries. Not the index reader.
#pragma once

#include <cstdint>

struct CompileSession;
struct Workspace;

constexpr int32_t LIB_LABEL_WIDTH = 14;

// Statement form: statementFlag 1, a compile session and a code position; the driver's silent
// form passes no code position and 0. -1 in a read-only compile or when memory runs out, 0 after
// the listing, else the reader's result (0 or 1) or an initialisation file's positive result.
int32_t transLibrary(void* ph, CompileSession* cp, Workspace* ws, const char** cursor, uint8_t** code,
                     int32_t statementFlag, int32_t fileId, int32_t line);
// The workspace's own settings, for callers outside a compile.
int32_t wsAddLibrary(Workspace* ws, CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
