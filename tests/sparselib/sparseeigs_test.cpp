// Tests of the ARPACK driver: real and complex Ritz values with their vectors, a conjugate pair
// straddling nev, the argument statuses and a short iteration limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sparselib/sparseeigs.h"
#include "sparsetesthelp.h"

namespace {

struct EigResult {
    SparseStatus status;
    std::vector<double> values, vectors; // as the driver writes them
};

EigResult eigs(SparseMatrix* a, int64_t nev, int64_t ncv, const char* which, int64_t maxit = 3000) {
    const uint64_t n = a->rows;
    EigResult r{0, std::vector<double>(2 * size_t(nev), 0.0), std::vector<double>(2 * n * size_t(nev), 0.0)};
    r.status = sparseEigs(n, nev, ncv, 1e-14, maxit, which, a, r.values.data(), r.vectors.data());
    return r;
}

// diag(1 .. 10) with the 2 x 2 block [[0.5, -12], [12, 0.5]] at rows 10-11: eigenvalues 0.5 ± 12i.
SparsePtr withPair(uint64_t n) {
    std::vector<Entry> e;
    for (uint64_t i = 0; i < n - 2; ++i) e.push_back({i, i, double(i + 1)});
    e.push_back({n - 2, n - 2, 0.5});
    e.push_back({n - 2, n - 1, -12});
    e.push_back({n - 1, n - 2, 12});
    e.push_back({n - 1, n - 1, 0.5});
    return makeReal(n, n, e);
}

} // namespace

TEST(SparseEigs, DiagonalLargestMagnitude) {
    std::vector<Entry> e;
    const uint64_t n = 10;
    for (uint64_t i = 0; i < n; ++i) e.push_back({i, i, double(i + 1)});
    auto a = makeReal(n, n, e);
    EigResult r = eigs(a.get(), 2, 6, "LM");
    ASSERT_EQ(r.status, 0);
    std::vector<double> got = {r.values[0], r.values[1]};
    std::sort(got.begin(), got.end());
    EXPECT_NEAR(got[0], 9, 1e-10);
    EXPECT_NEAR(got[1], 10, 1e-10);
    EXPECT_EQ(r.values[2], 0.0);
    EXPECT_EQ(r.values[3], 0.0);
    for (int j = 0; j < 2; ++j) { // a unit vector, up to sign, at the value's own row
        const auto row = uint64_t(std::lround(r.values[j])) - 1;
        for (uint64_t i = 0; i < n; ++i) {
            EXPECT_NEAR(std::fabs(r.vectors[i * 2 + j]), i == row ? 1.0 : 0.0, 1e-8);
            EXPECT_EQ(r.vectors[n * 2 + i * 2 + j], 0.0);
        }
    }
}

TEST(SparseEigs, ComplexPairGivesConjugateColumns) {
    auto a = withPair(12);
    EigResult r = eigs(a.get(), 2, 8, "LM");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.values[0], 0.5, 1e-10);
    EXPECT_NEAR(r.values[1], 0.5, 1e-10);
    EXPECT_NEAR(std::fabs(r.values[2]), 12, 1e-10);
    EXPECT_NEAR(r.values[3], -r.values[2], 1e-10);
    const uint64_t n = 12, im = n * 2;
    double norm = 0;
    for (uint64_t i = 0; i < n; ++i) {
        EXPECT_EQ(r.vectors[i * 2], r.vectors[i * 2 + 1]);
        EXPECT_EQ(r.vectors[im + i * 2], -r.vectors[im + i * 2 + 1]);
        norm += std::fabs(r.vectors[i * 2]) + std::fabs(r.vectors[im + i * 2]);
    }
    EXPECT_GT(norm, 0.5);
}

TEST(SparseEigs, PairStraddlingNevGivesItsFirstVectorLast) {
    auto a = withPair(12);
    EigResult r = eigs(a.get(), 1, 8, "LM");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(std::fabs(r.values[1]), 12, 1e-10); // the first member of the pair
    double imag = 0;
    for (uint64_t i = 0; i < 12; ++i) imag += std::fabs(r.vectors[12 + i]);
    EXPECT_GT(imag, 0.1); // Z(j-1) + i Z(j) in the one column
}

TEST(SparseEigs, Statuses) {
    auto a = withPair(12);
    struct Case {
        const char* name;
        int64_t nev, ncv, maxit;
        const char* which;
        SparseStatus status;
    } const cases[] = {
        {"ncv above n", 2, 13, 300, "LM", SPARSE_EIG_NCV},
        {"ncv too close to nev", 2, 3, 300, "LM", SPARSE_EIG_NCV},
        {"bad which", 2, 8, 300, "XX", SPARSE_EIG_WHICH},
        {"nev zero", 0, 8, 300, "LM", SPARSE_EIG_NEV},
        {"no iterations: an error, not zeros", 2, 8, 0, "LM", SPARSE_ERR_SOLVER_ARGUMENT},
        {"beyond 32 bits", 2, int64_t(1) << 33, 300, "LM", SPARSE_ERR_CONFORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eigs(a.get(), c.nev, c.ncv, c.which, c.maxit).status, c.status);
    }
}

TEST(SparseEigs, ShortIterationLimit) {
    const uint64_t n = 200;
    std::vector<Entry> e;
    for (uint64_t i = 0; i < n; ++i) {
        e.push_back({i, i, 2.0});
        if (i + 1 < n) {
            e.push_back({i, i + 1, -1});
            e.push_back({i + 1, i, -1});
        }
    }
    auto a = makeReal(n, n, e);
    EigResult r = eigs(a.get(), 4, 9, "SM", 1);
    // Either some values converged (the others stay 0) or none did.
    if (r.status == 0) {
        for (size_t j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(r.values[j]));
    } else {
        EXPECT_EQ(r.status, SPARSE_EIG_NONE);
    }
}
