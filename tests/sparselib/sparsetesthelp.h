// Small builders and readers shared by the sparse library tests.
// Not a test of its own.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

// Lets a SparsePtr free its record when a test leaves early. unique_ptr does not call it for a
// null pointer.
struct SparseDeleter {
    void operator()(SparseMatrix* m) const { sparseFree(m); }
};
using SparsePtr = std::unique_ptr<SparseMatrix, SparseDeleter>;

struct Entry {
    uint64_t r, c;
    double v;
};
struct CEntry {
    uint64_t r, c;
    double re, im;
};

// A finalised real matrix of the given class (a property code, 0 for none) holding the entries.
inline SparsePtr makeReal(uint64_t rows, uint64_t cols, std::vector<Entry> entries, int32_t classProp = 0) {
    SparsePtr m(sparseNewReal(rows, cols));
    // The class has to come before the first element, since properties are accepted only while the
    // state is NEW and storing an element ends that state.
    if (classProp) sparseSetProperty(m.get(), classProp);
    for (auto& e : entries) sparseSetElement(m.get(), e.v, e.r, e.c);
    // With no entries nothing has started assembly, so the state is moved on by hand.
    if (sparseGetState(m.get()) == SPARSE_STATE_NEW) sparseSetState(m.get(), SPARSE_STATE_ASSEMBLING);
    sparseFinalize(m.get());
    return m;
}

inline SparsePtr makeComplex(uint64_t rows, uint64_t cols, std::vector<CEntry> entries, int32_t classProp = 0) {
    SparsePtr m(sparseNewComplex(rows, cols));
    if (classProp) sparseSetProperty(m.get(), classProp);
    for (auto& e : entries) sparseSetElementComplex(m.get(), e.re, e.im, e.r, e.c);
    sparseFinalize(m.get());
    return m;
}

// Returns the dense image row by row; a complex matrix gives the real block followed by the
// imaginary one. The pointer is not const because reading may compact a deferred matrix.
inline std::vector<double> denseOf(SparseMatrix* m) {
    // The -99 fill makes a cell that the conversion failed to write stand out.
    std::vector<double> out(m->rows * m->cols * (sparseIsComplex(m) ? 2 : 1), -99.0);
    SparseStatus st = sparseIsComplex(m) ? sparseToDenseComplex(m, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, out.data())
                                         : sparseToDense(m, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, out.data());
    // An error becomes a single element that carries the code: status 2 gives {-2000}.
    if (st) out.assign(1, double(st) * -1000);
    return out;
}

using Triplet = std::tuple<double, double, double>;
inline std::vector<Triplet> tripletsOf(const SparseMatrix* m, int32_t base = SPARSE_BASE_ONE) {
    uint64_t n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // The extra slot keeps data() usable when the matrix has no entries.
    std::vector<double> v(n + 1), r(n + 1), c(n + 1);
    sparseGetTriplets(m, base, v.data(), r.data(), c.data());
    std::vector<Triplet> out;
    for (uint64_t k = 0; k < n; ++k) out.emplace_back(v[k], r[k], c[k]);
    return out;
}
