// Tests of the element-wise layer: element functions, the engines of every arrangement and result kind,
// their broadcasting, structure classes, statuses, and the operator wrappers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "sparselib/sparseelemops.h"
#include "sparsetesthelp.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const double Missing = std::bit_cast<double>(uint64_t(0x7fffffff00000000ull));
const double OtherNaN = std::bit_cast<double>(uint64_t(0x7ff4000000000000ull)); // NaN, not missing

// Records every call of the element function.
std::vector<std::pair<double, double>> calls;
double recordSub(double a, double b) {
    calls.emplace_back(a, b);
    return a - b;
}
std::vector<std::pair<double, double>> ccalls; // real parts of (left, right)
int recordAddComplex(double a, double b, double c, double d, double* re, double* im) {
    ccalls.emplace_back(a, c);
    return sparseElemAddComplex(a, b, c, d, re, im);
}
int failingComplex(double, double, double, double, double*, double*) { return 1; }

bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) ||
                                       (std::isnan(a) && std::isnan(b)); }
void expectDense(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(same(got[k], want[k]) || got[k] == want[k])
        << "slot " << k << ": " << got[k] << " vs " << want[k];
}

SparsePtr newReal(uint64_t r, uint64_t c) { return SparsePtr(sparseNewReal(r, c)); }
SparsePtr newComplex(uint64_t r, uint64_t c) { return SparsePtr(sparseNewComplex(r, c)); }

// A finalised result of a Sparse engine as its dense image.
std::vector<double> finalImage(SparseMatrix* m) {
    if (sparseGetState(m) == SPARSE_STATE_NEW) sparseSetState(m, SPARSE_STATE_ASSEMBLING);
    EXPECT_EQ(sparseFinalize(m), 0);
    return denseOf(m);
}

} // namespace

TEST(SparseElemFn, RealRulesOnSpecialValues) {
    struct Case {
        const char* name;
        SparseElemFn fn;
        double a, b, want;
    } cases[] = {
        {"eq NaN NaN", sparseElemEq, NaN, Missing, 1},   {"eq +0 -0", sparseElemEq, 0.0, -0.0, 1},
        {"eq NaN 1", sparseElemEq, NaN, 1, 0},           {"ne NaN 1", sparseElemNe, NaN, 1, 1},
        {"ne +0 -0", sparseElemNe, 0.0, -0.0, 0},        {"eq inf -inf", sparseElemEq, Inf, -Inf, 0},
        {"ge NaN NaN", sparseElemGe, OtherNaN, NaN, 1},  {"gt NaN NaN", sparseElemGt, NaN, NaN, 0},
        {"le missing missing", sparseElemLe, Missing, Missing, 1},
        {"le missing 1", sparseElemLe, Missing, 1, 0},   {"le 1 missing", sparseElemLe, 1, Missing, 0},
        {"lt missing 5", sparseElemLt, Missing, 5, 0},   {"lt 1 2", sparseElemLt, 1, 2, 1},
        {"max missing 3", sparseElemMax, Missing, 3, 3}, {"min 3 missing", sparseElemMin, 3, Missing, 3},
        {"max 2 5", sparseElemMax, 2, 5, 5},             {"min 2 5", sparseElemMin, 2, 5, 2},
        {"div 1 0", sparseElemDiv, 1, 0, Inf},
    };
    for (const Case& c : cases) EXPECT_TRUE(same(c.fn(c.a, c.b), c.want)) << c.name;
    // The value on two zeros decides how Sparse results are built.
    const std::pair<SparseElemFn, double> zeros[] = {
        {sparseElemAdd, 0}, {sparseElemSub, 0}, {sparseElemMul, 0}, {sparseElemDiv, NaN}, {sparseElemEq, 1},
        {sparseElemNe, 0},  {sparseElemGt, 0},  {sparseElemGe, 1},  {sparseElemLt, 0},     {sparseElemLe, 1},
        {sparseElemMax, 0}, {sparseElemMin, 0},
    };
    for (auto [fn, z] : zeros) EXPECT_TRUE(same(fn(0, 0), z) || fn(0, 0) == z);
}

TEST(SparseElemFn, ComplexRules) {
    double re = -7, im = -7;
    sparseElemGtComplex(1, 5, 2, 0, &re, &im);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, -7.0); // comparisons leave the imaginary part alone
    sparseElemMaxComplex(3, 4, -5, 0, &re, &im);
    EXPECT_EQ(re, 3.0);
    EXPECT_EQ(im, 4.0);
    sparseElemMinComplex(3, 4, 1, 1, &re, &im);
    EXPECT_EQ(re, 1.0);
    sparseElemDivComplex(4, 6, 2, 0, &re, &im);
    EXPECT_EQ(re, 2.0);
    EXPECT_EQ(im, 3.0);
    sparseElemDivComplex(1, 1, 0, 0, &re, &im);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    sparseElemDivComplex(1, 0, 0, 1, &re, &im); // 1 / i = -i
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, -1.0);
    sparseElemEqComplex(Missing, 1, Missing, 2, &re, &im); // real parts both missing: equal
    EXPECT_EQ(re, 1.0);
    sparseElemEqComplex(1, NaN, 1, Missing, &re, &im);
    EXPECT_EQ(re, 1.0);
    sparseElemEqComplex(1, 2, 1, 3, &re, &im);
    EXPECT_EQ(re, 0.0);
    sparseElemNeComplex(0.0, -0.0, -0.0, 0.0, &re, &im);
    EXPECT_EQ(re, 0.0);
}

TEST(SparseElemFn, ComplexExtremaTiesGiveTheLeftOperand) {
    // Moduli equal (whatever the real parts) keep the left operand in maxv and minv alike; a missing
    // modulus yields the other operand.
    struct Case {
        const char* name;
        double a, b, c, d;
        double maxRe, maxIm, minRe, minIm;
    } cases[] = {
        {"equal real parts, conjugates", 3, 4, 3, -4, 3, 4, 3, 4},
        {"equal real parts, conjugates swapped", 3, -4, 3, 4, 3, -4, 3, -4},
        {"same value", 2, 1, 2, 1, 2, 1, 2, 1},
        {"equal real parts, larger imaginary right", 1, 1, 1, 2, 1, 2, 1, 1},
        {"real against imaginary", -5, 0, 0, 5, -5, 0, -5, 0},
        {"signed zeros", 0.0, -0.0, -0.0, 0.0, 0.0, -0.0, 0.0, -0.0},
        {"both moduli overflow", 1e200, 0, -1e200, 1, 1e200, 0, 1e200, 0},
        {"left modulus missing", NaN, 0, 1, 1, 1, 1, 1, 1},
        {"right modulus missing", 1, 1, 2, NaN, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        double re = -7, im = -7;
        EXPECT_EQ(sparseElemMaxComplex(c.a, c.b, c.c, c.d, &re, &im), 0);
        EXPECT_TRUE(std::bit_cast<uint64_t>(re) == std::bit_cast<uint64_t>(c.maxRe) &&
                    std::bit_cast<uint64_t>(im) == std::bit_cast<uint64_t>(c.maxIm))
            << c.name << " max: " << re << " " << im;
        EXPECT_EQ(sparseElemMinComplex(c.a, c.b, c.c, c.d, &re, &im), 0);
        EXPECT_TRUE(std::bit_cast<uint64_t>(re) == std::bit_cast<uint64_t>(c.minRe) &&
                    std::bit_cast<uint64_t>(im) == std::bit_cast<uint64_t>(c.minIm))
            << c.name << " min: " << re << " " << im;
    }
    // Through the engines: a tie keeps the left operand whichever side is sparse.
    auto l = makeComplex(1, 2, {{0, 0, 3, 4}, {0, 1, 0, 5}});
    auto r = makeComplex(1, 2, {{0, 0, 3, -4}, {0, 1, -5, 0}});
    auto out = newComplex(1, 2);
    ASSERT_EQ(sparseMaxSparseSSComplex(l.get(), r.get(), out.get()), 0);
    expectDense(finalImage(out.get()), {3, 0, 4, 5});
    double dre[2] = {3, -5}, dim[2] = {-4, 0};
    std::vector<double> re(2), im(2);
    ASSERT_EQ(sparseMinDenseDSComplex(dre, dim, 1, 2, l.get(), re.data(), im.data()), 0);
    expectDense(re, {3, -5});
    expectDense(im, {-4, 0});
    ASSERT_EQ(sparseMinDenseSDComplex(l.get(), dre, dim, 1, 2, re.data(), im.data()), 0);
    expectDense(re, {3, 0});
    expectDense(im, {4, 5});
}

TEST(SparseElementwise, AllResultCountsPositionsBothOperandsLeaveEmpty) {
    auto z1 = makeReal(2, 2, {}), z2 = makeReal(2, 2, {});
    double r = 1.0;
    EXPECT_EQ(sparseGtAllSS(z1.get(), z2.get(), &r), 0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(sparseEqAllSS(z1.get(), z2.get(), &r), 0);
    EXPECT_EQ(r, 1.0);
    auto zero11 = makeReal(1, 1, {});
    auto eye = makeReal(3, 3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}});
    EXPECT_EQ(sparseEqAllSS(zero11.get(), eye.get(), &r), 0);
    EXPECT_EQ(r, 0.0);
    // A NaN result is not zero; x == x holds for a NaN element.
    auto withNaN = makeReal(1, 2, {{0, 0, NaN}, {0, 1, 2}});
    EXPECT_EQ(sparseEqAllSS(withNaN.get(), withNaN.get(), &r), 0);
    EXPECT_EQ(r, 1.0);
    // Dense zero scalar on the left of >: 1 only when all nine elements are stored and negative.
    std::vector<Entry> neg;
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 3; ++j) neg.push_back({i, j, -1});
    auto full = makeReal(3, 3, neg);
    double zero = 0;
    EXPECT_EQ(sparseGtAllDS(&zero, 1, 1, full.get(), &r), 0);
    EXPECT_EQ(r, 1.0);
    neg.pop_back();
    auto partial = makeReal(3, 3, neg);
    EXPECT_EQ(sparseGtAllDS(&zero, 1, 1, partial.get(), &r), 0);
    EXPECT_EQ(r, 0.0);
}

TEST(SparseElementwise, SparseResultTrueOnTwoZerosStoresTheEmptyPositions) {
    auto a = makeReal(2, 2, {{0, 0, 5}, {1, 0, 1}});
    auto b = makeReal(2, 2, {{0, 0, 5}, {0, 1, 2}});
    auto out = newReal(2, 2);
    ASSERT_EQ(sparseEqSparseSS(a.get(), b.get(), out.get()), 0);
    expectDense(finalImage(out.get()), {1, 0, 0, 1});
    auto out2 = newReal(2, 2);
    ASSERT_EQ(sparseNeSparseSS(a.get(), b.get(), out2.get()), 0);
    expectDense(finalImage(out2.get()), {0, 1, 1, 0});
    // Two operands that store nothing: .== is a dense matrix of ones, .speq stores every position.
    auto e1 = makeReal(2, 3, {}), e2 = makeReal(2, 3, {});
    std::vector<double> dense(6, -1);
    ASSERT_EQ(sparseEqDenseSS(e1.get(), e2.get(), dense.data()), 0);
    expectDense(dense, {1, 1, 1, 1, 1, 1});
    auto out3 = newReal(2, 3);
    ASSERT_EQ(sparseEqSparseSS(e1.get(), e2.get(), out3.get()), 0);
    EXPECT_EQ(sparseGetProperty(out3.get(), SPARSE_PROP_NNZ), 6u);
}

TEST(SparseElementwise, DenseQuotientAndBroadcastShapes) {
    auto a = makeReal(2, 2, {{0, 0, 6}, {1, 1, 1}});
    auto b = makeReal(2, 2, {{0, 0, 3}, {0, 1, 2}});
    std::vector<double> q(4);
    ASSERT_EQ(sparseDivDenseSS(a.get(), b.get(), q.data()), 0);
    expectDense(q, {2, 0, NaN, Inf});
    // 3x3 minus 1x3: the row is broadcast down and still the right operand.
    auto m = makeReal(3, 3, {{0, 0, 1}, {1, 2, 5}, {2, 1, 7}});
    auto row = makeReal(1, 3, {{0, 0, 1}, {0, 2, 2}});
    auto out = newReal(3, 3);
    ASSERT_EQ(sparseSubSparseSS(m.get(), row.get(), out.get()), 0);
    expectDense(finalImage(out.get()), {0, 0, -2, -1, 0, 3, -1, 7, -2});
    auto out2 = newReal(3, 3);
    ASSERT_EQ(sparseSubSparseSS(row.get(), m.get(), out2.get()), 0);
    expectDense(finalImage(out2.get()), {0, 0, 2, 1, 0, -3, 1, -7, 2});
    // A row against a column: the outer table.
    auto r4 = makeReal(1, 4, {{0, 1, 1}, {0, 3, 2}});
    auto c4 = makeReal(4, 1, {{0, 0, 10}, {2, 0, 20}});
    std::vector<double> outer(16);
    ASSERT_EQ(sparseLtDenseSS(r4.get(), c4.get(), outer.data()), 0);
    expectDense(outer, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0});
}

TEST(SparseElementwise, NonConformingShapes) {
    auto a = makeReal(2, 3, {{0, 0, 1}}), b = makeReal(3, 2, {{0, 0, 1}});
    double r = 1.0;
    EXPECT_EQ(sparseEqAllSS(a.get(), b.get(), &r), SPARSE_ERR_CONFORM);
    EXPECT_EQ(r, 1.0);
    std::vector<double> d(9, -5);
    EXPECT_EQ(sparseEqDenseSS(a.get(), b.get(), d.data()), SPARSE_ERR_CONFORM);
    expectDense(d, std::vector<double>(9, 1.0)); // already filled with the value on two zeros
    auto out = newReal(3, 3);
    EXPECT_EQ(sparseAddSparseSS(a.get(), b.get(), out.get()), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseGetState(out.get()), SPARSE_STATE_NEW);
    std::vector<double> dense(6, 1);
    EXPECT_EQ(sparseEqAllSD(b.get(), dense.data(), 2, 3, &r), SPARSE_ERR_CONFORM);
}

TEST(SparseElementwise, ZeroRulesOfTheSparseModes) {
    auto a = makeReal(1, 3, {{0, 0, 1}, {0, 1, NaN}});
    auto b = makeReal(1, 3, {{0, 0, 1}});
    auto out = newReal(1, 3);
    ASSERT_EQ(sparseSubSparseSS(a.get(), b.get(), out.get()), 0); // 1 - 1 = 0 is not stored, NaN is
    ASSERT_EQ(sparseFinalize(out.get()), 0);
    EXPECT_EQ(sparseGetProperty(out.get(), SPARSE_PROP_NNZ), 1u);
    auto negZero = makeReal(1, 1, {{0, 0, 1}});
    auto out2 = newReal(1, 1);
    double m0 = -0.0;
    ASSERT_EQ(sparseMulSparseSD(negZero.get(), &m0, 1, 1, out2.get()), 0); // 1 * -0 = -0: not stored
    EXPECT_EQ(sparseGetState(out2.get()), SPARSE_STATE_NEW);
    auto used = newReal(1, 3);
    sparseSetState(used.get(), SPARSE_STATE_ASSEMBLING);
    EXPECT_EQ(sparseAddSparseSS(a.get(), b.get(), used.get()), SPARSE_ERR_STATE);
}

TEST(SparseElementwise, EntryChecks) {
    auto re = makeReal(2, 2, {{0, 0, 1}});
    auto cx = makeComplex(2, 2, {{0, 0, 1, 1}});
    auto open = newReal(2, 2);
    double r, d[4] = {0, 0, 0, 0};
    EXPECT_EQ(sparseEqAllSS(nullptr, re.get(), &r), SPARSE_ERR_NULL);
    EXPECT_EQ(sparseEqAllSS(re.get(), cx.get(), &r), SPARSE_ERR_COMPLEX);
    EXPECT_EQ(sparseEqAllSS(re.get(), open.get(), &r), SPARSE_ERR_STATE);
    EXPECT_EQ(sparseEqAllSD(re.get(), nullptr, 2, 2, &r), SPARSE_ERR_NULL);
    EXPECT_EQ(sparseEqAllSSComplex(cx.get(), re.get(), &r), SPARSE_ERR_REAL);
    auto cout = newComplex(2, 2);
    EXPECT_EQ(sparseEqSparseSSComplex(cx.get(), cx.get(), cout.get()), SPARSE_ERR_REAL); // wants a real output
    EXPECT_EQ(sparseEqSparseSDComplex(cx.get(), d, d, 2, 2, cout.get()), SPARSE_ERR_REAL);
    auto rout = newReal(2, 2);
    EXPECT_EQ(sparseAddSparseSSComplex(cx.get(), cx.get(), rout.get()), SPARSE_ERR_REAL);
    EXPECT_EQ(sparseAddSparseSS(re.get(), re.get(), cout.get()), SPARSE_ERR_COMPLEX);
}

TEST(SparseElementwise, MixedOperandsKeepTheOperatorsOrder) {
    auto zero = makeReal(2, 2, {});
    double d[4] = {1, 2, 3, 4};
    std::vector<double> out(4);
    ASSERT_EQ(sparseSubDenseDS(d, 2, 2, zero.get(), out.data()), 0);
    expectDense(out, {1, 2, 3, 4});
    ASSERT_EQ(sparseSubDenseSD(zero.get(), d, 2, 2, out.data()), 0);
    expectDense(out, {-1, -2, -3, -4});
    // Dense dividend: a zero sparse divisor gives infinities.
    auto s = makeReal(2, 2, {{0, 0, 2}});
    ASSERT_EQ(sparseDivDenseDS(d, 2, 2, s.get(), out.data()), 0);
    expectDense(out, {0.5, Inf, Inf, Inf});
    // A 1x1 sparse with a dense 1x5: one call per column, left element first.
    calls.clear();
    auto one = makeReal(1, 1, {{0, 0, 9}});
    double row[5] = {1, 2, 3, 4, 5};
    std::vector<double> o5(5);
    ASSERT_EQ(sparseOpDenseSD(one.get(), row, 1, 5, o5.data(), recordSub), 0);
    EXPECT_EQ(calls.size(), 6u); // the value on two zeros, then one per column
    expectDense(o5, {8, 7, 6, 5, 4});
    // A nonzero scalar against a long stored row: the unlisted value is computed once, not per column.
    calls.clear();
    auto longRow = makeReal(1, 1000, {{0, 10, 4}, {0, 900, 5}});
    auto lr = newReal(1, 1000);
    double three = 3;
    ASSERT_EQ(sparseOpSparseSD(longRow.get(), &three, 1, 1, lr.get(), recordSub), 0);
    EXPECT_EQ(calls.size(), 4u); // two zeros, the unlisted value, two stored entries
    ASSERT_EQ(sparseFinalize(lr.get()), 0);
    EXPECT_EQ(sparseGetProperty(lr.get(), SPARSE_PROP_NNZ), 1000u);
    // A sparse result with the dense operand on the left, true on two zeros.
    double dz = 0;
    auto sv = makeReal(2, 2, {{0, 0, 5}});
    auto rs = newReal(2, 2);
    ASSERT_EQ(sparseEqSparseDS(&dz, 1, 1, sv.get(), rs.get()), 0);
    expectDense(finalImage(rs.get()), {0, 1, 1, 1});
    // maxv skips missing values on either side.
    double dm[2] = {Missing, 4};
    auto sm = makeReal(1, 2, {{0, 0, 3}, {0, 1, Missing}});
    std::vector<double> mx(2);
    ASSERT_EQ(sparseMaxDenseSD(sm.get(), dm, 1, 2, mx.data()), 0);
    expectDense(mx, {3, 4});
}

TEST(SparseElementwise, OperandDeferringCompactionIsCompactedBeforeItsRowsAreWalked) {
    // Finalised with deferred compaction, row 0 still holds index 2, then 0, then 2 again.
    SparsePtr a(sparseNewReal(1, 3));
    sparseSetProperty(a.get(), SPARSE_PROP_DEFERRED);
    for (Entry e : {Entry{0, 2, 1}, Entry{0, 0, 2}, Entry{0, 2, 3}}) sparseSetElement(a.get(), e.v, e.r, e.c);
    ASSERT_EQ(sparseFinalize(a.get()), 0);
    auto b = makeReal(1, 3, {{0, 1, 5}});
    auto out = newReal(1, 3);
    ASSERT_EQ(sparseAddSparseSS(a.get(), b.get(), out.get()), 0);
    expectDense(finalImage(out.get()), {2, 5, 4});
    double d[3] = {1, 1, 1};
    std::vector<double> diff(3);
    ASSERT_EQ(sparseSubDenseSD(a.get(), d, 1, 3, diff.data()), 0);
    expectDense(diff, {1, -1, 3});
}

TEST(SparseElementwise, ColumnOperandStoringAForeignIndexIs7) {
    auto m = makeReal(3, 2, {{1, 1, 4}});
    m->cols = 1; // a damaged column operand: its row 1 stores index 1
    double d = 1, r = 1;
    std::vector<double> out(3);
    EXPECT_EQ(sparseAddDenseSD(m.get(), &d, 1, 1, out.data()), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseNeAllSD(m.get(), &d, 1, 1, &r), SPARSE_ERR_CONFORM); // row 0 holds, row 1 is read
    m->cols = 2;
}

TEST(SparseElementwise, StructureClassesReadByTheirLogicalElements) {
    // Each classed operand against a general one and a dense one must agree with its dense image.
    std::vector<std::pair<int32_t, std::vector<Entry>>> classed = {
        {SPARSE_PROP_SYMMETRIC, {{0, 0, 1}, {0, 2, 5}, {1, 1, 2}, {1, 2, 3}}},
        {SPARSE_PROP_UPPER, {{0, 0, 1}, {0, 2, 5}, {2, 2, 4}}},
        {SPARSE_PROP_LOWER, {{1, 0, 6}, {2, 2, 4}, {2, 1, 8}}},
    };
    auto general = makeReal(3, 3, {{0, 1, 1}, {2, 0, 2}, {1, 1, 3}});
    std::vector<double> g = denseOf(general.get());
    for (auto& [prop, entries] : classed) {
        auto m = makeReal(3, 3, entries, prop);
        std::vector<double> img = denseOf(m.get()), want(9), out(9);
        for (int k = 0; k < 9; ++k) want[k] = img[k] - g[k];
        ASSERT_EQ(sparseSubDenseSD(m.get(), g.data(), 3, 3, out.data()), 0) << prop;
        expectDense(out, want);
        auto so = newReal(3, 3);
        ASSERT_EQ(sparseSubSparseSS(m.get(), general.get(), so.get()), 0) << prop;
        expectDense(finalImage(so.get()), want);
        double two = 2;
        ASSERT_EQ(sparseSubDenseSD(m.get(), &two, 1, 1, out.data()), 0) << prop;
        for (int k = 0; k < 9; ++k) want[k] = img[k] - 2;
        expectDense(out, want);
    }
    // A symmetric 1x1 operand is read from its diagonal.
    auto s11 = makeReal(1, 1, {{0, 0, 7}}, SPARSE_PROP_SYMMETRIC);
    auto g3 = makeReal(1, 3, {{0, 1, 1}});
    std::vector<double> o3(3);
    ASSERT_EQ(sparseDivDenseSS(s11.get(), g3.get(), o3.data()), 0);
    expectDense(o3, {Inf, 7, Inf});
}

TEST(SparseElementwise, ClassPairsAndClassedResults) {
    auto lower1 = makeReal(2, 2, {{1, 0, 1}}, SPARSE_PROP_LOWER);
    auto lower2 = makeReal(2, 2, {{1, 0, 2}, {0, 0, 1}}, SPARSE_PROP_LOWER);
    auto diagOnly = makeReal(2, 2, {{0, 0, 3}}, SPARSE_PROP_LOWER);
    std::vector<double> out(4);
    EXPECT_EQ(sparseDivDenseSS(lower1.get(), lower2.get(), out.data()), SPARSE_ERR_ARGUMENT);
    ASSERT_EQ(sparseDivDenseSS(lower1.get(), diagOnly.get(), out.data()), 0);
    expectDense(out, {0, NaN, Inf, NaN});
    // A row operand must be general; so must the output of a walk with a row or column operand.
    auto rowUpper = newReal(1, 3);
    sparseSetProperty(rowUpper.get(), SPARSE_PROP_UPPER);
    sparseFinalize(rowUpper.get());
    auto g = makeReal(3, 3, {{0, 0, 1}});
    EXPECT_EQ(sparseDivDenseSS(rowUpper.get(), g.get(), std::vector<double>(9).data()), SPARSE_ERR_CLASS);
    auto row = makeReal(1, 3, {{0, 0, 1}});
    auto symOut = newReal(3, 3);
    sparseSetProperty(symOut.get(), SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sparseAddSparseSS(row.get(), g.get(), symOut.get()), SPARSE_ERR_CLASS);
    // A scalar with a general full operand may fill a symmetric output; full with full may not.
    auto one = makeReal(1, 1, {{0, 0, 1}});
    auto sym = makeReal(3, 3, {{0, 1, 2}, {1, 1, 1}}, SPARSE_PROP_SYMMETRIC);
    auto symOut2 = newReal(3, 3);
    sparseSetProperty(symOut2.get(), SPARSE_PROP_SYMMETRIC);
    ASSERT_EQ(sparseMulSparseSS(one.get(), sym.get(), symOut2.get()), 0);
    expectDense(finalImage(symOut2.get()), {0, 2, 0, 2, 1, 0, 0, 0, 0});
    auto symOut3 = newReal(3, 3);
    sparseSetProperty(symOut3.get(), SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sparseAddSparseSS(sym.get(), g.get(), symOut3.get()), SPARSE_ERR_SHAPE);
    auto upOut = newReal(2, 3);
    sparseSetProperty(upOut.get(), SPARSE_PROP_UPPER);
    auto g23 = makeReal(2, 3, {{0, 0, 1}});
    EXPECT_EQ(sparseAddSparseSS(g23.get(), g23.get(), upOut.get()), SPARSE_ERR_SHAPE); // not square
}

TEST(SparseElementwise, TemporaryOfATrueOnZerosResultIsBounded) {
    auto a = makeReal(1, 1, {{0, 0, 1}});
    auto b = makeReal(1, 1, {});
    const uint64_t huge = uint64_t(1) << 20; // 2^40 positions: far past the limit
    auto out = newReal(huge, huge);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(sparseEqSparseSS(a.get(), b.get(), out.get()), SPARSE_ERR_MEMORY);
    EXPECT_EQ(sparseGetState(out.get()), SPARSE_STATE_NEW);
    auto cout = newComplex(huge, huge);
    auto ca = makeComplex(1, 1, {});
    EXPECT_EQ(sparseMaxSparseSSComplex(ca.get(), ca.get(), cout.get()), 0); // zero on two zeros: direct
    auto rout = newReal(huge, huge);
    double d[1] = {0}, di[1] = {0};
    EXPECT_EQ(sparseGeSparseSDComplex(ca.get(), d, di, 1, 1, rout.get()), SPARSE_ERR_MEMORY);
}

TEST(SparseElementwiseComplex, BroadcastWalksCallOnlyWhereNeeded) {
    auto zero = makeComplex(1, 1, {});
    auto row = makeComplex(1, 4, {{0, 1, 2, 1}, {0, 3, 3, 0}});
    auto out = newComplex(1, 4);
    ccalls.clear();
    ASSERT_EQ(sparseApplySparseSSComplex(zero.get(), row.get(), out.get(), recordAddComplex), 0);
    EXPECT_EQ(ccalls.size(), 3u); // the value on two zeros, then columns 1 and 3 only
    auto one = makeComplex(1, 1, {{0, 0, 1, 0}});
    auto empty = makeComplex(1, 4, {});
    std::vector<double> re(4), im(4);
    ccalls.clear();
    ASSERT_EQ(sparseOpDenseSSComplex(one.get(), empty.get(), re.data(), im.data(), recordAddComplex), 0);
    EXPECT_EQ(ccalls.size(), 2u); // once for the value on two zeros, once for the whole row
    expectDense(re, {1, 1, 1, 1});
    // Two rows merge by index, in ascending order.
    auto r1 = makeComplex(1, 3, {{0, 0, 1, 0}, {0, 2, 2, 0}});
    auto r2 = makeComplex(1, 3, {{0, 1, 5, 0}, {0, 2, 2, 0}});
    ccalls.clear();
    auto o3 = newComplex(1, 3);
    ASSERT_EQ(sparseApplySparseSSComplex(r1.get(), r2.get(), o3.get(), recordAddComplex), 0);
    std::vector<std::pair<double, double>> want = {{0, 0}, {1, 0}, {0, 5}, {2, 2}};
    EXPECT_EQ(ccalls, want);
    // A failing element function is status 131.
    double r = 1;
    EXPECT_EQ(sparseApplyAllSSComplex(r1.get(), r2.get(), &r, failingComplex), SPARSE_ERR_CALLBACK);
}

TEST(SparseElementwiseComplex, HermitianAndSymmetricOperands) {
    auto herm = makeComplex(3, 3, {{0, 1, 1, 2}, {1, 1, 4, 0}}, SPARSE_PROP_HERMITIAN);
    double dre = 1, dim = 1;
    std::vector<double> re(9), im(9);
    ASSERT_EQ(sparseAddDenseSDComplex(herm.get(), &dre, &dim, 1, 1, re.data(), im.data()), 0);
    expectDense(re, {1, 2, 1, 2, 5, 1, 1, 1, 1});
    expectDense(im, {1, 3, 1, -1, 1, 1, 1, 1, 1});
    double zre = 0, zim = 0;
    ASSERT_EQ(sparseAddDenseSDComplex(herm.get(), &zre, &zim, 1, 1, re.data(), im.data()), 0);
    expectDense(im, {0, 2, 0, -2, 0, 0, 0, 0, 0});
    double rowRe[3] = {1, 1, 1}, rowIm[3] = {0, 0, 0};
    EXPECT_EQ(sparseAddDenseSDComplex(herm.get(), rowRe, rowIm, 1, 3, re.data(), im.data()), SPARSE_ERR_ARGUMENT);
    auto hdiag = makeComplex(2, 2, {{0, 0, 3, 0}}, SPARSE_PROP_HERMITIAN);
    std::vector<double> r4(4), i4(4);
    ASSERT_EQ(sparseAddDenseSDComplex(hdiag.get(), rowRe, rowIm, 1, 2, r4.data(), i4.data()), 0);
    expectDense(r4, {4, 1, 1, 1});
    // Scalar 2 added to a symmetric matrix: both halves and the diagonal.
    auto sym = makeComplex(3, 3, {{0, 0, 1, 0}, {1, 1, 1, 0}, {2, 2, 1, 0}, {0, 2, 5, 0}}, SPARSE_PROP_SYMMETRIC);
    auto two = makeComplex(1, 1, {{0, 0, 2, 0}});
    auto out = newComplex(3, 3);
    ASSERT_EQ(sparseAddSparseSSComplex(two.get(), sym.get(), out.get()), 0);
    std::vector<double> img = finalImage(out.get());
    expectDense(std::vector<double>(img.begin(), img.begin() + 9), {3, 2, 7, 2, 3, 2, 7, 2, 3});
    // Scalar 0 with a Hermitian 2x2: the conjugate half is its own call.
    auto h2 = makeComplex(2, 2, {{0, 1, 1, 2}}, SPARSE_PROP_HERMITIAN);
    auto z = makeComplex(1, 1, {});
    auto out2 = newComplex(2, 2);
    ASSERT_EQ(sparseAddSparseSSComplex(z.get(), h2.get(), out2.get()), 0);
    expectDense(finalImage(out2.get()), {0, 1, 1, 0, 0, 2, -2, 0});
}

TEST(SparseElementwiseComplex, ComparisonsGiveRealResults) {
    auto s = makeComplex(3, 3, {{0, 0, 2, 0}});
    double zre = 0, zim = 0, r = 1;
    ASSERT_EQ(sparseLtAllDSComplex(&zre, &zim, 1, 1, s.get(), &r), 0);
    EXPECT_EQ(r, 0.0); // the empty positions compare 0 with 0
    auto none = makeComplex(3, 3, {});
    ASSERT_EQ(sparseEqAllDSComplex(&zre, &zim, 1, 1, none.get(), &r), 0);
    EXPECT_EQ(r, 1.0);
    auto five = makeComplex(2, 2, {{0, 0, 5, 0}});
    auto out = newReal(2, 2);
    ASSERT_EQ(sparseEqSparseSDComplex(five.get(), &zre, &zim, 1, 1, out.get()), 0);
    expectDense(finalImage(out.get()), {0, 1, 1, 1});
    auto z2 = makeComplex(2, 2, {}), z3 = makeComplex(2, 2, {});
    ASSERT_EQ(sparseGtAllSSComplex(z2.get(), z3.get(), &r), 0);
    EXPECT_EQ(r, 0.0);
    ASSERT_EQ(sparseEqAllSSComplex(z2.get(), z3.get(), &r), 0);
    EXPECT_EQ(r, 1.0);
    // Real parts only: (1 + 5i) .<= 1 holds, .== does not.
    double cre = 1, cim = 5;
    auto one = makeComplex(1, 1, {{0, 0, 1, 0}});
    std::vector<double> d(1);
    ASSERT_EQ(sparseLeDenseDSComplex(&cre, &cim, 1, 1, one.get(), d.data()), 0);
    EXPECT_EQ(d[0], 1.0);
    ASSERT_EQ(sparseEqDenseDSComplex(&cre, &cim, 1, 1, one.get(), d.data()), 0);
    EXPECT_EQ(d[0], 0.0);
    // Shapes that do not conform leave the All double at 1.0 and the dense result filled.
    double dre[6] = {0}, dim[6] = {0};
    auto s32 = makeComplex(3, 2, {});
    r = 1;
    EXPECT_EQ(sparseEqAllDSComplex(dre, dim, 2, 3, s32.get(), &r), SPARSE_ERR_CONFORM);
    EXPECT_EQ(r, 1.0);
    std::vector<double> q(9, -1), qi(9, -1);
    EXPECT_EQ(sparseDivDenseDSComplex(dre, dim, 2, 3, s32.get(), q.data(), qi.data()), SPARSE_ERR_CONFORM);
    EXPECT_TRUE(std::isnan(q[8]) && std::isnan(qi[8]));
}

TEST(SparseElementwiseComplex, StructureClassesAgreeWithTheirDenseImages) {
    std::vector<std::pair<int32_t, std::vector<CEntry>>> classed = {
        {SPARSE_PROP_HERMITIAN, {{0, 0, 1, 0}, {0, 2, 5, 2}, {1, 2, 3, -1}}},
        {SPARSE_PROP_SYMMETRIC, {{0, 0, 1, 1}, {0, 2, 5, 2}, {1, 1, 2, 0}}},
        {SPARSE_PROP_UPPER, {{0, 1, 1, 1}, {2, 2, 4, 4}}},
        {SPARSE_PROP_LOWER, {{1, 0, 6, 1}, {2, 1, 8, -8}, {0, 0, 1, 0}}},
    };
    auto general = makeComplex(3, 3, {{0, 1, 1, 0}, {2, 0, 2, 3}, {1, 1, 3, 0}});
    std::vector<double> g = denseOf(general.get()); // 9 real parts, then 9 imaginary parts
    for (auto& [prop, entries] : classed) {
        SCOPED_TRACE(prop);
        auto m = makeComplex(3, 3, entries, prop);
        std::vector<double> img = denseOf(m.get()), want(18), re(9), im(9);
        for (int k = 0; k < 18; ++k) want[k] = img[k] - g[k];
        // A scalar dense operand takes every class; a full one every class but Hermitian.
        double dre = 2, dim = 1;
        ASSERT_EQ(sparseSubDenseSDComplex(m.get(), &dre, &dim, 1, 1, re.data(), im.data()), 0);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(re[k], img[k] - 2) << k;
            EXPECT_EQ(im[k], img[9 + k] - 1) << k;
        }
        const SparseStatus full = sparseSubDenseSDComplex(m.get(), g.data(), g.data() + 9, 3, 3, re.data(), im.data());
        if (prop == SPARSE_PROP_HERMITIAN) {
            EXPECT_EQ(full, SPARSE_ERR_ARGUMENT);
        } else {
            ASSERT_EQ(full, 0);
            re.insert(re.end(), im.begin(), im.end());
            expectDense(re, want);
        }
        auto out = newComplex(3, 3);
        ASSERT_EQ(sparseSubSparseSSComplex(m.get(), general.get(), out.get()), 0);
        expectDense(finalImage(out.get()), want);
    }
    // Two mirrored operands, Hermitian with symmetric: every position from both logical elements.
    auto h = makeComplex(3, 3, classed[0].second, SPARSE_PROP_HERMITIAN);
    auto sym = makeComplex(3, 3, classed[1].second, SPARSE_PROP_SYMMETRIC);
    std::vector<double> hi = denseOf(h.get()), si = denseOf(sym.get()), want(18);
    for (int k = 0; k < 18; ++k) want[k] = hi[k] - si[k];
    auto out = newComplex(3, 3);
    ASSERT_EQ(sparseSubSparseSSComplex(h.get(), sym.get(), out.get()), 0);
    expectDense(finalImage(out.get()), want);
    auto out2 = newComplex(3, 3);
    EXPECT_EQ(sparseSubSparseSSComplex(h.get(), makeComplex(3, 3, {{0, 1, 1, 0}}, SPARSE_PROP_UPPER).get(),
                                       out2.get()),
              SPARSE_ERR_ARGUMENT);
}
