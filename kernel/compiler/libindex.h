// Library index files (.lcg): the reader, the workspace's active list and the lists the reader
// fills, and the used-files list of make mode. Not the lib tool that writes index files.
//
// .lcg format (text, one item a line, at most 1023 characters a line; trailing blanks, CR, LF cut):
// | line begins with                         | meaning                                          |
// |------------------------------------------|--------------------------------------------------|
// | `@`                                      | comment up to the next `@` (that line consumed)  |
// | `/*`, `**`, `*/`                         | comment up to the first line holding `*/`        |
// | not blank, not one of "[]*<>|+=;,?:@     | source-file line: the current file               |
// | blanks, `struct` NAME [: definition [: LINE]] | structure definition (type 40)              |
// | blanks, NAME [: TYPE [: LINE]] ...       | definitions of the current file                  |
// | blanks only                              | ignored                                          |
// TYPE: fn 9, proc 8, matrix 6, string 13, keyword 5, array 17, sparse matrix 38,
// struct TYPENAME 19, struct TYPENAME * 23; none: untyped (1). A typed definition without LINE: 1.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/libsymbols.h"

struct Workspace;
struct CompileSession;

// The workspace's index (created on first use), or null when memory runs out.
LibraryIndex* libIndexOf(Workspace* ws);
// Frees the workspace's index and removes its used-files list.
void libIndexFree(Workspace* ws);

// Reads one index file and closes it; 0 or -1.
int32_t libIndexReadFile(FILE* f, int32_t make, const char* srcPath, const char* errorFile, int32_t declareWarn,
                         LibraryIndex* li, const char* indexPath, int32_t library);
// Empties the lists and reads every active index; an index that does not open is reported (when a
// compile state is given) as warning 290 and leaves the list. 0, or 1 when one could not be read.
int32_t libIndexReadAll(CompileSession* cp, Workspace* ws, LibraryIndex* li, int32_t fileId, int32_t line);
int32_t libIndexAddSymbol(int32_t declareWarn, LibraryIndex* li, const LibSymbolEntry* e);
int32_t libIndexAddDef(int32_t declareWarn, LibraryIndex* li, const LibSymbolEntry* e);
void libIndexClear(LibraryIndex* li);
// One index line for a global definition, appended to the compile's index output file
// (cp->program->defsFile); structName for the structure types. 0, or 1 after a reported compile error.
int32_t libIndexWriteLine(CompileSession* cp, const char* name, int32_t type, const char* structName,
                          int32_t fileId, int32_t line);

// The active list from the names of a library statement at *cursor (left at the `;` or end).
// statementForm: names that do not open are error 290; init (when given) receives each activated
// library's initialisation file that exists, as "#include " lines joined by '\n'.
// 0, 1 when an index could not be read, 30 when memory ran out.
int32_t libActivate(Workspace* ws, CompileSession* cp, const char** cursor, int32_t statementForm, char** init,
                    int32_t fileId, int32_t line);
// The same into the given lists (the workspace gives the search list and switches). In statement
// form without a compile state a library that does not open makes the result 290, once the others
// are active.
int32_t libActivateInto(Workspace* ws, LibraryIndex* li, CompileSession* cp, const char** cursor,
                        int32_t statementForm, char** init, int32_t fileId, int32_t line);
// The same in the form other callers use: silent, no initialisation files, no compile state.
int32_t AddLibToList(Workspace* ws, const char** cursor, int32_t fileId, int32_t line);
// The folder of user.lcg and orvex.lcg (ends with '/') and the library search list.
void libFolder(const Workspace* ws, char* dest, size_t size);
char* libSearchList(const Workspace* ws);

// Make mode: files changed since the last compile are queued; the used ones listed after it.
void usedFilesRead(CompileSession* cp);
void usedFilesWrite(Workspace* ws);
// For the run statement: 1 or a modification time when the source exists, else 0.
int64_t sourceFileExists(Workspace* ws, char* path);
