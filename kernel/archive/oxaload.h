// Loading every variable of an archive into the workspace as global symbols (oxaload).
#pragma once

#include <cstdint>

#include "archive/oxaformat.h"

struct ExecState;
struct ValueCell;
struct Workspace;

struct OxaLoadFlags {
    bool create;      // an absent symbol may be created
    bool modify;      // an existing symbol may receive the variable
    bool rename;      // a clash is loaded under the name followed by _1, _2, ... (with create)
    bool typeChange;  // an existing data symbol of another dense kind may be converted
    int32_t skipMode; // 2: a skip ends the call with 575; 1: the result becomes 24
    int32_t report;   // 0 nothing; renames and skips; above 1 kind changes; 3 and above every load
};

// Skip mode that makes a skipped variable the result 24.
constexpr int32_t OXA_SKIP_REPORT = 1;
constexpr int32_t OXA_SKIP_FAIL = 2;

// 0 or OXA_SKIPPED for a finished load, a status, or a negated error number. Variables loaded
// before a failure stay loaded; a symbol created for the failing variable is removed again and a
// kind changed for it restored. Procedures, functions, keywords and structure pointers are never
// overwritten: a variable of their name clashes.
int32_t oxaLoadArchive(Workspace* ws, ExecState* st, const ValueCell* file, const OxaLoadFlags& f);
