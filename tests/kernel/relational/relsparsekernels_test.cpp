// Comparisons and maxv/minv with sparse operands: the sparse-result operators, the scalar and dense results
// of the other comparisons, number kinds, ownership of the cells, and the errors.
#include <cmath>

#include "../../sparselib/sparsetesthelp.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "relational/relsparse.h"
#include "reltesthelp.h"

namespace {

// Adds builders for sparse operands to the common fixture, so sparse cells can be passed to run
// and the handlers in the same way as the dense ones.
class RelSparseTest : public RelTest {
protected:
    // A sparse cell that owns a finalised real (or complex) matrix.
    ValueCell& sp(uint64_t rows, uint64_t cols, std::vector<Entry> entries) {
        return hold(makeReal(rows, cols, std::move(entries)).release(), false);
    }
    ValueCell& spc(uint64_t rows, uint64_t cols, std::vector<CEntry> entries) {
        return hold(makeComplex(rows, cols, std::move(entries)).release(), true);
    }
    // Takes over a matrix that its smart pointer has released, so from here on the cell is its
    // owner. The cell repeats the matrix's rows and columns, but its size is the fixed
    // SPARSE_MATRIX_WORDS and not rows times columns; code that reads size as an element count
    // would be wrong for sparse cells.
    ValueCell& hold(SparseMatrix* m, bool complex) {
        ValueCell& c = cell();
        c.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
        c.data = m;
        c.size = SPARSE_MATRIX_WORDS;
        c.rows = int64_t(m->rows);
        c.cols = int64_t(m->cols);
        return c;
    }
    // The cast is unchecked, so the cell must hold a real SparseMatrix; a placeholder marked empty
    // does not qualify.
    static SparseMatrix* matrix(const ValueCell& c) { return static_cast<SparseMatrix*>(c.data); }
    // The dense image of a sparse result cell (real parts, then imaginary parts when complex).
    static std::vector<double> image(const ValueCell& c) {
        // A non-fatal check, since the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(valType(&c), VT_SPARSEMAT);
        return denseOf(matrix(c));
    }
};

} // namespace

// The operands share five positions where neither stores anything. There 0 == 0, 0 <= 0 and 0 >= 0
// are true and must be stored as ones, while /=, < and > leave them out. For .splt only (0,2), 0 <
// 4, and (1,0), -1 < 3, are true; .sple adds (0,0), 2 <= 2, and the five common zeros.
TEST_F(RelSparseTest, SparseResultsStoreTrueOnTwoZerosOnlyForEqLeGe) {
    struct Case {
        const char* what;
        RelBinary op;
        std::vector<double> want; // image of a .op b
    } cases[] = {
        {".speq", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspeq(l, r); }, {1, 0, 0, 0, 1, 1, 1, 1, 1}},
        {".spne", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspne(l, r); }, {0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {".splt", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotsplt(l, r); }, {0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {".sple", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotsple(l, r); }, {1, 0, 1, 1, 1, 1, 1, 1, 1}},
        {".spgt", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspgt(l, r); }, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {".spge", [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspge(l, r); }, {1, 1, 0, 0, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop because the result takes the place of a, which would otherwise
        // enter the next operator as a mask.
        ValueCell& a = sp(3, 3, {{0, 0, 2}, {0, 1, 5}, {1, 0, -1}});
        ValueCell& b = sp(3, 3, {{0, 0, 2}, {0, 2, 4}, {1, 0, 3}});
        ASSERT_EQ(run(c.op, a, b), 0);
        EXPECT_EQ(a.flags, uint32_t(VT_SPARSEMAT));
        EXPECT_EQ(a.rows, 3);
        EXPECT_EQ(a.cols, 3);
        // The size stays that of a sparse cell and does not become the nine positions of the
        // result.
        EXPECT_EQ(a.size, SPARSE_MATRIX_WORDS);
        EXPECT_EQ(sparseGetState(matrix(a)), SPARSE_STATE_FINAL);
        EXPECT_EQ(image(a), c.want);
    }
    // The dense and scalar forms of the same pair at the common empty position (2, 2).
    ValueCell& a = sp(3, 3, {{0, 0, 2}});
    ValueCell& b = sp(3, 3, {{0, 1, 1}});
    ASSERT_EQ(run(op_dotle, a, b), 0);
    // Element 8 is row 2, column 2 of the row-major 3x3 result (2 * 3 + 2), which neither operand
    // stores: 0 <= 0 is true.
    EXPECT_EQ(real(a)[8], 1.0);
    ValueCell& c = sp(3, 3, {{0, 0, 2}});
    ValueCell& d = sp(3, 3, {{0, 1, 1}});
    ASSERT_EQ(run(op_dotlt, c, d), 0);
    EXPECT_EQ(real(c)[8], 0.0);
    EXPECT_EQ(c.flags, uint32_t(VT_MAT));
    // The only stored pair satisfies -2 < 1, but the other eight positions compare 0 < 0, so the
    // all-pairs answer is 0. A kernel that visited stored elements only would wrongly return 1.
    ValueCell& e = sp(3, 3, {{0, 0, -2}});
    ValueCell& f = sp(3, 3, {{0, 0, 1}});
    ASSERT_EQ(run(op_lt, e, f), 0);
    EXPECT_EQ(e.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(e.value, 0.0);
}

TEST_F(RelSparseTest, ScalarAndDenseOperandsOfTheSparseResultOperators) {
    // The sparse-result operators take no workspace, so a lambda without captures gives them the
    // signature that run expects.
    const RelBinary speq = [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspeq(l, r); };
    ValueCell& s = sp(2, 2, {{0, 0, 5}, {1, 1, 3}});
    ValueCell& five = scalar(5);
    // The scalar is on the left, so its cell must change kind and receive the sparse result.
    ASSERT_EQ(run(speq, five, s), 0);
    EXPECT_EQ(five.flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(image(five), (std::vector<double>{1, 0, 0, 0}));
    ValueCell& s2 = sp(2, 2, {{0, 0, 5}, {1, 1, 3}});
    ValueCell& zero = scalar(0);
    // Comparing with zero turns the pattern around: the unstored positions (0,1) and (1,0) become
    // the stored ones, and the two stored numbers drop out.
    ASSERT_EQ(run(speq, s2, zero), 0);
    EXPECT_EQ(image(s2), (std::vector<double>{0, 1, 1, 0}));
    // A 1x4 sparse against a 3x1 dense is a 3x4 outer result; 3x4 against 4x3 is 520.
    ValueCell& row = sp(1, 4, {{0, 1, 2}});
    // Element (i, j) compares column j of the sparse row with row i of the dense column. The row
    // is 0 2 0 0, so against 2 it gives 0 1 0 0, against 0 it gives 1 0 1 1, and against 1 nothing
    // matches.
    ASSERT_EQ(run(speq, row, mat(3, 1, {2, 0, 1})), 0);
    EXPECT_EQ(row.rows, 3);
    EXPECT_EQ(row.cols, 4);
    EXPECT_EQ(image(row), (std::vector<double>{0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0}));
    // The dense handlers answer 36 for these two shapes; with a sparse operand the code is 520.
    EXPECT_EQ(run(speq, sp(3, 4, {}), mat(4, 3, {})), 520);
    ValueCell& s34 = sp(3, 4, {});
    // The left operand stores nothing, yet all twelve positions equal zero, so the result is
    // completely filled.
    ASSERT_EQ(run(speq, s34, mat(1, 1, {0})), 0);
    EXPECT_EQ(sparseGetProperty(matrix(s34), SPARSE_PROP_NNZ), 12u);
    // At least one operand must be sparse; strings never are.
    EXPECT_EQ(run(speq, mat(2, 2, {}), mat(2, 2, {})), 71);
    EXPECT_EQ(run(speq, mat(2, 2, {}), scalar(1)), 71);
    EXPECT_EQ(run(speq, scalar(1), scalar(1)), 71);
    EXPECT_EQ(run(speq, sp(1, 1, {}), str("a")), 71);
    EXPECT_EQ(run(speq, str("a"), sp(1, 1, {})), 71);
    ValueCell& refOwner = sp(2, 2, {});
    ValueCell& ref = cell();
    // The copied cell shares its matrix with refOwner. VF_STATIC marks it as borrowed, so that the
    // matrix has one owner, and VF_REFERENCE is the mark that leads to 105.
    ref = refOwner;
    ref.flags |= VF_REFERENCE | VF_STATIC;
    EXPECT_EQ(run(speq, ref, sp(2, 2, {})), 105);
}

// Unstored positions take part as zeros. Three positive numbers in a 2x2 matrix are not all above
// 0, because the fourth position compares 0 > 0. In the same way /= needs all four positions
// stored, while == fails as soon as one nonzero number is stored. A stored missing value makes >=
// false, although the three zeros around it satisfy it.
TEST_F(RelSparseTest, ScalarResultsCountEveryPosition) {
    struct Case {
        const char* what;
        RelBinary op;
        std::vector<Entry> s;
        double want; // s op 0
    } cases[] = {
        {"> with an empty position", op_gt, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}}, 0},
        {"> all stored positive", op_gt, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}}, 1},
        {">= stored positive", op_ge, {{0, 0, 1}}, 1},
        {">= stored missing", op_ge, {{0, 0, kMissing}}, 0},
        {"== stores nothing", op_eq, {}, 1},
        {"== stores one", op_eq, {{1, 1, 1}}, 0},
        {"/= stores all", op_ne, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}}, 1},
        {"/= leaves one empty", op_ne, {{0, 0, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell& s = sp(2, 2, c.s);
        ASSERT_EQ(run(c.op, s, scalar(0)), 0);
        EXPECT_EQ(s.flags, VF_SCALAR_STATIC);
        EXPECT_EQ(s.value, c.want);
    }
}

TEST_F(RelSparseTest, MissingValuesIgnoreTheWorkspaceSettings) {
    // These settings make two missing values unequal in the dense handlers. With a sparse operand
    // the outcome is fixed: .==, .<= and .>= still give 1 and ./= gives 0, so the expected values
    // below are the reverse of the dense ones for these four operators.
    ws->missingEqual = 0.0;
    ws->missingSecond = 1.0;
    const std::pair<RelBinary, double> bothMissing[] = {
        {op_doteq, 1}, {op_dotle, 1}, {op_dotge, 1}, {op_dotne, 0}, {op_dotlt, 0}, {op_dotgt, 0},
    };
    for (auto [op, want] : bothMissing) {
        // The missing value is stored explicitly; an unstored position would compare as zero.
        ValueCell& s = sp(1, 1, {{0, 0, kMissing}});
        ASSERT_EQ(run(op, s, mat(1, 1, {kMissing})), 0);
        EXPECT_EQ(real(s)[0], want);
    }
    const std::pair<RelBinary, double> againstNumber[] = {
        {op_doteq, 0}, {op_dotle, 0}, {op_dotge, 0}, {op_dotne, 1}, {op_dotlt, 0}, {op_dotgt, 0},
    };
    for (auto [op, want] : againstNumber) {
        ValueCell& s = sp(1, 1, {{0, 0, kMissing}});
        ASSERT_EQ(run(op, s, mat(1, 1, {3})), 0);
        EXPECT_EQ(real(s)[0], want);
    }
    // Zeros of opposite signs are equal; +inf equals +inf only.
    ValueCell& z = sp(1, 3, {{0, 1, kInf}, {0, 2, kInf}});
    // The first -0.0 meets an unstored position of z, so the implied zero must compare equal to a
    // negative one. The dense operand is on the left here, which also runs the dense-sparse order.
    ValueCell& d = mat(1, 3, {-0.0, kInf, -kInf});
    ASSERT_EQ(run(op_doteq, d, z), 0);
    EXPECT_EQ(real(d), (std::vector<double>{1, 1, 0}));
}

TEST_F(RelSparseTest, ShortStringOnTheLeftComparesAsItsCharacterElement) {
    // The double starts as zero, so after two bytes are copied in, the other six stay zero, which
    // is how the element of a short string is laid out. Without the initial value the comparison
    // would depend on leftover bytes.
    double ab = 0;
    memcpy(&ab, "ab", 2);
    ValueCell& s = str("ab");
    // The first position is unstored and compares the string's element with 0, giving 0; the
    // second holds the same bytes and gives 1.
    ASSERT_EQ(run(op_doteq, s, sp(1, 2, {{0, 1, ab}})), 0);
    EXPECT_EQ(real(s), (std::vector<double>{0, 1}));
    ValueCell& t = str("ab");
    ASSERT_EQ(run(op_ne, t, sp(1, 1, {{0, 0, ab}})), 0);
    EXPECT_EQ(t.value, 0.0);
    // Only the left side may be a string; on the right of a sparse operand it is refused.
    EXPECT_EQ(run(op_doteq, sp(1, 1, {{0, 0, ab}}), str("ab")), 71);
    EXPECT_EQ(run(op_doteq, nd({2, 1, 1}, {1, 2}), sp(1, 1, {})), 71);
    EXPECT_EQ(run(op_doteq, sp(1, 1, {}), nd({2, 1, 1}, {1, 2})), 71);
}

TEST_F(RelSparseTest, ComplexOperandsGiveRealResults) {
    // (1 + 5i) against a stored 1: .<= compares real parts, .== the whole element.
    ValueCell& l1 = mat(1, 1, {1}, {5});
    ASSERT_EQ(run(op_dotle, l1, sp(1, 1, {{0, 0, 1}})), 0);
    EXPECT_EQ(l1.flags, uint32_t(VT_MAT));
    EXPECT_EQ(real(l1), (std::vector<double>{1}));
    ValueCell& l2 = mat(1, 1, {1}, {5});
    // The imaginary part of the stored real 1 counts as 0, so 5 against 0 makes the elements
    // unequal although the real parts agree.
    ASSERT_EQ(run(op_doteq, l2, sp(1, 1, {{0, 0, 1}})), 0);
    EXPECT_EQ(real(l2), (std::vector<double>{0}));
    // A real sparse operand meets a complex sparse one through a complex copy.
    ValueCell& r = sp(2, 1, {{0, 0, 2}});
    // The first row compares 2 with 2+0i and is equal. In the second row nothing is stored on the
    // left, and 0 against 0+1i differs in the imaginary part. The result carries no complex mark
    // even though an operand was complex.
    ASSERT_EQ(run([](Workspace*, ValueCell* a, ValueCell* b) { return op_dotspeq(a, b); }, r,
                  spc(2, 1, {{0, 0, 2, 0}, {1, 0, 0, 1}})),
              0);
    EXPECT_EQ(r.flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(image(r), (std::vector<double>{1, 0}));
    // Two complex elements whose real parts are both missing are equal.
    ValueCell& m = spc(1, 1, {{0, 0, kMissing, 1}});
    ASSERT_EQ(run(op_eq, m, mat(1, 1, {kMissing}, {7})), 0);
    EXPECT_EQ(m.value, 1.0);
}

TEST_F(RelSparseTest, OwnershipOfTheOperands) {
    ValueCell& owner = sp(2, 2, {{0, 0, 1}});
    ValueCell& view = cell();
    // Copying the cell copies only the pointer, so both cells now name one matrix. Without
    // VF_STATIC the handler would take the view for the owner and could release the matrix under
    // the real one.
    view = owner;
    view.flags |= VF_STATIC; // a symbol's value pushed without a copy
    SparseMatrix* kept = matrix(owner);
    ASSERT_EQ(run(op_dotgt, view, mat(1, 1, {0})), 0);
    EXPECT_EQ(sparseGetState(kept), SPARSE_STATE_FINAL); // still alive and readable
    // Reading the elements again shows that the operand was neither overwritten by the mask nor
    // released.
    EXPECT_EQ(denseOf(kept), (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(view.flags, uint32_t(VT_MAT)); // the left cell owns its new result
    ValueCell& owner2 = sp(2, 2, {{1, 1, 4}});
    ValueCell& view2 = cell();
    view2 = owner2;
    view2.flags |= VF_STATIC;
    ASSERT_EQ(run([](Workspace*, ValueCell* a, ValueCell* b) { return op_dotspgt(a, b); }, view2, scalar(1)), 0);
    // The borrowed mark must not survive on the result; if it did, nobody would release the new
    // matrix that the left cell now holds.
    EXPECT_EQ(view2.flags & VF_OWNERSHIP, 0u);
    EXPECT_NE(view2.data, owner2.data);
    EXPECT_EQ(image(view2), (std::vector<double>{0, 0, 0, 1}));
}

TEST_F(RelSparseTest, ErrorsLeaveTheOperandsInPlace) {
    const RelBinary ops[] = {
        [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotspeq(l, r); },
        [](Workspace*, ValueCell* l, ValueCell* r) { return op_dotsple(l, r); },
    };
    // Both operators are true on two zeros, which is the case where a wide outer result fills up
    // and needs a dense temporary.
    for (RelBinary op : ops) {
        // A placeholder is refused before anything reads it.
        ValueCell& p = cell();
        // The data is one zeroed eight-byte block, not a SparseMatrix, so the empty mark has to be
        // tested before the pointer is used. The cell serves as the left operand and then as the
        // right one, so the first refusal must leave it unchanged.
        p.flags = VT_SPARSEMAT | VF_EMPTY;
        p.data = calloc(1, 8);
        p.size = p.rows = p.cols = 1;
        EXPECT_EQ(run(op, p, mat(1, 1, {0})), 567);
        EXPECT_EQ(run(op, scalar(0), p), 567);
        // True on two zeros across a huge outer shape: the dense temporary is refused with 30, not attempted.
        const uint64_t n = uint64_t(1) << 17;
        ValueCell& row = sp(1, n, {{0, 3, 1}});
        ValueCell& col = mat(int64_t(n), 1, {});
        void* before = row.data;
        EXPECT_EQ(run(op, row, col), 30);
        // On failure the left cell must keep its own matrix; replacing or releasing it before the
        // size is checked would break this.
        EXPECT_EQ(row.data, before);
        EXPECT_EQ(valType(&col), VT_MAT);
    }
}

// The kernel is called directly, with the operand kinds passed in, instead of through run. The
// test therefore has to consume the right cell itself after each successful call.
TEST_F(RelSparseTest, MaxvAndMinvWithSparseOperands) {
    ValueCell& s = sp(2, 2, {{0, 0, 3}, {1, 1, -2}});
    ValueCell& z = scalar(0);
    // The kernel is told that the right operand is dense, so the scalar is first turned into a 1x1
    // matrix.
    ASSERT_EQ(valScalarToMatrix(&z), 0);
    ASSERT_EQ(relSparseMaxMin(true, REL_SPARSE_DENSE, &s, &z), 0);
    consume(z);
    EXPECT_EQ(s.flags, uint32_t(VT_MAT));
    EXPECT_EQ(real(s), (std::vector<double>{3, 0, 0, 0}));
    ValueCell& a = sp(1, 3, {{0, 0, 1}, {0, 2, kMissing}});
    ValueCell& b = sp(1, 3, {{0, 0, 2}, {0, 1, -1}});
    // The minimum is taken position by position with unstored elements as zeros: 1 against 2 gives
    // 1, and 0 against -1 gives -1. In the third position the missing value gives way to the zero
    // of the other operand.
    ASSERT_EQ(relSparseMaxMin(false, REL_SPARSE_SPARSE, &a, &b), 0);
    consume(b);
    EXPECT_EQ(a.flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(image(a), (std::vector<double>{1, -1, 0}));
    // A real and a complex sparse operand: a complex sparse result.
    ValueCell& c = sp(1, 2, {{0, 0, 1}});
    ValueCell& d = spc(1, 2, {{0, 1, 0, 2}});
    // Here 1 against 0 keeps 1, and 0 against 2i keeps 2i. The image lists the real parts 1 0
    // before the imaginary parts 0 2.
    ASSERT_EQ(relSparseMaxMin(true, REL_SPARSE_SPARSE, &c, &d), 0);
    consume(d);
    EXPECT_EQ(c.flags, uint32_t(VT_SPARSEMAT | VF_COMPLEX));
    EXPECT_EQ(image(c), (std::vector<double>{1, 0, 0, 2}));
    // 3 + 4i stored against a dense 5 on the right: equal moduli give the left element.
    ValueCell& e = spc(2, 2, {{0, 0, 3, 4}});
    ValueCell& f = mat(1, 1, {5});
    ASSERT_EQ(relSparseMaxMin(true, REL_SPARSE_DENSE, &e, &f), 0);
    consume(f);
    EXPECT_EQ(e.flags, uint32_t(VT_MAT | VF_COMPLEX));
    // Four real parts and four imaginary parts, so a complex dense cell counts eight elements for
    // a 2x2 matrix.
    EXPECT_EQ(e.size, 8u);
    // The modulus of 3+4i is 5, a tie with the dense 5, and the left element stays. The three
    // unstored positions lose to 5 and take it with a zero imaginary part.
    EXPECT_EQ(real(e), (std::vector<double>{3, 5, 5, 5}));
    EXPECT_EQ(imag(e), (std::vector<double>{4, 0, 0, 0}));
    ValueCell& g = mat(2, 3, {});
    EXPECT_EQ(relSparseMaxMin(true, REL_DENSE_SPARSE, &g, &sp(3, 2, {})), 520);
}

TEST_F(RelSparseTest, SparseResultOperatorsAreRegistered) {
    // Fills the table, so it must come before the lookups.
    vmInitDispatch();
    for (uint32_t code : {uint32_t(OPC_SPDOTEQF), uint32_t(OPC_SPDOTNEF), uint32_t(OPC_SPDOTLTF),
                          uint32_t(OPC_SPDOTLTEF), uint32_t(OPC_SPDOTGTF), uint32_t(OPC_SPDOTGTEF)})
        EXPECT_NE(vmDispatchTable[code].binary, nullptr) << code;
    ValueCell& a = sp(1, 2, {{0, 0, 1}});
    ValueCell& b = sp(1, 2, {{0, 0, 2}});
    // Calling through the table shows that the entry leads to the right operator and not just to
    // some handler: 1 < 2 is true, and the unstored pair 0 < 0 is false.
    ASSERT_EQ(vmDispatchTable[OPC_SPDOTLTF].binary(ws.get(), &a, &b), 0);
    consume(b);
    EXPECT_EQ(image(a), (std::vector<double>{1, 0}));
}
