// The delete statement: lists the globals that match its names and kind letters, asks for each one
// and removes it. Not the purge of undefined symbols (core/symtable.h).
#pragma once

#include <cstdint>

struct CompileSession;
struct Workspace;

// Flags of symListDelete.
constexpr int32_t SYMDEL_ASK = 0x01;
constexpr int32_t SYMDEL_LOCAL_REFS = 0x02;    // procedures, functions, keywords without globals
constexpr int32_t SYMDEL_GLOBAL_REFS = 0x04;   // ... that reference globals
constexpr int32_t SYMDEL_STRINGS = 0x08;       // s: strings and string arrays
constexpr int32_t SYMDEL_PROCS = 0x10;         // p
constexpr int32_t SYMDEL_FUNCTIONS = 0x20;     // f
constexpr int32_t SYMDEL_MATRICES = 0x40;      // m: matrices and scalars
constexpr int32_t SYMDEL_KEYWORDS = 0x80;      // k
constexpr int32_t SYMDEL_ARRAYS = 0x400;       // d: N-dimensional arrays
constexpr int32_t SYMDEL_STRUCTS = 0x800;      // o: structures
constexpr int32_t SYMDEL_POINTERS = 0x1000;    // r: structure pointers
constexpr int32_t SYMDEL_SPARSE = 0x2000;      // z: sparse matrices
constexpr int32_t SYMDEL_SHOW_ONLY = 0x300;    // t and a: letters of show that name no kind here
constexpr int32_t SYMDEL_KINDS = 0x3ff8;       // every kind bit
// Every kind and both reference classes, without asking: the data page's deletion of one symbol.
constexpr int32_t SYMDEL_NO_QUESTION = SYMDEL_KINDS | SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS;
constexpr int32_t SYMDEL_LETTERS_MAX = 17;     // option letters over all options together

// Extended keys of the question (input hook codes from 1000 on).
constexpr int32_t KEY_EXT_HOME = 1071, KEY_EXT_UP = 1072, KEY_EXT_PGUP = 1073, KEY_EXT_LEFT = 1075,
                  KEY_EXT_END = 1079, KEY_EXT_PGDN = 1081, KEY_EXT_DELETE = 1083;

// Parses the options and names after `delete` and runs symListDelete for each; empties the
// queue of unresolved names and stops the reading of the text. When a symbol was deleted, the code
// written before in the text is dropped: its references may name entries that moved. -1.
int32_t transDelete(CompileSession* cp, const char** cursor, uint8_t** code);
// Lists and deletes the globals that match pattern ("" every one, "x*" a prefix); the number of
// symbols deleted.
int32_t symListDelete(Workspace* ws, const char* pattern, int32_t flags);
// Releases directory entry index and its value; later value offsets move down one entry.
void symDelete(Workspace* ws, int32_t index);
// The flags word of the option letters.
int32_t symDeleteFlags(const char* letters, int32_t anyOption);
