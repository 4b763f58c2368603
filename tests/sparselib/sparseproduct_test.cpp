// Tests of sparse-by-sparse and sparse-by-dense products.
#include <cstring>

#include <gtest/gtest.h>

#include "sparselib/sparseproduct.h"
#include "sparsetesthelp.h"

TEST(SparseMulSparse, ProductOfGeneralAndClassedOperands) {
    auto a = makeReal(2, 3, {{0, 0, 1}, {0, 2, 2}, {1, 1, 3}});
    auto b = makeReal(3, 2, {{0, 1, 4}, {2, 0, 5}, {1, 0, 6}});
    SparsePtr c(sparseNewReal(2, 2));
    // Row 0 is 1 * [0,4] + 2 * [5,0] = [10,4], and row 1 is 3 * [6,0] = [18,0].
    ASSERT_EQ(sparseMulSparse(a.get(), b.get(), c.get()), 0);
    sparseFinalize(c.get());
    EXPECT_EQ(denseOf(c.get()), (std::vector<double>{10, 4, 18, 0}));

    // The entry at (1,0) is not stored. Multiplying by the identity shows whether the product
    // supplies the mirrored 2 in row 1.
    auto sym = makeReal(2, 2, {{0, 0, 1}, {0, 1, 2}}, SPARSE_PROP_SYMMETRIC); // [[1,2],[2,0]]
    auto id = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}});
    SparsePtr s(sparseNewReal(2, 2));
    ASSERT_EQ(sparseMulSparse(sym.get(), id.get(), s.get()), 0);
    sparseFinalize(s.get());
    EXPECT_EQ(denseOf(s.get()), (std::vector<double>{1, 2, 2, 0}));
}

TEST(SparseMulSparse, ZeroProductStoresNothing) {
    // The entry of a lies in column 0 and that of b in row 1, so no pair of entries meets. The
    // output then never leaves NEW, and finalising has to accept it in that state.
    auto a = makeReal(2, 3, {{0, 0, 1}});
    auto b = makeReal(3, 2, {{1, 1, 1}});
    SparsePtr c(sparseNewReal(2, 2));
    ASSERT_EQ(sparseMulSparse(a.get(), b.get(), c.get()), 0);
    EXPECT_EQ(sparseGetState(c.get()), SPARSE_STATE_NEW);
    EXPECT_EQ(sparseFinalize(c.get()), 0);
    EXPECT_EQ(sparseGetProperty(c.get(), SPARSE_PROP_NNZ), 0u);

    auto ca = makeComplex(2, 3, {{0, 0, 1, 1}});
    auto cb = makeComplex(3, 2, {{1, 1, 1, 0}});
    SparsePtr cc(sparseNewComplex(2, 2));
    ASSERT_EQ(sparseMulSparseComplex(ca.get(), cb.get(), cc.get()), 0);
    EXPECT_EQ(sparseFinalize(cc.get()), 0);
    EXPECT_EQ(sparseGetProperty(cc.get(), SPARSE_PROP_NNZ), 0u);
}

TEST(SparseMulSparse, ComplexProductAndChecks) {
    auto a = makeComplex(1, 2, {{0, 0, 1, 1}, {0, 1, 0, 1}});  // [1+i, i]
    auto b = makeComplex(2, 1, {{0, 0, 1, -1}, {1, 0, 2, 0}}); // [1-i; 2]
    SparsePtr c(sparseNewComplex(1, 1));
    ASSERT_EQ(sparseMulSparseComplex(a.get(), b.get(), c.get()), 0);
    sparseFinalize(c.get());
    EXPECT_EQ(denseOf(c.get()), (std::vector<double>{2, 2})); // (1+i)(1-i) + 2i = 2 + 2i

    auto r = makeReal(2, 2, {{0, 0, 1}});
    SparsePtr out(sparseNewReal(2, 2));
    EXPECT_EQ(sparseMulSparse(nullptr, r.get(), out.get()), SPARSE_ERR_NULL);
    SparsePtr tiny(sparseNewReal(1, 1));
    EXPECT_EQ(sparseMulSparse(r.get(), r.get(), tiny.get()), SPARSE_ERR_CONFORM);
    // The output must not be finalised yet; r is, so passing it as its own target is refused on
    // its state.
    EXPECT_EQ(sparseMulSparse(r.get(), r.get(), r.get()), SPARSE_ERR_STATE);
    SparsePtr wide(sparseNewReal(2, 3));
    EXPECT_EQ(sparseMulSparse(r.get(), r.get(), wide.get()), SPARSE_ERR_CONFORM);
    // The real routine refuses a complex output, and the complex routine refuses real operands.
    // The two errors differ: the first names the unwanted complex side, the second the unwanted
    // real one.
    SparsePtr cout2(sparseNewComplex(2, 2));
    EXPECT_EQ(sparseMulSparse(r.get(), r.get(), cout2.get()), SPARSE_ERR_COMPLEX);
    EXPECT_EQ(sparseMulSparseComplex(r.get(), r.get(), cout2.get()), SPARSE_ERR_REAL);
}

struct VecCase {
    const char* name;
    int32_t op;
    std::vector<double> want;
};

TEST(SparseMulVec, RealClassTable) {
    // The symmetric matrix expands to [[1,2],[2,1]], so both ops give {3,3}. The upper one is
    // [[1,2],[0,1]], with row sums {3,1} and column sums {1,3}; the lower one is its transpose, so
    // its two answers swap.
    auto sym = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}, {0, 1, 2}}, SPARSE_PROP_SYMMETRIC);
    auto up = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}, {0, 1, 2}}, SPARSE_PROP_UPPER);
    auto lo = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}, {1, 0, 2}}, SPARSE_PROP_LOWER);
    struct {
        SparseMatrix* m;
        int32_t op;
        std::vector<double> want;
    } table[] = {{sym.get(), 111, {3, 3}}, {sym.get(), 112, {3, 3}}, {up.get(), 111, {3, 1}},
                 {up.get(), 112, {1, 3}},  {lo.get(), 111, {1, 3}},  {lo.get(), 112, {3, 1}}};
    double x[] = {1, 1};
    for (auto& t : table) {
        // sparseMulVecAdd adds to y, so y starts from zero in each round.
        std::vector<double> y = {0, 0};
        ASSERT_EQ(sparseMulVecAdd(t.op, t.m, x, y.data()), 0);
        EXPECT_EQ(y, t.want) << sparseClass(t.m) << " op " << t.op;
    }
    // The 5s must vanish, since sparseMulVec overwrites its output. The scaled form then adds to
    // what is there: {3,1} + 2 * {1,3} = {5,7}.
    std::vector<double> y = {5, 5};
    ASSERT_EQ(sparseMulVec(up.get(), x, y.data()), 0);
    EXPECT_EQ(y, (std::vector<double>{3, 1}));
    ASSERT_EQ(sparseMulVecScaled(SPARSE_OP_TRANS, 2.0, up.get(), x, y.data()), 0);
    EXPECT_EQ(y, (std::vector<double>{5, 7}));
}

TEST(SparseMulVec, Checks) {
    SparsePtr open(sparseNewReal(2, 2));
    sparseSetState(open.get(), SPARSE_STATE_ASSEMBLING);
    auto m = makeReal(2, 2, {{0, 0, 1}});
    double x[2] = {1, 1}, y[2] = {0, 0};
    EXPECT_EQ(sparseMulVecScaled(111, 1.0, open.get(), x, y), SPARSE_ERR_NOT_FINAL);
    // Op 113 is refused for a real matrix, although the complex routine accepts it.
    EXPECT_EQ(sparseMulVecScaled(113, 1.0, m.get(), x, y), SPARSE_ERR_OPCODE);
    EXPECT_EQ(sparseMulVecScaled(111, 1.0, nullptr, x, y), SPARSE_ERR_NULL);
    // A null vector has its own error, MISSING, apart from the NULL given for a null matrix.
    EXPECT_EQ(sparseMulVecAdd(111, m.get(), nullptr, y), SPARSE_ERR_MISSING);
    // The kind has to be checked before any data is read: x holds two doubles, while a complex 2
    // by 1 operand takes four.
    SparseDenseDesc b{2, 1, SPARSE_KIND_COMPLEX, x};
    SparseDenseDesc c{2, 1, SPARSE_KIND_REAL, y};
    EXPECT_EQ(sparseMulDense(111, m.get(), &b, &c), SPARSE_ERR_REAL);
}

TEST(SparseMulVec, ComplexGeneralOps) {
    // With x = (1,1), op 111 puts i in y0. Op 112 transposes, so i moves to y1, and op 113 also
    // conjugates, so y1 becomes -i.
    auto m = makeComplex(2, 2, {{0, 1, 0, 1}}); // (0,1) = i
    double xr[] = {1, 1}, xi[] = {0, 0};
    struct {
        int32_t op;
        double yr0, yi0, yr1, yi1;
    } table[] = {{111, 0, 1, 0, 0}, {112, 0, 0, 0, 1}, {113, 0, 0, 0, -1}};
    for (auto& t : table) {
        double yr[2] = {0, 0}, yi[2] = {0, 0};
        ASSERT_EQ(sparseMulVecScaledComplex(t.op, 1, 0, m.get(), xr, xi, yr, yi), 0);
        EXPECT_EQ(yr[0], t.yr0) << t.op;
        EXPECT_EQ(yi[0], t.yi0) << t.op;
        EXPECT_EQ(yr[1], t.yr1) << t.op;
        EXPECT_EQ(yi[1], t.yi1) << t.op;
    }
    double yr[2], yi[2];
    EXPECT_EQ(sparseMulVecScaledComplex(114, 1, 0, m.get(), xr, xi, yr, yi), SPARSE_ERR_OPCODE);
}

TEST(SparseMulVec, ComplexClassesMatchTheirDenseImage) {
    // Each classed matrix times x must equal its dense image times x, for every op.
    auto herm = makeComplex(2, 2, {{0, 0, 2, 0}, {0, 1, 1, 3}, {1, 1, -1, 0}}, SPARSE_PROP_HERMITIAN);
    auto sym = makeComplex(2, 2, {{0, 0, 2, 1}, {0, 1, 1, 3}}, SPARSE_PROP_SYMMETRIC);
    auto lo = makeComplex(2, 2, {{1, 1, 2, 1}, {1, 0, 1, 3}}, SPARSE_PROP_LOWER);
    auto up = makeComplex(2, 2, {{0, 0, 2, 1}, {0, 1, 1, 3}}, SPARSE_PROP_UPPER);
    double xr[] = {1, 2}, xi[] = {-1, 0.5};
    for (SparseMatrix* m : {herm.get(), sym.get(), lo.get(), up.get()}) {
        // The dense image already has the mirrored half filled in, so the expected value below is
        // a plain matrix product that knows nothing of classes.
        auto d = denseOf(m); // re block then im block, 2x2
        for (int32_t op : {111, 112, 113}) {
            double yr[2] = {0, 0}, yi[2] = {0, 0};
            ASSERT_EQ(sparseMulVecScaledComplex(op, 1, 0, m, xr, xi, yr, yi), 0);
            for (int r = 0; r < 2; ++r) {
                double er = 0, ei = 0;
                for (int c = 0; c < 2; ++c) {
                    // Ops 112 and 113 swap row and column: for r = 0, c = 1, op 111 reads d[1] and
                    // the others d[2]. The imaginary part lies 4 further on, and op 113 negates
                    // it.
                    int at = op == 111 ? r * 2 + c : c * 2 + r;
                    double ar = d[at], ai = op == 113 ? -d[4 + at] : d[4 + at];
                    er += ar * xr[c] - ai * xi[c];
                    ei += ar * xi[c] + ai * xr[c];
                }
                // Compares within a few units in the last place, because the classed product may
                // add its terms in another order than this loop.
                EXPECT_DOUBLE_EQ(yr[r], er) << sparseClass(m) << " op " << op;
                EXPECT_DOUBLE_EQ(yi[r], ei) << sparseClass(m) << " op " << op;
            }
        }
    }
}

TEST(SparseMulDense, DiagonalTermTouchesOnlyItsColumn) {
    // With nothing off the diagonal the answer is the product slot by slot, {2*1, 3*2, 4*3}. A
    // diagonal value applied to a further column would show up as an extra term.
    auto up = makeReal(3, 3, {{0, 0, 2}, {1, 1, 3}, {2, 2, 4}}, SPARSE_PROP_UPPER);
    double b[] = {1, 2, 3};
    double c[] = {0, 0, 0};
    SparseDenseDesc bd{3, 1, SPARSE_KIND_REAL, b}, cd{3, 1, SPARSE_KIND_REAL, c};
    ASSERT_EQ(sparseMulDense(111, up.get(), &bd, &cd), 0);
    EXPECT_EQ(std::vector<double>(c, c + 3), (std::vector<double>{2, 6, 12}));

    auto g = makeReal(2, 2, {{0, 1, 1}, {1, 0, 2}});
    double b2[] = {1, 2, 3, 4}; // 2x2
    double c2[] = {0, 0, 0, 0};
    SparseDenseDesc b2d{2, 2, SPARSE_KIND_REAL, b2}, c2d{2, 2, SPARSE_KIND_REAL, c2};
    // Row 0 is 2 * [3,4] = [6,8] and row 1 is 1 * [1,2].
    ASSERT_EQ(sparseMulDense(112, g.get(), &b2d, &c2d), 0); // [[0,2],[1,0]] * B
    EXPECT_EQ(std::vector<double>(c2, c2 + 4), (std::vector<double>{6, 8, 1, 2}));
}

TEST(SparseMulDense, ComplexMatrixForms) {
    auto m = makeComplex(2, 2, {{0, 0, 1, 1}, {1, 0, 0, 2}}); // [[1+i,0],[2i,0]]
    double x[] = {1, 2, 3, 4, 0, 0, 0, 0};                  // X = [[1,2],[3,4]] real
    // These start uninitialised, so the exact results below hold only if sparseMulMatComplex sets
    // its output instead of adding to it.
    double yr[4], yi[4];
    // Row 0 is (1+i) * [1,2], giving [1,2] in both parts. Row 1 is 2i * [1,2], giving 0 in the
    // real part and [2,4] in the imaginary part.
    ASSERT_EQ(sparseMulMatComplex(m.get(), x, x + 4, 2, 2, yr, yi), 0);
    EXPECT_EQ(std::vector<double>(yr, yr + 4), (std::vector<double>{1, 2, 0, 0}));
    EXPECT_EQ(std::vector<double>(yi, yi + 4), (std::vector<double>{1, 2, 2, 4}));
    double c[8] = {};
    SparseDenseDesc bd{2, 2, SPARSE_KIND_COMPLEX, x}, cd{2, 2, SPARSE_KIND_COMPLEX, c};
    // Scaling by i turns 1+i into -1+i and 2i into -2, so row 1 moves wholly into the real block.
    // The descriptors hold the real 2 by 2 block first and the imaginary one after it.
    ASSERT_EQ(sparseMulDenseComplex(111, 0, 1, m.get(), &bd, &cd), 0); // times i
    EXPECT_EQ(std::vector<double>(c, c + 8), (std::vector<double>{-1, -2, -2, -4, 1, 2, 0, 0}));
    // A dense operand with no columns is an argument error, not an empty product that succeeds.
    SparseDenseDesc zero{2, 0, SPARSE_KIND_COMPLEX, x};
    EXPECT_EQ(sparseMulDenseComplex(111, 1, 0, m.get(), &zero, &cd), SPARSE_ERR_ARGUMENT);
    SparseDenseDesc real{2, 2, SPARSE_KIND_REAL, x};
    EXPECT_EQ(sparseMulDenseComplex(111, 1, 0, m.get(), &real, &cd), SPARSE_ERR_REAL);
}

// The compressed-row copy gives the row vectors' products bit for bit (rows with no entry, values
// whose sums round differently in another order); classes it cannot hold are refused.
TEST(SparseRowCopy, SameBitsAsTheRowVectorsAndRefusals) {
    std::vector<Entry> entries;
    for (uint64_t r = 0; r < 7; ++r)
        for (uint64_t c = 0; c < 9; ++c)
            if ((r * 5 + c * 3) % 4 == 0 && r != 4) entries.push_back({r, c, 0.1 * double(r + 1) + 1e-9 * double(c)});
    auto a = makeReal(7, 9, entries);
    SparseRowCopy copy;
    ASSERT_TRUE(sparseRowCopyMake(a.get(), &copy));
    std::vector<double> x(9), xt(7);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 1.0 / double(i + 3);
    for (size_t i = 0; i < xt.size(); ++i) xt[i] = 3.0 / double(i + 7);
    for (int32_t op : {int32_t(SPARSE_OP_NONE), int32_t(SPARSE_OP_TRANS)}) {
        const std::vector<double>& in = op == SPARSE_OP_NONE ? x : xt;
        // The transposed product takes 7 inputs and gives 9 outputs, the reverse of the plain one.
        const size_t outRows = op == SPARSE_OP_NONE ? 7 : 9;
        // Starting from 0.25 instead of 0 also tests that both routines add to y, and that they
        // bring in the old value at the same point of the sum.
        std::vector<double> want(outRows, 0.25), got(outRows, 0.25);
        ASSERT_EQ(sparseMulVecScaled(op, 1.5, a.get(), in.data(), want.data()), 0);
        sparseRowCopyMulVecScaled(op, 1.5, &copy, in.data(), got.data());
        // Comparing bytes is stricter than ==, which would accept -0.0 for 0.0.
        EXPECT_EQ(0, std::memcmp(want.data(), got.data(), sizeof(double) * outRows)) << "op " << op;
    }
    sparseRowCopyFree(&copy);
    // Freeing resets the start pointer, so the same struct can be filled again below.
    EXPECT_EQ(copy.start, nullptr);

    auto sym = makeReal(2, 2, {{0, 0, 1}, {0, 1, 2}}, SPARSE_PROP_SYMMETRIC);
    auto cplx = makeComplex(2, 2, {{0, 0, 1, 1}});
    SparsePtr open(sparseNewReal(2, 2));
    sparseSetState(open.get(), SPARSE_STATE_ASSEMBLING);
    // The casts give the braced list a single element type; a bare nullptr beside the other
    // pointers would keep it from being deduced.
    for (const SparseMatrix* m : {static_cast<const SparseMatrix*>(sym.get()), static_cast<const SparseMatrix*>(cplx.get()),
                                  static_cast<const SparseMatrix*>(open.get()), static_cast<const SparseMatrix*>(nullptr)}) {
        EXPECT_FALSE(sparseRowCopyMake(m, &copy));
        // After a refusal the start pointer is null, so a caller can tell an unusable copy from
        // the struct alone. This holds for a null matrix too.
        EXPECT_EQ(copy.start, nullptr);
    }
}
