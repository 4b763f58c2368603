// The compiled-program file services that program handles and workspaces call: load a file or an
// image into a compiled program, save one, read the workspace name a file records.
// Not the file format itself, which the compiled-program file module owns.
#pragma once

#include <cstdint>

struct CompiledProgram;
struct ExecState;
struct Workspace;
struct WorkspaceBody;

constexpr int32_t PROGFILE_REFUSED = -7;      // a load the file refuses; the interface reports 453
constexpr int32_t PROGFILE_NAME_LEN = 1024;

// 0 or an error number.
int32_t progFileReadHeader(const char* path, char* name);
int32_t progFileLoad(CompiledProgram* cp, ExecState* st, const char* path, int32_t a, int32_t b);
int32_t progImageLoad(CompiledProgram* cp, const void* image);
// opcode: the statement whose write it is (compile, saveall), named with the reason of a failed
// write; 0 for none (the embedding interface).
int32_t progFileSave(Workspace* ws, ExecState* st, const uint32_t* code, int64_t codeLength, const char* path,
                     const char* extra, WorkspaceBody* body, int32_t opcode);
// The sum of the bytes taken as unsigned values (32-bit wrap-around): the files' checksum.
uint32_t byteSum(const void* bytes, uint64_t count);
// Reports err at the run's position; nothing without a run state (the embedding interface).
void progFileReport(ExecState* st, int32_t err, const char* detail);
