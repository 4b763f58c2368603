// Shape cases of the element-by-element comparisons: broadcasting, conformability errors, the buffer that
// takes the result, and what both cells look like afterwards.
#include "reltesthelp.h"

namespace {

std::vector<double> ramp(int64_t n, double scale, double shift) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) v[size_t(k)] = double((k * 7) % 5) * scale + shift;
    return v;
}

// Broadcast reference: a dimension of 1 repeats; a one-element operand meets every element.
std::vector<double> expectLe(int64_t lr, int64_t lc, const std::vector<double>& L, int64_t rr, int64_t rc,
                             const std::vector<double>& R, int64_t* rows, int64_t* cols) {
    if (lr * lc == 1) lr = lc = 1;
    *rows = (lr * lc == 1) ? rr : (rr * rc == 1 ? lr : std::max(lr, rr));
    *cols = (lr * lc == 1) ? rc : (rr * rc == 1 ? lc : std::max(lc, rc));
    std::vector<double> out;
    for (int64_t i = 0; i < *rows; ++i)
        for (int64_t j = 0; j < *cols; ++j) {
            const double x = (lr * lc == 1) ? L[0] : L[size_t((lr == 1 ? 0 : i) * lc + (lc == 1 ? 0 : j))];
            const double y = (rr * rc == 1) ? R[0] : R[size_t((rr == 1 ? 0 : i) * rc + (rc == 1 ? 0 : j))];
            out.push_back(x <= y ? 1.0 : 0.0);
        }
    return out;
}

} // namespace

TEST_F(RelTest, ShapeCasesAndConformability) {
    struct Case {
        int64_t lr, lc, rr, rc;
        int32_t err;
    };
    const Case cases[] = {
        {1, 1, 3, 4, 0},  {3, 4, 1, 1, 0},  {3, 1, 1, 4, 0},  {1, 4, 3, 1, 0},  {3, 4, 1, 4, 0},
        {3, 4, 3, 1, 0},  {1, 4, 3, 4, 0},  {3, 1, 3, 4, 0},  {3, 4, 3, 4, 0},  {1, 3, 1, 3, 0},
        {4, 1, 4, 1, 0},  {1, 3, 1, 4, 520}, {3, 1, 4, 1, 520}, {3, 4, 4, 1, 36}, {3, 4, 1, 3, 36},
        {3, 4, 4, 3, 36}, {4, 1, 3, 4, 36}, {1, 3, 3, 4, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lr << "x" << c.lc << " .<= " << c.rr << "x" << c.rc);
        const auto L = ramp(c.lr * c.lc, 1.0, 0.0), R = ramp(c.rr * c.rc, 0.5, 1.0);
        ValueCell& l = mat(c.lr, c.lc, L);
        ValueCell& r = mat(c.rr, c.rc, R);
        void* lData = l.data;
        ASSERT_EQ(run(op_dotle, l, r), c.err);
        if (c.err) {
            EXPECT_EQ(l.data, lData); // operands keep their data
            EXPECT_EQ(real(l), L);
            continue;
        }
        int64_t rows, cols;
        const auto expect = expectLe(c.lr, c.lc, L, c.rr, c.rc, R, &rows, &cols);
        EXPECT_EQ(l.flags, VT_MAT);
        EXPECT_EQ(l.rows, rows);
        EXPECT_EQ(l.cols, cols);
        EXPECT_EQ(l.size, uint64_t(rows * cols));
        EXPECT_EQ(real(l), expect);
    }
}

TEST_F(RelTest, OuterTablesFollowTheirColumn) {
    // 3x1 .<= 1x4: (i, j) is left[i] <= right[j]; 1x4 .<= 3x1: (i, j) is left[j] <= right[i].
    ValueCell& col = mat(3, 1, {1, 2, 3});
    ValueCell& row = mat(1, 4, {0, 1, 2, 3});
    void *cd = col.data, *rd = row.data;
    ASSERT_EQ(run(op_dotle, col, row), 0);
    EXPECT_NE(col.data, cd);
    EXPECT_NE(col.data, rd);
    EXPECT_EQ(real(col), (std::vector<double>{0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1}));
    ValueCell& row2 = mat(1, 4, {0, 1, 2, 3});
    ASSERT_EQ(run(op_dotle, row2, mat(3, 1, {1, 2, 3})), 0);
    EXPECT_EQ(row2.rows, 3);
    EXPECT_EQ(row2.cols, 4);
    EXPECT_EQ(real(row2), (std::vector<double>{1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1}));
}

TEST_F(RelTest, ResultBufferChoice) {
    // 1x1 against 1x1: the right's owned block takes the result.
    ValueCell& a = mat(1, 1, {1});
    ValueCell& b = mat(1, 1, {1});
    void* bd = b.data;
    ASSERT_EQ(op_doteq(ws.get(), &a, &b), 0);
    EXPECT_EQ(a.data, bd);
    consume(b);

    // Same shape, owned left: the left's block.
    ValueCell& c = mat(2, 2, {1, 2, 3, 4});
    void* cd = c.data;
    ASSERT_EQ(run(op_dotgt, c, mat(2, 2, {0, 2, 4, 4})), 0);
    EXPECT_EQ(c.data, cd);
    EXPECT_EQ(real(c), (std::vector<double>{1, 0, 0, 0}));

    // A borrowed left is never overwritten nor released: the right's block takes the result.
    ValueCell& owner = mat(2, 2, {1, 2, 3, 4});
    ValueCell& view = borrowed(owner);
    ValueCell& r = mat(2, 2, {1, 1, 1, 1});
    void* rd = r.data;
    ASSERT_EQ(op_dotge(ws.get(), &view, &r), 0);
    EXPECT_EQ(view.data, rd);
    EXPECT_EQ(view.flags, VT_MAT);
    EXPECT_EQ(real(owner), (std::vector<double>{1, 2, 3, 4}));
    consume(r);

    // A borrowed left and a borrowed right: a new block.
    ValueCell& o2 = mat(1, 2, {5, 6});
    ValueCell& v1 = borrowed(o2);
    ValueCell& v2 = borrowed(o2);
    ASSERT_EQ(run(op_doteq, v1, v2), 0);
    EXPECT_NE(v1.data, o2.data);
    EXPECT_EQ(real(v1), (std::vector<double>{1, 1}));
    EXPECT_EQ(real(o2), (std::vector<double>{5, 6}));

    // A complex left never takes the result; its data is released (the sanitizer build sees a leak).
    ValueCell& z = mat(2, 2, {1, 5, 3, 0}, {9, 9, 9, 9});
    ASSERT_EQ(run(op_dotle, z, mat(2, 2, {1, 2, 3, 4})), 0);
    EXPECT_EQ(z.flags, VT_MAT);
    EXPECT_EQ(z.size, 4u);
    EXPECT_EQ(real(z), (std::vector<double>{1, 0, 1, 1}));

    // A scalar left against a matrix: the result is a matrix with no other mark.
    ValueCell& s = scalar(2);
    ASSERT_EQ(run(op_dotlt, s, mat(1, 3, {1, 2, 3})), 0);
    EXPECT_EQ(s.flags, VT_MAT);
    EXPECT_EQ(real(s), (std::vector<double>{0, 0, 1}));
}

TEST_F(RelTest, EmptyLeftGivesAPlainMask) {
    // An empty matrix holds the placeholder, which compares as a missing value; the mask is not empty.
    const RelBinary ops[] = {op_doteq, op_dotne, op_dotle, op_dotand};
    const double expect[] = {0, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        ValueCell& e = cell();
        ASSERT_EQ(valSetEmptyMatrix(&e), 0);
        ASSERT_EQ(run(ops[k], e, scalar(5)), 0);
        EXPECT_EQ(e.flags, VT_MAT) << k;
        EXPECT_EQ(real(e), std::vector<double>{expect[k]});
    }
    // Two empty matrices: the missing-equal setting, under either form.
    ValueCell& e1 = cell();
    ValueCell& e2 = cell();
    ASSERT_EQ(valSetEmptyMatrix(&e1), 0);
    ASSERT_EQ(valSetEmptyMatrix(&e2), 0);
    ASSERT_EQ(run(op_eq, e1, e2), 0);
    EXPECT_EQ(e1.value, 1.0);
    ValueCell& e3 = cell();
    ASSERT_EQ(valSetEmptyMatrix(&e3), 0);
    ASSERT_EQ(run(op_gt, e3, scalar(0)), 0);
    EXPECT_EQ(e3.value, 0.0);
    EXPECT_EQ(e3.flags, VF_SCALAR_STATIC);
}

TEST_F(RelTest, ReferenceLeftAndMetadata) {
    const RelBinary ops[] = {op_doteq, op_dotlt, op_eq, op_ge, op_dotor, op_doteqv};
    for (RelBinary op : ops) {
        ValueCell& ref = mat(1, 2, {1, 2});
        ref.flags |= VF_REFERENCE;
        EXPECT_EQ(run(op, ref, scalar(1)), 105);
        ref.flags &= ~VF_REFERENCE;
        // A scalar left is not tested for the mark.
        ValueCell& s = scalar(1);
        s.flags |= VF_REFERENCE;
        EXPECT_EQ(run(op, s, scalar(1)), 0);
    }
    // A dataframe operand loses its metadata; the mask carries none.
    ValueCell& df = mat(2, 1, {1, 2});
    df.flags |= VF_METADATA;
    ValueCell& r = mat(2, 1, {1, 3});
    r.flags |= VF_METADATA;
    ASSERT_EQ(run(op_doteq, df, r), 0);
    EXPECT_EQ(df.flags, VT_MAT);
    EXPECT_EQ(real(df), (std::vector<double>{1, 0}));
    // A dataframe against a string: without label tables the string stays text.
    ValueCell& df2 = mat(1, 1, {3});
    df2.flags |= VF_METADATA;
    EXPECT_EQ(run(op_dotlt, df2, str("a")), 71);
}
