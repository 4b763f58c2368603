// Sparse operands of the element-wise operators against their dense equivalents.
#include "opfixture.h"
#include "operators/elementwise.h"

#include <map>
#include <utility>

#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Runs the binary operators with sparse operands and compares the result kind, shape and values
// with the dense answer or with numbers worked out by hand. Small matrices are compared through a
// full image of the result, while the 100000 x 100000 ones are compared through their stored
// elements. The inherited bin() runs an operator and res() is the cell it leaves, which a test
// frees before it goes on to the next operation.
class SparseOpsTest : public OpTest {};

// Row by row, the stored elements are (0,0) = 1, (0,2) = 2, (1,2) = 3 and (2,0) = 4. kD has no
// zero, so kS ./ kD stays 0 wherever kS is 0, while kS ./ kS meets 0/0 in five places.
const std::vector<double> kS = {1, 0, 2, 0, 0, 3, 4, 0, 0}; // 3x3
const std::vector<double> kD = {1, 2, 3, 4, 5, 6, 7, 8, 9};

using Op = int32_t (*)(Workspace*, ValueCell*, ValueCell*);

TEST_F(SparseOpsTest, ResultKindsAndValuesMatchDense) {
    struct Case {
        const char* name;
        Op op;
        bool leftSparse, rightSparse;
        uint32_t kind;
    } cases[] = {
        {"sparse + dense is dense", op_plus, true, false, VT_MAT},
        {"dense - sparse is dense", op_minus, false, true, VT_MAT},
        {"sparse + sparse is sparse", op_plus, true, true, VT_SPARSEMAT},
        {"sparse .* dense is sparse", op_dotmult, true, false, VT_SPARSEMAT},
        {"dense .* sparse is sparse", op_dotmult, false, true, VT_SPARSEMAT},
        {"sparse ./ dense is sparse", op_dotdiv, true, false, VT_SPARSEMAT},
        {"sparse ./ sparse is dense", op_dotdiv, true, true, VT_MAT},
    };
    for (const Case& c : cases) {
        // The left values are kS even where the left operand is dense; the table changes just its
        // storage.
        const std::vector<double>& lv = kS;
        const std::vector<double>& rv = c.rightSparse ? kS : kD;
        ValueCell dense{};
        ASSERT_EQ(bin(c.op, matCell(3, 3, lv), matCell(3, 3, rv)), 0);
        dense = res();
        // The block now belongs to the local copy, which is freed at the end of the loop. Emptying
        // the slot without freeing keeps the next operation away from it.
        fx.stack[1] = ValueCell{};
        ASSERT_EQ(bin(c.op, c.leftSparse ? sparseCell(3, 3, lv) : matCell(3, 3, lv),
                      c.rightSparse ? sparseCell(3, 3, rv) : matCell(3, 3, rv)),
                  0)
            << c.name;
        EXPECT_EQ(valType(&res()), c.kind) << c.name;
        const auto got = c.kind == VT_SPARSEMAT ? sparseImage(res()) : words(res());
        const auto want = words(dense);
        for (size_t i = 0; i < 9; ++i) {
            // NaN never equals itself, so it needs its own test. A dense result must show NaN in
            // the same places as the reference; a sparse one is let off.
            if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i]) || c.kind == VT_SPARSEMAT) << c.name;
            else EXPECT_EQ(got[i], want[i]) << c.name << " element " << i;
        }
        freeCell(dense);
        freeCell(res());
    }
}

TEST_F(SparseOpsTest, ScalarCasesAndConformability) {
    ASSERT_EQ(bin(op_plus, sparseCell(3, 3, kS), scalarCell(1)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT));
    // Element 1 is not stored in kS, so 0 + 1 = 1 shows that the scalar reaches the unstored
    // places too, which is why the result is dense.
    EXPECT_EQ(words(res())[1], 1.0);
    freeCell(res());
    ASSERT_EQ(bin(op_dotmult, sparseCell(3, 3, kS), scalarCell(2)), 0);
    EXPECT_EQ(valType(&res()), VT_SPARSEMAT);
    // Element 5 is (1,2), so 3 * 2 = 6.
    EXPECT_EQ(sparseImage(res())[5], 6.0);
    freeCell(res());
    // Dividing by the unstored zeros gives infinities, so a sparse left side is no use here and
    // the result is dense.
    ASSERT_EQ(bin(op_dotdiv, scalarCell(1), sparseCell(3, 3, kS)), 0);
    EXPECT_EQ(valType(&res()), VT_MAT);
    freeCell(res());
    // The 1 x 4 row is repeated over the four rows of ones, so the last element is 1 - 4 = -3.
    ASSERT_EQ(bin(op_minus, sparseCell(4, 4, std::vector<double>(16, 1)), matCell(1, 4, {1, 2, 3, 4})), 0);
    EXPECT_EQ(res().rows, 4);
    EXPECT_EQ(words(res())[15], -3.0);
    freeCell(res());
    // Three rows against four, with neither being 1, can't be stretched to fit and gives error
    // 520.
    EXPECT_EQ(bin(op_plus, sparseCell(4, 4, std::vector<double>(16, 1)), matCell(3, 4, std::vector<double>(12))), 520);
}

TEST_F(SparseOpsTest, RealWithComplex) {
    // A complex list holds all real parts first and then all imaginary parts, so the right operand
    // is 1 everywhere with 1i added at (0,1).
    ASSERT_EQ(bin(op_plus, sparseCell(2, 2, {1, 0, 0, 1}), matCell(2, 2, {1, 1, 1, 1, 0, 1, 0, 0}, true)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT | VF_COMPLEX));
    EXPECT_EQ(words(res()), (std::vector<double>{2, 1, 1, 2, 0, 1, 0, 0}));
    freeCell(res());
    // At (1,1) the product is 2 * (1 + 1i), which puts 2 in the last real place and 2 in the last
    // imaginary place of the image.
    ASSERT_EQ(bin(op_dotmult, sparseCell(2, 2, {1, 0, 0, 2}), sparseCell(2, 2, {3, 0, 0, 1, 1, 0, 0, 1}, true)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_SPARSEMAT | VF_COMPLEX));
    EXPECT_EQ(sparseImage(res()), (std::vector<double>{3, 0, 0, 2, 1, 0, 0, 2}));
}

// A large sparse cell built element by element (no dense image), and its stored elements read back.
using Entries = std::map<std::pair<uint64_t, uint64_t>, double>;

ValueCell bigSparse(uint64_t n, const Entries& e) {
    SparseMatrix* m = sparseNewReal(n, n);
    // The map is ordered by row and then column, so the elements arrive in that order.
    for (const auto& [at, v] : e) sparseSetElement(m, v, at.first, at.second);
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT;
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = c.cols = int64_t(n);
    return c;
}

Entries stored(const ValueCell& c) {
    auto* m = static_cast<SparseMatrix*>(c.data);
    const uint64_t nnz = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // One spare place keeps the vectors from being empty when the matrix stores nothing.
    std::vector<double> v(nnz + 1);
    std::vector<uint64_t> r(nnz + 1), k(nnz + 1);
    EXPECT_EQ(sparseGetTripletsU64(m, SPARSE_BASE_ZERO, v.data(), r.data(), k.data()), 0);
    Entries out;
    // Collecting into a map makes the comparison independent of the order in which the triplets
    // come back.
    for (uint64_t i = 0; i < nnz; ++i) out[{r[i], k[i]}] = v[i];
    return out;
}

// 100000 x 100000 operands: an image of either would need 80 GB, so these only pass when the
// operators work on the stored elements.
TEST_F(SparseOpsTest, LargeSparseOperandsStaySparse) {
    constexpr uint64_t kN = 100000;
    const Entries a = {{{0, 0}, 1.0}, {{5, 99999}, -2.0}, {{99999, 3}, 4.0}};
    // The two operands share just the place (5, 99999), with -2 and 3. There the sum is 1, the
    // difference -5 and the product -6; elsewhere .* leaves nothing stored.
    const Entries b = {{{5, 99999}, 3.0}, {{70000, 70000}, 0.5}};

    ASSERT_EQ(bin(op_dotmult, bigSparse(kN, a), scalarCell(3)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(res().rows, int64_t(kN));
    EXPECT_EQ(stored(res()), (Entries{{{0, 0}, 3.0}, {{5, 99999}, -6.0}, {{99999, 3}, 12.0}}));
    freeCell(res());

    ASSERT_EQ(bin(op_dotmult, scalarCell(-1), bigSparse(kN, b)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(stored(res()), (Entries{{{5, 99999}, -3.0}, {{70000, 70000}, -0.5}}));
    freeCell(res());

    struct Case {
        const char* name;
        Op op;
        Entries want;
    } cases[] = {
        {"+", op_plus, {{{0, 0}, 1.0}, {{5, 99999}, 1.0}, {{70000, 70000}, 0.5}, {{99999, 3}, 4.0}}},
        {"-", op_minus, {{{0, 0}, 1.0}, {{5, 99999}, -5.0}, {{70000, 70000}, -0.5}, {{99999, 3}, 4.0}}},
        {".*", op_dotmult, {{{5, 99999}, -6.0}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(bin(c.op, bigSparse(kN, a), bigSparse(kN, b)), 0) << c.name;
        EXPECT_EQ(res().flags, uint32_t(VT_SPARSEMAT)) << c.name;
        EXPECT_EQ(res().rows, int64_t(kN)) << c.name;
        EXPECT_EQ(res().cols, int64_t(kN)) << c.name;
        EXPECT_EQ(stored(res()), c.want) << c.name;
        freeCell(res());
    }
}

TEST_F(SparseOpsTest, UnsetSparseOperandIs152) {
    ValueCell s = sparseCell(2, 2, {1, 0, 0, 1});
    // The record's address is kept apart because the cell passed to the operator no longer counts
    // as its owner.
    auto* record = static_cast<SparseMatrix*>(s.data);
    s.flags |= VF_EMPTY | VF_STATIC; // a whole record marked empty: the test frees it, not the cell
    EXPECT_EQ(bin(op_plus, matCell(2, 2, {1, 2, 3, 4}), s), 152);
    sparseFree(record);
}

} // namespace
