// The name tables of the opcode space and the trace description of one instruction.
// Not the compiler's name lookups or the dispatch of opcodes to handlers.
#include "core/opcodes.h"
#include "base/kstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/sourcefiles.h"
#include "state/workspace.h"

// Builds constant tables from the .def lists, searches them, and describes single instructions for
// a trace. Spellings and keywords are found by binary search, so the rows must stay sorted by the
// comparison each search uses. opcodeSpelling goes the other way, from number to text, and
// opcodeTraceName falls back on it when it has no wording of its own. A built-in's word packs prec
// into the upper 16 bits and the opcode into the lower 16: prec 2 with opcode 300 gives 0x2012C.
const BuiltinEntry builtinTable[] = {
#define ORVEX_BUILTIN(name, prec, op) {name, (uint32_t(prec) << 16) | uint32_t(op)},
#include "core/builtins.def"
#undef ORVEX_BUILTIN
};
const int32_t builtinCount = int32_t(sizeof(builtinTable) / sizeof(builtinTable[0]));
// A row added to or removed from the list without changing the header's count stops the build.
static_assert(sizeof(builtinTable) / sizeof(builtinTable[0]) == BUILTIN_COUNT);

// Rows must ascend in the order of kstrFoldCompare, which opcodeFindStatement searches with.
const StatementEntry statementTable[] = {
#define ORVEX_STATEMENT(name, op) {name, op},
#include "core/statements.def"
#undef ORVEX_STATEMENT
};
const int32_t statementCount = int32_t(sizeof(statementTable) / sizeof(statementTable[0]));
static_assert(sizeof(statementTable) / sizeof(statementTable[0]) == STATEMENT_COUNT);

// The first three rows stand outside the ascending order of codes; opcodeSymbolicName relies on
// exactly this layout.
const OpcodeNameEntry opcodeNameTable[] = {
#define ORVEX_OPNAME(ident, code, name) {code, name},
#include "core/opnames.def"
#undef ORVEX_OPNAME
};
const int32_t opcodeNameCount = int32_t(sizeof(opcodeNameTable) / sizeof(opcodeNameTable[0]));
static_assert(sizeof(opcodeNameTable) / sizeof(opcodeNameTable[0]) == OPCODE_NAME_COUNT);

namespace {

struct SelectorRow {
    uint32_t opcode;
    OpcodeSelector values;
};
// Scanned from the start, so the rows need no order; if an opcode appeared twice, the first row
// would win.
constexpr SelectorRow selectorRows[] = {
#define ORVEX_SELECTOR(op, a, b) {op, {a, b}},
#include "core/selectors.def"
#undef ORVEX_SELECTOR
};
constexpr int32_t SPSOL_ALT_MATRIX_TYPE = 2; // spsolpd in the alternative build: positive definite


// The table's opcode field compared as the low 16 bits, sign-extended.
inline int32_t low16(uint32_t word) { return int32_t(int16_t(uint16_t(word & 0xffffu))); }

// Appends printf output to buf without passing its end.
void appendf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void appendf(char* buf, size_t size, const char* fmt, ...) {
    // The end of the present text is searched for, so buf must hold a terminated string before the
    // first call.
    size_t len = strnlen(buf, size);
    // At least one character and the terminator must fit: with size 8, a text of 6 can grow by one
    // and a text of 7 is left alone.
    if (len + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf + len, size - len, fmt, ap);
    va_end(ap);
}

const char* operandDescription(int32_t code) {
    // Reached for codes below 128, negative ones included; a number without a case, such as 5,
    // gives "unknown".
    switch (code) {
    case 3: return "push real";
    case 4: return "push integer";
    case 6: return "push global matrix";
    case 7: return "push local matrix";
    case 8: return "procedure frame setup";
    case 9: return "function frame setup";
    case 10: return "push local string";
    case 12: return "push string constant";
    case 13: return "push global string";
    case 14: return "push fn argument";
    case 19: return "push global structure";
    case 20: return "push local structure";
    case 21: return "push global structure element";
    case 22: return "push local structure element";
    case 23: return "push global structure pointer";
    case 24: return "push local structure pointer";
    case 25: return "push structure element using global pointer";
    case 26: return "push structure element using local pointer";
    case 27: return "push structure using local pointer";
    case 30: return "push dereferenced indexed global structure element";
    case 31: return "push dereferenced indexed local structure element";
    case 32: return "push structure using global structure pointer";
    case 36: return "push dereferenced indexed global structure element using global structure pointer";
    default: return "unknown";
    }
}

const char* variantSuffix(int32_t base) {
    // Each text starts with a space because the caller puts "indexed", "target" or both in front
    // of it.
    switch (base) {
    case 19: return " structure";
    case 20: return " local structure";
    case 21: return " structure element";
    case 22: return " local structure element";
    case 23: return " structure pointer";
    case 24: return " local structure pointer";
    case 25: return " structure element using pointer";
    case 26: return " structure element using local pointer";
    case 27: return " structure using pointer";
    case 32: return " structure using global structure pointer";
    default: return " unknown";
    }
}

} // namespace

const BuiltinEntry* opcodeFindBuiltin(const char* spelling) {
    if (!spelling) return nullptr;
    int32_t lo = 0, hi = builtinCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        // The comparison is case-sensitive, unlike the one for statement keywords.
        int cmp = strcmp(spelling, builtinTable[mid].name);
        if (cmp == 0) return &builtinTable[mid];
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

const StatementEntry* opcodeFindStatement(const char* keyword) {
    if (!keyword) return nullptr;
    int32_t lo = 0, hi = statementCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        // The same folding comparison must both order the table and steer the search, or existing
        // keywords would be missed.
        int cmp = kstrFoldCompare(keyword, statementTable[mid].name);
        if (cmp == 0) return &statementTable[mid];
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

const char* opcodeSymbolicName(int32_t code) {
    int32_t lo = 3, hi = opcodeNameCount - 1; // rows from 3 on ascend; KEYWORD, IND, SCALAR lead
    // Reads three rows without checking the count, so the table must never have fewer.
    for (int32_t i = 0; i < 3; ++i)
        if (opcodeNameTable[i].code == code) return opcodeNameTable[i].name;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (opcodeNameTable[mid].code == code) return opcodeNameTable[mid].name;
        if (opcodeNameTable[mid].code < code) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

const char* opcodeSpelling(int32_t code) {
    // The table is ordered by name, not by code, hence the linear scan. Built-ins come first, so a
    // code found in both tables gets the built-in's spelling. The low half is compared as a signed
    // number: 0xFFFF matches code -1, not 65535.
    for (int32_t i = 0; i < builtinCount; ++i)
        if (low16(builtinTable[i].word) == code) return builtinTable[i].name;
    for (int32_t i = 0; i < statementCount; ++i)
        if (low16(uint32_t(statementTable[i].opcode)) == code) return statementTable[i].name;
    return nullptr;
}

bool opcodeFixedSelector(uint32_t opcode, int32_t altBuild, OpcodeSelector* out) {
    for (const SelectorRow& row : selectorRows) {
        if (row.opcode != opcode) continue;
        *out = row.values;
        // Only the first value is replaced; the second stays as the table has it.
        if (opcode == OPC_SPSOLPD && altBuild) out->first = SPSOL_ALT_MATRIX_TYPE;
        return true;
    }
    // Without a row, out is left untouched, so the caller must look at the result before using it.
    return false;
}

void opcodeTraceName(const Workspace* ws, int32_t code, char* buf, size_t size, const uint32_t* pc) {
    if (!buf || size == 0) return;
    // Makes buf an empty string for appendf, and leaves it so when no description is found or a
    // file record comes without pc.
    buf[0] = '\0';
    if (code < 128) {
        appendf(buf, size, "%s", operandDescription(code));
        return;
    }
    if (code >= int32_t(OPC_FIRST_OPERAND + OP_INDEXED) && code <= int32_t(OPC_LAST_OPERAND_VARIANT)) {
        // The two flag bits choose the prefix and the low byte the operand kind: both flags with
        // low byte 21 give "indexed target structure element".
        const bool ix = code & OP_INDEXED, tg = code & OP_TARGET;
        appendf(buf, size, "%s%s", ix && tg ? "indexed target" : ix ? "indexed" : tg ? "target" : "",
                variantSuffix(code & 0xff));
        return;
    }
    switch (code) {
    case OPC_T_SRCLINE:
    case OPC_T_LINE:
        // pc points at the words that follow the opcode, so pc[0] is the line number; without pc,
        // 0 is shown.
        appendf(buf, size, "line number record(%d)", pc ? int32_t(pc[0]) : 0);
        return;
    case OPC_T_SRCFILE: {
        // n, then n bytes of name; never read past the record's own length.
        if (!pc) return;
        const size_t n = pc[0];
        const char* name = reinterpret_cast<const char*>(pc + 1);
        // The length is the smaller of n and the distance to the first zero byte: n = 8 with five
        // characters and zero padding prints five. The precision keeps printf from looking for a
        // terminator beyond the record.
        appendf(buf, size, "filename record('%.*s')", int(strnlen(name, n)), name);
        return;
    }
    case OPC_T_FILE: {
        if (!pc) return;
        // This record holds a file id and a second number, so two words must be readable at pc.
        // The name starts empty so that there is a valid string to print even if the lookup writes
        // nothing.
        char name[SRCFILE_NAME_BUF] = "";
        srcFileNameById(ws ? ws->sourceFiles : nullptr, int32_t(pc[0]), name, sizeof name);
        appendf(buf, size, "filename record('%s', %d)", name, int32_t(pc[1]));
        return;
    }
    // From here on fixed phrases take the place of the table spelling, so these cases must return
    // before the fallback below.
    case OPC_FRET: appendf(buf, size, "fn return"); return;
    case OPC_NEGATE: appendf(buf, size, "unary -"); return;
    case OPC_CALL_LOC: appendf(buf, size, "call using pointer"); return;
    case OPC_MASSIGN: appendf(buf, size, "{ a, b , ... } ="); return;
    case OPC_ITERINIT: appendf(buf, size, "for loop init"); return;
    case OPC_ITERBREAK: appendf(buf, size, "for loop break"); return;
    case OPC_SIRBRK: appendf(buf, size, "structure ]"); return;
    case OPC_SICOMMAOP: appendf(buf, size, "structure comma"); return;
    case OPC_AMP_LOSTRUCT: appendf(buf, size, "push address of local structure"); return;
    case OPC_AMP_OSTRUCT: appendf(buf, size, "push address of global structure"); return;
    case OPC_STAR_LOSTRUCT: appendf(buf, size, "push structure using local structure pointer"); return;
    default: break;
    }
    // A code without a spelling appends nothing, so the caller gets an empty string.
    if (const char* spelling = opcodeSpelling(code)) appendf(buf, size, "%s", spelling);
}
