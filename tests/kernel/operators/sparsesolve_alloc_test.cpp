// The least-squares path of sparse / under failing allocations: every failure is reported and leaves
// no block behind. Its own process: the allocator is replaced here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "values/valuecell.h"
#include "operators/sparsesolve.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsematrix.h"

#include "failingalloc.h"

namespace {

ValueCell denseCell(int64_t rows, int64_t cols, const std::vector<double>& v) {
    ValueCell c{};
    c.flags = VT_MAT;
    c.data = std::malloc(v.size() * sizeof(double));
    std::copy(v.begin(), v.end(), static_cast<double*>(c.data));
    c.rows = rows;
    c.cols = cols;
    c.size = v.size();
    return c;
}

ValueCell sparseTall() { // 5 x 2: fits y = 1 + 2x at x = 0..4
    SparseMatrix* m = sparseNewReal(5, 2);
    for (uint64_t i = 0; i < 5; ++i) {
        sparseSetElement(m, 1, i, 0);
        if (i) sparseSetElement(m, double(i), i, 1);
    }
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT;
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = 5;
    c.cols = 2;
    return c;
}

TEST(SparseSolveAlloc, LeastSquaresFailsCleanly) {
#if !ORVEX_MALLOC_HOOK
    GTEST_SKIP() << "malloc cannot be replaced under the address sanitizer";
#else
    bool solved = false;
    for (long n = 1; n < 200 && !solved; ++n) {
        ValueCell b = denseCell(5, 2, {1, 3, 3, 2, 5, 1, 7, 0, 9, -1});
        ValueCell A = sparseTall();
        calls = live = 0;
        failAt = n;
        counting = true;
        const int32_t err = sparseLsqSolve(&b, &A, 1e-12);
        counting = false;
        if (err == 0) {
            solved = true;
            EXPECT_NEAR(static_cast<double*>(b.data)[0], 1.0, 1e-10);
        } else {
            // A failed vector growth inside the library is its status 1 (567), other failures 30.
            EXPECT_TRUE(err == 30 || err == 567) << "allocation " << n << ": " << err;
            EXPECT_EQ(live, 0) << "allocation " << n;
            sparseFree(static_cast<SparseMatrix*>(A.data));
        }
        std::free(b.data);
    }
    EXPECT_TRUE(solved);
#endif
}

} // namespace
