// Fast paths of x[i], x[i, j] and x[a:b]: read the variable in place and build the result in the
// reference's slot without an index list. Not the general path, which these fall back to.
#include <cstring>
#include <mutex>

#include "base/globallocks.h"
#include "core/opcodes.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"
#include "sparselib/sparsematrix.h"

namespace {


// Whether a global (or a structure's member) is read in the stores' turn: while thread blocks
// are live a store may replace its block meanwhile.
bool inStoresTurn(const ValueCell* ref) {
    // The acquire load makes the test see what other threads wrote before they changed the
    // counter. A reference of type OPC_LMAT is never subject to the turn.
    return valType(ref) != OPC_LMAT && liveThreadBlocks.load(std::memory_order_acquire) != 0;
}

// The variable behind a reference of one of the kinds a fast path reads, else null.
ValueCell* fastVariable(Workspace* ws, ValueCell* stack, const CallFrame* frame, const ValueCell* ref,
                        bool rangeForm) {
    // A null from here only means that the general path must take over, so no error is raised.
    // Assignment targets are refused, and the range form accepts fewer reference kinds and no
    // sparse values.
    if (!idxIsRefCell(ref) || idxIsTarget(ref)) return nullptr;
    const uint32_t t = valType(ref);
    const bool ok = rangeForm ? (t == 6 || t == 7) : (t == 6 || t == 7 || t == 38 || t == 21);
    if (!ok) return nullptr;
    ValueCell* v = idxLocateVariable(ws, stack, frame, ref);
    if (!v) return nullptr;
    const uint32_t k = valType(v);
    if (k == VT_SCALAR) return v;
    // Matrices without rows go to the general path, so the matrix branches of the callers can
    // count on data and at least one row.
    if (k == VT_MAT && v->data && v->rows > 0) return v;
    if (!rangeForm && k == VT_SPARSEMAT && v->data) return v;
    return nullptr;
}

// Overwriting the flags with the variable's own also removes the mark that made the slot an
// indexed reference.
void setScalarLike(ValueCell* result, const ValueCell* var) {
    result->value = var->value;
    result->flags = var->flags;
    result->data = nullptr;
    result->size = 1;
    result->rows = result->cols = 1;
}

// Element k (0-based) of a matrix: a scalar, or a 1x1 complex matrix.
int32_t setElement(ValueCell* result, const ValueCell* var, uint64_t k) {
    const auto* d = static_cast<const double*>(var->data);
    if (valIsComplex(var)) {
        // Imaginary parts follow all the real ones. In a 2x3 matrix n is 6, so element 4 has its
        // real part at d[4] and its imaginary part at d[10].
        const uint64_t n = uint64_t(var->rows) * uint64_t(var->cols);
        return idxSetComplexElement(result, d[k], d[n + k]);
    }
    *result = ValueCell{};
    valSetScalar(result, d[k]);
    return 0;
}

// Element k (0-based) of a vector: as setElement, a dataframe's element as a 1x1 dataframe.
int32_t setVectorElement(Workspace* ws, ValueCell* result, const ValueCell* var, uint64_t k) {
    if (int32_t e = setElement(result, var, k)) return e;
    // A complex result or a variable without metadata is finished here; otherwise the metadata
    // step works on the scalar that setElement has just stored.
    if (valIsComplex(var) || !(var->flags & VF_METADATA)) return 0;
    return dfVectorElementMeta(ws, int64_t(k), result, var);
}

// A one-column metainfo holding the source's id of column j (0-based); the result's id. False when
// the source's metainfo is missing (the result then carries no metadata).
int32_t deriveColumns(Workspace* ws, ValueCell* result, const ValueCell* src, int64_t first, int64_t n) {
    // A dataframe's value field holds the id of its metainfo, not a number of the data.
    ColumnMetainfo* from = dfFindMetainfo(ws, uint32_t(src->value));
    if (!from || !from->columnIds) {
        // The flag must go too, or the result would claim metadata through an id that leads
        // nowhere.
        result->flags &= ~VF_METADATA;
        return 0;
    }
    ColumnMetainfo* mi = dfNewMetainfo(ws, n);
    if (!mi) return ERR_NOMEM;
    for (int64_t k = 0; k < n; ++k) {
        // Takes n consecutive columns from first: first = 2 and n = 3 read the ids at 2, 3 and 4.
        // A column past the source's count gets id 0.
        mi->columnIds[k] = first + k < from->columnCount ? from->columnIds[first + k] : 0;
        dfRegisterColumnMeta(ws, mi, k);
    }
    result->flags |= VF_METADATA;
    result->value = double(mi->id);
    return 0;
}

int32_t idxSparseFetch(Workspace* ws, ValueCell* result, const ValueCell* var, int64_t i, int64_t j) {
    (void)ws;
    const auto* m = static_cast<const SparseMatrix*>(var->data);
    uint64_t ri = uint64_t(i), cj = uint64_t(j);
    SparseMatrix* out = nullptr;
    // Index 0 means the whole extent, passed as a null list together with the full count. The
    // indices stay one-based, as idxSparseSelect expects, and the result cell is not touched
    // unless the selection succeeds.
    int32_t e = idxSparseSelect(var, i ? &ri : nullptr, i ? 1 : m->rows, j ? &cj : nullptr, j ? 1 : m->cols, &out);
    if (e) return e;
    idxSetSparseResult(result, out, valIsComplex(var));
    return 0;
}

} // namespace

int32_t idxFastRbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                    bool* taken) {
    ValueCell* ref = &stack[top - 1];
    const ValueCell* ix = &stack[top];
    *taken = false;
    // A matrix, an index list or an index that is itself an indexed reference is left to the
    // general path.
    if (valType(ix) != VT_SCALAR || idxIsRefCell(ix)) return top;
    // While thread blocks are live a global (or a structure's member) is read in the stores' turn:
    // one element here, anything else by the general path, which takes the turn itself.
    std::unique_lock<std::mutex> turn(globalStoreMutex, std::defer_lock);
    // The turn is taken before the variable is looked up and held until the return, so its block
    // cannot be replaced by a store between the lookup and the copy.
    if (inStoresTurn(ref)) turn.lock();
    ValueCell* var = fastVariable(ws, stack, frame, ref, false);
    if (!var) return top;
    const int64_t i = idxTruncate(ix->value);
    // A whole-value view would outlive the turn, because it shares the variable's block. Returning
    // with taken still false also gives up the mutex before the general path asks for it.
    if (turn.owns_lock() && (i == 0 || (var->flags & VF_METADATA) || valType(var) == VT_SPARSEMAT)) return top;
    *taken = true;
    // Success drops the index cell and leaves the result in the reference's slot; the error exits
    // get the old top, which still covers both cells.
    const int32_t nt = top - 1;
    switch (valType(var)) {
    case VT_SCALAR:
        // A scalar behaves as a 1x1 value: 0 selects all of it and 1 its only element.
        if (i != 0 && i != 1) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        setScalarLike(ref, var);
        return nt;
    case VT_MAT: {
        // Tested before index 0 is considered, so even x[0] is an error for a 2x3 matrix.
        if (var->rows > 1 && var->cols > 1) return idxExit(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
        const int64_t len = var->rows * var->cols;
        if (i == 0) {
            // The slot becomes a view that does not own the variable's block, so nothing is copied
            // or freed.
            idxShareWhole(ref, var);
            return nt;
        }
        // NaN, infinities and missing values were truncated to -1 and end here as a range error.
        if (i < 1 || i > len) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        if (int32_t e = setVectorElement(ws, ref, var, uint64_t(i - 1))) return idxExit(ws, stack, freed, top, e);
        return nt;
    }
    default: { // sparse
        // An empty sparse value is handled before its SparseMatrix is read; only "all" selects
        // from it.
        if (valIsEmpty(var)) {
            if (i != 0) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
            idxShareWhole(ref, var);
            return nt;
        }
        const auto* m = static_cast<const SparseMatrix*>(var->data);
        if (m->rows > 1 && m->cols > 1) return idxExit(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
        const int64_t len = int64_t(m->rows * m->cols);
        if (i < 0 || i > len) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        if (i == 0) {
            idxShareWhole(ref, var);
            return nt;
        }
        // A single row is indexed by column and a single column by row. A 1x1 value takes the
        // first form, where i can only be 1.
        const int32_t e = m->rows == 1 ? idxSparseFetch(ws, ref, var, 1, i) : idxSparseFetch(ws, ref, var, i, 1);
        if (e) return idxExit(ws, stack, freed, top, e);
        return nt;
    }
    }
}

int32_t idxFastComma(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     bool* taken) {
    ValueCell* ref = &stack[top - 2];
    const ValueCell* a = &stack[top - 1];
    const ValueCell* b = &stack[top];
    *taken = false;
    if (valType(a) != VT_SCALAR || valType(b) != VT_SCALAR || idxIsRefCell(a) || idxIsRefCell(b)) return top;
    // Tested before the lookup, so this path never reads a global without the turn while thread
    // blocks are live.
    if (inStoresTurn(ref)) return top; // the general path takes the turn
    ValueCell* var = fastVariable(ws, stack, frame, ref, false);
    if (!var) return top;
    *taken = true;
    const int64_t i = idxTruncate(a->value);
    const int64_t j = idxTruncate(b->value);
    const int32_t nt = top - 2;
    switch (valType(var)) {
    case VT_SCALAR:
        if ((i != 0 && i != 1) || (j != 0 && j != 1)) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        setScalarLike(ref, var);
        return nt;
    case VT_MAT: {
        const int64_t r = var->rows, k = var->cols;
        // Zero is in range for either index and stands for the whole row or column extent.
        if (i < 0 || i > r || j < 0 || j > k) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        const auto* d = static_cast<const double*>(var->data);
        const bool cplx = valIsComplex(var);
        const uint64_t n = uint64_t(r) * uint64_t(k);
        if (i == 0 && j == 0) {
            idxShareWhole(ref, var);
            return nt;
        }
        if (i > 0 && j > 0) {
            // Elements lie row by row: in a 2x3 matrix, i = 2 and j = 3 give 1 * 3 + 2 = 5.
            const uint64_t at = uint64_t(i - 1) * uint64_t(k) + uint64_t(j - 1);
            if (int32_t e = setElement(ref, var, at)) return idxExit(ws, stack, freed, top, e);
            // A single element stays a plain scalar unless the policy bit or the column asks for
            // metadata. The two calls count columns differently: the test takes j - 1, the builder
            // j.
            if (!cplx && valIsDataframe(var) &&
                ((ws->policy & POLICY_SCALAR_DF_INDEXING) || dfElementKeepsMeta(ws, var, j - 1))) {
                if (int32_t e = dfScalarElementMeta(ws, ref, var, d[at], j))
                    return idxExit(ws, stack, freed, top, e);
            }
            return nt;
        }
        // With i = 0 a column of r elements is taken, otherwise j is 0 and a row of k elements is.
        const uint64_t len = i == 0 ? uint64_t(r) : uint64_t(k);
        auto* out = static_cast<double*>(idxAllocWords(len * (cplx ? 2 : 1)));
        if (!out) return idxExit(ws, stack, freed, top, ERR_NOMEM);
        for (int part = 0; part < (cplx ? 2 : 1); ++part) {
            const double* src = d + part * n;
            double* dst = out + part * len;
            if (i == 0) {
                // A column's elements are k apart, so they are gathered one at a time; a row is
                // contiguous and can be copied as one block.
                for (int64_t row = 0; row < r; ++row) dst[row] = src[uint64_t(row) * uint64_t(k) + uint64_t(j - 1)];
            } else {
                memcpy(dst, src + uint64_t(i - 1) * uint64_t(k), len * 8);
            }
        }
        const uint32_t keep = var->flags & (VF_COMPLEX | VF_METADATA);
        const double id = var->value;
        *ref = ValueCell{};
        ref->data = out;
        ref->rows = i == 0 ? r : 1;
        ref->cols = i == 0 ? 1 : k;
        ref->size = len * (cplx ? 2 : 1);
        ref->flags = VT_MAT | keep;
        // A row spans all columns, so it can keep the variable's metainfo id. A column cannot, and
        // gets a new one below.
        ref->value = id;
        if (i == 0 && (keep & VF_METADATA)) { // a column: the metadata of that column only
            if (int32_t e = deriveColumns(ws, ref, var, j - 1, 1)) return idxExit(ws, stack, freed, top, e);
        }
        return nt;
    }
    default: { // sparse
        if (valIsEmpty(var)) {
            if (i != 0 || j != 0) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
            idxShareWhole(ref, var);
            return nt;
        }
        const auto* m = static_cast<const SparseMatrix*>(var->data);
        // The negative test comes first because the casts would turn a negative index into a huge
        // unsigned one.
        if (i < 0 || uint64_t(i) > m->rows || j < 0 || uint64_t(j) > m->cols)
            return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        if (i == 0 && j == 0) {
            idxShareWhole(ref, var);
            return nt;
        }
        if (int32_t e = idxSparseFetch(ws, ref, var, i, j)) return idxExit(ws, stack, freed, top, e);
        return nt;
    }
    }
}

int32_t idxFastRange(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     int64_t g, int64_t c, bool* taken) {
    ValueCell* ref = &stack[top - 2];
    *taken = false;
    if (inStoresTurn(ref)) return top; // the general path takes the turn
    ValueCell* var = fastVariable(ws, stack, frame, ref, true);
    if (!var) return top;
    *taken = true;
    // The operand is released only once the path is certain; while taken is false, the general
    // path still needs it.
    valRelease(ws, &stack[top - 1]);
    const int32_t nt = top - 2;
    if (valType(var) == VT_SCALAR) {
        if (g != 1 || c != 1) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        setScalarLike(ref, var);
        return nt;
    }
    const int64_t r = var->rows, k = var->cols;
    if (r > 1 && k > 1) return idxExit(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
    const int64_t len = r * k;
    // Only the upper ends are tested. Both g and c must arrive as at least 1, since g - 1 is used
    // as an offset below.
    if (g > len || c > len) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
    // Equal ends give an element, a scalar or 1x1 value, rather than a range of length one.
    if (g == c) {
        if (int32_t e = setVectorElement(ws, ref, var, uint64_t(g - 1))) return idxExit(ws, stack, freed, top, e);
        return nt;
    }
    const bool cplx = valIsComplex(var);
    const auto* d = static_cast<const double*>(var->data);
    // Both ends count, in either direction: 2:5 and 5:2 each give n = 4.
    const uint64_t n = uint64_t(g < c ? c - g : g - c) + 1;
    auto* out = static_cast<double*>(idxAllocWords(n * (cplx ? 2 : 1)));
    if (!out) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    for (int part = 0; part < (cplx ? 2 : 1); ++part) {
        // The imaginary part starts len values into the variable but only n values into the
        // result.
        const double* src = d + part * uint64_t(len);
        double* dst = out + part * n;
        if (g < c) {
            memcpy(dst, src + (g - 1), n * 8);
        } else {
            // A falling range is copied backwards: for 5:2 the offsets read are 4, 3, 2, 1.
            for (uint64_t q = 0; q < n; ++q) dst[q] = src[uint64_t(g - 1) - q];
        }
    }
    // Metadata is carried over for rising ranges only; a reversed one becomes a plain matrix.
    const bool df = valIsDataframe(var) && g < c;
    const double id = var->value;
    *ref = ValueCell{};
    ref->data = out;
    // The result keeps the variable's orientation, and a 1x1 variable counts as a row.
    ref->rows = r == 1 ? 1 : int64_t(n);
    ref->cols = r == 1 ? int64_t(n) : 1;
    ref->size = n * (cplx ? 2 : 1);
    ref->flags = VT_MAT | (cplx ? VF_COMPLEX : 0);
    if (df) {
        ref->value = id;
        ref->flags |= VF_METADATA;
        // A column vector's range still lies in the same single column, so the copied id remains
        // right for it.
        if (r == 1) { // a row vector's columns: the selected columns' metadata
            if (int32_t e = deriveColumns(ws, ref, var, g - 1, int64_t(n))) return idxExit(ws, stack, freed, top, e);
        }
    }
    return nt;
}
