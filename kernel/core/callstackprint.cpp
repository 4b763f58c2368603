// The long call-stack listing: every level of a snapshot with its arguments, locals or globals and a
// short description of each value, to the program output. Not the snapshot itself (dbgsnapshot.cpp).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/dbgsnapshot.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "state/threadslots.h"

namespace {

constexpr size_t PIECE_LEN = 2048;   // one formatted piece: names of 32, file names of 1024
constexpr int32_t LOCALS_INDENT = 9; // blanks before "locals" and "globals"

void putf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void putf(const char* fmt, ...) {
    char piece[PIECE_LEN];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(piece, sizeof piece, fmt, ap);
    va_end(ap);
    engPutOutput(piece);
}

// The text of a string value, bounded by its block.
std::string stringText(const ValueCell* c) {
    uint64_t limit = c->size * 8;
    if (c->cols > 0 && uint64_t(c->cols) < limit) limit = uint64_t(c->cols);
    const char* s = static_cast<const char*>(c->data);
    return std::string(s, strnlen(s, size_t(limit)));
}

// The short description of a value; argument: an unknown type in parentheses.
void describe(const ValueCell* c, bool argument) {
    if (!c) {
        engPutOutput("<unknown>");
        return;
    }
    const uint32_t type = valType(c);
    switch (type) {
    case VT_KEYWORD: engPutOutput("(keyword)"); return;
    case VT_MAT:
        if (c->rows == 0 || !c->data) engPutOutput("<uninit>");
        else putf("%.3lf", static_cast<const double*>(c->data)[0]);
        return;
    case VT_SCALAR: putf("%.3lf", c->value); return;
    case VT_PROC: engPutOutput("(proc)"); return;
    case VT_FUN: engPutOutput("(function)"); return;
    case VT_STRING:
        engPutOutput("\"");
        if (c->rows == 0 || !c->data) engPutOutput("<uninit>");
        else engPutOutput(stringText(c).c_str());
        engPutOutput("\"");
        return;
    case VT_STRARRAY: engPutOutput("string array"); return;
    case VT_OSTRUCT: engPutOutput("(struct)"); return;
    case VT_POSTRUCT: engPutOutput("(struct ptr)"); return;
    case VT_SPARSEMAT: engPutOutput("(sparse matrix)"); return;
    default: putf(argument ? "(%d)" : "%d", int32_t(type)); return;
    }
}

// "name = value" for each name of the list, ", " between them; a missing name is left out.
void listNames(CallStackSnapshot* snap, int32_t level, char** names, int32_t count, bool arguments) {
    bool first = true;
    for (int32_t i = 0; names && i < count; ++i) {
        if (!names[i]) continue;
        if (!first) engPutOutput(", ");
        first = false;
        putf("%s = ", names[i]);
        describe(dbgLookupVariable(snap, level, names[i], nullptr), arguments);
    }
}

} // namespace

void vmPrintCallStack(Workspace* ws, ExecState* exec, ValueCell* stack) {
    CallStackSnapshot* snap = dbgCallStackSnapshot(ws, exec, stack);
    if (!snap) return;
    try {
        engPutOutput("\n------------\n Call Stack\n------------\n\n");
        for (int32_t k = snap->levelCount - 1; k >= 0; --k) {
            const CallStackLevel& l = snap->levels[k];
            putf("%03d.  (%d) = %s<%d>(", k + 1, l.returnCount, l.name ? l.name : "", l.argCount);
            listNames(snap, k, l.argNames, l.argCount, true);
            putf(") :: %s : %04d\n\n", l.file ? l.file : "", l.line);
            if (l.localCount > 0 && l.localNames) {
                putf(k == 0 ? "%*sglobals <%d> " : "%*slocals <%d> ", LOCALS_INDENT, " ", l.localCount);
                listNames(snap, k, l.localNames, l.localCount, false);
                engPutOutput("\n\n");
            }
        }
        engPutOutput("===========\n\n");
    } catch (const std::bad_alloc&) {
        // A string too large to copy ends the listing there.
    }
    dbgCallStackFree(snap);
}
