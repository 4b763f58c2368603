// The all-pairs comparisons: one static scalar for every broadcast pair, the first failing pair deciding.
#include "reltesthelp.h"

// Each pair of operands goes through one operator, which must give either an error code or a
// single 0 or 1 in the left cell.
TEST_F(RelTest, AllPairsCases) {
    struct Case {
        const char* what;
        RelBinary op;
        int64_t lr, lc;
        std::vector<double> l;
        int64_t rr, rc;
        std::vector<double> r;
        int32_t err;
        double expect;
    };
    // Equality and inequality are not opposites here: rows 1,2 and 1,3 give 0 for both, since 1
    // equals 1 while 2 differs from 3. A 3x3 left meets a 3x1 column row by row, so the last row's
    // 3 <= 2 makes the answer 0. With no elements there is no failing pair, and the answer is 1.
    const Case cases[] = {
        {"column 1,2,3 > 0", op_gt, 3, 1, {1, 2, 3}, 1, 1, {0}, 0, 1},
        {"column 1,-2,3 > 0", op_gt, 3, 1, {1, -2, 3}, 1, 1, {0}, 0, 0},
        {"row < column, all below", op_lt, 1, 3, {1, 2, 3}, 3, 1, {4, 5, 6}, 0, 1},
        {"row < column, one pair fails", op_lt, 1, 3, {1, 2, 4}, 3, 1, {4, 5, 6}, 0, 0},
        {"column >= row", op_ge, 3, 1, {4, 5, 6}, 1, 3, {1, 2, 4}, 0, 1},
        {"/= asks every pair", op_ne, 1, 2, {1, 2}, 1, 2, {1, 3}, 0, 0},
        {"== of the same rows", op_eq, 1, 2, {1, 2}, 1, 2, {1, 3}, 0, 0},
        {"/= all differ", op_ne, 1, 2, {1, 2}, 1, 2, {3, 4}, 0, 1},
        {"1x3 against 1x4", op_eq, 1, 3, {1, 2, 3}, 1, 4, {1, 2, 3, 4}, 520, 0},
        {"3x3 against 2x2", op_le, 3, 3, {}, 2, 2, {}, 36, 0},
        {"3x3 against 1x3 row by row", op_le, 3, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 1, 3, {3, 3, 3}, 0, 1},
        {"3x3 against 1x2", op_le, 3, 3, {}, 1, 2, {}, 36, 0},
        {"3x3 against 3x1 column", op_le, 3, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 3, 1, {1, 2, 2}, 0, 0},
        {"no elements against one", op_gt, 0, 0, {}, 1, 1, {5}, 0, 1},
        {"1x1 like a scalar", op_eq, 1, 1, {7}, 3, 1, {7, 7, 7}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell& l = mat(c.lr, c.lc, c.l);
        ValueCell& r = mat(c.rr, c.rc, c.r);
        ASSERT_EQ(run(c.op, l, r), c.err);
        // A refused pair leaves no result to check, so expect is not read for it.
        if (c.err) continue;
        EXPECT_EQ(l.flags, VF_SCALAR_STATIC);
        EXPECT_EQ(l.value, c.expect);
    }
}

TEST_F(RelTest, AllPairsResultDropsEveryMark) {
    ValueCell& z = mat(1, 2, {1, 1}, {0, 0});
    z.flags |= VF_METADATA;
    ASSERT_EQ(run(op_eq, z, scalar(1)), 0);
    EXPECT_EQ(z.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(z.value, 1.0);
    // The answer sits in the cell itself, so no block may stay attached.
    EXPECT_EQ(z.data, nullptr);
    // A borrowed left keeps its owner's block.
    ValueCell& owner = mat(2, 1, {1, 2});
    ValueCell& view = borrowed(owner);
    ASSERT_EQ(run(op_lt, view, mat(2, 1, {2, 3})), 0);
    EXPECT_EQ(view.value, 1.0);
    EXPECT_EQ(real(owner), (std::vector<double>{1, 2}));
    // Two scalars: only the value changes.
    ValueCell& s = scalar(1);
    s.flags |= VF_REFERENCE;
    ASSERT_EQ(run(op_ne, s, scalar(2)), 0);
    // VF_REFERENCE survives because the scalar path leaves the flags alone, while the matrix above
    // lost VF_METADATA.
    EXPECT_EQ(s.flags, VF_SCALAR_STATIC | VF_REFERENCE);
    EXPECT_EQ(s.value, 1.0);
}
