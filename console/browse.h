// The browse command: library symbols matched by a wildcard pattern, the source file and line of
// a definition, and the editor started on it. Not the library index, which the compiler owns.
#pragma once

#include <cstdint>

struct ProgramHandle;
struct WorkspaceHandle;

constexpr int32_t BROWSE_PATTERN_LEN = 256;  // a pattern typed at the prompt: 255 characters
constexpr int32_t BROWSE_NAME_LEN = 80;      // browseLocateSymbol: 79 characters
constexpr int32_t BROWSE_FILE_LEN = 1024;    // browseFindFile: 1023 characters
constexpr int32_t BROWSE_PIECE_LEN = 1024;   // a source file is read in pieces of 1023 characters
constexpr int32_t BROWSE_MARK_NAME = 32;     // characters of the name in a "**> " marker

void consoleBrowse(const char* pattern, ProgramHandle* held);

// The names of the active library definitions matching the pattern, sorted without case,
// neighbours equal without case dropped; a null-terminated list (null when the count is 0).
int32_t browseListSymbols(const char* pattern, ProgramHandle* held, char*** list);
// The same over given names (the index's definitions).
int32_t browseListFrom(const char* const* names, int32_t count, const char* pattern, char*** list);

int32_t browseLocateSymbol(const char* name, ProgramHandle* held, char* file, int32_t fileSize, int32_t* line);
int32_t browseFindFile(const char* name, WorkspaceHandle* wh, char* file, int32_t fileSize);
// The line (from 1) of the first piece that starts the name's marker, or 0.
int32_t browseMarkerLine(const char* file, const char* name);
void browseEdit(const char* editor, const char* file, int32_t line);

int32_t wildcardMatch(const char* pattern, const char* name);
char* strTrimCopy(const char* text);
void freeStringList(char** list);
