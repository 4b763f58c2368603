// The autoloader: library lookups of undefined names, the marking passes over the workspace's
// symbols, the choice of the next file to compile and the final "Undefined symbol:" reports.
// Not the queue writers (undeftab.h) nor the index reader (libindex.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct CompileSession;
struct ProgramHandle;

// Workspace autoload states besides 0 (off).
constexpr int32_t AUTOLOAD_AND_DELETE = 1; // `autoload` and `autodelete` on
constexpr int32_t AUTOLOAD_ONLY = 2;       // `autoload` alone

// Flags of undefMarkPass.
constexpr int32_t MARK_TEST_FAILED = 0;
constexpr int32_t MARK_QUEUE = 1;
constexpr int32_t MARK_RESET = 4;
constexpr int32_t MARK_QUEUE_FIRST = 8;
constexpr int32_t MARK_TEST_FIRST = 16;

constexpr int32_t UNDEF_NAME_BUF = 2 * 1024 + 128; // an undeftab entry handed to compOpenSource

// The library type of name, 0 when the index does not know it, -1 for a structure when no
// buffer for its type name was given. path: the defining file (1024 bytes).
int32_t compLibraryLookup(CompileSession* cp, const char* name, char* path, char* structName);
int32_t undefMarkPass(CompileSession* cp, int32_t flags);
// 1 when name (UNDEF_NAME_BUF bytes) holds the next entry to compile, else 0 (the remaining
// missing symbols have then been reported).
int32_t undefNextFile(ProgramHandle* ph, CompileSession* cp, char* name, int32_t fileId, int32_t line);
// The driver's step after each pass: the marking pass due and the next file; 1 when name holds one.
// A name this compile read before any definition and queued as unresolved, now assigned to: the
// read is reported as the undefined symbol it is (at its own file and line) and leaves the queue.
// 1 when reported, else 0.
int32_t undefReportReadBeforeAssign(CompileSession* cp, const char* name);
int32_t autoloadNextPass(ProgramHandle* ph, CompileSession* cp, int32_t firstPass, int32_t textCompile, char* name);
void autoloadFreeState(CompileSession* cp);
