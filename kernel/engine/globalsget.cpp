// Reading a workspace's globals through the embedding interface: kinds, scalars, matrices, arrays,
// strings and string arrays copied into transfer records (or handed over by the clearing reads).
// Not the writing of globals.
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "engine/transfersize.h"
#include "state/workspace.h"
#include "values/dfmeta.h"

namespace {

constexpr int32_t TYPE_OTHER = 99;

Workspace* wsOf(WorkspaceHandle* wh) { return wh->body->ws; }

// The global's value cell, or null with the error in *err.
ValueCell* findGlobal(Workspace* ws, const char* name, int32_t* err) {
    if (!name) {
        *err = ERR_NULL_POINTER;
        return nullptr;
    }
    if (strnlen(name, SYM_NAME_LEN + 1) > size_t(SYM_NAME_LEN)) {
        *err = ERR_SYMBOL_TOO_LONG;
        return nullptr;
    }
    int64_t off = symLookup(ws, name, 0);
    SymbolValue* sv = off >= 0 ? symValueByOffset(ws, off) : nullptr;
    if (!sv) {
        *err = ERR_SYMBOL_NOT_FOUND;
        return nullptr;
    }
    return &sv->cell;
}

// Words a matrix value's data holds: rows x cols, twice when complex, never beyond its block.
uint64_t matrixWords(const ValueCell* c) {
    uint64_t w = 0;
    if (xferMatrixWords(c->rows, c->cols, valIsComplex(c) ? 1 : 0, &w) != 0 || w > c->size) w = c->size;
    return w;
}

double* copyDoubles(const void* src, uint64_t words) {
    auto* b = static_cast<double*>(malloc(words ? size_t(words) * 8 : 8));
    if (b && words) memcpy(b, src, size_t(words) * 8);
    return b;
}

// The common shape of the record-returning reads: lock, find, allocate the record, fill it.
template <class Rec, class Fill>
Rec* readRecord(WorkspaceHandle* wh, const char* name, EngLockMode mode, Fill fill) {
    if (engWorkspaceEnter(wh, mode) != 0) return nullptr; // 495 recorded
    int32_t err = 0;
    Rec* r = nullptr;
    if (ValueCell* c = findGlobal(wsOf(wh), name, &err)) {
        r = static_cast<Rec*>(calloc(1, sizeof(Rec)));
        if (!r) err = ERR_NOMEM;
        else if ((err = fill(wsOf(wh), c, r)) != 0) {
            free(r);
            r = nullptr;
        }
    }
    engWorkspaceLeave(wh);
    if (err) engSetError(err);
    return r;
}

int32_t fillMatrix(Workspace* ws, ValueCell* c, ApiMatrix_s* m, bool clear) {
    if (valType(c) == VT_SCALAR) {
        m->data = copyDoubles(&c->value, 1);
        if (!m->data) return ERR_NOMEM;
        m->rows = m->cols = 1;
        m->freeable = 1;
        if (clear) c->value = 0.0;
        return 0;
    }
    if (valType(c) != VT_MAT) return ERR_TYPE_MISMATCH;
    if (valIsEmpty(c)) return 0; // the all-zero record
    m->rows = c->rows;
    m->cols = c->cols;
    m->complex = valIsComplex(c) ? 1 : 0;
    m->freeable = 1;
    if (!clear) {
        m->data = copyDoubles(c->data, matrixWords(c));
        return m->data ? 0 : ERR_NOMEM;
    }
    // A global owns its block whatever its marks say: the block is handed over as it is.
    auto* zero = static_cast<double*>(calloc(1, sizeof(double)));
    if (!zero) return ERR_NOMEM;
    m->data = static_cast<double*>(c->data);
    if (c->flags & VF_METADATA) dfReleaseMetainfoRef(ws, c); // a 1x1 zero is no dataframe
    c->data = zero;
    c->rows = c->cols = 1;
    c->size = 1;
    c->flags = (c->flags & ~(VF_COMPLEX | VF_METADATA)) | VF_STATIC;
    return 0;
}

int32_t fillArray(ValueCell* c, ApiArray_s* a, bool clear) {
    if (valType(c) != VT_ARRAY) return ERR_TYPE_MISMATCH;
    if (valIsEmpty(c)) return 0;
    const uint64_t n = c->rows > 0 ? uint64_t(c->rows) : 0;
    a->dims = int64_t(n);
    a->complex = valIsComplex(c) ? 1 : 0;
    a->elements = c->size > n ? int64_t((c->size - n) / (1 + uint64_t(a->complex))) : 0;
    a->freeable = 1;
    if (!clear) {
        a->data = copyDoubles(c->data, c->size);
        return a->data ? 0 : ERR_NOMEM;
    }
    auto* block = static_cast<double*>(malloc(2 * sizeof(double)));
    if (!block) return ERR_NOMEM;
    block[0] = 1.0;
    block[1] = 0.0;
    a->data = static_cast<double*>(c->data);
    c->data = block;
    c->rows = 1;
    c->size = 2;
    c->flags = (c->flags & ~VF_COMPLEX) | VF_STATIC;
    return 0;
}

int32_t fillString(Workspace*, ValueCell* c, ApiString_s* s) {
    const char* chars;
    uint64_t len;
    if (valType(c) == VT_STRING) {
        chars = static_cast<const char*>(c->data);
        len = c->cols > 0 ? uint64_t(c->cols) : 0;
        if (len > c->size * 8) len = c->size * 8;
    } else if (valType(c) == VT_STRARRAY && c->rows * c->cols == 1) {
        if (xferStringArrayCheck(c->data, c->rows, c->cols, int64_t(c->size))) return ERR_TYPE_MISMATCH;
        const StrArrayEntry& e = valStrArrayEntries(c)[0];
        chars = valStrArrayChars(c) + e.offset;
        len = e.length;
    } else {
        return ERR_TYPE_MISMATCH;
    }
    s->data = static_cast<char*>(malloc(len ? size_t(len) : 1));
    if (!s->data) return ERR_NOMEM;
    if (len) memcpy(s->data, chars, size_t(len));
    s->length = int64_t(len);
    s->freeable = 1;
    return 0;
}

int32_t fillStringArray(Workspace*, ValueCell* c, ApiStringArray_s* sa) {
    if (valType(c) == VT_STRARRAY) {
        sa->data = copyDoubles(c->data, c->size);
        if (!sa->data) return ERR_NOMEM;
        sa->rows = c->rows;
        sa->cols = c->cols;
        sa->size = int64_t(c->size);
        sa->tableBytes = c->rows * c->cols * int64_t(XFER_PAIR_BYTES);
        sa->freeable = 1;
        return 0;
    }
    if (valType(c) != VT_STRING) return ERR_TYPE_MISMATCH;
    uint64_t len = c->cols > 0 ? uint64_t(c->cols) : 0;
    if (len > c->size * 8) len = c->size * 8;
    const uint64_t words = (len + XFER_PAIR_BYTES + 7) / 8;
    auto* block = static_cast<unsigned char*>(calloc(size_t(words), 8));
    if (!block) return ERR_NOMEM;
    const uint64_t pair[2] = {0, len};
    memcpy(block, pair, sizeof pair);
    if (len) memcpy(block + XFER_PAIR_BYTES, c->data, size_t(len));
    sa->data = block;
    sa->rows = sa->cols = 1;
    sa->size = int64_t(words);
    sa->tableBytes = int64_t(XFER_PAIR_BYTES);
    sa->freeable = 1;
    return 0;
}

} // namespace

extern "C" {

int32_t ORVEX_GetSymbolType(WorkspaceHandle* wh, const char* name) {
    if (engWorkspaceEnter(wh, EngLockMode::Shared) != 0) return -1;
    int32_t result;
    if (!name || strnlen(name, SYM_NAME_LEN + 1) > size_t(SYM_NAME_LEN)) {
        engSetError(name ? ERR_SYMBOL_TOO_LONG : ERR_NULL_POINTER);
        result = -1;
    } else {
        Workspace* ws = wsOf(wh);
        int64_t off = symLookup(ws, name, 0);
        SymbolValue* sv = off >= 0 ? symValueByOffset(ws, off) : nullptr;
        if (!sv) {
            result = 0;
        } else {
            switch (valType(&sv->cell)) {
            case VT_MAT: case VT_SCALAR: result = VT_MAT; break;
            case VT_STRING: result = VT_STRING; break;
            case VT_STRARRAY: result = VT_STRARRAY; break;
            case VT_ARRAY: result = VT_ARRAY; break;
            case VT_PROC: case VT_FUN: result = VT_PROC; break;
            default: result = TYPE_OTHER; break;
            }
        }
    }
    engWorkspaceLeave(wh);
    return result;
}

ApiMatrix_s* ORVEX_GetMatrix(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiMatrix_s>(wh, name, EngLockMode::Shared,
                                   [](Workspace* ws, ValueCell* c, ApiMatrix_s* m) { return fillMatrix(ws, c, m, false); });
}

ApiMatrix_s* ORVEX_GetMatrixAndClear(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiMatrix_s>(wh, name, EngLockMode::Exclusive,
                                   [](Workspace* ws, ValueCell* c, ApiMatrix_s* m) { return fillMatrix(ws, c, m, true); });
}

ApiArray_s* ORVEX_GetArray(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiArray_s>(wh, name, EngLockMode::Shared,
                                  [](Workspace*, ValueCell* c, ApiArray_s* a) { return fillArray(c, a, false); });
}

ApiArray_s* ORVEX_GetArrayAndClear(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiArray_s>(wh, name, EngLockMode::Exclusive,
                                  [](Workspace*, ValueCell* c, ApiArray_s* a) { return fillArray(c, a, true); });
}

ApiString_s* ORVEX_GetString(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiString_s>(wh, name, EngLockMode::Shared, fillString);
}

ApiStringArray_s* ORVEX_GetStringArray(WorkspaceHandle* wh, const char* name) {
    return readRecord<ApiStringArray_s>(wh, name, EngLockMode::Shared, fillStringArray);
}

int32_t ORVEX_GetDouble(WorkspaceHandle* wh, double* out, const char* name) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Shared)) return rc;
    int32_t err = 0;
    if (ValueCell* c = findGlobal(wsOf(wh), name, &err)) {
        if (!out) {
            err = ERR_NULL_POINTER;
        } else if (valType(c) == VT_SCALAR) {
            *out = c->value;
        } else if (valType(c) == VT_MAT) {
            if (c->rows != 1 || c->cols != 1 || valIsComplex(c) || !c->data || c->size < 1) err = ERR_NOT_SCALAR;
            else memcpy(out, c->data, sizeof(double));
        } else {
            err = ERR_TYPE_MISMATCH;
        }
    }
    engWorkspaceLeave(wh);
    if (err) engSetError(err);
    return err;
}

int32_t ORVEX_GetMatrixInfo(WorkspaceHandle* wh, ApiMatrixInfo_s* info, const char* name) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Shared)) return rc;
    int32_t err = 0;
    if (ValueCell* c = findGlobal(wsOf(wh), name, &err)) {
        if (!info) {
            err = ERR_NULL_POINTER;
        } else if (valType(c) == VT_SCALAR) {
            *info = ApiMatrixInfo_s{1, 1, 0, &c->value};
        } else if (valType(c) == VT_MAT) {
            *info = ApiMatrixInfo_s{c->rows, c->cols, valIsComplex(c) ? 1 : 0, static_cast<double*>(c->data)};
        } else {
            err = ERR_TYPE_MISMATCH;
        }
    }
    engWorkspaceLeave(wh);
    if (err) engSetError(err);
    return err;
}

} // extern "C"
