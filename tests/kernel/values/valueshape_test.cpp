// Shape checks: the element-by-element combination table and the fit of a value to an r x c result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "values/valuecell.h"

namespace {

// A matrix cell of the given shape; shape checks read no data.
ValueCell shaped(uint32_t type, int64_t rows, int64_t cols) {
    // The data pointer stays null, so a check that read elements would fail here.
    ValueCell c{};
    c.flags = type;
    c.rows = rows;
    c.cols = cols;
    c.size = uint64_t(rows * cols);
    return c;
}

} // namespace

// The last four fields count only when status is 0; refused pairs fill them with zeros that are
// not compared.
struct BroadcastCase {
    const char* name;
    ValueCell left, right;
    int32_t status;
    int32_t kase;
    int64_t rows, cols;
};

class Broadcast : public ::testing::TestWithParam<BroadcastCase> {};

TEST_P(Broadcast, CaseAndShape) {
    const BroadcastCase& k = GetParam();
    BroadcastShape out{};
    // The status is asserted first, so a wrong refusal does not go on to compare a shape that was
    // not set.
    ASSERT_EQ(valBroadcastShape(&k.left, &k.right, &out), k.status);
    if (k.status != 0) return;
    EXPECT_EQ(out.kase, k.kase);
    EXPECT_EQ(out.rows, k.rows);
    EXPECT_EQ(out.cols, k.cols);
}

// A 3x1 column with a 1x4 row spreads to 3x4 as case 4, and swapping the operands gives case 5. A
// single element on the left is case 7, on the right case 6, but two of them count as equal
// shapes, case 3. A row or column against a full matrix is refused with 520 even where one
// dimension agrees. A string counts as one element whatever its length, so 1x9 against 2x3 gives
// case 7 and 2x3.
INSTANTIATE_TEST_SUITE_P(
    Table, Broadcast,
    ::testing::Values(
        BroadcastCase{"ColumnWithRow", shaped(VT_MAT, 3, 1), shaped(VT_MAT, 1, 4), 0, 4, 3, 4},
        BroadcastCase{"RowWithColumn", shaped(VT_MAT, 1, 4), shaped(VT_MAT, 3, 1), 0, 5, 3, 4},
        BroadcastCase{"OneByOneLeft", shaped(VT_MAT, 1, 1), shaped(VT_MAT, 2, 2), 0, 7, 2, 2},
        BroadcastCase{"OneByOneRight", shaped(VT_MAT, 2, 2), shaped(VT_MAT, 1, 1), 0, 6, 2, 2},
        BroadcastCase{"BothOneByOne", shaped(VT_MAT, 1, 1), shaped(VT_MAT, 1, 1), 0, 3, 1, 1},
        BroadcastCase{"SameShape", shaped(VT_STRARRAY, 2, 5), shaped(VT_MAT, 2, 5), 0, 3, 2, 5},
        BroadcastCase{"RowAgainstMatrixNotConformable", shaped(VT_MAT, 3, 4), shaped(VT_MAT, 1, 4), 520, 0, 0, 0},
        BroadcastCase{"ColumnAgainstMatrixNotConformable", shaped(VT_MAT, 3, 4), shaped(VT_MAT, 3, 1), 520, 0, 0,
                      0},
        BroadcastCase{"TwoStringsAnyLength", shaped(VT_STRING, 1, 9), shaped(VT_STRING, 1, 3), 0, 3, 1, 1},
        BroadcastCase{"StringCountsAsOneByOne", shaped(VT_STRING, 1, 9), shaped(VT_STRARRAY, 2, 3), 0, 7, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Broadcast, RelationBitsOfTwoScalarsAndOfOneByOnes) {
    ValueCell a{};
    valSetScalar(&a, 1);
    BroadcastShape out{};
    ASSERT_EQ(valBroadcastShape(&a, &a, &out), 0);
    // A scalar cell and a 1x1 matrix hold one element each, yet the relation tells them apart: 15
    // sets the low four bits, 0xff all eight.
    EXPECT_EQ(out.relation, 15);
    ValueCell m = shaped(VT_MAT, 1, 1);
    ASSERT_EQ(valBroadcastShape(&m, &m, &out), 0);
    EXPECT_EQ(out.relation, 0xff);
}

struct VectorCase {
    const char* name;
    int64_t rows, cols;
    int32_t code;
    int32_t rowMatch, colMatch;
};

// Each shape is tried against the same 3x4 result, so only the cell's own dimensions vary.
class VectorShape : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorShape, FitToThreeByFour) {
    const VectorCase& k = GetParam();
    ValueCell c = shaped(VT_MAT, k.rows, k.cols);
    // No case expects 9, so a flag left unwritten shows up, also when the shape does not fit.
    int32_t rm = 9, cm = 9;
    EXPECT_EQ(valVectorShape(&c, 3, 4, &rm, &cm), k.code);
    EXPECT_EQ(rm, k.rowMatch);
    EXPECT_EQ(cm, k.colMatch);
}

// A 3x1 column gives code 2 with only the row flag set, as 3 equals 3 but 1 is not 4. The flags
// alone do not mean a fit: 3x2 sets the row flag and still gives -2. A single element gives code 1
// with both flags 0, since neither dimension equals the target's.
INSTANTIATE_TEST_SUITE_P(Table, VectorShape,
                         ::testing::Values(VectorCase{"Column", 3, 1, 2, 1, 0}, VectorCase{"Row", 1, 4, 3, 0, 1},
                                           VectorCase{"Exact", 3, 4, 5, 1, 1},
                                           VectorCase{"NoFit", 2, 2, -2, 0, 0},
                                           VectorCase{"RowsMatchColsDoNot", 3, 2, -2, 1, 0},
                                           VectorCase{"OneElement", 1, 1, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VectorShape, StringAndScalar) {
    ValueCell s{};
    valSetStringDup(&s, "abc");
    int32_t rm, cm;
    // A string gives -1, distinct from the -2 of a matrix whose shape does not fit. The flags are
    // not checked here.
    EXPECT_EQ(valVectorShape(&s, 3, 4, &rm, &cm), -1);
    free(s.data);

    ValueCell x{};
    valSetScalar(&x, 6);
    // The call changes its argument: the scalar cell becomes a matrix whose new block holds the 6.
    // The caller then has that block to free, and the cell can no longer be treated as a scalar.
    EXPECT_EQ(valVectorShape(&x, 3, 4, &rm, &cm), 1);
    EXPECT_EQ(x.flags, uint32_t(VT_MAT));
    EXPECT_EQ(static_cast<double*>(x.data)[0], 6.0);
    free(x.data);
}
