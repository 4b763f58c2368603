// The element-wise operators and comparisons with sparse operands under failing allocations: every
// failure is out of memory and leaves no block behind, whichever allocation fails (the result, a complex
// copy of an operand, a classed operand's row copy, the dense temporary, the growth of the result).
// Its own process: the allocator is replaced here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "operators/ewkernels.h"
#include "operators/sparseelementwise.h"
#include "relational/relsparse.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsematrix.h"

#include "failingalloc.h"

namespace {

// Repeats an operator on the same operand pair while the first allocation fails, then the second,
// and so on, until a run gets through. The case table holds functions that build the operands and
// not ready cells, because a successful run consumes them and a failed one hands them back, so an
// attempt needs fresh ones. The counters calls, live, failAt and counting are shared with the
// replaced allocator and must be set after the operands are built and before the operator is
// called.
struct Entry {
    uint64_t r, c;
    double re, im;
};

ValueCell sparseCell(uint64_t rows, uint64_t cols, const std::vector<Entry>& entries, bool complex,
                     int32_t classProp = 0) {
    SparseMatrix* m = complex ? sparseNewComplex(rows, cols) : sparseNewReal(rows, cols);
    // The storage class goes on while the matrix is still empty, before the first element is set.
    if (classProp) sparseSetProperty(m, classProp);
    for (const Entry& e : entries) {
        if (complex) sparseSetElementComplex(m, e.re, e.im, e.r, e.c);
        else sparseSetElement(m, e.re, e.r, e.c);
    }
    // With no entries, as in the right operand of the .speq case, no element call has run, so the
    // matrix can still be in the NEW state and is moved on by hand before it is finalized.
    if (sparseGetState(m) == SPARSE_STATE_NEW) sparseSetState(m, SPARSE_STATE_ASSEMBLING);
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = int64_t(rows);
    c.cols = int64_t(cols);
    return c;
}

ValueCell denseCell(uint64_t rows, uint64_t cols, const std::vector<double>& v, bool complex = false) {
    ValueCell c{};
    c.flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    // The cell owns this block until release() frees it. The size counts doubles and not elements,
    // so a complex matrix would pass rows * cols real parts followed by as many imaginary ones.
    c.data = std::malloc(v.size() * sizeof(double));
    std::copy(v.begin(), v.end(), static_cast<double*>(c.data));
    c.rows = int64_t(rows);
    c.cols = int64_t(cols);
    c.size = v.size();
    return c;
}

void release(ValueCell& c) {
    if (valType(&c) == VT_SPARSEMAT) sparseFree(static_cast<SparseMatrix*>(c.data));
    else if (valType(&c) == VT_MAT) std::free(c.data);
    // Clearing the cell drops the pointer to the freed block.
    c = ValueCell{};
}

// A 4 x 4 band, large enough that the result's vectors grow more than once.
std::vector<Entry> band(double im) {
    std::vector<Entry> v;
    // Columns run from i to i + 2 and stop at 3, which gives 3 + 3 + 2 + 1 = 9 entries, all on or
    // above the diagonal. That lets the same list serve as the stored half of the symmetric and
    // Hermitian operands.
    for (uint64_t i = 0; i < 4; ++i)
        for (uint64_t j = i; j < 4 && j < i + 3; ++j) v.push_back({i, j, double(i + j + 1), im});
    return v;
}

TEST(SparseElementwiseAlloc, EveryFailureIsOutOfMemoryAndFreesWhatItBuilt) {
#if !ORVEX_MALLOC_HOOK
    GTEST_SKIP() << "malloc cannot be replaced under the address sanitizer";
#else
    using Make = std::function<std::pair<ValueCell, ValueCell>()>;
    using Run = std::function<int32_t(ValueCell*, ValueCell*)>;
    // The operator code is captured by value because the returned function outlives this call.
    auto op = [](int32_t o) { return [o](ValueCell* l, ValueCell* r) { return sparseSparseOp(nullptr, o, l, r); }; };
    auto mixedOp = [](int32_t o) { return [o](ValueCell* l, ValueCell* r) { return sparseDenseOp(nullptr, o, l, r); }; };
    auto cmp = [](RelRelation rel, RelSparseResult kind, RelSparseArrangement arr) {
        return [=](ValueCell* l, ValueCell* r) { return relSparseCompare(rel, kind, arr, l, r); };
    };
    // The 0 of withZero divides column 0, where the band stores nothing in rows 1 to 3. Those
    // places become 0/0, so working on the stored elements alone would miss them.
    const std::vector<double> dense16(16, 2.0), withZero = {0, 1, 2, 3};
    struct Case {
        const char* name;
        Make make;
        Run run;
    } cases[] = {
        {"sparse + sparse, the result grows", [&] { return std::pair{sparseCell(4, 4, band(0), false),
                                                                      sparseCell(4, 4, band(0), false)}; },
         op(EW_PLUS)},
        {"symmetric + upper: the row copies", [&] {
             return std::pair{sparseCell(4, 4, band(0), false, SPARSE_PROP_SYMMETRIC),
                              sparseCell(4, 4, band(0), false)};
         },
         op(EW_MINUS)},
        {"real .* complex: a complex copy", [&] { return std::pair{sparseCell(4, 4, band(0), false),
                                                                   sparseCell(4, 4, band(1), true)}; },
         op(EW_DOTMULT)},
        {"sparse ./ a row holding 0: the dense temporary", [&] {
             return std::pair{sparseCell(4, 4, band(0), false), denseCell(1, 4, withZero)};
         },
         mixedOp(EW_DOTDIV)},
        {"sparse - dense: the dense result", [&] { return std::pair{sparseCell(4, 4, band(0), false),
                                                                    denseCell(4, 4, dense16)}; },
         mixedOp(EW_MINUS)},
        {".speq: through the dense temporary", [&] { return std::pair{sparseCell(4, 4, band(0), false),
                                                                      sparseCell(4, 4, {}, false)}; },
         cmp(REL_EQ, REL_SPARSE_TO_SPARSE, REL_SPARSE_SPARSE)},
        {"complex .spge a real dense: two temporaries", [&] {
             return std::pair{sparseCell(4, 4, band(1), true), denseCell(4, 4, dense16)};
         },
         cmp(REL_GE, REL_SPARSE_TO_SPARSE, REL_SPARSE_DENSE)},
        {"Hermitian == general (All): the row copies", [&] {
             return std::pair{sparseCell(4, 4, band(1), true, SPARSE_PROP_HERMITIAN),
                              sparseCell(4, 4, band(2), true)};
         },
         cmp(REL_EQ, REL_SPARSE_TO_SCALAR, REL_SPARSE_SPARSE)},
        {"complex maxv of two sparse", [&] { return std::pair{sparseCell(4, 4, band(1), true),
                                                              sparseCell(4, 4, band(-1), true)}; },
         [](ValueCell* l, ValueCell* r) { return relSparseMaxMin(true, REL_SPARSE_SPARSE, l, r); }},
    };
    for (const Case& c : cases) {
        bool done = false;
        // The limit of 400 stops a case that never succeeds; done then stays false and the check
        // after the loop fails.
        for (long n = 1; n < 400 && !done; ++n) {
            auto [l, r] = c.make();
            // The reset comes after make(), so the allocations of the operands don't shift which
            // one fails.
            calls = live = 0;
            failAt = n;
            counting = true;
            const int32_t err = c.run(&l, &r);
            // Counting ends before the checks and releases, since gtest and the vectors allocate
            // too.
            counting = false;
            if (err == 0) {
                done = true;
                // Success at n = 1 would mean that the operator never reached a first allocation,
                // so the case would have tested nothing.
                EXPECT_GT(n, 1) << c.name << ": no allocation was tried";
                release(l); // the result; the right operand was consumed
                continue;
            }
            EXPECT_EQ(err, ERR_NOMEM) << c.name << ", allocation " << n;
            // The count must be back at the 0 it was set to before the run, so the operator has
            // freed its partial result and temporaries itself.
            EXPECT_EQ(live, 0) << c.name << ", allocation " << n;
            // After a failure both operands still belong to the caller, unlike after a success,
            // where the left cell holds the result.
            release(l);
            release(r);
        }
        EXPECT_TRUE(done) << c.name;
    }
#endif
}

} // namespace
