// Extraction from sparse matrices through the sparse library's extractor.
// Not dense extraction; the library keeps the order of the lists, repeated indices included.
#include <new>
#include <vector>

#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "core/valsparse.h"

// Builds the result of indexing a sparse matrix by turning the row and column selections into
// one-based index lists and letting the sparse library pull out the submatrix. idxExtractSparse is
// the entry; its body resolves the lists, takes over a temporary's matrix when everything is
// selected, and otherwise calls idxSparseSelect and fills the result cell with idxSetSparseResult.
// A null list stands for the whole dimension, and its count is then the full extent.
// idxSparseSelect hands ownership of the new matrix to the caller through out, which it sets only
// on success.
int32_t idxSparseSelect(const ValueCell* src, const uint64_t* rows, uint64_t nRows, const uint64_t* cols,
                        uint64_t nCols, SparseMatrix** out) {
    auto* m = static_cast<SparseMatrix*>(src->data);
    const bool cplx = valIsComplex(src);
    SparseMatrix* t = cplx ? sparseNewComplex(nRows, nCols) : sparseNewReal(nRows, nCols);
    if (!t) return ERR_NOMEM;
    SparseStatus st = cplx ? sparseExtractComplexU64(m, SPARSE_BASE_ONE, rows, nRows, cols, nCols, t)
                           : sparseExtractU64(m, SPARSE_BASE_ONE, rows, nRows, cols, nCols, t);
    // The status is carried along so that a failed extraction skips finalizing and shares one
    // cleanup path, which frees the half-built matrix.
    if (st == SPARSE_OK) st = sparseFinalize(t);
    if (st != SPARSE_OK) {
        sparseFree(t);
        return sparseStatusToError(uint32_t(st));
    }
    *out = t;
    return 0;
}

void idxSetSparseResult(ValueCell* result, SparseMatrix* m, bool complex) {
    *result = ValueCell{};
    result->data = m;
    result->rows = int64_t(m->rows);
    result->cols = int64_t(m->cols);
    // The size is a fixed word count whatever the number of nonzeros, because data points to the
    // library's matrix object and not to a flat block.
    result->size = SPARSE_MATRIX_WORDS;
    result->flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
}

namespace {

// The selection of a sublist as one-based indices; none for ALL.
void listOf(const int64_t* sub, int64_t extent, std::vector<uint64_t>& out) {
    out.clear();
    // These indices fit SPARSE_BASE_ONE as they are. The string and structure extractors use
    // idxPositions instead, whose zero-based values go straight into offsets.
    IdxCursor c = idxCursor(sub, extent);
    int64_t i;
    while (idxNext(c, &i)) out.push_back(uint64_t(i));
}

} // namespace

static int32_t idxExtractSparseImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                               ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    auto* l = static_cast<int64_t*>(list->data);
    // For errors while the list is still held. After the release below, idxExtractFail is called
    // directly so that the list is not released twice.
    auto fail = [&](int32_t e) {
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, e);
    };
    const int64_t L = idxSublistCount(l);
    if (L > 2) return fail(ERR_ILLEGAL_INDEX);
    if (valIsEmpty(source) || !source->data) return fail(ERR_INDEX_RANGE); // a flat block has no elements
    const auto* m = static_cast<const SparseMatrix*>(source->data);
    const int64_t r = int64_t(m->rows), k = int64_t(m->cols);
    const int64_t* rowSub;
    const int64_t* colSub;
    if (int32_t e = idxRowColSublists(l, r, k, &rowSub, &colSub)) return fail(e);
    std::vector<uint64_t> rows, cols;
    if (rowSub) listOf(rowSub, r, rows);
    if (colSub) listOf(colSub, k, cols);
    // The indices are copied out by now. From here on rowSub and colSub serve only as null tests
    // and must not be read through.
    idxReleaseList(ws, list);
    if (!rowSub && !colSub && valOwnsBlock(source)) { // everything of a temporary: taken over
        *result = *source;
        result->flags &= ~(VF_REFERENCE | VF_INDEXED);
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
        return top;
    }
    SparseMatrix* out = nullptr;
    // For a 4x5 matrix with rows 2 and 4 and all columns, rows is {2, 4} with count 2, the column
    // list is null with count 5, and out becomes 2x5.
    const int32_t e = idxSparseSelect(source, rowSub ? rows.data() : nullptr, rowSub ? rows.size() : uint64_t(r),
                                      colSub ? cols.data() : nullptr, colSub ? cols.size() : uint64_t(k), &out);
    if (e) return idxExtractFail(ws, result, source, stack, freed, top, e);
    // Read before the source is freed, because the result's flags depend on it.
    const bool cplx = valIsComplex(source);
    if (valOwnsBlock(source)) {
        valFreeSparse(source);
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
    }
    idxSetSparseResult(result, out, cplx);
    return top;
}

int32_t idxExtractSparse(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return idxExtractGuarded(idxExtractSparseImpl, ws, result, list, source, stack, freed, frame, top);
}
