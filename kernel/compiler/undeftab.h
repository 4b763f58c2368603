// The autoloader's queue of names and files still to compile, as the translators add to it.
// Not the choice of the next file or the marking passes.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t UNDEFTAB_GROW = 1024;

// name|file(line)?: a name no library knows, to be found as a source file of that name.
void undefAddUnresolved(CompileSession* cp, const char* name, int32_t fileId, int32_t line);
// #libfile|name|file(line)?: a name the library index knows, to be loaded from libfile.
void undefAddLibrary(CompileSession* cp, const char* name, const char* libfile, int32_t fileId, int32_t line);
// *name|origin?: a library member that was opened or searched; reported unless it became defined.
void undefAddMissing(CompileSession* cp, const char* name, const char* origin);
// @file?: a source file to compile again.
void undefAddAt(CompileSession* cp, const char* file);
