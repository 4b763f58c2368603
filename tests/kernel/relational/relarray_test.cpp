// N-dimensional operands: single-value cases, in-place work, the conformability rule with its plane cases,
// complex equality, the all-pairs forms and the logical operators' dispatchers.
#include <functional>
#include <numeric>

#include "reltesthelp.h"

namespace {

// An operand as the tests describe it: 's' scalar, 'm' matrix [r, c], 'n' array; complex adds parts.
struct Spec {
    char kind;
    // Rows and columns for 'm', the dimension lengths for 'n'; make() does not read it for 's'.
    std::vector<double> orders;
    bool complex = false;
};

// The product starts at 1.0, so an empty list counts as one element; {2, 3, 4} gives 24.
size_t countOf(const std::vector<double>& o) {
    return size_t(std::accumulate(o.begin(), o.end(), 1.0, std::multiplies<double>()));
}

// The orders under which an operand takes part (a row matrix is one-dimensional).
std::vector<double> viewOrders(const Spec& s) {
    // Only a leading 1 of a matrix is dropped: 1x4 becomes {4}, while 3x1 stays {3, 1} and so
    // meets [5] as a 3x5 result.
    if (s.kind == 'm' && s.orders[0] == 1) return {s.orders[1]};
    return s.orders;
}

// Broadcast reference over the trailing dimensions; a one-element operand meets every element.
std::vector<double> expectResult(const std::vector<double>& lo, const std::vector<double>& L,
                                 const std::vector<double>& ro, const std::vector<double>& R,
                                 const std::function<double(double, double)>& f, std::vector<double>* outOrders) {
    // One element skips the trailing-dimension rule and takes the other side's orders whole. If
    // both have one element the right's orders win, so a scalar against [1, 1] is expected to give
    // [1, 1].
    if (L.size() == 1 || R.size() == 1) {
        *outOrders = L.size() == 1 ? ro : lo;
        std::vector<double> out;
        const size_t n = std::max(L.size(), R.size());
        for (size_t k = 0; k < n; ++k) out.push_back(f(L.size() == 1 ? L[0] : L[k], R.size() == 1 ? R[0] : R[k]));
        return out;
    }
    const size_t n = std::max(lo.size(), ro.size());
    // The shorter list is padded with leading 1s so that the last dimensions line up: {5} against
    // {3, 1} becomes {1, 5} against {3, 1}, and the result is {3, 5}.
    std::vector<double> a(n - lo.size(), 1.0), b(n - ro.size(), 1.0);
    a.insert(a.end(), lo.begin(), lo.end());
    b.insert(b.end(), ro.begin(), ro.end());
    outOrders->assign(n, 0.0);
    // The larger length is taken without checking that the two agree, so callers must pass
    // conformable orders only; otherwise the element indexes below can run past the shorter
    // operand.
    for (size_t k = 0; k < n; ++k) (*outOrders)[k] = std::max(a[k], b[k]);
    std::vector<double> out;
    const size_t total = countOf(*outOrders);
    for (size_t idx = 0; idx < total; ++idx) {
        size_t rem = idx, li = 0, ri = 0, lstride = 1, rstride = 1;
        // Splits the flat index into positions, last dimension first because it varies fastest.
        // For {2, 3, 1} against {2, 1, 4}, idx 17 has positions 1, 1, 1 and gives li = 1*3 + 1 = 4
        // and ri = 1*4 + 1 = 5.
        for (size_t k = n; k-- > 0;) {
            const size_t o = size_t((*outOrders)[k]), pos = rem % o;
            rem /= o;
            // A dimension of length 1 stays at position 0, which repeats its single element along
            // the result; its stride factor of 1 changes nothing.
            li += (a[k] == 1 ? 0 : pos) * lstride;
            ri += (b[k] == 1 ? 0 : pos) * rstride;
            lstride *= size_t(a[k]);
            rstride *= size_t(b[k]);
        }
        out.push_back(f(L[li], R[ri]));
    }
    return out;
}

// Repeats 3, 1, 6, 4, 2, 0, 5, each plus shift. A shift of 0.5 on one side only rules out ties
// between the operands.
std::vector<double> values(size_t n, double shift) {
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = double((k * 5 + 3) % 7) + shift;
    return v;
}

} // namespace

class RelArrayTest : public RelTest {
protected:
    ValueCell& make(const Spec& s, const std::vector<double>& re, const std::vector<double>& im) {
        // The imaginary parts are ignored for 's', so a Spec with kind 's' is real whatever its
        // complex field says.
        if (s.kind == 's') return scalar(re[0]);
        if (s.kind == 'm') return mat(int64_t(s.orders[0]), int64_t(s.orders[1]), re, im);
        return nd(s.orders, re, im);
    }
};

TEST_F(RelArrayTest, ConformabilityAndResultOrders) {
    struct Case {
        Spec l, r;
        int32_t err;
        // True where a real scalar or real 1x1 matrix meets a real [1] array, on either side. Two
        // [1] arrays, a [1, 1] array or a complex operand keep the result an array.
        bool scalarResult;
    };
    // The operators are stricter than expectResult: [2, 3, 4] against [1, 3, 4] is refused with
    // 520 although the first length is 1, and so is a 2x2 matrix against [2, 2, 2]. Lengths of 1
    // in the last two dimensions do broadcast, as in [2, 3, 4] against [2, 1, 1].
    const Case cases[] = {
        {{'n', {2, 3, 4}}, {'s', {1}}, 0, false},
        {{'s', {1}}, {'n', {1}}, 0, true},
        {{'s', {1}}, {'n', {1, 1}}, 0, false},
        {{'n', {1}}, {'n', {1}}, 0, false},
        {{'s', {1}}, {'n', {1}, true}, 0, false},
        {{'m', {1, 1}}, {'n', {1}}, 0, true},
        {{'m', {1, 1}, true}, {'n', {1}}, 0, false},
        {{'n', {1}}, {'m', {1, 1}}, 0, true},
        {{'n', {2, 2}}, {'m', {1, 1}}, 0, false},
        {{'n', {2, 2}, true}, {'s', {1}}, 0, false},
        {{'m', {1, 4}}, {'n', {3, 4}}, 0, false},
        {{'m', {3, 1}}, {'n', {5}}, 0, false},
        {{'n', {5}}, {'m', {3, 1}}, 0, false},
        {{'n', {3, 4}}, {'m', {1, 4}}, 0, false},
        {{'n', {3, 4}}, {'m', {1, 3}}, 520, false},
        {{'m', {2, 2}}, {'n', {2, 2, 2}}, 520, false},
        {{'n', {2, 3, 1}}, {'n', {2, 1, 4}}, 0, false},
        {{'n', {2, 1, 4}}, {'n', {2, 3, 1}}, 0, false},
        {{'n', {2, 3, 4}}, {'n', {3, 3, 4}}, 520, false},
        {{'n', {2, 3, 4}}, {'n', {1, 3, 4}}, 520, false},
        {{'n', {2, 3, 4}}, {'n', {2, 1, 4}}, 0, false},
        {{'n', {2, 1, 4}}, {'n', {2, 3, 4}}, 0, false},
        {{'n', {2, 3, 4}}, {'n', {2, 3, 1}}, 0, false},
        {{'n', {2, 3, 4}}, {'n', {2, 1, 1}}, 0, false},
        {{'n', {2, 3, 4}}, {'n', {2, 3, 5}}, 520, false},
        {{'n', {2, 3, 4}}, {'n', {2, 5, 4}}, 520, false},
        {{'n', {2, 1, 4}}, {'n', {2, 1, 5}}, 520, false},
        {{'n', {2, 3, 4}}, {'n', {2, 3, 4}}, 0, false},
        {{'n', {2, 3, 4}, true}, {'n', {2, 3, 4}}, 0, false},
        {{'n', {5}}, {'n', {1}}, 0, false},
        {{'n', {1}}, {'n', {5}}, 0, false},
        {{'n', {5}}, {'n', {3}}, 520, false},
        {{'n', {2, 2}}, {'n', {2}}, 0, false},
        {{'n', {2, 3}}, {'n', {4}}, 520, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l.kind << c.l.orders.size() << " vs " << c.r.kind << c.r.orders.size()
                                        << " [" << c.l.orders[0] << "," << c.r.orders[0] << "]");
        const auto lo = viewOrders(c.l), ro = viewOrders(c.r);
        const auto L = values(c.l.kind == 's' ? 1 : countOf(lo), 0.0);
        const auto R = values(c.r.kind == 's' ? 1 : countOf(ro), 0.5);
        // The imaginary parts run from 9 to 15 and must have no effect, as the expected mask is
        // built from the real parts alone.
        ValueCell& l = make(c.l, L, c.l.complex ? values(L.size(), 9) : std::vector<double>{});
        ValueCell& r = make(c.r, R, c.r.complex ? values(R.size(), 9) : std::vector<double>{});
        ASSERT_EQ(run(op_dotle, l, r), c.err);
        // This has to come before expectResult, which would read past the end of the shorter
        // operand for a pair such as [5] against [3].
        if (c.err) continue;
        std::vector<double> eo;
        const auto expect = expectResult(c.l.kind == 's' ? std::vector<double>{1} : lo, L,
                                         c.r.kind == 's' ? std::vector<double>{1} : ro, R,
                                         [](double x, double y) { return x <= y ? 1.0 : 0.0; }, &eo);
        // A static scalar has no orders to read, so the array checks below must be skipped.
        if (c.scalarResult) {
            EXPECT_EQ(l.flags, VF_SCALAR_STATIC);
            EXPECT_EQ(l.value, expect[0]);
            continue;
        }
        EXPECT_EQ(valType(&l), VT_ARRAY);
        EXPECT_FALSE(valIsComplex(&l));
        EXPECT_TRUE(valOwnsBlock(&l));
        EXPECT_EQ(orders(l), eo);
        // The size counts the orders stored in front as well as the elements: 3 + 24 = 27 for [2,
        // 3, 4].
        EXPECT_EQ(l.size, eo.size() + expect.size());
        EXPECT_EQ(real(l), expect);
    }
}

TEST_F(RelArrayTest, PlaneCasesPairTheRightElements) {
    // [2, 3, 1] against [2, 1, 4]: element (k, i, j) compares left (k, i) with right (k, j).
    ValueCell& l = nd({2, 3, 1}, {1, 2, 3, 4, 5, 6});
    // In plane 0 the left 1 meets 0, 2, 3, 9 and gives 0, 1, 1, 1. In plane 1 the left 4 meets 4,
    // 5, 6, 7 and gives the same; paired with the right's plane 0 by mistake it would give 0, 0,
    // 0, 1.
    ASSERT_EQ(run(op_dotlt, l, nd({2, 1, 4}, {0, 2, 3, 9, 4, 5, 6, 7})), 0);
    EXPECT_EQ(orders(l), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(real(l), (std::vector<double>{0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1,   // plane 0
                                             0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1})); // plane 1
}

TEST_F(RelArrayTest, SingleValuesWorkInPlace) {
    ValueCell& a = nd({2, 3, 4}, values(24, 0));
    // The block address is kept so that the check after the call can tell reuse from a new
    // allocation.
    void* ad = a.data;
    ASSERT_EQ(run(op_dotle, a, scalar(3)), 0);
    EXPECT_EQ(a.data, ad);
    ValueCell& b = nd({2, 2}, {1, 5, 3, 7});
    void* bd = b.data;
    ValueCell& s = scalar(3);
    // Called directly rather than through run, because b is still needed afterwards: its block has
    // moved to s, and b is given up by hand once the checks are done.
    ASSERT_EQ(op_dotle(ws.get(), &s, &b), 0);
    EXPECT_EQ(s.data, bd); // the right's block, orders already in front
    EXPECT_EQ(s.flags, VT_ARRAY);
    EXPECT_EQ(real(s), (std::vector<double>{0, 1, 1, 1}));
    consume(b);
    // A borrowed array is copied, never written.
    ValueCell& owner = nd({3}, {1, 2, 3});
    ValueCell& view = borrowed(owner);
    ASSERT_EQ(run(op_dotge, view, scalar(2)), 0);
    EXPECT_NE(view.data, owner.data);
    EXPECT_TRUE(valOwnsBlock(&view));
    EXPECT_EQ(real(view), (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(real(owner), (std::vector<double>{1, 2, 3}));
    // The logical dispatchers share the engine: [2, 3, 4] .and 0 is all zeros in the array's block.
    ValueCell& c = nd({2, 3, 4}, values(24, 1));
    void* cd = c.data;
    ASSERT_EQ(run(op_dotand, c, scalar(0)), 0);
    EXPECT_EQ(c.data, cd);
    EXPECT_EQ(real(c), std::vector<double>(24, 0.0));
    ValueCell& f = scalar(5);
    ASSERT_EQ(run(op_dotor, f, nd({1}, {0})), 0);
    EXPECT_EQ(f.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(f.value, 1.0);
    ValueCell& g = nd({2, 3, 4}, values(24, 0));
    ASSERT_EQ(run(op_dotxor, g, nd({2, 1, 4}, values(8, 0))), 0);
    EXPECT_EQ(orders(g), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(run(op_doteqv, nd({2, 3, 4}, {}), nd({2, 3, 5}, {})), 520);
}

TEST_F(RelArrayTest, ComplexEqualityAndMissingSettings) {
    // Equal only where both parts are equal; a real operand needs a zero imaginary part.
    ValueCell& z = nd({2, 2}, {1, 2, 3, 4}, {0, 1, 0, 2});
    ASSERT_EQ(run(op_doteq, z, nd({2, 2}, {1, 2, 3, 5})), 0);
    EXPECT_FALSE(valIsComplex(&z));
    EXPECT_EQ(real(z), (std::vector<double>{1, 0, 1, 0}));
    ValueCell& w = nd({3}, {1, 2, 3}, {1, 1, 0});
    ASSERT_EQ(run(op_dotne, w, nd({3}, {1, 2, 3}, {1, 2, 0})), 0);
    EXPECT_EQ(real(w), (std::vector<double>{0, 1, 0}));
    ValueCell& q = nd({2}, {1, 5}, {9, 9});
    ASSERT_EQ(run(op_dotle, q, mat(1, 1, {2}, {-9})), 0); // real parts only
    EXPECT_EQ(real(q), (std::vector<double>{1, 0}));
    // Two missing values follow the settings; the strict forms give 0.
    ws->missingEqual = 0.0;
    ws->missingSecond = 1.0;
    ValueCell& m1 = nd({2}, {kMissing, 1});
    ASSERT_EQ(run(op_doteq, m1, nd({2}, {kMissing, 1})), 0);
    EXPECT_EQ(real(m1), (std::vector<double>{0, 1}));
    ValueCell& m2 = nd({2}, {kMissing, 1});
    ASSERT_EQ(run(op_dotne, m2, nd({2}, {kMissing, 1})), 0);
    EXPECT_EQ(real(m2), (std::vector<double>{1, 0}));
    ValueCell& m3 = nd({2}, {kMissing, 1});
    ASSERT_EQ(run(op_ge, m3, nd({2}, {kMissing, 1})), 0);
    EXPECT_EQ(m3.value, 0.0);
    // Only this setting changes between m3 and m4, so the step from 0 to 1 shows that >= takes its
    // answer for two missing values from missingEqual.
    ws->missingEqual = 1.0;
    ValueCell& m4 = nd({2}, {kMissing, 1});
    ASSERT_EQ(run(op_ge, m4, nd({2}, {kMissing, 1})), 0);
    EXPECT_EQ(m4.value, 1.0);
    ValueCell& m5 = nd({2}, {kMissing, 1});
    ASSERT_EQ(run(op_dotlt, m5, nd({2}, {kMissing, 2})), 0);
    EXPECT_EQ(real(m5), (std::vector<double>{0, 1}));
}

TEST_F(RelArrayTest, AllPairsForms) {
    const auto base = values(24, 0);
    ValueCell& a = nd({2, 3, 4}, base);
    ASSERT_EQ(run(op_eq, a, nd({2, 3, 4}, base)), 0);
    EXPECT_EQ(a.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(a.value, 1.0);
    auto changed = base;
    // Only the last of the 24 elements differs, so the comparison has to reach the end of the last
    // plane to find it.
    changed[23] += 1;
    ValueCell& b = nd({2, 3, 4}, base);
    ASSERT_EQ(run(op_eq, b, nd({2, 3, 4}, changed)), 0);
    EXPECT_EQ(b.value, 0.0);
    EXPECT_EQ(run(op_lt, nd({2, 3, 4}, {}), nd({3, 3, 4}, {})), 520);
    // <= against the right's rows: every element at most the row element of its plane and column.
    std::vector<double> rows(8, 10.0);
    ValueCell& c = nd({2, 3, 4}, base);
    ASSERT_EQ(run(op_le, c, nd({2, 1, 4}, rows)), 0);
    EXPECT_EQ(c.value, 1.0);
    // Index 7 is plane 1, column 3, which meets left elements 15, 19 and 23 with values 1, 0 and
    // 6. The 0 still passes, but 1 <= 0.5 fails.
    rows[7] = 0.5; // below some element in the last column of plane 1
    ValueCell& d = nd({2, 3, 4}, base);
    ASSERT_EQ(run(op_le, d, nd({2, 1, 4}, rows)), 0);
    EXPECT_EQ(d.value, 0.0);
    // Single values and complex operands.
    ValueCell& e = scalar(0);
    ASSERT_EQ(run(op_lt, e, nd({2, 2}, {1, 2, 3, 4}, {-1, -1, -1, -1})), 0);
    EXPECT_EQ(e.value, 1.0);
    // The first element, 1+0i, equals the real scalar 1, and that one equal pair is enough for 0.
    ValueCell& f = nd({2}, {1, 1}, {0, 1});
    ASSERT_EQ(run(op_ne, f, scalar(1)), 0);
    EXPECT_EQ(f.value, 0.0);
    EXPECT_EQ(f.flags, VF_SCALAR_STATIC);
}

TEST_F(RelArrayTest, StringsAndOtherKinds) {
    // A short string on the left of .== is its character element against every element.
    ValueCell& probe = str("ab");
    // The conversion runs on a separate cell to learn the element's value, so the test needs no
    // fixed number for it.
    ASSERT_EQ(valStringToCharElement(&probe), 0);
    const double ab = real(probe)[0];
    ValueCell& s = str("ab");
    ASSERT_EQ(run(op_doteq, s, nd({2}, {ab, 0})), 0);
    EXPECT_EQ(real(s), (std::vector<double>{1, 0}));
    // The same string on the right is a type mismatch: the conversion applies to the left operand
    // only.
    EXPECT_EQ(run(op_doteq, nd({2}, {ab, 0}), str("ab")), 71);
    EXPECT_EQ(run(op_dotle, str("ab"), nd({2}, {})), 71);
    EXPECT_EQ(run(op_eq, nd({2}, {}), strArray()), 71);
    ValueCell& sp = cell();
    // The cell gets its type flags but no elements here, so the refusal must rest on the type
    // alone.
    sp.flags = VT_SPARSEMAT | VF_OWNERSHIP;
    EXPECT_EQ(run(op_doteq, nd({2}, {}), sp), 71);
    EXPECT_EQ(run(op_eq, sp, nd({2}, {})), 71);
}

TEST_F(RelArrayTest, EveryDispatcherOnOnePair) {
    // [3] arrays {1, 2, missing} against {2, 2, missing}, defaults E = 1 and U = 0.
    struct Case {
        RelBinary op;
        std::vector<double> mask; // element-wise result; all-pairs forms expect the product
        bool all;
    };
    // The pairs are 1 with 2, 2 with 2, and missing with missing. For .>= they give 0, 1, 1, so >=
    // is 0; for .<= they give 1, 1, 1, which makes <= the only all-pairs form here with answer 1.
    const Case cases[] = {
        {op_doteq, {0, 1, 1}, false}, {op_dotne, {1, 0, 0}, false}, {op_dotle, {1, 1, 1}, false},
        {op_dotlt, {1, 0, 0}, false}, {op_dotge, {0, 1, 1}, false}, {op_dotgt, {0, 0, 0}, false},
        {op_eq, {0}, true},           {op_ne, {0}, true},           {op_le, {1}, true},
        {op_lt, {0}, true},           {op_ge, {0}, true},           {op_gt, {0}, true},
    };
    for (const Case& c : cases) {
        // The left operand is built anew for each operator because the result replaces it.
        ValueCell& l = nd({3}, {1, 2, kMissing});
        ASSERT_EQ(run(c.op, l, nd({3}, {2, 2, kMissing})), 0);
        if (c.all) {
            EXPECT_EQ(l.flags, VF_SCALAR_STATIC);
            EXPECT_EQ(l.value, c.mask[0]);
        } else {
            EXPECT_EQ(valType(&l), VT_ARRAY);
            EXPECT_EQ(real(l), c.mask);
        }
    }
}
