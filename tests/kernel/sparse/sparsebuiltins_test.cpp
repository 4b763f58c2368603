// The sparse construction and conversion built-ins, called on hand-made value stacks.
// Every call either leaves its result in the first argument's cell or releases the stack (checked by ASan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "state/callframe.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"

namespace {

// Used both for the vector's length and for the limit the handlers see, so a push they allow stays
// inside the vector.
constexpr int32_t kCells = 32;

// Arguments are pushed from cell 1 upwards, cell 0 staying unused, and a handler leaves its first
// result in cell 1. Since run keeps the returned top, a result can serve directly as the first
// argument of the next call.
class SparseBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        ws_.reset(new Workspace{});
        ws_->stackSize = kCells;
        stack_.assign(kCells, ValueCell{});
        ASSERT_EQ(freedBlockSetCreate(&set_), 0);
    }
    void TearDown() override {
        // The cells go before the set, because the release still works with the set.
        StackWhack(ws_.get(), stack_.data(), &set_, top_);
        freedBlockSetDestroy(&set_);
    }

    void scalar(double x) { valSetScalar(&stack_[++top_], x); }
    // The cell takes over a malloc block filled row by row. A complex matrix lists all real parts
    // and then all imaginary ones, so v holds 2 * rows * cols numbers and size doubles: 1x2 with
    // {0, 1, 3, 0} is 0+3i, 1+0i with size 4.
    void matrix(int64_t rows, int64_t cols, std::vector<double> v, bool complex = false) {
        auto* p = static_cast<double*>(malloc(v.size() * sizeof(double)));
        std::copy(v.begin(), v.end(), p);
        valSetMatrix(&stack_[++top_], p, rows, cols);
        if (complex) {
            stack_[top_].flags |= VF_COMPLEX;
            stack_[top_].size *= 2;
        }
    }
    // Runs a handler over the cells pushed so far; keeps the new top for the release at teardown.
    int32_t run(SparseBuiltin h) {
        int32_t r = h(ws_.get(), &exec_, stack_.data(), &set_, &frame_, top_);
        // After an error the handler has released its arguments, so the stack counts as empty and
        // the next push starts at cell 1 again.
        top_ = r >= 0 ? r : 0;
        return r;
    }
    // The matrix still belongs to cell 1. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    SparseMatrix* sparseResult() {
        EXPECT_EQ(valType(&stack_[1]), uint32_t(VT_SPARSEMAT));
        return static_cast<SparseMatrix*>(stack_[1].data);
    }
    // A copy, so it outlives the release of the cell. size counts doubles, hence a complex result
    // yields its real parts followed by its imaginary parts.
    std::vector<double> denseResult() {
        const ValueCell& c = stack_[1];
        EXPECT_EQ(valType(&c), uint32_t(VT_MAT));
        auto* d = static_cast<double*>(c.data);
        return std::vector<double>(d, d + c.size);
    }
    uint64_t nnz() { return sparseGetProperty(sparseResult(), SPARSE_PROP_NNZ); }
    // Dense image of the sparse result through sptodense.
    std::vector<double> toDense() {
        // The dense matrix replaces the sparse one in cell 1, so anything asked of the sparse
        // result, such as nnz, must be read first.
        EXPECT_EQ(run(intr_sptodense), 1);
        return denseResult();
    }

    std::unique_ptr<Workspace> ws_;
    ExecState exec_{};
    CallFrame frame_{};
    std::vector<ValueCell> stack_;
    FreedBlockSet* set_ = nullptr;
    int32_t top_ = 0;
};

} // namespace

TEST_F(SparseBuiltins, SpeyeAndSpnumnze) {
    scalar(3);
    ASSERT_EQ(run(intr_speye), 1);
    EXPECT_EQ(stack_[1].rows, 3);
    // size is a fixed word count for a sparse value, not its number of elements; the order shows
    // in rows and cols.
    EXPECT_EQ(stack_[1].size, SPARSE_MATRIX_WORDS);
    ASSERT_EQ(run(intr_spnumnze), 1);
    EXPECT_EQ(valType(&stack_[1]), uint32_t(VT_SCALAR));
    EXPECT_EQ(stack_[1].value, 3.0);
}

TEST_F(SparseBuiltins, OrdersThatAreNotPositive) {
    // -0.5 is in the list because cutting off its fraction would give 0, and NaN because it fails
    // every ordered comparison.
    for (double bad : {0.0, -1.0, -0.5, double(NAN)}) {
        scalar(bad);
        EXPECT_EQ(run(intr_speye), -104) << bad;
    }
    // spzeros refuses two zero orders and a negative one, but accepts a single zero order, as
    // SpzerosOfOneZeroOrder shows.
    scalar(0), scalar(0);
    EXPECT_EQ(run(intr_spzeros), -104);
    scalar(-2), scalar(5);
    EXPECT_EQ(run(intr_spzeros), -104);
    // spones refuses a zero order even beside a positive one.
    scalar(0), scalar(3), matrix(1, 1, {1}), matrix(1, 1, {1});
    EXPECT_EQ(run(intr_spones), -104);
}

TEST_F(SparseBuiltins, SponesSumsRepeatedPositions) {
    // Both index pairs name row 1, column 2, so the two ones add up to 2 in the second element of
    // the dense image.
    scalar(2), scalar(2), matrix(2, 1, {1, 1}), matrix(2, 1, {2, 2});
    ASSERT_EQ(run(intr_spones), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{0, 2, 0, 0}));
}

TEST_F(SparseBuiltins, SpzerosOfOneZeroOrder) {
    scalar(0), matrix(1, 1, {5});
    ASSERT_EQ(run(intr_spzeros), 1);
    EXPECT_EQ(stack_[1].rows, 0);
    EXPECT_EQ(stack_[1].cols, 5);
    EXPECT_EQ(nnz(), 0u);
    ASSERT_EQ(run(intr_sptodense), 1); // no elements: the empty matrix
    EXPECT_TRUE(valIsEmpty(&stack_[1]));
}

TEST_F(SparseBuiltins, DensetospThresholds) {
    // The comparison is by magnitude: 0 and 0.5 are dropped, while -2 stays because 2 exceeds the
    // tolerance.
    matrix(2, 2, {0, 0.5, -2, double(NAN)}), scalar(0.5);
    ASSERT_EQ(run(intr_densetosp), 1);
    EXPECT_EQ(nnz(), 2u); // 0.5 equals tol; a NaN is no zero and stays
    const std::vector<double> dense = toDense();
    // Stops the test before the indexing below could read past a shorter result.
    ASSERT_EQ(dense.size(), 4u);
    EXPECT_EQ(dense[2], -2);
    EXPECT_TRUE(std::isnan(dense[3]));
    // Releases the result in cell 1 and sets the top back. Without this the next push would land
    // on top of the old result or overwrite it unreleased.
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);

    matrix(1, 2, {0, 1, 3, 0}, true), scalar(0);
    ASSERT_EQ(run(intr_densetosp), 1);
    EXPECT_TRUE(valIsComplex(&stack_[1]));
    EXPECT_EQ(nnz(), 2u); // re 0 with im 3 is stored
    EXPECT_EQ(toDense(), (std::vector<double>{0, 1, 3, 0}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);

    // A scalar counts as a 1x1 matrix, and a negative tolerance still keeps the element.
    scalar(4), scalar(-1);
    ASSERT_EQ(run(intr_densetosp), 1);
    EXPECT_EQ(stack_[1].rows, 1);
    EXPECT_EQ(nnz(), 1u);
}

TEST_F(SparseBuiltins, DensetospOfTheEmptyMatrixIsAnOrdinarySparseValue) {
    ASSERT_EQ(valSetEmptyMatrix(&stack_[++top_]), 0);
    scalar(0);
    ASSERT_EQ(run(intr_densetosp), 1);
    EXPECT_FALSE(valIsEmpty(&stack_[1])); // must be freed as a matrix object, not a flat block
    EXPECT_EQ(nnz(), 0u);
}

TEST_F(SparseBuiltins, DensetospreScalesByTheMeanMagnitude) {
    // The mean covers the nonzeros only, (1 + 3) / 2 = 2. Counting the zero would give 4 / 3 and a
    // tolerance of 0.8, and the 1 would stay.
    matrix(1, 3, {1, 3, 0}), scalar(0.6); // tol 0.6 * 2 = 1.2
    ASSERT_EQ(run(intr_densetospre), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{0, 3, 0}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);
    // The mean is (1 + 0.05) / 2 = 0.525, so the tolerance 0.0525 drops 0.05. Dividing by three
    // elements would give 0.035 and keep it.
    matrix(1, 3, {1, double(NAN), 0.05}), scalar(0.1); // the NaN neither stays out nor sets the mean
    ASSERT_EQ(run(intr_densetospre), 1);
    EXPECT_EQ(nnz(), 2u);
    EXPECT_TRUE(std::isnan(toDense()[1]));
}

TEST_F(SparseBuiltins, DensetospArgumentErrors) {
    // The tolerance has two elements where one is expected.
    matrix(1, 1, {1}), matrix(1, 2, {1, 1});
    EXPECT_EQ(run(intr_densetosp), -41);
    // The failed call emptied the stack, so this scalar is the sole argument.
    scalar(1);
    EXPECT_EQ(run(intr_densetosp), -105); // one argument only
    top_ = 0;
    // The returned length of 3 includes the terminating zero.
    ASSERT_EQ(valSetStringDup(&stack_[++top_], "ab"), 3u);
    scalar(0);
    EXPECT_EQ(run(intr_densetosp), -165);
}

TEST_F(SparseBuiltins, PackedtospChecks) {
    // A packed row is value, row, column, so two columns are too few.
    scalar(3), scalar(3), matrix(1, 2, {1, 1});
    EXPECT_EQ(run(intr_packedtosp), -446);
    // Rows count from 1, so with three rows 0 and 4 lie just outside on either side.
    for (double badRow : {0.0, 4.0, -1.0, double(NAN)}) {
        scalar(3), scalar(3), matrix(1, 3, {5, badRow, 1});
        EXPECT_EQ(run(intr_packedtosp), -58) << badRow;
    }
    // The first two triples share position (1, 1) and sum to 3; the third brings a zero at (2, 2),
    // which leaves the dense image unchanged.
    scalar(2), scalar(2), matrix(3, 3, {1, 1, 1, 2, 1, 1, 0, 2, 2});
    ASSERT_EQ(run(intr_packedtosp), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{3, 0, 0, 0}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);
    // With four columns a row is real part, imaginary part, row, column: 1-1i at (1, 2). The dense
    // image then has the real parts {0, 1} before the imaginary parts {0, -1}.
    scalar(1), scalar(2), matrix(1, 4, {1, -1, 1, 2});
    ASSERT_EQ(run(intr_packedtosp), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{0, 1, 0, -1}));
}

TEST_F(SparseBuiltins, SpcreateChecksInOrder) {
    // Both faults are present, a zero order and index lists of 2 and 1 elements, so the returned
    // number shows which check comes first.
    scalar(0), scalar(3), matrix(2, 1, {1, 2}), matrix(1, 1, {1}), matrix(2, 1, {1, 2});
    EXPECT_EQ(run(intr_spcreate), -47); // lengths before orders
    // The values come as a row, and that shape is reported ahead of the unequal lengths.
    scalar(3), scalar(3), matrix(1, 2, {1, 2}), matrix(1, 1, {1}), matrix(1, 1, {1});
    EXPECT_EQ(run(intr_spcreate), -167);
    // The arguments after the orders are values, rows, columns: 1 and 2 meet at (1, 2) and give 3,
    // and 4 goes to (2, 1).
    scalar(2), scalar(2), matrix(3, 1, {1, 2, 4}), matrix(3, 1, {1, 1, 2}), matrix(3, 1, {2, 2, 1});
    ASSERT_EQ(run(intr_spcreate), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{0, 3, 4, 0}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);
    scalar(2), scalar(2), matrix(1, 1, {1, 2}, true), matrix(1, 1, {2}), matrix(1, 1, {1});
    ASSERT_EQ(run(intr_spcreate), 1);
    EXPECT_EQ(toDense(), (std::vector<double>{0, 0, 1, 0, 0, 0, 2, 0}));
}

TEST_F(SparseBuiltins, SubmatricesAndLists) {
    // Leaves the matrix in cell 1, so the index arguments pushed next become cells 2 and 3. It
    // needs an empty stack to start from.
    auto sample = [this] { // 3x3 with (i, j) = 10 i + j, one-based
        scalar(3), scalar(3), matrix(9, 3, {11, 1, 1, 12, 1, 2, 13, 1, 3, 21, 2, 1, 22, 2, 2, 23, 2, 3, 31, 3, 1,
                                            32, 3, 2, 33, 3, 3});
        ASSERT_EQ(run(intr_packedtosp), 1);
    };
    sample();
    // A scalar 0 as index list selects all rows or all columns.
    scalar(0), scalar(0);
    ASSERT_EQ(run(intr_spdensesubmat), 1);
    EXPECT_EQ(denseResult(), (std::vector<double>{11, 12, 13, 21, 22, 23, 31, 32, 33}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);

    sample();
    scalar(0), matrix(1, 2, {3, 1}); // a row of column indices is accepted here
    // The listed order is kept: columns 3 and 1 of the first row give 13, 11.
    ASSERT_EQ(run(intr_spdensesubmat), 1);
    EXPECT_EQ(denseResult(), (std::vector<double>{13, 11, 23, 21, 33, 31}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);

    sample();
    scalar(0), matrix(1, 2, {3, 1});
    EXPECT_EQ(run(intr_spsubmat), -167); // but not for spsubmat

    sample();
    // Rows 2, 2, 3 with column 1 taken twice make a 3x2 result, in which the single element 21
    // fills four places.
    matrix(1, 3, {2, 2, 3}), matrix(2, 1, {1, 1}); // repeated indices fill every listed position
    ASSERT_EQ(run(intr_spsubmat), 1);
    EXPECT_EQ(stack_[1].rows, 3);
    EXPECT_EQ(stack_[1].cols, 2);
    EXPECT_EQ(toDense(), (std::vector<double>{21, 21, 21, 21, 31, 31}));
    top_ = 0, StackWhack(ws_.get(), stack_.data(), &set_, 1);

    sample();
    // An index list must be a vector, so a 2x2 matrix is refused; the row 4 tried next exceeds the
    // three rows.
    matrix(2, 2, {1, 2, 3, 1}), scalar(0);
    EXPECT_EQ(run(intr_spdensesubmat), -167);
    sample();
    scalar(4), scalar(0);
    EXPECT_EQ(run(intr_spdensesubmat), -58);
}

TEST_F(SparseBuiltins, SpgetnzeResults) {
    scalar(2), scalar(3), matrix(2, 3, {5, 1, 3, 7, 2, 1});
    ASSERT_EQ(run(intr_packedtosp), 1);
    // One argument becomes three results, in cells 1 to 3: values, row numbers and column numbers.
    ASSERT_EQ(run(intr_spgetnze), 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(valType(&stack_[k]), uint32_t(VT_MAT));
        EXPECT_EQ(stack_[k].rows, 2);
    }
    auto col = [this](int k) {
        auto* d = static_cast<double*>(stack_[k].data);
        return std::vector<double>(d, d + 2);
    };
    EXPECT_EQ(col(1), (std::vector<double>{5, 7}));
    EXPECT_EQ(col(2), (std::vector<double>{1, 2}));
    EXPECT_EQ(col(3), (std::vector<double>{3, 1}));
}

TEST_F(SparseBuiltins, SpgetnzeOfNoNonzerosAndStackRoom) {
    scalar(2), scalar(2);
    ASSERT_EQ(run(intr_spzeros), 1);
    ASSERT_EQ(run(intr_spgetnze), 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(valType(&stack_[k]), uint32_t(VT_SCALAR));
        // The value is a NaN, which compares unequal even to itself, so its bits are compared
        // instead.
        EXPECT_EQ(std::bit_cast<uint64_t>(stack_[k].value), 0x7fffffff00000000ull);
    }
    top_ = 0;
    scalar(2);
    ASSERT_EQ(run(intr_speye), 1);
    // Only the limit seen by the handler shrinks; the three results in cells 1 to 3 no longer fit
    // under it, while the vector keeps its 32 cells.
    ws_->stackSize = 3;
    EXPECT_EQ(run(intr_spgetnze), -31);
}

TEST_F(SparseBuiltins, SparseArgumentChecks) {
    matrix(1, 1, {1});
    EXPECT_EQ(run(intr_sptodense), -165);
    top_ = 0;
    EXPECT_EQ(run(intr_sptodense), -105); // no argument above the frame
    // An empty sparse value holds a flat block with one double instead of a matrix object, so it
    // comes from malloc and is released as such.
    auto* flat = static_cast<double*>(malloc(sizeof(double)));
    *flat = emptyPlaceholder();
    ValueCell& e = stack_[++top_];
    e.flags = VT_SPARSEMAT | VF_EMPTY;
    e.data = flat;
    e.rows = e.cols = 1;
    e.size = 1;
    EXPECT_EQ(run(intr_spnumnze), -152);
    // A reference cell is no usable argument and is answered like a missing one.
    ValueCell& r = stack_[++top_];
    r.flags = VT_SPARSEMAT | VF_REFERENCE;
    EXPECT_EQ(run(intr_spnumnze), -105);
}

TEST_F(SparseBuiltins, StaticSparseArgumentIsNotFreed) {
    SparseMatrix* m = sparseNewReal(2, 2);
    sparseFinalize(m);
    ValueCell& c = stack_[++top_];
    // VF_STATIC keeps the handler from releasing the matrix when its result overwrites the cell;
    // otherwise the sparseFree below would free it twice.
    c.flags = VT_SPARSEMAT | VF_STATIC;
    c.data = m;
    c.rows = c.cols = 2;
    c.size = SPARSE_MATRIX_WORDS;
    ASSERT_EQ(run(intr_spnumnze), 1);
    EXPECT_EQ(stack_[1].value, 0.0);
    sparseFree(m); // still alive: the cell did not own it
}

// The solver built-ins' cells: results under trap, and ownership of the right-hand side's block.

TEST_F(SparseBuiltins, SpluUnderTrapGivesTheCodedResults) {
    // The second row is twice the first, so the matrix is singular: 1 * 4 - 2 * 2 = 0.
    matrix(2, 2, {1, 2, 2, 4});
    scalar(0);
    ASSERT_EQ(run(intr_densetosp), 1);
    exec_.ws = ws_.get();
    // With this flag the failure comes back as two coded results; without it, as the next test
    // shows, the call returns -48.
    exec_.trapFlags = TRAP_RETURN_CODES;
    ASSERT_EQ(run(intr_splu), 2);
    const ValueCell& second = stack_[2];
    EXPECT_EQ(second.flags, VT_SPARSEMAT | VF_EMPTY);
    EXPECT_EQ(dblLowWord(*static_cast<double*>(second.data)), 65535u);
    // Room for one double only, so this relies on the first result being 1x1.
    double code = 0;
    ASSERT_EQ(sparseToDense(sparseResult(), SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, &code), 0);
    EXPECT_EQ(dblHighWord(code), NAN_CODE_HIGH);
    EXPECT_EQ(dblLowWord(code), 50u);
}

TEST_F(SparseBuiltins, SpluWithoutTrapLeavesNothingAboveTheStack) {
    matrix(2, 2, {1, 2, 2, 4});
    scalar(0);
    ASSERT_EQ(run(intr_densetosp), 1);
    // This cell still has the tolerance's old contents. Cleared, it can hold a pointer afterwards
    // only if splu left one there.
    stack_[2] = ValueCell{};
    exec_.ws = ws_.get();
    EXPECT_EQ(run(intr_splu), -48);
    EXPECT_EQ(stack_[2].data, nullptr);
}

TEST_F(SparseBuiltins, IterativeSolveLeavesABorrowedRightHandSideAlone) {
    // A diagonal system with the solution 2 / 2 = 1 and 8 / 4 = 2.
    matrix(2, 2, {2, 0, 0, 4});
    scalar(0);
    ASSERT_EQ(run(intr_densetosp), 1);
    // Not a heap block, so neither freeing it nor handing it on as the result would be valid. The
    // checks at the end also show that the solver did not work in place.
    double borrowed[2] = {2, 8};
    ValueCell& b = stack_[++top_];
    valSetMatrix(&b, borrowed, 2, 1);
    b.flags |= VF_STATIC; // the block belongs to a variable
    scalar(0);
    scalar(0);
    ASSERT_EQ(run(intr_spbiconjgradsol), 1);
    EXPECT_NE(stack_[1].data, static_cast<void*>(borrowed));
    EXPECT_EQ(denseResult(), (std::vector<double>{1, 2}));
    EXPECT_EQ(borrowed[0], 2.0);
    EXPECT_EQ(borrowed[1], 8.0);
}
