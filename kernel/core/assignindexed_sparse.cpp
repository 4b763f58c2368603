// Indexed stores into sparse matrices: elements from scalars, dense and sparse values, a whole-matrix
// rebuild, and the promotion of a real place to complex. Not the sparse library itself.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "core/errors.h"
#include "core/indexlist.h"
#include "core/stackwhack.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"
#include "core/valsparse.h"

namespace {

// Passes the error number to the stack unwinding and hands back its result, so an error path can
// end in a single return statement.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Serves both an index list with zero dimensions and one that selectSparse reports as damaged. The
// result is always -1, whatever StackWhack does.
int32_t failNoDimensions(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    StackWhack(ws, stack, freed, top);
    vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
    return -1;
}

// The status type is cast to the unsigned form that the translation to an error number takes.
int32_t statusError(SparseStatus st) { return sparseStatusToError(uint32_t(st)); }

// One element of a finalised matrix, 1-based.
SparseStatus putFinal(SparseMatrix* m, bool complex, double re, double im, int64_t row, int64_t col) {
    // The matrix, not the value, decides which call is made: im never reaches a real matrix.
    // Callers hold positions from 0 and add 1 before they come here.
    if (complex) return sparseAssignElementComplex(m, SPARSE_BASE_ONE, re, im, uint64_t(row), uint64_t(col));
    return sparseAssignElement(m, SPARSE_BASE_ONE, re, uint64_t(row), uint64_t(col));
}

// Selections of a two-dimensional sparse place; 0, an error number, or -1 for a damaged list.
int32_t selectSparse(const ValueCell* list, int64_t k, int64_t rows, int64_t cols, IxSelection& rs, IxSelection& cs,
                     bool& rowVector) {
    int32_t err;
    // A single index is accepted only for a vector. In a 1x5 place, x[3] fixes row 0 and selects
    // column 2; in a 5x1 place it fixes column 0 and selects row 2. A 1x1 place counts as a row
    // vector.
    if (k == 1) {
        rowVector = rows == 1;
        if (!rowVector && cols != 1) return ERR_INDEXING_MATRIX_AS_VECTOR;
        (rowVector ? rs : cs).one(0);
        err = ixSelect(ixBlock(list, 0), rowVector ? cols : rows, rowVector ? cs : rs);
    } else {
        rowVector = false;
        err = ixSelect(ixBlock(list, 0), rows, rs);
        if (!err) err = ixSelect(ixBlock(list, 1), cols, cs);
    }
    // Only the range error keeps its number. Any other failure becomes -1, which the callers turn
    // into failNoDimensions.
    if (err == ERR_INDEX_RANGE) return ERR_INDEX_RANGE;
    return err ? -1 : 0;
}

// Judged by the kind word of each index block, not by the positions: an index of another kind that
// happens to cover every element still takes the element-by-element path. Callers have already
// limited k to 1 or 2.
bool wholePlace(const ValueCell* list, int64_t k) {
    if (k == 1) return ixBlock(list, 0)[1] == IX_KIND_ALL;
    return ixBlock(list, 0)[1] == IX_KIND_ALL && ixBlock(list, 1)[1] == IX_KIND_ALL;
}

// The place takes a new finalised matrix.
void replaceMatrix(ValueCell* place, SparseMatrix* m) {
    // The old matrix goes first, while the cell still points to it. Rows, columns and flags of the
    // cell stay as they are, so m must match them, or the caller must adjust them.
    valFreeSparse(place);
    place->data = m;
}

} // namespace

int32_t vmSparsePlaceToComplex(ValueCell* place) {
    SparseMatrix* complex = nullptr;
    // The complex copy is complete before the real matrix is freed, so a failed conversion leaves
    // the place unchanged.
    if (int32_t err = sparseToComplex(static_cast<SparseMatrix*>(place->data), &complex)) return err;
    replaceMatrix(place, complex);
    // The flag must change together with the matrix, because the writers below choose between real
    // and complex library calls by it.
    place->flags |= VF_COMPLEX;
    return 0;
}

int32_t vmAssignIdxSparseDense(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    auto* m = static_cast<SparseMatrix*>(place->data);
    const bool complex = valIsComplex(place);
    const int64_t rows = place->rows, cols = place->cols;
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    if (k >= 3) return fail(ws, stack, freed, top, ERR_NOT_IMPLEMENTED);
    IxSelection rs, cs;
    bool rowVector = false;
    if (int32_t err = selectSparse(indexList, k, rows, cols, rs, cs, rowVector))
        return err < 0 ? failNoDimensions(ws, stack, freed, top) : fail(ws, stack, freed, top, err);
    if (valType(value) == VT_SCALAR) {
        // A scalar goes into exactly one element.
        if (k == 1 && rowVector) {
            // For a single index the fixed dimension already has one position, so only the other
            // one is tested.
            if (cs.count() != 1) return fail(ws, stack, freed, top, ERR_COLUMNS);
        } else if (k == 1) {
            if (rs.all || rs.count() != 1) return fail(ws, stack, freed, top, ERR_ROWS);
        } else {
            if (rs.count() != 1) return fail(ws, stack, freed, top, ERR_ROWS);
            if (cs.count() != 1) return fail(ws, stack, freed, top, ERR_COLUMNS);
        }
        if (SparseStatus st = putFinal(m, complex, value->value, 0.0, rs.at(0) + 1, cs.at(0) + 1))
            return fail(ws, stack, freed, top, statusError(st));
        return 0;
    }
    // An empty value counts as 0x0 whatever its cell says, so it fits only where both selections
    // are empty as well.
    const int64_t vr = valIsEmpty(value) ? 0 : value->rows, vc = valIsEmpty(value) ? 0 : value->cols;
    if (vr != rs.count()) return fail(ws, stack, freed, top, ERR_ROWS);
    if (vc != cs.count()) return fail(ws, stack, freed, top, ERR_COLUMNS);
    const uint64_t n = uint64_t(vr) * uint64_t(vc);
    // The size counts doubles, and a complex value needs two per element: a 2x3 complex value must
    // have at least 12. With n at 0 the block is not needed and may be null.
    if (n && (!value->data || n * (valIsComplex(value) ? 2 : 1) > value->size))
        return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const auto* re = static_cast<const double*>(value->data);
    // All real parts come first, then all imaginary parts.
    const double* im = valIsComplex(value) ? re + n : nullptr;
    // Replacing everything builds a new matrix beside the old one. The place keeps its old matrix
    // until the new one is finalised, so a failure only discards fresh.
    if (wholePlace(indexList, k)) {
        SparseMatrix* fresh = complex ? sparseNewComplex(uint64_t(rows), uint64_t(cols))
                                      : sparseNewReal(uint64_t(rows), uint64_t(cols));
        if (!fresh) return fail(ws, stack, freed, top, ERR_NOMEM);
        SparseStatus st = 0;
        for (int64_t i = 0; i < vr && !st; ++i)
            for (int64_t j = 0; j < vc && !st; ++j) {
                // The value is stored row by row: in a 2x3 value, row 1 and column 2 counted from
                // 0 give 1 * 3 + 2 = 5.
                const uint64_t e = uint64_t(i * vc + j);
                const double x = re[e], y = im ? im[e] : 0.0;
                if (x == 0.0 && y == 0.0) continue; // zeros are not stored
                // Positions start at 0 here, unlike those given to putFinal.
                st = complex ? sparseSetElementComplex(fresh, x, y, uint64_t(i), uint64_t(j))
                             : sparseSetElement(fresh, x, uint64_t(i), uint64_t(j));
            }
        if (!st) st = sparseFinalize(fresh);
        if (st) {
            sparseFree(fresh);
            return fail(ws, stack, freed, top, statusError(st));
        }
        replaceMatrix(place, fresh);
    } else {
        // e advances in step with the row-by-row walk. With rows {0, 2} and column {1} selected,
        // element 0 goes to (1, 2) and element 1 to (3, 2), counted from 1.
        uint64_t e = 0;
        for (int64_t i : rs)
            for (int64_t j : cs) {
                // Zeros are passed on too, unlike in the rebuild, since the position may hold an
                // older nonzero element.
                if (SparseStatus st = putFinal(m, complex, re[e], im ? im[e] : 0.0, i + 1, j + 1))
                    return fail(ws, stack, freed, top, statusError(st));
                ++e;
            }
    }
    valRelease(ws, value);
    return 0;
}

int32_t vmAssignIdxSparse(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top) {
    auto* m = static_cast<SparseMatrix*>(place->data);
    const bool complex = valIsComplex(place);
    const int64_t rows = place->rows, cols = place->cols;
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    if (k >= 3) return fail(ws, stack, freed, top, ERR_NOT_IMPLEMENTED);
    if (!value->data || valIsEmpty(value)) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH); // no matrix behind it
    auto* v = static_cast<SparseMatrix*>(value->data);
    IxSelection rs, cs;
    bool rowVector = false;
    if (int32_t err = selectSparse(indexList, k, rows, cols, rs, cs, rowVector))
        return err < 0 ? failNoDimensions(ws, stack, freed, top) : fail(ws, stack, freed, top, err);
    const int64_t vr = value->rows, vc = value->cols;
    if (vr != rs.count()) return fail(ws, stack, freed, top, ERR_ROWS);
    if (vc != cs.count()) return fail(ws, stack, freed, top, ERR_COLUMNS);
    const bool vComplex = valIsComplex(value);
    if (wholePlace(indexList, k)) {
        const uint64_t n = sparseGetProperty(v, SPARSE_PROP_NNZ);
        // One block holds values, row numbers and column numbers, all as doubles. With n = 5 a
        // real place uses 15, starting at 0, 5 and 10; a complex one uses 20, starting at 0, 10
        // and 15. The minimum of one element per part keeps the vector from being empty.
        std::vector<double> work(size_t((complex ? 4 : 3) * (n ? n : 1)), 0.0);
        double* vals = work.data();
        double* ri = vals + (complex ? 2 * n : n);
        double* ci = ri + n;
        SparseMatrix* fresh = complex ? sparseNewComplex(uint64_t(rows), uint64_t(cols))
                                      : sparseNewReal(uint64_t(rows), uint64_t(cols));
        if (!fresh) return fail(ws, stack, freed, top, ERR_NOMEM);
        SparseStatus st;
        // A real value going into a complex place fills only the first n entries of vals; the
        // zeros from the vector's initialisation serve as its imaginary parts.
        if (complex && vComplex) st = sparseGetTripletsComplex(v, SPARSE_BASE_ONE, n, vals, ri, ci);
        else st = sparseGetTriplets(v, SPARSE_BASE_ONE, vals, ri, ci);
        // Without nonzero elements there is nothing to set, and fresh is finalised as an all-zero
        // matrix.
        if (!st && n) {
            st = complex ? sparseSetTripletsComplex(fresh, n, vals, ri, ci, SPARSE_BASE_ONE)
                         : sparseSetTriplets(fresh, n, vals, ri, ci, SPARSE_BASE_ONE);
        }
        if (!st) st = sparseFinalize(fresh);
        if (st) {
            sparseFree(fresh);
            return fail(ws, stack, freed, top, statusError(st));
        }
        replaceMatrix(place, fresh);
    } else {
        const uint64_t n = uint64_t(vr) * uint64_t(vc);
        // The value is expanded in full because each selected position needs a number, zeros
        // included. The memory follows the shape, not the nonzero count: a real 1000x1000 value
        // takes 8 million bytes.
        std::vector<double> dense(size_t((vComplex ? 2 : 1) * (n ? n : 1)), 0.0);
        const SparseStatus st = vComplex ? sparseToDenseComplex(v, SPARSE_BASE_ONE, nullptr, uint64_t(vr), nullptr,
                                                                 uint64_t(vc), dense.data())
                                         : sparseToDense(v, SPARSE_BASE_ONE, nullptr, uint64_t(vr), nullptr,
                                                         uint64_t(vc), dense.data());
        if (st) return fail(ws, stack, freed, top, statusError(st));
        const double* im = vComplex ? dense.data() + n : nullptr;
        uint64_t e = 0;
        for (int64_t i : rs)
            for (int64_t j : cs) {
                if (SparseStatus s2 = putFinal(m, complex, dense[e], im ? im[e] : 0.0, i + 1, j + 1))
                    return fail(ws, stack, freed, top, statusError(s2));
                ++e;
            }
    }
    // Done last, since both branches read from v. Only a block the cell owns is freed, and the
    // pointer is cleared so that the cell no longer refers to it.
    if (valOwnsBlock(value)) {
        valFreeSparse(value);
        value->data = nullptr;
        value->flags |= VF_OWNERSHIP;
    }
    return 0;
}
