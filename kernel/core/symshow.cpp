// The symbol listing: one line per selected global (size, name, type, shape), optional paging on the
// screen, then the totals. Lines go to the screen and the output file, or to the printer spool.
#include "core/symshow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/symreport.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "state/outputsinks.h"

namespace {

constexpr int32_t NAME_COLUMN_GAP = 4;     // added to the longest name
constexpr size_t ARRAY_ORDERS_MAX = 60;    // the order list stops growing at this length
constexpr int32_t SHORT_STRUCT_NAME = 16;  // longer definition names widen the type column
constexpr int32_t STACK_RESERVED = 4;      // value-stack cells not available to locals
// The operands in the code are 4-byte words: one selection mask, then the name pattern.
constexpr int32_t SEL_WORDS = 1;
constexpr int32_t PATTERN_WORDS = SHOW_PATTERN_BYTES / 4;

// What emit needs for each line. exec may be null, and then no output file is written.
struct Listing {
    Workspace* ws;
    ExecState* exec;
    int32_t destination;
    bool failed;
};

// One line out; false (after the report) when the output file could not take it.
bool emit(Listing& L, const char* text) {
    // The printer replaces the other two sinks, whereas the screen and the output file can both
    // receive the same line.
    if (L.destination == SHOW_DEST_PRINTER) {
        outSinkPrinterWrite(L.ws, L.exec, text, 0, -1);
        return true;
    }
    if (L.ws->screenOn) writeOutputText(text);
    if (L.exec && L.exec->outputFile != 0) {
        int32_t n = int32_t(strlen(text));
        if (!outSinkFileWrite(L.ws, L.exec, L.exec->outputFile, text, 0, n)) { // label text, not a field
            // The error is raised here, so callers that get false only have to return -1.
            symRaiseAtRun(L.exec, ERR_DISK_FULL, nullptr);
            L.failed = true;
            return false;
        }
    }
    return true;
}

// Takes an unsigned char so that bytes above 127 do not turn negative; they pass unchanged, as
// only A to Z are folded.
int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool startsWithNoCase(const char* name, const char* prefix, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        if (lowerAscii(static_cast<unsigned char>(name[k])) != lowerAscii(static_cast<unsigned char>(prefix[k])))
            return false;
        // A name that ends before the prefix already fails the comparison above, 0 against a
        // letter. This test stops the loop when both end before n, so nothing is read past their
        // terminators.
        if (!name[k]) return false;
    }
    return true;
}

// An empty pattern takes every name. With a star only the text before the first one counts: "ab*"
// takes "ABC", and "*" alone compares 0 characters and takes all. Without a star the whole name
// must match.
bool patternMatches(const char* pattern, const char* name) {
    if (!pattern[0]) return true;
    if (const char* star = strchr(pattern, '*')) return startsWithNoCase(name, pattern, size_t(star - pattern));
    return symNameCompare(name, pattern) == 0;
}

// An order stored as a double, as the listing prints it.
unsigned orderValue(double x) {
    // Written as a negation so that NaN gives 0 as well. Both limits are needed because converting
    // a double outside the unsigned range is undefined: -1 gives 0, 2.9 gives 2, 1e10 gives
    // 4294967295.
    if (!(x >= 0.0)) return 0;
    if (x >= 4294967295.0) return 4294967295u;
    return unsigned(x);
}

// Maps a type code to the mask bit that selects it; scalars and sparse matrices go with the
// matrices. A code without a case is not listed, whatever the mask.
bool kindSelected(int32_t kind, uint32_t sel) {
    switch (kind) {
    case VT_STRING:
    case VT_STRARRAY:
        return sel & SHOW_SEL_STRINGS;
    case VT_PROC:
        return sel & SHOW_SEL_PROCS;
    case VT_FUN:
        return sel & SHOW_SEL_FUNCS;
    case VT_KEYWORD:
        return sel & SHOW_SEL_KEYWORDS;
    case VT_MAT:
    case VT_SCALAR:
    case VT_SPARSEMAT:
        return sel & SHOW_SEL_MATRICES;
    case VT_OSTRUCT:
    case VT_POSTRUCT:
        return sel & SHOW_SEL_STRUCTS;
    case VT_ARRAY:
        return sel & SHOW_SEL_ARRAYS;
    default:
        return false;
    }
}

// The empty flag must be tested before the orders are printed: an empty matrix holds a placeholder
// element and can be stored as 1 x 1, as memberBlock does, so its orders alone would show 1,1.
void matrixShape(const ValueCell* c, char* out, size_t n) {
    if (c->rows == 0) {
        snprintf(out, n, "   uninitialized");
    } else if (valIsEmpty(c)) {
        snprintf(out, n, "%4u,%-4u", 0u, 0u);
    } else {
        snprintf(out, n, "%4.0f,%-4.0f", double(c->rows), double(c->cols));
    }
}

void arrayTexts(const ValueCell* c, char* type, size_t tn, char* shape, size_t sn) {
    const char* cplx = valIsComplex(c) ? "C" : " ";
    // For an array, rows is the number of dimensions, and the block starts with that many orders
    // stored as doubles, ahead of the elements.
    uint64_t dims = c->rows > 0 ? uint64_t(c->rows) : 0;
    if (dims == 0 || !c->data) {
        snprintf(type, tn, "%s  ARRAY         %1u dims", cplx, 0u);
        snprintf(shape, sn, "   uninitialized");
        return;
    }
    if (valIsEmpty(c)) {
        snprintf(type, tn, "%s  ARRAY         %1u dims", cplx, 0u);
        snprintf(shape, sn, "%4u", 0u);
        return;
    }
    snprintf(type, tn, "%s  ARRAY         %u dims", cplx, unsigned(dims));
    const auto* orders = static_cast<const double*>(c->data);
    size_t len = size_t(snprintf(shape, sn, "%4u", orderValue(orders[0])));
    // Orders 2, 3 and 4 give "   2,3,4". snprintf returns the length it wanted to write, so len <
    // sn must hold before sn - len is formed, or the unsigned difference would wrap.
    for (uint64_t d = 1; d < dims && len < sn; ++d) {
        // An order adds at most 11 characters to a text shorter than 60, so it ends at 70 or less,
        // and the four of ",..." still fit the caller's 96 bytes.
        if (len >= ARRAY_ORDERS_MAX) {
            snprintf(shape + len, sn - len, ",...");
            break;
        }
        len += size_t(snprintf(shape + len, sn - len, ",%u", orderValue(orders[d])));
    }
}

void procTexts(int32_t kind, const ValueCell* c, char* type, size_t tn, char* shape, size_t sn) {
    const char* what = kind == VT_PROC ? "PROCEDURE     " : kind == VT_FUN ? "FUNCTION      " : "KEYWORD       ";
    const char* refs = (c->flags & PROC_REFERS_GLOBALS) ? "global refs" : "local refs";
    snprintf(type, tn, "   %s%s", what, refs);
    if (!c->data) {
        snprintf(shape, sn, "   uninitialized");
    } else {
        // Returns on the left, arguments on the right: a procedure with 3 arguments and 2 returns
        // shows "   2=3   ". Both counts are unpacked from the cell's flags.
        snprintf(shape, sn, "%4d=%-4d", int(procReturnCount(c)), int(procArgCount(c)));
    }
}

// Formats the line of one symbol; false when its line is suppressed (a procedure whose reference
// kind is not selected).
bool symbolLine(Workspace* ws, const SymbolValue& v, const char* name, int32_t width, uint32_t sel, char* line) {
    const ValueCell* c = &v.cell;
    char type[96];
    char shape[96];
    // The cell's size counts 8-byte words. The sparse case replaces this figure, and the cases
    // that return early print their own.
    double bytes = double(c->size) * 8.0;
    switch (v.kind) {
    case VT_SCALAR:
        // A scalar lives in the cell itself and has no block, so its 8 bytes are fixed and it is
        // shown as a 1,1 matrix.
        snprintf(line, SHOW_LINE_LEN, "%10d bytes     %-*s   %-28s     %s\n", 8, width, name, "   MATRIX", "   1,1");
        return true;
    case VT_POSTRUCT: {
        char ptype[96];
        snprintf(ptype, sizeof ptype, "   STRUCT        %s *", symShowStructTypeName(ws, c));
        snprintf(line, SHOW_LINE_LEN, "%10.0f bytes     %-*s   %-31s\n", 8.0, width, name, ptype);
        return true;
    }
    case VT_OSTRUCT:
        symShowStructLine(ws, c, name, width, line);
        return true;
    case VT_MAT:
        snprintf(type, sizeof type, "%s", valIsComplex(c) ? "C  MATRIX" : "   MATRIX");
        matrixShape(c, shape, sizeof shape);
        break;
    case VT_STRARRAY:
        snprintf(type, sizeof type, "   STRING ARRAY");
        matrixShape(c, shape, sizeof shape);
        break;
    case VT_STRING:
        snprintf(type, sizeof type, "   STRING");
        // cols includes the terminator: 6 means 5 characters. An empty string therefore has 1,
        // which leaves 0 to mark a string never set.
        if (c->cols == 0) {
            snprintf(shape, sizeof shape, "   uninitialized");
        } else {
            snprintf(shape, sizeof shape, "%4u char ", unsigned(c->cols - 1));
        }
        break;
    case VT_ARRAY:
        arrayTexts(c, type, sizeof type, shape, sizeof shape);
        break;
    case VT_SPARSEMAT:
        snprintf(type, sizeof type, "%s", valIsComplex(c) ? "C  SPARSE MATRIX" : "   SPARSE MATRIX");
        matrixShape(c, shape, sizeof shape);
        // The stored size comes from valStoredSize, which is asked only once the matrix has been
        // set; an uninitialized one counts as 0 bytes.
        bytes = c->rows == 0 ? 0.0 : double(valStoredSize(c));
        break;
    case VT_PROC:
    case VT_FUN:
    case VT_KEYWORD: {
        bool global = (c->flags & PROC_REFERS_GLOBALS) != 0;
        // Second filter for procedures, functions and keywords: kindSelected has passed the kind,
        // and here the mask must also hold the bit for global or for local references, whichever
        // applies to the body.
        if (!(sel & (global ? SHOW_SEL_GLOBAL_REFS : SHOW_SEL_LOCAL_REFS))) return false;
        procTexts(v.kind, c, type, sizeof type, shape, sizeof shape);
        break;
    }
    default:
        return false;
    }
    snprintf(line, SHOW_LINE_LEN, "%10.0f bytes     %-*s   %-28s     %s\n", bytes, width, name, type, shape);
    return true;
}

// True to go on; false when the user asked to end the list.
bool pagePrompt() {
    writeOutputText("More? [y] ");
    // The prompt has no newline, so it is flushed before the wait; otherwise it could stay in a
    // buffer while the program waits for a key.
    flushOutput(0);
    int key = engInputCharWait();
    // Only n and q, in either case, end the list; any other key goes on.
    return !(key == 'n' || key == 'N' || key == 'q' || key == 'Q');
}

void entryName(const SymbolEntry& e, char* out) {
    // A name of 32 characters has no terminator in the directory. The zeroed 33-byte buffer
    // supplies it, so out must hold SYM_NAME_BUF bytes.
    memset(out, 0, SYM_NAME_BUF);
    memcpy(out, e.name, strnlen(e.name, SYM_NAME_LEN));
}

} // namespace

// Gives "" when the cell's index lies outside the live table. The pointer leads into that table,
// so it must be used before a definition is added or the table freed.
const char* symShowStructTypeName(const Workspace* ws, const ValueCell* c) {
    const int32_t index = int32_t(dblLowWord(c->value));
    if (!ws->structDefs.defs || index < 0 || index >= ws->structDefs.count) return "";
    return ws->structDefs.defs[index].name;
}

// line must hold SHOW_LINE_LEN bytes; longer text is cut there.
void symShowStructLine(Workspace* ws, const ValueCell* c, const char* name, int32_t width, char* line) {
    double bytes = double(c->size) * 8.0;
    uint64_t records = c->rows > 0 && c->cols > 0 ? uint64_t(structMemberCount(c)) * uint64_t(c->rows) * uint64_t(c->cols) : 0;
    if (c->data) {
        const auto* members = static_cast<const StructMember*>(c->data);
        // Adds each member's own block to the record block: records of 20 words with one matrix of
        // 10 make 240 bytes. Scalars sit inside the records and are already counted. A nested
        // structure adds its record block, but not the data its members point to.
        for (uint64_t k = 0; k < records; ++k)
            if (valType(&members[k].cell) != VT_SCALAR) bytes += double(members[k].cell.size) * 8.0;
    }
    const char* defName = symShowStructTypeName(ws, c);
    char type[64];
    snprintf(type, sizeof type, "   STRUCT        %s", defName);
    double r = double(c->rows);
    double cc = double(c->cols);
    char shape[64];
    int typeWidth = 31;
    if (strlen(defName) <= size_t(SHORT_STRUCT_NAME)) {
        snprintf(shape, sizeof shape, "%4.0f,%-4.0f", r, cc);
    } else {
        // One less than the digits of the larger order: 12 x 3 gives 1, and 100 x 5 gives 2. The
        // fewer the digits, the narrower the shape and the wider the type column for the long
        // name.
        double e = std::fmax(std::floor(std::log10(r)), std::floor(std::log10(cc))); // a count of 0 gives -inf
        if (e == 0) {
            snprintf(shape, sizeof shape, "%1.0f,%-1.0f", r, cc);
            typeWidth = 34;
        } else if (e == 1) {
            snprintf(shape, sizeof shape, "%2u,%-2u", unsigned(c->rows), unsigned(c->cols));
            typeWidth = 33;
        } else if (e == 2) {
            snprintf(shape, sizeof shape, "%3u,%-3u", unsigned(c->rows), unsigned(c->cols));
            typeWidth = 32;
        } else {
            // Orders of 1000 and more land here, and so does 0 x 0, where both logarithms are
            // -inf.
            snprintf(shape, sizeof shape, "%4.0f,%-4.0f", r, cc);
        }
    }
    snprintf(line, SHOW_LINE_LEN, "%10.0f bytes     %-*s   %-*s  %s\n", bytes, width, name, typeWidth, type, shape);
}

// Returns top unchanged, or -1 once a line could not be written. *pc is moved past the operands
// before the first output, so it points behind them in both cases.
int32_t symShowListing(Workspace* ws, ExecState* exec, uint32_t programBytes, const uint32_t** pc, int32_t top,
                       int32_t destination) {
    uint32_t sel = (*pc)[0];
    char pattern[SHOW_PATTERN_BYTES + 1];
    memcpy(pattern, *pc + SEL_WORDS, SHOW_PATTERN_BYTES);
    pattern[SHOW_PATTERN_BYTES] = '\0'; // the code's own terminator is not trusted
    *pc += SEL_WORDS + PATTERN_WORDS;

    Listing L{ws, exec, destination, false};
    if (!emit(L, "\n")) return -1;

    // Entry 0 is reserved, so the loops start at 1. Without a directory the count of 1 makes them
    // do nothing, and the totals show 0 globals.
    int32_t count = ws->symbols ? ws->symbolCount : 1;
    int32_t width = 0;
    // Measures all names, not just the selected ones, so the column does not depend on the
    // selection: a longest name of 10 gives a width of 14.
    for (int32_t k = 1; k < count; ++k) {
        int32_t n = int32_t(strnlen(ws->symbols[k].name, SYM_NAME_LEN));
        if (n > width) width = n;
    }
    width += NAME_COLUMN_GAP;

    // Prompts need the screen as destination, with its output on, and the paging bit in the mask;
    // a positive pagingGuard suppresses them.
    bool paging = destination == SHOW_DEST_SCREEN && ws->screenOn && (sel & SHOW_SEL_PAGING) && ws->pagingGuard <= 0;
    int32_t shown = 0;
    char name[SYM_NAME_BUF];
    char line[SHOW_LINE_LEN];
    for (int32_t k = 1; k < count; ++k) {
        entryName(ws->symbols[k], name);
        if (!patternMatches(pattern, name)) continue;
        // Ending the list leaves only the loop, so the totals below are still printed.
        if (paging && !pagePrompt()) break;
        const SymbolValue* v = symValueByOffset(ws, ws->symbols[k].valueOffset);
        if (!v || !kindSelected(v->kind, sel)) continue;
        ++shown;
        if (!symbolLine(ws, *v, name, width, sel, line)) continue;
        if (!emit(L, line)) return -1;
    }

    // The reserved entry is taken off the count, and likewise off the capacity printed as the
    // maximum.
    int32_t globals = count - 1;
    snprintf(line, sizeof line, "\n%u bytes program space used\n", programBytes);
    if (!emit(L, line)) return -1;
    snprintf(line, sizeof line, globals == 1 ? "%d global symbol, %d maximum, %d shown\n"
                                             : "%d global symbols, %d maximum, %d shown\n",
             globals, ws->symbolCapacity - 1, shown);
    if (!emit(L, line)) return -1;
    // top serves as the number of active locals. A value stack of 1000 cells shows a maximum of
    // 996.
    snprintf(line, sizeof line, top == 1 ? "%d active local, %d maximum\n" : "%d active locals, %d maximum\n", top,
             ws->stackSize - STACK_RESERVED);
    if (!emit(L, line)) return -1;
    snprintf(line, sizeof line, ws->structDefs.count == 1 ? "%d active structure\n" : "%d active structures\n",
             ws->structDefs.count);
    if (!emit(L, line)) return -1;
    return top;
}
