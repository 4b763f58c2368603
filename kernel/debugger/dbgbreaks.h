// The debuggers' breakpoint tables: line breakpoints by source-file id and line, procedure
// breakpoints by symbol, each with a period and a hit count; the hit tests the stepping loop
// makes; the file and procedure lookups that key them. Not the stepping loop (dbgstep.h), nor
// how either debugger names its files and reports its results.
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;

constexpr int32_t DBG_BREAK_GROW = 10; // entries a table grows by when full

struct DbgLineBreak {
    int32_t fileId; // source-file table id, never 0 in a stored entry
    int32_t line;   // 0 matches every line of the file
    int32_t period; // stops at every period-th hit, at least 1
    int32_t hits;
};

struct DbgProcBreak {
    char* name;     // heap copy of the name as first set
    int64_t symbol; // offset of the symbol's value entry, as a call frame records it
    int32_t period;
    int32_t hits;
};

// Both tables; a zeroed record is two empty tables.
struct DbgBreakTables {
    DbgLineBreak* lineBreaks;
    DbgProcBreak* procBreaks;
    int32_t lineBreakCount;
    int32_t lineBreakCapacity;
    int32_t procBreakCount;
    int32_t procBreakCapacity;
};

// Sets a line breakpoint (a period below 1 is 1): the 0-based index of the entry for the same
// file and line, updated with its hits back to 0; else the count with the new entry; -1 when
// fileId is 0 or memory runs out.
int32_t dbgBreakSetLine(DbgBreakTables& t, int32_t fileId, int32_t line, int32_t period);
// The 0-based index of the entry for the file and line, or -1.
int32_t dbgBreakFindLine(const DbgBreakTables& t, int32_t fileId, int32_t line);
// Removes that entry, the later ones moving up: 0, or -1 when there is none.
int32_t dbgBreakDeleteLine(DbgBreakTables& t, int32_t fileId, int32_t line);
// The entry at position i from 1, or null outside the table.
const DbgLineBreak* dbgBreakLineAt(const DbgBreakTables& t, int32_t i);

// Procedure breakpoints, keyed by name without regard to case; symbol as dbgProcSymbol gives it.
// Set: as dbgBreakSetLine (an existing entry takes the new symbol too).
int32_t dbgBreakSetProc(DbgBreakTables& t, const char* name, int64_t symbol, int32_t period);
int32_t dbgBreakFindProc(const DbgBreakTables& t, const char* name);
int32_t dbgBreakDeleteProc(DbgBreakTables& t, const char* name);
const DbgProcBreak* dbgBreakProcAt(const DbgBreakTables& t, int32_t i);

// Empty a table, its storage kept; dbgBreakFree empties both and releases their storage.
void dbgBreakClearLines(DbgBreakTables& t);
void dbgBreakClearProcs(DbgBreakTables& t);
void dbgBreakFree(DbgBreakTables& t);

// Counts a hit on each line entry matching the position in table order; an entry reaching its
// period starts its count again. True when one did and stops is set: the entries after it are
// then not counted at this position.
bool dbgBreakLineHit(DbgBreakTables& t, int32_t fileId, int32_t line, bool stops);
// Counts a hit on every procedure entry of the called symbol; true when one reached its period.
bool dbgBreakProcHit(DbgBreakTables& t, int64_t symbol);

// The value offset of a procedure, function or keyword named name, or -1.
int64_t dbgProcSymbol(Workspace* ws, const char* name);
// Looks name up as given, then along the workspace's source path, into found (SRCPATH_BUF
// bytes); false when it is not there.
bool dbgFindOnPath(Workspace* ws, const char* name, char* found);
// The source-file id of the file dbgFindOnPath finds, 0 when the workspace has not read it or it
// is not there; isThere says whether the file itself was found.
int32_t dbgFileIdOnPath(Workspace* ws, const char* name, bool& isThere);
