// maxv and minv on a value stack: the element rules with missing values and magnitudes, 2-D broadcasting,
// N-dimensional operands with complex results, and the errors through the error exit.
#include "state/callframe.h"
#include "values/freedblocks.h"
#include "reltesthelp.h"

namespace {

class MaxMinTest : public RelTest {
protected:
    void SetUp() override {
        RelTest::SetUp();
        stack.assign(3, ValueCell{});
        ASSERT_EQ(freedBlockSetCreate(&freed), 0);
    }
    void TearDown() override {
        freedBlockSetDestroy(&freed);
        RelTest::TearDown();
    }
    // Calls intr_maxv or intr_minv with l and r as the two top cells; returns the handler's result.
    int32_t call(bool max, ValueCell& l, ValueCell& r) {
        stack[1] = l;
        stack[2] = r;
        consume(l);
        consume(r);
        const int32_t top = max ? intr_maxv(ws.get(), stack.data(), &freed, &frame, 2)
                                : intr_minv(ws.get(), stack.data(), &freed, &frame, 2);
        l = stack[1];
        if (top < 0) r = stack[2]; // released and marked static by the error exit
        return top;
    }

    std::vector<ValueCell> stack;
    FreedBlockSet* freed = nullptr;
    CallFrame frame{};
};

} // namespace

TEST_F(MaxMinTest, RealRuleOnScalars) {
    struct Case {
        const char* what;
        bool max;
        double x, y;
        uint64_t bits; // expected result, bit for bit
    };
    const Case cases[] = {
        {"maxv 3 5", true, 3, 5, doubleBits(5)},
        {"minv 3 5", false, 3, 5, doubleBits(3)},
        {"maxv +0 -0", true, 0.0, -0.0, doubleBits(-0.0)},
        {"maxv -0 +0", true, -0.0, 0.0, doubleBits(0.0)},
        {"minv +0 -0", false, 0.0, -0.0, doubleBits(-0.0)},
        {"minv -0 +0", false, -0.0, 0.0, doubleBits(0.0)},
        {"maxv missing error code", true, kMissing, kErrorCode, doubleBits(kErrorCode)},
        {"minv error code missing", false, kErrorCode, kMissing, doubleBits(kMissing)},
        {"maxv missing 2", true, kMissing, 2, doubleBits(2)},
        {"maxv 2 missing", true, 2, kMissing, doubleBits(2)},
        {"minv missing 2", false, kMissing, 2, doubleBits(2)},
        {"minv 2 missing", false, 2, kMissing, doubleBits(2)},
        {"maxv -5 3", true, -5, 3, doubleBits(3)},
        {"maxv NaN 1", true, kNanOutside, 1, doubleBits(1)},
        {"maxv 1 NaN", true, 1, kNanOutside, doubleBits(kNanOutside)},
        {"maxv inf 1", true, kInf, 1, doubleBits(kInf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell& l = scalar(c.x);
        ASSERT_EQ(call(c.max, l, scalar(c.y)), 1);
        EXPECT_EQ(l.flags, VF_SCALAR_STATIC);
        EXPECT_EQ(doubleBits(l.value), c.bits);
    }
}

TEST_F(MaxMinTest, ComplexPairsByMagnitude) {
    struct Case {
        const char* what;
        bool max;
        std::vector<double> lre, lim, rre, rim;
        double re, im;
    };
    const Case cases[] = {
        {"maxv -5 and 3+0i", true, {-5}, {}, {3}, {0}, -5, 0},
        {"minv -5 and 3+0i", false, {-5}, {}, {3}, {0}, 3, 0},
        {"maxv 3+4i and 5", true, {3}, {4}, {5}, {}, 5, 0},
        {"minv 3+4i and 5", false, {3}, {4}, {5}, {}, 5, 0},
        {"maxv complex-flagged -5 and 3", true, {-5}, {0}, {3}, {}, -5, 0},
        {"maxv missing+1i and 2", true, {kMissing}, {1}, {2}, {}, 2, 0},
        {"minv 1+1i and missing", false, {1}, {1}, {kMissing}, {}, 1, 1},
        {"maxv huge parts", true, {3e200}, {4e200}, {-4.9e200}, {1}, 3e200, 4e200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell& l = mat(1, 1, c.lre, c.lim);
        ASSERT_EQ(call(c.max, l, mat(1, 1, c.rre, c.rim)), 1);
        EXPECT_EQ(l.flags, VT_MAT | VF_COMPLEX);
        EXPECT_EQ(l.size, 2u);
        EXPECT_EQ(real(l)[0], c.re);
        EXPECT_EQ(imag(l)[0], c.im);
    }
}

TEST_F(MaxMinTest, DenseShapes) {
    // A scalar and a 1x1 matrix give a 1x1 matrix.
    ValueCell& s = scalar(2);
    ASSERT_EQ(call(true, s, mat(1, 1, {7})), 1);
    EXPECT_EQ(s.flags, VT_MAT);
    EXPECT_EQ(real(s), std::vector<double>{7});
    // 1x3 row and 2x1 column: (i, j) from row j and column i.
    ValueCell& row = mat(1, 3, {1, 5, 3});
    ASSERT_EQ(call(true, row, mat(2, 1, {2, 4})), 1);
    EXPECT_EQ(row.rows, 2);
    EXPECT_EQ(row.cols, 3);
    EXPECT_EQ(real(row), (std::vector<double>{2, 5, 3, 4, 5, 4}));
    ValueCell& col = mat(3, 1, {1, 5, 3});
    ASSERT_EQ(call(false, col, mat(1, 2, {2, 4})), 1);
    EXPECT_EQ(col.rows, 3);
    EXPECT_EQ(col.cols, 2);
    EXPECT_EQ(real(col), (std::vector<double>{1, 1, 2, 4, 2, 3}));
    ValueCell& m = mat(2, 3, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(call(true, m, mat(1, 3, {3, 3, 3})), 1);
    EXPECT_EQ(real(m), (std::vector<double>{3, 3, 3, 4, 5, 6}));
    // A scalar and a 2x2 complex matrix: a complex 2x2 of size 8.
    ValueCell& z = scalar(1);
    ASSERT_EQ(call(true, z, mat(2, 2, {0, 3, 0, 0}, {0, 0, 0.5, 2})), 1);
    EXPECT_EQ(z.flags, VT_MAT | VF_COMPLEX);
    EXPECT_EQ(z.size, 8u);
    EXPECT_EQ(real(z), (std::vector<double>{1, 3, 1, 0}));
    EXPECT_EQ(imag(z), (std::vector<double>{0, 0, 0, 2}));
    // An empty matrix holds a missing placeholder: the right wins and the result is not empty.
    ValueCell& e = cell();
    ASSERT_EQ(valSetEmptyMatrix(&e), 0);
    ASSERT_EQ(call(true, e, scalar(5)), 1);
    EXPECT_EQ(e.flags, VT_MAT);
    EXPECT_EQ(real(e), std::vector<double>{5});
    // A dataframe loses its metadata.
    ValueCell& df = mat(2, 1, {1, 9});
    df.flags |= VF_METADATA;
    ASSERT_EQ(call(false, df, scalar(4)), 1);
    EXPECT_EQ(df.flags, VT_MAT);
    EXPECT_EQ(real(df), (std::vector<double>{1, 4}));
}

TEST_F(MaxMinTest, Errors) {
    struct Case {
        const char* what;
        int64_t lr, lc, rr, rc;
        int32_t result;
    };
    const Case cases[] = {
        {"1x3 and 1x4", 1, 3, 1, 4, -520},
        {"2x3 and 1x4", 2, 3, 1, 4, -36},
        {"2x3 and 3x2", 2, 3, 3, 2, -36},
        {"3x1 and 4x1", 3, 1, 4, 1, -520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(true, mat(c.lr, c.lc, {}), mat(c.rr, c.rc, {})), c.result);
    }
    EXPECT_EQ(call(true, str("a"), scalar(1)), -71);
    EXPECT_EQ(call(false, scalar(1), strArray()), -71);
    ValueCell& sp = cell();
    sp.flags = VT_SPARSEMAT | VF_OWNERSHIP;
    EXPECT_EQ(call(true, nd({2}, {}), sp), -71);
    ValueCell& sp2 = cell();
    sp2.flags = VT_SPARSEMAT | VF_OWNERSHIP;
    EXPECT_EQ(call(true, sp2, nd({2}, {})), -71);
    ValueCell& ph = cell(); // an empty sparse placeholder, before any library call
    ph.flags = VT_SPARSEMAT | VF_EMPTY;
    ph.data = calloc(1, 8);
    ph.size = 1;
    ph.rows = ph.cols = 1;
    EXPECT_EQ(call(false, scalar(1), ph), -567);
    ValueCell& ref = mat(1, 2, {1, 2});
    ref.flags |= VF_REFERENCE;
    EXPECT_EQ(call(true, ref, scalar(1)), -105);
    ref.flags &= ~VF_REFERENCE; // the error exit passes over references; the test owns the block
    frame.top = 1; // one value above the frame's base
    EXPECT_EQ(call(true, scalar(1), scalar(2)), -105);
}

TEST_F(MaxMinTest, ArrayOperands) {
    // A complex 1x1 against a real [2, 3, 4]: complex [2, 3, 4] of size 3 + 48.
    ValueCell& z = mat(1, 1, {10}, {1});
    ASSERT_EQ(call(true, z, nd({2, 3, 4}, std::vector<double>(24, 3.0))), 1);
    EXPECT_EQ(z.flags, VT_ARRAY | VF_COMPLEX);
    EXPECT_EQ(z.size, 51u);
    EXPECT_EQ(orders(z), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(real(z), std::vector<double>(24, 10.0));
    EXPECT_EQ(imag(z), std::vector<double>(24, 1.0));
    // A real [2, 3] against a complex 1x1.
    ValueCell& a = nd({2, 3}, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(call(true, a, mat(1, 1, {0}, {4.5})), 1);
    EXPECT_EQ(a.flags, VT_ARRAY | VF_COMPLEX);
    EXPECT_EQ(real(a), (std::vector<double>{0, 0, 0, 0, 5, 6}));
    EXPECT_EQ(imag(a), (std::vector<double>{4.5, 4.5, 4.5, 4.5, 0, 0}));
    // A complex [2, 3] against the scalar 0: the chosen elements' imaginary parts.
    ValueCell& b = nd({2, 3}, {0, 1, 0, 2, 0, 0}, {1, 0, 0, 0, 0, 3});
    ASSERT_EQ(call(true, b, scalar(0)), 1);
    EXPECT_EQ(b.flags, VT_ARRAY | VF_COMPLEX);
    EXPECT_EQ(b.size, 2u + 12u);
    EXPECT_EQ(real(b), (std::vector<double>{0, 1, 0, 2, 0, 0}));
    EXPECT_EQ(imag(b), (std::vector<double>{1, 0, 0, 0, 0, 3}));
    // The scalar 2 against [1] holding 5: the scalar 5; against a complex [1], a one-element array.
    ValueCell& s = scalar(2);
    ASSERT_EQ(call(true, s, nd({1}, {5})), 1);
    EXPECT_EQ(s.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(s.value, 5.0);
    ValueCell& t = scalar(2);
    ASSERT_EQ(call(true, t, nd({1}, {5}, {0})), 1);
    EXPECT_EQ(t.flags, VT_ARRAY | VF_COMPLEX);
    EXPECT_EQ(real(t), std::vector<double>{5});
    // In place: a scalar against an owned real array.
    ValueCell& c = nd({2, 2}, {1, 4, 2, 3});
    void* cd = c.data;
    ASSERT_EQ(call(false, c, scalar(2.5)), 1);
    EXPECT_EQ(c.data, cd);
    EXPECT_EQ(real(c), (std::vector<double>{1, 2.5, 2, 2.5}));
    // Conformability.
    EXPECT_EQ(call(true, nd({2, 3, 4}, {}), nd({2, 3, 5}, {})), -520);
    EXPECT_EQ(call(true, nd({2, 3, 4}, {}), nd({2, 5, 4}, {})), -520);
    ValueCell& d = nd({2, 3, 4}, std::vector<double>(24, 1.0));
    ASSERT_EQ(call(true, d, nd({2, 1, 4}, {0, 2, 0, 2, 2, 0, 2, 0})), 1);
    EXPECT_EQ(orders(d), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(real(d), (std::vector<double>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2,
                                             2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}));
}
