// The struct statement: structure definitions, instance and pointer declarations, the -l listing,
// and definitions loaded from a library's source file. Not the tables themselves (structtable.h).
#pragma once

#include <cstdint>

struct CompileSession;
struct Workspace;
struct StructDefTable;

// The text after the keyword `struct` (also `declare struct ...`); the cursor is left after what
// the statement used. 1 success, 0 after a reported error.
int32_t transStruct(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
// struct -l [NAME]: the definitions through the program output; the rest of the text is skipped. 1.
int32_t structListDefinitions(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
// One declared name at the cursor of the definition at defIndex: an instance or a pointer, a local
// inside a procedure definition, else a global. 1 success, 0 after a reported error.
int32_t structDeclareInstance(CompileSession* cp, const char** cursor, int32_t defIndex, int32_t fileId,
                              int32_t line);
int32_t structDeclarePointer(CompileSession* cp, const char** cursor, int32_t defIndex, int32_t fileId,
                             int32_t line);

// Parses NAME { members } into the table: a new name is added, an existing one verified. Errors go
// through cp's reports unless silent or cp is null; every error raises *errors. 1 success, 0 error.
int32_t structDefParseText(CompileSession* cp, Workspace* ws, StructDefTable* table, const char* text,
                           int32_t fileId, int32_t line, int32_t silent, int32_t* errors);
// Loads the definition of typeName from the source file that the library index names for it:
// 0, or -1 when there is none or it does not parse (the caller reports 507).
int32_t structDefFromLibrary(CompileSession* cp, Workspace* ws, StructDefTable* table, const char* typeName,
                             int32_t fileId, int32_t line, int32_t silent, int32_t* errors);
