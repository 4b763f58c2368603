// Private snapshots of a workspace's library lists and structure definitions, for the desktop's
// editor, scanner and member completion. Not the live index nor the live definition table.
#pragma once

#include <cstdint>

#include "compiler/libindex.h"
#include "values/structdef.h"
#include "state/enginelock.h"

struct Workspace;

struct LibSnapshot {
    LibraryIndex lists;      // owned copies of the index paths, file, symbol and definition lists
    EngineLock lock;         // the library lock of the copied lists
    StructDefTable defs;     // owned copy of the published structure definitions
    Workspace* ws;           // the workspace it was taken from (not owned)
};

// A snapshot of the workspace's library lists (read under its library lock) and published
// definitions (under the definition lock); null only when the snapshot cannot be allocated.
LibSnapshot* libSnapshotCreate(Workspace* ws);
// Frees everything the snapshot owns; null is accepted. 0.
int32_t libSnapshotFree(LibSnapshot* snap);
// "struct NAME { ... }" parsed into the snapshot's table: 0 defined, 1 no snapshot, name or text,
// or a text that does not open with the definition or holds no '}', 2 already defined, 3 a text
// that does not parse.
int32_t libSnapshotDefineStruct(LibSnapshot* snap, const char* name, const char* text);
// A library statement's libraries made the snapshot's active lists, read from their index files as the
// statement reads them: 0, 290 a library that does not open, 30 memory, 1 an index that could not
// be read, no snapshot (or one of no workspace), an empty text or one that does not open with
// "library " (without case). A statement without names leaves the lists as they are.
int32_t libSnapshotLibraryStatement(LibSnapshot* snap, const char* text);
// The member paths of a type (".x", ".b", ".b.s"; "->x" ... for "*NAME"), depth first, as a
// null-terminated array of allocated strings; null when the type is unknown or memory runs out.
char** libSnapshotMemberNames(LibSnapshot* snap, const char* name);
// Frees every string of a null-terminated array and the array; null is accepted.
void strListFree(char** list);
