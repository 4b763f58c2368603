// The use statement: a program that starts from a compiled program file.
// Not the file format, which the engine's program-file module owns and hands in as the loader.
#pragma once

#include <cstdint>

struct CompileSession;
struct CompiledProgram;

// Loads a compiled file into the program and its workspace: 0 or an error number.
using UseLoader = int32_t (*)(CompiledProgram* program, const char* path);
// Entered by the engine before its first compile.
void compSetUseLoader(UseLoader loader);

// At *cursor the file name after `use`; *code the current code position. 1 when the file was
// loaded (the code position then at the loaded code's last word), 0 after an error (fatal stop).
int32_t transUse(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
