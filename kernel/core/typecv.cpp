// typecv: each name of a scalar, string, character column or string-array column becomes the type
// number of the global of that name (missing when there is none). Not `type`, which reads a value.
#include "core/typecv.h"

#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"

namespace {

// The type numbers typecv reports where they differ from the type code.
constexpr double TYPECV_SCALAR = 6;
constexpr double TYPECV_ARRAY = 21;
constexpr double TYPECV_STRUCT = 17;

double typeNumberOf(Workspace* ws, const char* text, size_t length) {
    char name[SYM_NAME_BUF] = {};
    memcpy(name, text, length < size_t(SYM_NAME_LEN) ? length : size_t(SYM_NAME_LEN));
    if (!name[0]) return missingValue();
    int64_t offset = symFind(ws, name);
    const SymbolValue* v = offset >= 0 ? symValueByOffset(ws, offset) : nullptr;
    if (!v) return missingValue();
    switch (valType(&v->cell)) {
    case VT_SCALAR:
        return TYPECV_SCALAR;
    case VT_ARRAY:
        return TYPECV_ARRAY;
    case VT_OSTRUCT:
        return TYPECV_STRUCT;
    default:
        return double(valType(&v->cell));
    }
}

// Name of an 8-byte element: its bytes up to the first zero.
double typeNumberOfElement(Workspace* ws, const double* e) {
    char bytes[8];
    memcpy(bytes, e, 8);
    return typeNumberOf(ws, bytes, strnlen(bytes, 8));
}

} // namespace

int32_t intr_typecv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top - (frame ? frame->top : 0) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    uint32_t t = valType(c);
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);

    if (t == VT_SCALAR) {
        double r = typeNumberOfElement(ws, &c->value);
        valSetScalar(c, r);
        return top;
    }
    if (t == VT_STRING) {
        double r = c->data && c->cols > 0
                       ? typeNumberOf(ws, static_cast<const char*>(c->data), strnlen(static_cast<const char*>(c->data), size_t(c->cols)))
                       : missingValue();
        valReleaseAny(ws, c);
        valSetScalar(c, r);
        return top;
    }
    if (t != VT_MAT && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (c->cols > 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    if (!c->data || c->rows <= 0) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);

    uint64_t n = uint64_t(c->rows);
    bool owned = valOwnsBlock(c);
    auto* out = static_cast<double*>(owned ? c->data : malloc(n * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);

    if (t == VT_MAT) {
        const auto* names = static_cast<const double*>(c->data);
        for (uint64_t i = 0; i < n; ++i) out[i] = typeNumberOfElement(ws, &names[i]); // in place: read i, write i
    } else {
        // Result i goes to bytes 8i..8i+7, which lie in entries already read (entry i/2 <= i); the
        // characters sit after the whole entry table and are never overwritten before they are read.
        const StrArrayEntry* entries = valStrArrayEntries(c);
        const char* chars = valStrArrayChars(c);
        for (uint64_t i = 0; i < n; ++i) {
            StrArrayEntry e = entries[i];
            const char* s = chars + e.offset;
            double r = typeNumberOf(ws, s, e.length ? strnlen(s, e.length - 1) : 0);
            out[i] = r;
        }
    }

    if (owned) {
        if (c->flags & VF_METADATA) valDetachMetadata(ws, c);
        if (t == VT_STRARRAY) {
            // Shrinking cannot fail in a way that loses data: on failure the larger block is kept.
            if (void* shrunk = realloc(out, n * sizeof(double))) out = static_cast<double*>(shrunk);
        }
    } else {
        c->flags &= ~VF_METADATA;
    }
    valSetMatrix(c, out, int64_t(n), 1);
    return top;
}
