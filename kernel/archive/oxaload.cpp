// oxaload: the variables of an archive, in directory order, into global symbols. One body for
// both byte orders: every entry is turned to this machine's order before it is used.
#include "archive/oxaload.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "archive/oxastruct.h"
#include "values/structdef.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "state/workspace.h"

namespace {

// The symbol kind an entry type needs, or 0 for an unknown type.
int32_t kindOf(int32_t type) {
    switch (type) {
    case OXA_ARRAY: return VT_ARRAY;
    case OXA_MATRIX: return VT_MAT;
    case OXA_STRING: return VT_STRING;
    case OXA_STRARRAY: return VT_STRARRAY;
    case OXA_SPARSE: return VT_SPARSEMAT;
    case OXA_STRUCT: return VT_OSTRUCT;
    default: return 0;
    }
}

// Kinds a dense variable may convert; everything else (code, pointers, sparse, structures) clashes.
bool denseKind(int32_t kind) {
    return kind == VT_MAT || kind == VT_SCALAR || kind == VT_STRING || kind == VT_STRARRAY || kind == VT_ARRAY;
}

// Position in the definition table of a structure symbol's definition, or -1.
int32_t structDefOf(const Workspace* ws, const ValueCell* c) {
    const uint32_t index = uint32_t(std::bit_cast<uint64_t>(c->value));
    for (int32_t k = 0; k < ws->structDefs.count; ++k)
        if (uint32_t(ws->structDefs.defs[k].index) == index) return k;
    return -1;
}

// Directory position of a symbol's entry, found by name, or -1.
int32_t dirIndexOf(Workspace* ws, int64_t offset) {
    for (int32_t i = 1; i < ws->symbolCount; ++i)
        if (ws->symbols[i].valueOffset == offset) return i;
    return -1;
}

// The first SYM_NAME_LEN characters of s, terminated.
void symName(char (&out)[SYM_NAME_BUF], const char* s) {
    const size_t n = strnlen(s, SYM_NAME_LEN);
    std::memcpy(out, s, n);
    out[n] = '\0';
}

struct Loader {
    Workspace* ws;
    ExecState* st;
    const OxaArchive* a;
    const OxaLoadFlags& f;

    int32_t say(const char* fmt, const char* x, const char* y = "") {
        char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(text, sizeof text, fmt, x, y);
#pragma GCC diagnostic pop
        return oxaMessage(ws, st, text);
    }

    // Outcome of one load attempt into a symbol.
    enum { LOADED = 0, CLASH = 1, CLASH_NO_RENAME = 2 };

    // Loads e into the symbol at offset (fresh: just created): LOADED or a clash as *how, or
    // returns a status / negated error number.
    int32_t into(const ArchiveEntry& e, int64_t offset, bool fresh, int32_t* how) {
        SymbolValue* sv = symValueByOffset(ws, offset);
        if (!sv) return -ERR_UNABLE_LOAD_VARIABLE;
        const int32_t need = kindOf(e.type);
        const int16_t oldKind = sv->kind;
        ValueCell v{};
        int32_t s;
        *how = LOADED;
        if (e.type == OXA_SPARSE) {
            if (!fresh && oldKind != VT_SPARSEMAT) return *how = CLASH, 0;
            s = oxaReadSparseValue(a, &e, &v);
        } else if (e.type == OXA_STRUCT) {
            int32_t def = -1;
            if (!fresh) {
                if (oldKind != VT_OSTRUCT) return *how = CLASH, 0;
                def = structDefOf(ws, &sv->cell);
                if (def < 0) return -ERR_UNDEFINED_STRUCTURE;
            }
            s = oxaLoadStructValue(ws, a, &e, def, f.rename, f.report != 0, &v);
            if (s == OXA_MISMATCH) return *how = CLASH, 0;
            if (s == OXA_CANNOT_ENTER) return *how = CLASH_NO_RENAME, 0;
        } else {
            if (!fresh && oldKind != need) {
                if (!f.typeChange || !denseKind(oldKind)) return *how = CLASH, 0;
                if (f.report > 1) {
                    char fmt[64];
                    std::snprintf(fmt, sizeof fmt, "Changing type of %%s from %%s to %s\n", oxaTypeName(need));
                    if (int32_t m = say(fmt, e.name, oxaTypeName(oldKind))) return m;
                }
            }
            s = oxaReadValue(a, &e, &v);
        }
        if (s) return s; // the symbol keeps its kind and value
        asgFreeData(ws, &sv->cell);
        sv->cell = v;
        asgMarkStatic(&sv->cell);
        sv->kind = int16_t(valType(&sv->cell));
        return 0;
    }

    // A new symbol of that name: its offset, or -1 when the directory is full.
    int64_t create(const char* name) { return symLookup(ws, name, 1); }

    void drop(int64_t offset) {
        const int32_t i = dirIndexOf(ws, offset);
        if (i > 0) symRemoveEntry(ws, i);
    }

    // Loads into a new symbol: LOADED, a clash, or a status; a failed symbol is removed again.
    int32_t intoNew(const ArchiveEntry& e, const char* name, int32_t* how) {
        const int64_t off = create(name);
        if (off < 0) return *how = CLASH_NO_RENAME, 0; // the directory is full
        const int32_t s = into(e, off, true, how);
        if (s || *how != LOADED) drop(off);
        return s;
    }

    int32_t one(const ArchiveEntry& e, bool* skipped) {
        const char* n = e.name;
        const int64_t off = symLookup(ws, n, 0);
        int32_t how = CLASH, s = 0;
        bool created = false;
        if (off >= 0 && f.modify) {
            s = into(e, off, false, &how);
        } else if (off < 0 && f.create) {
            s = intoNew(e, n, &how);
            created = true;
        }
        if (s) return s;
        if (how == LOADED) {
            if (f.report >= 3) return say(created ? "Creating %s\n" : "Modifying %s\n", n);
            return 0;
        }
        if (how == CLASH && f.rename && f.create) {
            // The first free suffixed name. Symbols keep SYM_NAME_LEN characters: once a candidate
            // no longer differs there from the name or the candidate before it, no free name can
            // follow and the variable is skipped.
            char seen[SYM_NAME_BUF], cand[OXA_NAME_BYTES + 16], shown[SYM_NAME_BUF];
            symName(seen, n);
            for (int32_t k = 1;; ++k) {
                std::snprintf(cand, sizeof cand, "%s_%1.0d", n, k);
                symName(shown, cand);
                if (symNameCompare(shown, seen) == 0) break;
                std::memcpy(seen, shown, sizeof seen);
                if (symLookup(ws, shown, 0) >= 0) continue;
                if (f.report != 0)
                    if (int32_t m = say("Renaming %s to %s\n", n, shown)) return m;
                if ((s = intoNew(e, shown, &how))) return s;
                if (how == LOADED) return f.report >= 3 ? say("Creating %s\n", shown) : 0;
                break;
            }
        }
        if (f.skipMode == OXA_SKIP_FAIL) return -ERR_UNABLE_LOAD_VARIABLE;
        if (f.report != 0)
            if (int32_t m = say("Skipping %s\n", n)) return m;
        if (f.skipMode == OXA_SKIP_REPORT) *skipped = true;
        return 0;
    }
};

} // namespace

int32_t oxaLoadArchive(Workspace* ws, ExecState* st, const ValueCell* file, const OxaLoadFlags& f) {
    OxaArchive a;
    int32_t s = oxaOpenArchive(file, FILEIO_READ, &a);
    if (!s && a.dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s) s = oxaReadDirectory(&a);
    if (s) return s;
    Loader l{ws, st, &a, f};
    bool skipped = false;
    for (size_t k = 0; k < a.entries.size(); ++k) {
        ArchiveEntry e;
        if ((s = oxaEntryAt(&a, k, &e))) return s;
        if (!kindOf(e.type)) return -ERR_INVALID_ARG;
        if ((s = l.one(e, &skipped))) return s;
    }
    return skipped ? OXA_SKIPPED : 0;
}

int32_t intr_oxaload(VmContext& ctx, int32_t top) {
    if (top - ctx.frame->top < 7) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    ValueCell* c = &ctx.stack[top - 6];
    if (c->flags & VF_REFERENCE) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(c)) return oxaFail(ctx, top, ERR_ARG_TYPE);
    int64_t n[6];
    for (int k = 0; k < 6; ++k)
        if (!oxaIndexArg(c + 1 + k, &n[k])) return oxaFail(ctx, top, ERR_ARG_TYPE);
    const OxaLoadFlags f{n[0] != 0, n[1] != 0, n[2] != 0, n[3] != 0, int32_t(n[4]), int32_t(n[5])};
    const int32_t s = oxaLoadArchive(ctx.ws, ctx.state, c, f);
    if (s < 0) return oxaFail(ctx, top, -s);
    for (int k = 6; k >= 0; --k) valReleaseAny(ctx.ws, c + k);
    valSetScalar(c, s == 0 || s == OXA_SKIPPED ? double(s) : nanCode(uint32_t(s)));
    return top - 6;
}
