// The autoloader's queue of names and files still to compile, as the translators add to it.
// Not the choice of the next file or the marking passes.
#pragma once

#include <cstdint>
#include <string>

struct CompileSession;

constexpr int32_t UNDEFTAB_GROW = 1024;

// A file name inside an entry: its '?' and '|' (the table's own separators, ordinary characters of
// a file name here) are held as two control characters that no file name uses, and given back.
std::string undefEncodePath(const char* path);
void undefDecodePath(char* path);

// name|file(line)?: a name no library knows, to be found as a source file of that name.
void undefAddUnresolved(CompileSession* cp, const char* name, int32_t fileId, int32_t line);
// #libfile|name|file(line)?: a name the library index knows, to be loaded from libfile.
void undefAddLibrary(CompileSession* cp, const char* name, const char* libfile, int32_t fileId, int32_t line);
// *name|origin?: a library member that was opened or searched; reported unless it became defined.
void undefAddMissing(CompileSession* cp, const char* name, const char* origin);
// @file?: a source file to compile again.
void undefAddAt(CompileSession* cp, const char* file);
