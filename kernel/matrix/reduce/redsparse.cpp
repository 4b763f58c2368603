// maxc and minc of sparse matrices: per column extremes that count unstored elements as zeros,
// read through the sparse library's triplet and dense exports only. Not the dense reductions.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "values/valuecell.h"
#include "core/valsparse.h"
#include "matrix/reduce/redhandlers.h"
#include "numeric/dense/colreduce.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Finds the largest or smallest element of each column of a sparse matrix without expanding it,
// except when it has one row. The stored elements are exported as triplets and scanned once,
// keeping a best value and a stored count per column. A count below the number of rows shows that
// the column also holds zeros, which then compete with the best value. Complex elements are ranked
// by modulus. The cell is replaced by the dense column only after everything has succeeded, so a
// failure leaves it as it was.
constexpr double INF = std::numeric_limits<double>::infinity();

// Makes the sparse cell the dense c x 1 column out (2c doubles when complex).
void takeColumn(ValueCell* c, double* out, uint64_t cols, bool cplx) {
    // The sparse matrix is freed only when the cell owns it, and before valSetMatrix overwrites
    // the pointer to it.
    if (valOwnsBlock(c)) valFreeSparse(c);
    valSetMatrix(c, out, int64_t(cols), 1);
    if (cplx) {
        c->flags |= VF_COMPLEX;
        c->size = 2 * cols;
    }
}

int32_t sparseColumnExtreme(ValueCell* c, bool max) {
    if (valIsEmpty(c) || !c->data) return ERR_NOT_INITIALIZED;
    auto* m = static_cast<SparseMatrix*>(c->data);
    const bool cplx = valIsComplex(c);
    const uint64_t rows = sparseGetProperty(m, SPARSE_PROP_ROWS);
    const uint64_t cols = sparseGetProperty(m, SPARSE_PROP_COLS);
    auto* out = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * (cols ? cols : 1)) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    // With one row each column has a single element, which is its own extreme, so the dense export
    // already is the answer.
    if (rows == 1) { // the row itself, turned into a column
        SparseStatus s = cplx ? sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, out)
                              : sparseToDense(m, SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, out);
        if (s != SPARSE_OK) {
            std::free(out);
            return sparseStatusToError(uint32_t(s));
        }
        takeColumn(c, out, cols, cplx);
        return 0;
    }
    const uint64_t n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // At least one element is allocated, so a matrix with nothing stored does not ask malloc for
    // zero bytes.
    const uint64_t nv = n ? n : 1;
    auto* scratch = static_cast<double*>(std::malloc(size_t((cplx ? 4 : 3) * nv) * sizeof(double)));
    auto* counts = static_cast<uint64_t*>(std::calloc(size_t(cols ? cols : 1), sizeof(uint64_t)));
    if (!scratch || !counts) {
        std::free(scratch);
        std::free(counts);
        std::free(out);
        return ERR_NOMEM;
    }
    double* vals = scratch;
    // One scratch block holds the values, then the row indices, then the column indices. Complex
    // values take two stretches of nv, which moves the indices along.
    double* ri = scratch + (cplx ? 2 : 1) * nv;
    double* ci = ri + nv;
    SparseStatus s = cplx ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, n, vals, ri, ci)
                          : sparseGetTriplets(m, SPARSE_BASE_ONE, vals, ri, ci);
    if (s != SPARSE_OK) {
        std::free(scratch);
        std::free(counts);
        std::free(out);
        return sparseStatusToError(uint32_t(s));
    }
    if (!cplx) {
        for (uint64_t j = 0; j < cols; ++j) out[j] = max ? -INF : INF;
        for (uint64_t k = 0; k < n; ++k) {
            // The export is one-based, so column 1 becomes index 0. An index of 0 would wrap to a
            // huge unsigned number and be dropped by the range test below.
            const uint64_t j = uint64_t(ci[k]) - 1;
            if (j >= cols) continue;
            // Missing elements are counted too: they are stored, so they must not be taken for
            // implicit zeros.
            ++counts[j];
            const double v = vals[k];
            if (!colIsMissing(v) && (max ? v > out[j] : v < out[j])) out[j] = v;
        }
        // Brings in the zeros that are not stored. With 3 rows and stored values -5 and -2, the
        // best is -2 but the count is 2, so the maximum becomes 0. With 3 stored values the column
        // has no implicit zero and keeps its best.
        for (uint64_t j = 0; j < cols; ++j) {
            if (counts[j] == 0)
                out[j] = 0.0;
            else if (counts[j] < rows && (max ? out[j] < 0.0 : out[j] > 0.0))
                out[j] = 0.0; // an unstored zero beats the stored elements
        }
    } else {
        const double* vi = vals + n;
        double* oIm = out + cols;
        auto* mods = static_cast<double*>(std::malloc(size_t(cols ? cols : 1) * sizeof(double)));
        if (!mods) {
            std::free(scratch);
            std::free(counts);
            std::free(out);
            return ERR_NOMEM;
        }
        // The maximum starts from modulus 0, so empty columns and implicit zeros are already
        // accounted for. The minimum starts from infinity and needs the extra pass after the scan.
        for (uint64_t j = 0; j < cols; ++j) {
            out[j] = max ? 0.0 : INF;
            oIm[j] = max ? 0.0 : INF;
            mods[j] = max ? 0.0 : INF;
        }
        for (uint64_t k = 0; k < n; ++k) {
            const uint64_t j = uint64_t(ci[k]) - 1;
            if (j >= cols) continue;
            ++counts[j];
            if (colIsMissing(vals[k])) continue;
            const double mod = std::sqrt(vals[k] * vals[k] + vi[k] * vi[k]);
            // The comparison is strict, so the first of several elements with equal modulus is
            // kept. A NaN modulus fails both tests and is passed over.
            if (max ? mod > mods[j] : mod < mods[j]) {
                mods[j] = mod;
                out[j] = vals[k];
                oIm[j] = vi[k];
            }
        }
        if (!max)
            for (uint64_t j = 0; j < cols; ++j)
                if (counts[j] == 0 || (counts[j] < rows && mods[j] > 0.0)) out[j] = oIm[j] = 0.0;
        std::free(mods);
    }
    std::free(scratch);
    std::free(counts);
    takeColumn(c, out, cols, cplx);
    return 0;
}

} // namespace

int32_t sparseColumnMax(ValueCell* c) { return sparseColumnExtreme(c, true); }
int32_t sparseColumnMin(ValueCell* c) { return sparseColumnExtreme(c, false); }
