// The compiler's lookups in the language's name tables.
// Not the tables themselves (core/opcodes.h holds the one copy).
#include "compiler/nametables.h"
#include "base/kstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/opcodes.h"

namespace {


// The included file holds one macro call per name, and the macro turns each into a string element
// of this array. A new name is added there, not here.
const char* const markerNames[] = {
#define ORVEX_MARKER_BUILTIN(name) name,
#include "compiler/markerbuiltins.def"
#undef ORVEX_MARKER_BUILTIN
};

// Built on the first call and kept for the rest of the run. Names that the built-in table does not
// know are left out, and the opcodes are sorted because builtinTakesCountMarker searches them by
// halves.
const std::vector<int32_t>& markerOpcodes() {
    static const std::vector<int32_t> ops = [] {
        std::vector<int32_t> v;
        for (const char* n : markerNames) {
            int32_t i = builtinLookup(n);
            if (i >= 0) v.push_back(builtinEntryOpcode(i));
        }
        std::sort(v.begin(), v.end());
        return v;
    }();
    return ops;
}

// A built-in's name with its argument count, before arityByOpcode turns the name into an opcode.
struct FixedArity {
    const char* name;
    int32_t count;
};

const FixedArity fixedArities[] = {
#define ORVEX_BUILTIN_ARITY(name, count) {name, count},
#include "compiler/builtinarity.def"
#undef ORVEX_BUILTIN_ARITY
};

// (opcode, count) pairs in opcode order.
const std::vector<std::pair<int32_t, int32_t>>& arityByOpcode() {
    static const std::vector<std::pair<int32_t, int32_t>> table = [] {
        std::vector<std::pair<int32_t, int32_t>> v;
        for (const FixedArity& a : fixedArities) {
            int32_t i = builtinLookup(a.name);
            if (i >= 0) v.emplace_back(builtinEntryOpcode(i), a.count);
        }
        // Pairs sort by opcode first and count second, the order that the search in
        // builtinFixedArity relies on.
        std::sort(v.begin(), v.end());
        return v;
    }();
    return table;
}

} // namespace

// Gives the opcode itself, while builtinLookup gives a table index that still has to go through
// builtinEntryOpcode.
int32_t stmtKeywordLookup(const char* name) {
    const StatementEntry* e = opcodeFindStatement(name);
    return e ? e->opcode : -1;
}

int32_t builtinLookup(const char* name) {
    if (!name) return -1;
    // The table is in byte order; with case folded the order is the same for its names, and an
    // exact spelling is tried first so that case-only neighbours never hide each other.
    if (const BuiltinEntry* e = opcodeFindBuiltin(name)) return int32_t(e - builtinTable);
    // Halving search over the whole table with case folded; it is reached only when no entry has
    // the exact spelling.
    int32_t lo = 0, hi = builtinCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int cmp = kstrFoldCompare(name, builtinTable[mid].name);
        if (cmp == 0) return mid;
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

// The index is not checked, so a -1 from builtinLookup must be filtered out before this call, as
// both table builders above do.
int32_t builtinEntryOpcode(int32_t index) { return int32_t(builtinOpcode(builtinTable[index])); }
int32_t builtinEntryPrecedence(int32_t index) { return int32_t(builtinPrecedence(builtinTable[index])); }

// Only the low 16 bits count, read as a signed number: 65541 is looked up as 5 and 65535 as -1.
const char* opcodeNameFind(int32_t opcode) { return opcodeSpelling(int32_t(int16_t(opcode))); }

// The destination must have room for NAME_COPY_LEN bytes, since strncpy fills the unused rest with
// zeros. An opcode without a name gives an empty string.
char* opcodeNameCopy(int32_t opcode, char* dest) {
    const char* n = opcodeNameFind(opcode);
    dest[0] = 0;
    if (n) {
        std::strncpy(dest, n, NAME_COPY_LEN - 1);
        dest[NAME_COPY_LEN - 1] = 0;
    }
    return dest;
}

int32_t builtinTakesCountMarker(int32_t opcode) {
    const auto& v = markerOpcodes();
    return std::binary_search(v.begin(), v.end(), opcode) ? 1 : 0;
}

int32_t builtinFixedArity(int32_t opcode) {
    const auto& v = arityByOpcode();
    // The smallest possible count makes the search stop at the first pair of the opcode, whatever
    // its count. With pairs (10,2) and (12,1), 12 finds count 1; 11 also stops at (12,1), but the
    // opcode differs and the result is -1.
    auto it = std::lower_bound(v.begin(), v.end(), std::pair<int32_t, int32_t>(opcode, INT32_MIN));
    return it != v.end() && it->first == opcode ? it->second : -1;
}

int32_t exprIsScalarLogicalOp(int32_t op) {
    switch (op) {
    case OPC_EQV: case OPC_AND: case OPC_XOR: case OPC_OR: case OPC_NEF: case OPC_LTF:
    case OPC_LTEF: case OPC_EQF: case OPC_GTF: case OPC_GTEF:
        return 1;
    default:
        return 0;
    }
}

const char* codeWordName(int32_t word) {
    // The symbolic name wins over the names below, and the language's own spelling comes last. The
    // result is never null, so a listing can print it directly.
    if (const char* s = opcodeSymbolicName(word)) return s;
    switch (word) {
    case OPC_CONSTINDEXELEM: return "CONSTELEM";
    case OPC_ELEMREAD: return "ELEMREAD";
    case OPC_LELEMREAD: return "LELEMREAD";
    case OPC_ELEMTARGET: return "ELEMTARGET";
    case OPC_LELEMTARGET: return "LELEMTARGET";
    case OPC_STRAPPEND: return "STRAPPEND";
    case OPC_STRCHAIN: return "STRCHAIN";
    case OPC_CHAINVCAT: return "CHAINVCAT";
    case OPC_CHAINHCAT: return "CHAINHCAT";
    case OPC_CHAINPLUSMINUS: return "CHAINADD";
    case OPC_DFCOLUMNNAME: return "COLNAME";
    case OPC_VARARGS: return "...";
    default: break;
    }
    const char* n = opcodeNameFind(word);
    return n ? n : "";
}
