// The element-wise logical operators: truth tables over paired elements, broadcasting, refusals.
#include "reltesthelp.h"

TEST_F(RelTest, DotLogicalTruthTables) {
    const RelBinary ops[] = {op_dotand, op_dotor, op_dotxor, op_doteqv};
    const double table[4][4] = {{0, 0, 0, 1}, {0, 1, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 1}}; // ff ft tf tt
    for (int k = 0; k < 4; ++k) {
        ValueCell& l = mat(2, 2, {0, -0.0, 3, kMissing});
        ASSERT_EQ(run(ops[k], l, mat(2, 2, {0, kInf, 0, -2})), 0);
        EXPECT_EQ(l.flags, VT_MAT);
        EXPECT_EQ(real(l), (std::vector<double>{table[0][k], table[1][k], table[2][k], table[3][k]})) << k;
    }
}

TEST_F(RelTest, DotLogicalEdgeCases) {
    struct Case {
        const char* what;
        RelBinary op;
        double x, y, expect;
    };
    const Case cases[] = {
        {"missing .and 1", op_dotand, kMissing, 1, 1},      {"missing .eqv missing", op_doteqv, kMissing, kMissing, 1},
        {"missing .xor 0", op_dotxor, kMissing, 0, 1},      {"missing .or missing", op_dotor, kMissing, kMissing, 1},
        {"-0 .or 0", op_dotor, -0.0, 0, 0},                {"+inf .and -inf", op_dotand, kInf, -kInf, 1},
        {"2 .and 3", op_dotand, 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell& l = scalar(c.x);
        ASSERT_EQ(run(c.op, l, scalar(c.y)), 0);
        EXPECT_EQ(l.flags, VF_SCALAR_STATIC);
        EXPECT_EQ(l.value, c.expect);
    }
    // A 1x1 matrix .and a scalar is a 1x1 matrix.
    ValueCell& one = mat(1, 1, {2});
    ASSERT_EQ(run(op_dotand, one, scalar(0)), 0);
    EXPECT_EQ(valType(&one), VT_MAT);
    EXPECT_EQ(real(one), std::vector<double>{0});
    // Complex 0+1i elements are false; the result is real and in a new block.
    ValueCell& z = mat(2, 2, {0, 0, 0, 0}, {1, 1, 1, 1});
    void* zd = z.data;
    ASSERT_EQ(run(op_dotor, z, mat(2, 2, {0, 0, 0, 0})), 0);
    EXPECT_EQ(z.flags, VT_MAT);
    EXPECT_NE(z.data, zd);
    EXPECT_EQ(real(z), std::vector<double>(4, 0.0));
}

TEST_F(RelTest, DotLogicalShapes) {
    // 3x1 .xor 1x4 and 1x4 .xor 3x1 give the same 3x4 values.
    ValueCell& col = mat(3, 1, {0, 1, 0});
    ASSERT_EQ(run(op_dotxor, col, mat(1, 4, {0, 0, 1, 1})), 0);
    const std::vector<double> expect{0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(real(col), expect);
    ValueCell& row = mat(1, 4, {0, 0, 1, 1});
    ASSERT_EQ(run(op_dotxor, row, mat(3, 1, {0, 1, 0})), 0);
    EXPECT_EQ(row.rows, 3);
    EXPECT_EQ(row.cols, 4);
    EXPECT_EQ(real(row), expect);
    // A 3x4 matrix .or a row combines every row.
    ValueCell& m = mat(3, 4, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(run(op_dotor, m, mat(1, 4, {0, 1, 0, 0})), 0);
    EXPECT_EQ(real(m), (std::vector<double>{0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(run(op_dotor, mat(3, 4, {}), mat(4, 1, {})), 36);
    EXPECT_EQ(run(op_dotor, mat(3, 4, {}), mat(4, 3, {})), 36);
    EXPECT_EQ(run(op_dotand, mat(1, 3, {}), mat(1, 4, {})), 520);
}

TEST_F(RelTest, DotLogicalRefusals) {
    const RelBinary ops[] = {op_dotand, op_dotor, op_dotxor, op_doteqv};
    for (RelBinary op : ops) {
        EXPECT_EQ(run(op, str("a"), scalar(1)), 71);
        EXPECT_EQ(run(op, scalar(1), str("a")), 71);
        ValueCell& df = mat(1, 1, {1});
        df.flags |= VF_METADATA;
        EXPECT_EQ(run(op, df, str("a")), 71); // the text is not converted here
        EXPECT_EQ(run(op, strArray(), mat(1, 2, {1, 1})), 71);
        ValueCell& sp = cell();
        sp.flags = VT_SPARSEMAT | VF_OWNERSHIP;
        EXPECT_EQ(run(op, sp, scalar(1)), 71);
        EXPECT_EQ(run(op, mat(1, 2, {1, 1}), sp), 71);
        EXPECT_EQ(run(op, nd({2, 2}, {}), sp), 71);
    }
    // A dataframe loses its metadata.
    ValueCell& df = mat(2, 1, {1, 0});
    df.flags |= VF_METADATA;
    ASSERT_EQ(run(op_dotand, df, mat(2, 1, {1, 1})), 0);
    EXPECT_EQ(df.flags, VT_MAT);
    EXPECT_EQ(real(df), (std::vector<double>{1, 0}));
}
