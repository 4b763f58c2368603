/*
 * Checks the builder of filled matrices from two dimension arguments on a small stack. A test
 * describes each argument as a Dim, place() turns it into a cell, and run() makes the call, whose
 * result replaces the first argument in cell T. Matrix, array and string arguments own heap
 * blocks, so each case also checks that the call releases its inputs, on success as on failure.
 * The result block belongs to the test, which frees it between cases or in TearDown.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "values/freedblocks.h"
#include "core/matcreate.h"
#include "values/valuecell.h"
#include "state/workspace.h"

// Oversized requests must fail as null (error 30), not abort under ASan.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// A dimension argument as the stack would hold it.
struct Dim {
    enum Kind { Scalar, Matrix, Array, String } kind;
    std::vector<double> words; // matrix elements, or array orders then elements
    int64_t rows = 1, cols = 1;
    bool empty = false;
};

Dim scalar(double x) { return {Dim::Scalar, {x}}; }
Dim matrix(int64_t r, int64_t c, double x) { return {Dim::Matrix, std::vector<double>(size_t(r * c), x), r, c}; }
// The words are the orders followed by one element, and rows holds the number of orders: {1, 1, 1}
// with 3 gives the words 1 1 1 3 and rows 3.
Dim array(std::vector<double> orders, double x, bool empty = false) {
    Dim d{Dim::Array, orders, int64_t(orders.size()), 0, empty};
    d.words.push_back(x);
    return d;
}

// Overwrites the cell without freeing what it held, so a block still owned there must be released
// first.
void place(ValueCell& c, const Dim& d) {
    c = ValueCell{};
    switch (d.kind) {
    case Dim::Scalar:
        // A scalar lives in the cell itself and owns no block.
        c.flags = VF_SCALAR_STATIC;
        c.value = d.words[0];
        c.size = 1;
        return;
    case Dim::String: {
        c.flags = VT_STRING;
        c.rows = 1;
        c.cols = 2;
        c.size = 1;
        // The zeroed block supplies the terminator after '2', the second of the two columns.
        c.data = std::calloc(1, 8);
        static_cast<char*>(c.data)[0] = '2';
        return;
    }
    case Dim::Matrix:
    case Dim::Array:
        c.flags = (d.kind == Dim::Matrix ? VT_MAT : VT_ARRAY) | (d.empty ? VF_EMPTY : 0);
        c.rows = d.rows;
        c.cols = d.cols;
        c.size = d.words.size();
        c.data = std::malloc(d.words.size() * 8); // owned temporaries: the call must release them
        std::memcpy(c.data, d.words.data(), d.words.size() * 8);
        return;
    }
}

class MatCreate : public ::testing::Test {
protected:
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    FreedBlockSet* freed = nullptr;
    ValueCell stack[4]{};
    static constexpr int32_t T = 1;

    void SetUp() override { ASSERT_EQ(freedBlockSetCreate(&freed), 0); }
    void TearDown() override {
        // Only the result cell needs freeing here; the second argument's block is left to the call
        // under test.
        if (valOwnsBlock(&stack[T])) std::free(stack[T].data);
        freedBlockSetDestroy(&freed);
    }
    int32_t run(const Dim& r, const Dim& c, double fill) {
        place(stack[T], r);
        place(stack[T + 1], c);
        // The fill travels as a bit pattern, so the payload of a NaN can't change on the way.
        return matCreateFilled(ws.get(), stack, &freed, &stack[T], &stack[T + 1], T, std::bit_cast<uint64_t>(fill));
    }
};

} // namespace

TEST_F(MatCreate, ZerosTwoByThreeIsOwnedMatrixOfPlusZero) {
    ASSERT_EQ(run(scalar(2), scalar(3), 0.0), T);
    const ValueCell& m = stack[T];
    EXPECT_EQ(m.flags, uint32_t(VT_MAT));
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.cols, 3);
    EXPECT_EQ(m.size, 6u);
    // Compared as integers, because -0.0 == 0.0 would hide a wrong sign bit.
    for (int i = 0; i < 6; i++) EXPECT_EQ(static_cast<uint64_t*>(m.data)[i], 0u);
}

TEST_F(MatCreate, FillValuesAndShapes) {
    struct Case {
        const char* name;
        Dim r, c;
        double fill;
        int64_t rows, cols;
        uint64_t bits;
    } cases[] = {
        {"matinit with -0 gives +0", scalar(2), scalar(2), -0.0, 2, 2, 0},
        {"ones", scalar(3), scalar(1), 1.0, 3, 1, std::bit_cast<uint64_t>(1.0)},
        {"rows truncated", scalar(2.9), scalar(1), 0.0, 2, 1, 0},
        {"1x1 matrix and 1x1x1 array as dimensions", matrix(1, 1, 2), array({1, 1, 1}, 3), 5.0, 2, 3,
         std::bit_cast<uint64_t>(5.0)},
        {"missing value fill keeps its bits", scalar(1), scalar(2), std::bit_cast<double>(0x7fffffff00000000ull), 1, 2,
         0x7fffffff00000000ull},
    };
    for (auto& c : cases) {
        ASSERT_EQ(run(c.r, c.c, c.fill), T) << c.name;
        const ValueCell& m = stack[T];
        EXPECT_EQ(m.flags, uint32_t(VT_MAT)) << c.name;
        EXPECT_EQ(m.rows, c.rows) << c.name;
        EXPECT_EQ(m.cols, c.cols) << c.name;
        for (int64_t i = 0; i < c.rows * c.cols; i++) EXPECT_EQ(static_cast<uint64_t*>(m.data)[i], c.bits) << c.name;
        // The cell is cleared after the free; otherwise TearDown would free the same block again.
        std::free(stack[T].data);
        stack[T] = ValueCell{};
    }
}

TEST_F(MatCreate, OneByOneIsStaticScalar) {
    // The column count 1.5 is cut to 1, so the result has one element and is stored in the cell
    // without a block.
    ASSERT_EQ(run(scalar(1), matrix(1, 1, 1.5), 1.0), T);
    EXPECT_EQ(stack[T].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[T].value, 1.0);
}

TEST_F(MatCreate, BadDimensionsFail) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Dim r, c;
        int32_t err;
    } cases[] = {
        {"zero rows", scalar(0), scalar(3), 176},
        {"negative columns", scalar(2), scalar(-1), 176},
        {"fraction below one", scalar(0.9), scalar(3), 176},
        {"NaN rows", scalar(nan), scalar(3), 176},
        {"infinite columns", scalar(2), scalar(INFINITY), 176},
        {"beyond 64 bits", scalar(1e300), scalar(2), 176},
        {"1x2 matrix as dimension", matrix(1, 2, 2), scalar(3), 41},
        {"2x1 matrix as columns", scalar(3), matrix(2, 1, 2), 41},
        {"array with an order of 2", array({1, 2}, 3), scalar(3), 41},
        {"array with a NaN order", scalar(3), array({nan, 1}, 3), 41},
        {"empty array", scalar(3), array({1, 1}, 3, true), 436},
        {"string", Dim{Dim::String, {0}}, scalar(3), 165},
        {"2^27 x 2^27 exceeds 2^53", scalar(134217728), scalar(134217728), 37},
        {"2^53 elements pass the size check, then memory runs out", scalar(67108864), scalar(134217728), 30},
        {"2^53 + 1 elements (321 x 28059810762433)", scalar(321), scalar(28059810762433.0), 37},
    };
    for (auto& c : cases) {
        // Failures come back as the negated error number, which keeps them apart from the stack
        // index returned on success.
        EXPECT_EQ(run(c.r, c.c, 0.0), -c.err) << c.name;
        // The error exit leaves no owned block behind (ASan reports a leak otherwise).
        EXPECT_FALSE(valOwnsBlock(&stack[T]) && stack[T].data) << c.name;
        EXPECT_FALSE(valOwnsBlock(&stack[T + 1]) && stack[T + 1].data) << c.name;
    }
}
