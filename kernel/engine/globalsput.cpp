// Writing a workspace's globals through the embedding interface: values built from transfer
// records (copied or taken over) and stored by the language's assignment; copies between
// workspaces. Not the reading of globals.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/deletestmt.h"
#include "core/assign.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "values/freedblocks.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "engine/transfersize.h"
#include "state/workspace.h"

namespace {

// The scan stops after SYM_NAME_LEN + 1 bytes, so a long or unterminated name is not read further.
// A name of exactly SYM_NAME_LEN characters passes; one more character makes the count exceed the
// limit.
bool nameTooLong(const char* name) { return strnlen(name, SYM_NAME_LEN + 1) > size_t(SYM_NAME_LEN); }

// The name's value offset, entered when absent: 0, 91 or 26.
int32_t enterName(Workspace* ws, const char* name, int64_t* off) {
    // The null test comes first because strnlen and the lookup both read through the pointer.
    if (!name) return ERR_NULL_POINTER;
    if (nameTooLong(name)) return ERR_SYMBOL_TOO_LONG;
    *off = symLookup(ws, name, 1);
    return *off < 0 ? ERR_TOO_MANY_SYMBOLS : 0;
}

// Stores the built value into the global with the language's assignment; 0 or 481.
int32_t assignValue(Workspace* ws, int64_t off, ValueCell value, uint32_t targetType) {
    // The assignment takes its operands as stack cells: cell 1 is a reference whose rows field
    // carries the target's value offset, cell 2 is the value. Cell 0 stays zeroed.
    ValueCell stack[3] = {};
    stack[1].flags = VF_REFERENCE | targetType;
    stack[1].rows = off;
    stack[2] = value;
    FreedBlockSet* freed = nullptr;
    if (freedBlockSetCreate(&freed) != 0) {
        // The assignment has not run yet, so a block the value owns has no other holder here and
        // is released. A block that valOwnsBlock does not count as the value's is left alone.
        if (valOwnsBlock(&value)) free(value.data);
        return ERR_NOMEM;
    }
    CallFrame frame{};
    int32_t r = vmAssign(ws, nullptr, 0, stack, &freed, &frame, &stack[1], &stack[2], 2);
    freedBlockSetDestroy(&freed);
    // The detailed result of the assignment is dropped: each negative result becomes the same
    // error code, and zero or a positive result counts as success.
    return r < 0 ? ERR_ORVEX_ASSIGNMENT_FAILED : 0;
}

// A value over data: a new copy (copy), the block taken over (freeable), or a view that the
// assignment copies (not freeable).
int32_t valueData(ValueCell* v, void* data, uint64_t words, uint64_t bytes, bool copy, int32_t freeable) {
    // In copy mode freeable is not looked at, since the new block belongs to the value whoever
    // owns the source. The block is sized in 8-byte words but filled by byte count, because a
    // string's length need not fill its last word. Zero words still allocates 8 bytes, so a null
    // result can only mean failure.
    if (copy) {
        void* b = malloc(words ? size_t(words) * 8 : 8);
        if (!b) return ERR_NOMEM;
        if (bytes) memcpy(b, data, size_t(bytes));
        v->data = b;
        return 0;
    }
    v->data = data;
    // Without this flag the value would count as owner of a block that the caller still owns.
    if (!freeable) v->flags |= VF_STATIC;
    return 0;
}

int32_t emptyMatrixValue(ValueCell* v) { return valSetEmptyMatrix(v) ? ERR_NOMEM : 0; }

int32_t emptyArrayValue(ValueCell* v) {
    // Even an empty array has a block: one dimension of size 1, followed by the placeholder
    // element. That is why rows is 1 and size is 2, and VF_EMPTY is what tells it from a real
    // one-element array.
    auto* block = static_cast<double*>(malloc(2 * sizeof(double)));
    if (!block) return ERR_NOMEM;
    block[0] = 1.0;
    block[1] = emptyPlaceholder();
    *v = ValueCell{};
    v->data = block;
    v->rows = 1;
    v->size = 2;
    v->flags = VT_ARRAY | VF_EMPTY;
    return 0;
}

// Only a record without elements is empty; a first element equal to the empty placeholder is data.
int32_t MatrixToGlobal(Workspace* ws, ApiMatrix_s* m, const char* name, bool copy) {
    if (!m) return ERR_NULL_POINTER;
    // The size is worked out before data is tested, because a record without elements may carry a
    // null data pointer; only a nonzero word count requires one.
    uint64_t words = 0;
    if (int32_t e = xferMatrixWords(m->rows, m->cols, m->complex, &words)) return e;
    if (words > 0 && !m->data) return ERR_NULL_POINTER;
    int64_t off = 0;
    // The name is entered after the record has passed its checks, so a malformed record does not
    // add a symbol to the workspace.
    if (int32_t e = enterName(ws, name, &off)) return e;
    ValueCell v{};
    if (words == 0) {
        if (emptyMatrixValue(&v)) return ERR_NOMEM;
        // Taking over an empty record still consumes it: the struct is always released, its data
        // only when marked freeable. With copy set, both stay with the caller.
        if (!copy) {
            if (m->freeable) free(m->data);
            free(m);
        }
    } else {
        // Only the lowest bit of the record's complex field decides whether the value is complex.
        v.flags = VT_MAT | ((m->complex & 1) ? VF_COMPLEX : 0);
        v.rows = m->rows;
        v.cols = m->cols;
        v.size = words;
        if (valueData(&v, m->data, words, words * 8, copy, m->freeable)) return ERR_NOMEM;
        // The cell now holds the data pointer, so the record struct can go while its block lives
        // on in the value. This must follow valueData, which reads m->data and m->freeable.
        if (!copy) free(m);
    }
    return assignValue(ws, off, v, VT_MAT);
}

// Follows the same sequence as MatrixToGlobal, but emptiness is decided by dims being 0 rather
// than by a word count. For such a record neither the size check nor the null check on data runs.
int32_t ArrayToGlobal(Workspace* ws, ApiArray_s* a, const char* name, bool copy) {
    if (!a) return ERR_NULL_POINTER;
    uint64_t words = 0;
    if (a->dims != 0) {
        if (int32_t e = xferArrayWords(a->dims, a->elements, a->complex, &words)) return e;
        if (!a->data) return ERR_NULL_POINTER;
    }
    int64_t off = 0;
    if (int32_t e = enterName(ws, name, &off)) return e;
    ValueCell v{};
    if (a->dims == 0) {
        if (emptyArrayValue(&v)) return ERR_NOMEM;
        if (!copy) {
            if (a->freeable) free(a->data);
            free(a);
        }
    } else {
        v.flags = VT_ARRAY | ((a->complex & 1) ? VF_COMPLEX : 0);
        // For arrays the rows field holds the number of dimensions; the sizes themselves sit at
        // the front of the data block, ahead of the elements.
        v.rows = a->dims;
        v.size = words;
        if (valueData(&v, a->data, words, words * 8, copy, a->freeable)) return ERR_NOMEM;
        if (!copy) free(a);
    }
    return assignValue(ws, off, v, VT_ARRAY);
}

int32_t StringToGlobal(Workspace* ws, ApiString_s* s, const char* name, bool copy) {
    if (!s) return ERR_NULL_POINTER;
    uint64_t words = 0;
    if (int32_t e = xferStringWords(s->length, &words)) return e;
    // Unlike a matrix or an array, a string has no form that may come without data, so a null
    // pointer is refused whatever the length.
    if (!s->data) return ERR_NULL_POINTER;
    int64_t off = 0;
    if (int32_t e = enterName(ws, name, &off)) return e;
    ValueCell v{};
    v.flags = VT_STRING;
    v.rows = 1;
    v.cols = s->length;
    v.size = words;
    // Here the byte count is the string length, not words * 8: a copy must not read past the end
    // of the caller's text into the padding of the last word.
    if (valueData(&v, s->data, words, uint64_t(s->length), copy, s->freeable)) return ERR_NOMEM;
    if (!copy) free(s);
    return assignValue(ws, off, v, VT_STRING);
}

int32_t StringArrayToGlobal(Workspace* ws, ApiStringArray_s* sa, const char* name, bool copy) {
    if (!sa) return ERR_NULL_POINTER;
    // The layout of the block is checked against the record's own rows, cols and size before
    // anything is entered or copied, since the copy below trusts size as the number of 8-byte
    // words.
    if (int32_t e = xferStringArrayCheck(sa->data, sa->rows, sa->cols, sa->size)) return e;
    int64_t off = 0;
    if (int32_t e = enterName(ws, name, &off)) return e;
    ValueCell v{};
    v.flags = VT_STRARRAY;
    v.rows = sa->rows;
    v.cols = sa->cols;
    v.size = uint64_t(sa->size);
    if (valueData(&v, sa->data, v.size, v.size * 8, copy, sa->freeable)) return ERR_NOMEM;
    if (!copy) free(sa);
    // String arrays are assigned with the string target type; the VT_STRARRAY flag on the value
    // itself carries the difference.
    return assignValue(ws, off, v, VT_STRING);
}

template <class Rec>
int32_t store(WorkspaceHandle* wh, Rec* rec, const char* name, bool copy,
              int32_t (*body)(Workspace*, Rec*, const char*, bool)) {
    // A failed enter has already recorded its error and holds nothing, so it returns without a
    // leave. Errors from the body are recorded after the lock is released. The body, not this
    // function, rejects a null record.
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return rc;
    int32_t rc = body(wh->body->ws, rec, name, copy);
    engWorkspaceLeave(wh);
    if (rc) engSetError(rc);
    return rc;
}

// Common exit of the functions that enter the workspace themselves. Call it exactly once, with the
// workspace entered; the result passes through unchanged, so it can wrap the final assignment as
// well as an early error.
int32_t finish(WorkspaceHandle* wh, int32_t rc) {
    engWorkspaceLeave(wh);
    if (rc) engSetError(rc);
    return rc;
}

// A fresh copy of a global's value as a freeable record, stored into the destination.
int32_t copyValue(Workspace* dst, const char* dstName, const ValueCell* c) {
    // Most cases build a record and pass it with copy false, so the record's block moves into the
    // destination value instead of being duplicated a second time.
    const bool cplx = valIsComplex(c);
    switch (valType(c)) {
    case VT_SCALAR: {
        // A scalar keeps its number in the cell itself, so its address serves as the data of a 1
        // by 1 matrix.
        ApiMatrix_s* m = ORVEX_MakeMatrix(1, 1, &c->value);
        return m ? MatrixToGlobal(dst, m, dstName, false) : ERR_NOMEM;
    }
    case VT_MAT: {
        if (valIsEmpty(c) || c->rows * c->cols == 0) {
            ApiMatrix_s* m = ORVEX_MakeMatrix(0, 0, nullptr);
            return m ? MatrixToGlobal(dst, m, dstName, false) : ERR_NOMEM;
        }
        uint64_t words = 0;
        // The shape must fit in the block that the cell says it has; otherwise building the record
        // would read beyond it.
        if (xferMatrixWords(c->rows, c->cols, cplx, &words) || words > c->size || !c->data) return ERR_TYPE_MISMATCH;
        const double* d = static_cast<const double*>(c->data);
        // The imaginary part follows the whole real part. For a 2 by 3 matrix the real values are
        // d[0] to d[5] and the imaginary ones start at d + 6.
        ApiMatrix_s* m = cplx ? ORVEX_MakeComplexMatrix(c->rows, c->cols, d, d + c->rows * c->cols)
                              : ORVEX_MakeMatrix(c->rows, c->cols, d);
        return m ? MatrixToGlobal(dst, m, dstName, false) : ERR_NOMEM;
    }
    case VT_ARRAY: {
        if (valIsEmpty(c)) {
            ApiArray_s* a = ORVEX_MakeArray(0, nullptr, nullptr);
            return a ? ArrayToGlobal(dst, a, dstName, false) : ERR_NOMEM;
        }
        const double* d = static_cast<const double*>(c->data);
        int64_t e = 0;
        uint64_t words = 0;
        // The element count comes from the sizes stored at the head of the block, so the null test
        // must run first and the count must be known before the word check.
        if (!d || xferArrayElements(c->rows, d, &e) || xferArrayWords(c->rows, e, cplx, &words) || words > c->size)
            return ERR_TYPE_MISMATCH;
        // The block holds the sizes, then the real part, then the imaginary part. With 2
        // dimensions of 2 and 3, rows is 2 and e is 6, so the imaginary part starts at d + 8.
        ApiArray_s* a = cplx ? ORVEX_MakeComplexArray(c->rows, nullptr, d, d + c->rows + e)
                             : ORVEX_MakeArray(c->rows, nullptr, d);
        return a ? ArrayToGlobal(dst, a, dstName, false) : ERR_NOMEM;
    }
    case VT_STRING: {
        // The length in bytes must fit the block: 16 characters fit a size of 2 words, 17 are
        // refused.
        if (!c->data || c->cols < 1 || uint64_t(c->cols) > c->size * 8) return ERR_TYPE_MISMATCH;
        ApiString_s* s = ORVEX_MakeStringLen(static_cast<const char*>(c->data), c->cols);
        return s ? StringToGlobal(dst, s, dstName, false) : ERR_NOMEM;
    }
    case VT_STRARRAY: {
        // This record lives on the stack and points at the source's own block, so it must be
        // passed with copy true; taking it over would free a local variable.
        ApiStringArray_s view{c->data, c->rows, c->cols, int64_t(c->size), c->rows * c->cols * 16, 0};
        return StringArrayToGlobal(dst, &view, dstName, true);
    }
    default:
        return ERR_TYPE_MISMATCH;
    }
}

} // namespace

extern "C" {

int32_t ORVEX_AssignFreeableMatrix(WorkspaceHandle* wh, int64_t rows, int64_t cols, int32_t complex, double* data,
                                   const char* name) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return rc;
    Workspace* ws = wh->body->ws;
    uint64_t words = 0;
    // Each return before the value is stored leaves the caller's block unreleased; the function
    // takes hold of it once the name has been entered and the value built.
    if (int32_t e = xferMatrixWords(rows, cols, complex, &words)) return finish(wh, e);
    if (words > 0 && !data) return finish(wh, ERR_NULL_POINTER);
    int64_t off = 0;
    if (int32_t e = enterName(ws, name, &off)) return finish(wh, e);
    ValueCell v{};
    if (words == 0) { // no elements: the empty matrix; the block handed over is released
        if (emptyMatrixValue(&v)) return finish(wh, ERR_NOMEM);
        free(data);
    } else {
        v.flags = VT_MAT | ((complex & 1) ? VF_COMPLEX : 0);
        v.rows = rows;
        v.cols = cols;
        v.size = words;
        // VF_STATIC is not set, so the block itself becomes the value's, without a copy.
        v.data = data;
    }
    return finish(wh, assignValue(ws, off, v, VT_MAT));
}

int32_t ORVEX_AssignFreeableArray(WorkspaceHandle* wh, int64_t dims, int32_t complex, double* data,
                                  const char* name) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return rc;
    Workspace* ws = wh->body->ws;
    int64_t e = 0;
    uint64_t words = 0;
    // An empty array cannot be passed this way: dims of 0 is a range error, and that error wins
    // when data is null too.
    if (dims < 1 || !data) return finish(wh, dims < 1 ? ERR_ARG_RANGE : ERR_NULL_POINTER);
    // There is no element count argument; it is computed from the sizes that lead the data block.
    if (int32_t err = xferArrayElements(dims, data, &e)) return finish(wh, err);
    if (int32_t err = xferArrayWords(dims, e, complex, &words)) return finish(wh, err);
    int64_t off = 0;
    if (int32_t err = enterName(ws, name, &off)) return finish(wh, err);
    ValueCell v{};
    v.flags = VT_ARRAY | ((complex & 1) ? VF_COMPLEX : 0);
    v.rows = dims;
    v.size = words;
    v.data = data;
    return finish(wh, assignValue(ws, off, v, VT_ARRAY));
}

int32_t ORVEX_PutDouble(WorkspaceHandle* wh, double value, const char* name) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return rc;
    Workspace* ws = wh->body->ws;
    int64_t off = 0;
    if (int32_t e = enterName(ws, name, &off)) return finish(wh, e);
    ValueCell v{};
    // The number goes into the cell, so no block is allocated here, yet the target type is the
    // matrix one, as scalars and matrices share it.
    valSetScalar(&v, value);
    return finish(wh, assignValue(ws, off, v, VT_MAT));
}

// The plain Put functions leave the record and its data with the caller; the PutFreeable ones pass
// copy as false, and the record struct must then come from malloc because it is released with
// free.
int32_t ORVEX_PutMatrix(WorkspaceHandle* wh, ApiMatrix_s* m, const char* n) { return store(wh, m, n, true, MatrixToGlobal); }
int32_t ORVEX_PutFreeableMatrix(WorkspaceHandle* wh, ApiMatrix_s* m, const char* n) {
    return store(wh, m, n, false, MatrixToGlobal);
}
int32_t ORVEX_PutArray(WorkspaceHandle* wh, ApiArray_s* a, const char* n) { return store(wh, a, n, true, ArrayToGlobal); }
int32_t ORVEX_PutFreeableArray(WorkspaceHandle* wh, ApiArray_s* a, const char* n) {
    return store(wh, a, n, false, ArrayToGlobal);
}
int32_t ORVEX_PutString(WorkspaceHandle* wh, ApiString_s* s, const char* n) { return store(wh, s, n, true, StringToGlobal); }
int32_t ORVEX_PutFreeableString(WorkspaceHandle* wh, ApiString_s* s, const char* n) {
    return store(wh, s, n, false, StringToGlobal);
}
int32_t ORVEX_PutStringArray(WorkspaceHandle* wh, ApiStringArray_s* sa, const char* n) {
    return store(wh, sa, n, true, StringArrayToGlobal);
}
int32_t ORVEX_PutFreeableStringArray(WorkspaceHandle* wh, ApiStringArray_s* sa, const char* n) {
    return store(wh, sa, n, false, StringArrayToGlobal);
}

int32_t ORVEX_CopyGlobal(WorkspaceHandle* dst, const char* dstName, WorkspaceHandle* src, const char* srcName) {
    if (!srcName || !dstName) {
        engSetError(ERR_NULL_POINTER);
        return ERR_NULL_POINTER;
    }
    if (nameTooLong(srcName) || nameTooLong(dstName)) {
        engSetError(ERR_SYMBOL_TOO_LONG);
        return ERR_SYMBOL_TOO_LONG;
    }
    // Names are compared without regard to case. Copying a global onto itself succeeds at once,
    // without entering the workspace or checking that the global exists.
    if (dst == src && strncasecmp(dstName, srcName, SYM_NAME_LEN) == 0) return 0;
    // Two workspaces are always locked in address order, so opposite copies cannot deadlock.
    const bool two = dst != src;
    WorkspaceHandle* first = two && src < dst ? src : dst;
    // When both handles are the same, first is dst and second is the same handle, which is then
    // not entered again.
    WorkspaceHandle* second = first == dst ? src : dst;
    // With a single workspace the handle equals dst, so it is locked exclusively, which covers the
    // read as well.
    auto modeOf = [&](WorkspaceHandle* h) { return h == dst ? EngLockMode::Exclusive : EngLockMode::Shared; };
    if (int32_t rc = engWorkspaceEnter(first, modeOf(first))) return rc;
    if (int32_t rc = two ? engWorkspaceEnter(second, modeOf(second)) : 0) {
        engWorkspaceLeave(first);
        return rc;
    }
    int32_t rc;
    Workspace* sws = src->body->ws;
    // The last argument 0 looks the name up without entering it, so a missing source is reported
    // instead of being created.
    int64_t off = symLookup(sws, srcName, 0);
    SymbolValue* sv = off >= 0 ? symValueByOffset(sws, off) : nullptr;
    if (!sv) {
        rc = ERR_SYMBOL_NOT_FOUND;
    } else {
        ValueCell c = sv->cell; // the source may be the destination workspace: read before storing
        // The cell still points at the source's block, but copyValue duplicates the contents
        // before the assignment runs.
        rc = copyValue(dst->body->ws, dstName, &c);
    }
    if (two) engWorkspaceLeave(second);
    engWorkspaceLeave(first);
    if (rc) engSetError(rc);
    return rc;
}

// Returns what symListDelete reports, or -1 with the reason in the last error. The enter records
// its own failure, so that path sets none.
int32_t ORVEX_DeleteGlobals(WorkspaceHandle* wh, const char* pattern) {
    if (!pattern) {
        engSetError(ERR_NULL_POINTER);
        return -1;
    }
    if (nameTooLong(pattern)) {
        engSetError(ERR_SYMBOL_TOO_LONG);
        return -1;
    }
    if (engWorkspaceEnter(wh, EngLockMode::Exclusive) != 0) return -1;
    const int32_t deleted = symListDelete(wh->body->ws, pattern, SYMDEL_NO_QUESTION);
    engWorkspaceLeave(wh);
    return deleted;
}

} // extern "C"
