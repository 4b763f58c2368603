// delete: the option letters, the listing of matching globals with the question per symbol, and
// the removal of a symbol with the renumbering of the value offsets. Not the data page's view.
#include "compiler/deletestmt.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compiler/printstmt.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/transscan.h"
#include "core/consoleinput.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/dfmeta.h"
#include "state/workspace.h"

namespace {

constexpr int32_t PAGE_STEP = 20; // entries Page Up and Page Down move
constexpr int32_t KEY_EXTENDED_FIRST = 1000;

bool procKind(int32_t k) { return k == VT_PROC || k == VT_FUN || k == VT_KEYWORD; }

int32_t kindBit(int32_t kind) {
    switch (kind) {
    case VT_STRING: case VT_STRARRAY: return SYMDEL_STRINGS;
    case VT_PROC: return SYMDEL_PROCS;
    case VT_FUN: return SYMDEL_FUNCTIONS;
    case VT_MAT: case VT_SCALAR: return SYMDEL_MATRICES;
    case VT_KEYWORD: return SYMDEL_KEYWORDS;
    case VT_ARRAY: return SYMDEL_ARRAYS;
    case VT_OSTRUCT: return SYMDEL_STRUCTS;
    case VT_POSTRUCT: return SYMDEL_POINTERS;
    case VT_SPARSEMAT: return SYMDEL_SPARSE;
    default: return SYMDEL_KINDS; // a kind without a letter goes with every selection
    }
}

bool nameMatches(const char* name, const char* pattern) {
    size_t n = strlen(pattern);
    if (n == 0) return true;
    if (pattern[n - 1] == '*') return strncasecmp(name, pattern, n - 1) == 0;
    return symNameCompare(name, pattern) == 0;
}

bool selected(Workspace* ws, int32_t i, const char* pattern, int32_t flags) {
    const SymbolEntry& e = ws->symbols[i];
    char name[SYM_NAME_BUF] = {};
    memcpy(name, e.name, strnlen(e.name, SYM_NAME_LEN));
    if (!nameMatches(name, pattern)) return false;
    const SymbolValue* v = symValueByOffset(ws, e.valueOffset);
    if (!v || !(kindBit(v->kind) & flags)) return false;
    if (procKind(v->kind)) {
        const bool global = (v->cell.flags & PROC_REFERS_GLOBALS) != 0;
        if (!(flags & (global ? SYMDEL_GLOBAL_REFS : SYMDEL_LOCAL_REFS))) return false;
    }
    return true;
}

// The first selected entry from i on (forward) or back from i (backward), or -1.
int32_t nextSelected(Workspace* ws, int32_t i, const char* pattern, int32_t flags) {
    for (; i < ws->symbolCount; ++i)
        if (selected(ws, i, pattern, flags)) return i;
    return -1;
}

int32_t prevSelected(Workspace* ws, int32_t i, const char* pattern, int32_t flags) {
    for (; i >= 1; --i)
        if (selected(ws, i, pattern, flags)) return i;
    return -1;
}

void writeEntryLine(Workspace* ws, int32_t i) {
    const SymbolEntry& e = ws->symbols[i];
    const SymbolValue* v = symValueByOffset(ws, e.valueOffset);
    const ValueCell& c = v->cell;
    char size[40], kind[24], line[160];
    const char* refs = "           ";
    switch (v->kind) {
    case VT_KEYWORD: case VT_PROC: case VT_FUN:
        if (c.rows == 0) snprintf(size, sizeof size, "uninitialized");
        else snprintf(size, sizeof size, " %4d=%-4d   ", int32_t(procReturnCount(&c)), int32_t(procArgCount(&c)));
        refs = (c.flags & PROC_REFERS_GLOBALS) ? "global refs" : "local refs ";
        break;
    case VT_STRING:
        if (c.cols == 0) snprintf(size, sizeof size, "uninitialized");
        else snprintf(size, sizeof size, "%5.0f char   ", double(c.cols - 1));
        break;
    case VT_SCALAR:
        snprintf(size, sizeof size, " %4u,%-4u   ", 1u, 1u);
        break;
    default:
        if (c.rows == 0) snprintf(size, sizeof size, "uninitialized");
        else snprintf(size, sizeof size, " %4.0f,%-4.0f   ", double(c.rows), double(c.cols));
        break;
    }
    switch (v->kind) {
    case VT_KEYWORD: snprintf(kind, sizeof kind, " KEYWORD    "); break;
    case VT_MAT: case VT_SCALAR: snprintf(kind, sizeof kind, " MATRIX     "); break;
    case VT_PROC: snprintf(kind, sizeof kind, " PROCEDURE  "); break;
    case VT_FUN: snprintf(kind, sizeof kind, " FUNCTION   "); break;
    case VT_STRING: snprintf(kind, sizeof kind, " STRING     "); break;
    case VT_STRARRAY: snprintf(kind, sizeof kind, " STR ARRAY  "); break;
    default: snprintf(kind, sizeof kind, "%4d        ", int32_t(v->kind)); break;
    }
    snprintf(line, sizeof line, "%-*.*s %s%s%s", SYM_NAME_LEN, SYM_NAME_LEN, e.name, size, kind, refs);
    writeOutputText(line);
}

} // namespace

void symDelete(Workspace* ws, int32_t index) {
    if (!ws->symbols || !ws->values || index < 1 || index >= ws->symbolCount) return;
    SymbolValue* v = symValueByOffset(ws, ws->symbols[index].valueOffset);
    if (v && (v->cell.flags & VF_METADATA)) dfReleaseMetainfoRef(ws, &v->cell);
    symRemoveEntry(ws, index);
}

int32_t symListDelete(Workspace* ws, const char* pattern, int32_t flags) {
    if (!ws->symbols || !ws->values) return 0;
    int32_t deleted = 0;
    int32_t i = nextSelected(ws, 1, pattern, flags);
    while (i >= 0) {
        writeEntryLine(ws, i);
        if (!(flags & SYMDEL_ASK)) {
            symDelete(ws, i);
            ++deleted;
            writeOutputText("  Deleted...\n");
            i = nextSelected(ws, i, pattern, flags); // the next entry took its place
            continue;
        }
        writeOutputText("  Delete? [Yes No Previous Quit]");
        int32_t key = inputKeyWait();
        if (key >= 0 && key < KEY_EXTENDED_FIRST) key = tolower(key);
        if (key == 'y' || key == KEY_EXT_DELETE) {
            symDelete(ws, i);
            ++deleted;
            writeOutputText("  Deleted...\n");
            i = nextSelected(ws, i, pattern, flags);
            continue;
        }
        writeOutputText("\n");
        if (key == 'q' || key == '\n' || key == '\r' || key < 0) {
            writeOutputText("Command terminated.     \n");
            break;
        }
        const int32_t first = nextSelected(ws, 1, pattern, flags);
        const int32_t last = prevSelected(ws, ws->symbolCount - 1, pattern, flags);
        int32_t back = 0, forward = 0;
        switch (key) {
        case 'p': case KEY_EXT_UP: case KEY_EXT_LEFT: back = 1; break;
        case KEY_EXT_HOME: i = first; break;
        case KEY_EXT_END: i = last; break;
        case KEY_EXT_PGUP: back = PAGE_STEP; break;
        case KEY_EXT_PGDN: forward = PAGE_STEP; break;
        default: i = nextSelected(ws, i + 1, pattern, flags); break;
        }
        for (; back > 0 && i > first; --back) i = prevSelected(ws, i - 1, pattern, flags);
        for (; forward > 0 && i < last; --forward) i = nextSelected(ws, i + 1, pattern, flags);
    }
    if (deleted) symPurgeUndefined(ws, SYM_PURGE_DELETE);
    return deleted;
}

int32_t symDeleteFlags(const char* letters, int32_t anyOption) {
    if (!anyOption) return SYMDEL_ASK | SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS | SYMDEL_KINDS;
    int32_t kinds = 0;
    for (const char* p = letters; *p; ++p) {
        switch (tolower((unsigned char)*p)) {
        case 's': kinds |= SYMDEL_STRINGS; break;
        case 'p': kinds |= SYMDEL_PROCS; break;
        case 'f': kinds |= SYMDEL_FUNCTIONS; break;
        case 'm': kinds |= SYMDEL_MATRICES; break;
        case 'k': kinds |= SYMDEL_KEYWORDS; break;
        case 't': case 'a': kinds |= SYMDEL_SHOW_ONLY; break;
        case 'd': kinds |= SYMDEL_ARRAYS; break;
        case 'o': kinds |= SYMDEL_STRUCTS; break;
        case 'r': kinds |= SYMDEL_POINTERS; break;
        case 'z': kinds |= SYMDEL_SPARSE; break;
        default: break;
        }
    }
    const int32_t low = showParseLetters(0, letters) & (SYMDEL_ASK | SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS);
    return low | (kinds ? kinds : SYMDEL_KINDS);
}

int32_t transDelete(CompileSession* cp, const char** cursor, uint8_t** code) {
    Workspace* ws = cp->ws;
    if (cp->undeftab) cp->undeftab[0] = 0; // no library file is compiled for what this text named
    cp->stopReading = 1;
    const char* p = skipSpaces(*cursor);
    char letters[SYMDEL_LETTERS_MAX + 1] = "";
    int32_t nLetters = 0;
    bool anyOption = false;
    while (*p == '-' || *p == '/') {
        anyOption = true;
        for (++p; isalpha((unsigned char)*p); ++p)
            if (nLetters < SYMDEL_LETTERS_MAX) letters[nLetters++] = *p;
        letters[nLetters] = 0;
        p = skipSpaces(p);
    }
    const int32_t flags = symDeleteFlags(letters, anyOption);
    int32_t deleted = 0;
    bool named = false;
    for (;;) {
        p = skipBlanksCommas(p);
        if (!transIsIdentStart(*p)) break;
        char pattern[SYM_NAME_BUF + 1];
        int32_t n = 0;
        for (; transIsIdentChar(*p); ++p)
            if (n < SYM_NAME_LEN) pattern[n++] = *p;
        if (*p == '*') {
            if (n < SYM_NAME_LEN) pattern[n++] = '*';
            ++p;
        }
        pattern[n] = 0;
        named = true;
        deleted += symListDelete(ws, pattern, flags);
    }
    if (!named) deleted += symListDelete(ws, "", flags);
    if (deleted && code && *code) *code = reinterpret_cast<uint8_t*>(cp->code);
    *cursor = p + strlen(p);
    return -1;
}
