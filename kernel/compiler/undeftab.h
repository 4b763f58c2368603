// The autoloader's queue of names and files still to compile, as the translators add to it.
// Not the choice of the next file or the marking passes.
#pragma once

#include <cstdint>

struct CompiledProgram;

constexpr int32_t UNDEFTAB_GROW = 1024;

// name|file(line)?: a name no library knows, to be found as a source file of that name.
void undefAddUnresolved(CompiledProgram* cp, const char* name, int32_t fileId, int32_t line);
// Without the autoloader's passes every queued name stays undefined: each entry is reported as
// "Undefined symbol:" (error 25, counted) with its file and line, and the table is emptied.
void undefReportQueued(CompiledProgram* cp);
