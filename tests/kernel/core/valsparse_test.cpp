// Sparse objects in value cells: deep copies, freeing once, the complex form and the trap result.
// Run under AddressSanitizer, a shared block or a leak fails these tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "values/freedblocks.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/execstate.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Wraps m itself, not a copy, so freeing the returned cell frees m, and two cells made from one
// matrix share it. The complex flag and the dimensions are taken from the matrix so that cell and
// object agree.
ValueCell sparseCell(SparseMatrix* m) {
    ValueCell c{};
    c.flags = VT_SPARSEMAT | (sparseIsComplex(m) ? VF_COMPLEX : 0);
    c.data = m;
    c.rows = int64_t(m->rows);
    c.cols = int64_t(m->cols);
    c.size = SPARSE_MATRIX_WORDS;
    return c;
}

// Expands a matrix for comparison. A complex one needs twice the room because all real parts come
// first and all imaginary parts follow: a 2 by 2 complex matrix gives 8 doubles.
std::vector<double> dense(SparseMatrix* m) {
    std::vector<double> out(m->rows * m->cols * (sparseIsComplex(m) ? 2 : 1));
    if (sparseIsComplex(m)) sparseToDenseComplex(m, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, out.data());
    else sparseToDense(m, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, out.data());
    return out;
}

} // namespace

// The five matrices cover real symmetric, Hermitian, complex symmetric, still assembling, and one
// without rows, since each may take a different route through the copy.
TEST(ValSparse, CopyIsDeepForEveryKind) {
    SparseMatrix* sym = sparseNewReal(3, 3);
    sparseSetProperty(sym, SPARSE_PROP_SYMMETRIC);
    sparseSetElement(sym, 5, 0, 0);
    sparseSetElement(sym, 7, 2, 0);
    sparseFinalize(sym);
    SparseMatrix* herm = sparseNewComplex(2, 2);
    sparseSetProperty(herm, SPARSE_PROP_HERMITIAN);
    sparseSetElementComplex(herm, 3, 0, 1, 1);
    sparseSetElementComplex(herm, 1, 2, 0, 1);
    sparseFinalize(herm);
    SparseMatrix* csym = sparseNewComplex(2, 2);
    sparseSetProperty(csym, SPARSE_PROP_SYMMETRIC);
    sparseSetElementComplex(csym, 3, 4, 1, 1);
    sparseFinalize(csym);
    SparseMatrix* open = sparseNewReal(1, 50); // assembling: spare capacity beyond its count
    for (uint64_t c = 0; c < 5; ++c) sparseSetElement(open, 1.0, 0, c);
    SparseMatrix* flat = sparseNewReal(0, 5);
    sparseFinalize(flat);

    for (SparseMatrix* m : {sym, herm, csym, open, flat}) {
        ValueCell owner = sparseCell(m);
        ValueCell view = owner;
        // The view shares the owner's matrix and is marked as not owning it. valCopySparse must
        // replace the pointer with a private copy and drop that mark; otherwise the two frees at
        // the end of the loop would hit one block.
        view.flags |= VF_STATIC;
        ASSERT_EQ(valCopySparse(&view), 0);
        auto* copy = static_cast<SparseMatrix*>(view.data);
        ASSERT_NE(copy, m);
        EXPECT_TRUE(valOwnsBlock(&view));
        EXPECT_EQ(sparseGetProperty(copy, SPARSE_PROP_NNZ), sparseGetProperty(m, SPARSE_PROP_NNZ));
        if (m->vectors) {
            EXPECT_NE(copy->vectors, m->vectors);
            if (sparseIsComplex(copy)) {
                auto* v = sparseSetVectorComplex(copy->vectors, 0);
                EXPECT_EQ(v->capacity, v->count); // never claims slots it does not have
            } else {
                auto* v = sparseSetVector(copy->vectors, 0);
                EXPECT_EQ(v->capacity, v->count);
            }
        }
        // Only finalized matrices are expanded; the one still being assembled is checked through
        // its count and by inserting into it.
        if (m->state == SPARSE_STATE_FINAL) {
            EXPECT_EQ(dense(copy), dense(m));
        }
        if (m == open) {
            // The copy arrives with capacity equal to its count of 5, so a sixth element forces it
            // to grow. Had it inherited the original's larger capacity, this insert would write
            // past the end of its array.
            EXPECT_EQ(sparseSetElement(copy, 2.0, 0, 40), 0); // grows its own arrays
        }
        EXPECT_EQ(valFreeSparse(&view), 0);
        EXPECT_EQ(valFreeSparse(&owner), 0);
    }
}

// Two cells point at one matrix. The first call frees it and records the address in the set; the
// second finds the address there and returns 1 without freeing again.
TEST(ValSparse, FreeOnceRecordsTheObject) {
    FreedBlockSet* set = nullptr;
    ASSERT_EQ(freedBlockSetCreate(&set), 0);
    SparseMatrix* m = sparseNewReal(2, 2);
    sparseFinalize(m);
    ValueCell c = sparseCell(m);
    ValueCell alias = c;
    EXPECT_EQ(sparseValueFreeOnce(nullptr, &set, set, &c), 0);
    EXPECT_EQ(sparseValueFreeOnce(nullptr, &set, set, &alias), 1); // freed once only
    freedBlockSetDestroy(&set);

    SparseMatrix* r = sparseNewReal(1, 1);
    ValueCell owned = sparseCell(r);
    // Nothing else in this test frees r, so the release has to. Afterwards all ownership bits are
    // set, which keeps the cell from being taken for the block's owner.
    valReleaseSparse(&owned);
    EXPECT_EQ(owned.flags & VF_OWNERSHIP, VF_OWNERSHIP);
}

TEST(ValSparse, ComplexFormOfARealMatrix) {
    SparseMatrix* sym = sparseNewReal(2, 2);
    sparseSetProperty(sym, SPARSE_PROP_SYMMETRIC);
    sparseSetElement(sym, 1, 0, 0);
    sparseSetElement(sym, 2, 0, 1);
    sparseFinalize(sym);
    SparseMatrix* c = nullptr;
    ASSERT_EQ(sparseToComplex(sym, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(sparseIsComplex(c));
    EXPECT_EQ(sparseGetState(c), SPARSE_STATE_FINAL);
    // The element stored at (0, 1) also stands for (1, 0), so 2 appears twice. The last four zeros
    // are the imaginary parts.
    EXPECT_EQ(dense(c), (std::vector<double>{1, 2, 2, 0, 0, 0, 0, 0}));
    sparseFree(c);

    SparseMatrix* empty = sparseNewReal(3, 2);
    sparseFinalize(empty);
    // A matrix without elements still converts into a real object, which the caller must free like
    // any other.
    ASSERT_EQ(sparseToComplex(empty, &c), 0);
    EXPECT_EQ(sparseGetProperty(c, SPARSE_PROP_NNZ), 0u);
    sparseFree(c);
    sparseFree(empty);

    SparseMatrix* already = sparseNewComplex(1, 1);
    sparseFinalize(already);
    // Complex input is refused with 521. At this point c still holds the address freed above, so
    // it must not be used or freed again.
    EXPECT_EQ(sparseToComplex(already, &c), 521);
    sparseFree(already);
    sparseFree(sym);
}

TEST(ValSparse, TrapResultHoldsTheErrorCode) {
    ExecState exec{};
    exec.trapFlags = 1;
    std::vector<ValueCell> stack(4, ValueCell{});
    auto* block = static_cast<double*>(malloc(4 * sizeof(double)));
    // The cell takes over the malloc'd block. The test never frees it, so sparseTrapResult must
    // release it before the sparse result takes its place.
    valSetMatrix(&stack[1], block, 2, 2);
    ASSERT_EQ(sparseTrapResult(&exec, stack.data(), nullptr, 1, &stack[1], 58, 58), 1);
    // The flags are compared whole, which also rules out a complex mark and any ownership bits
    // left from the matrix.
    ASSERT_EQ(stack[1].flags, uint32_t(VT_SPARSEMAT));
    auto* m = static_cast<SparseMatrix*>(stack[1].data);
    double v, r, c;
    // This has to be an ASSERT: v, r and c have room for one triplet each, and sparseGetTriplets
    // would write past them if there were more.
    ASSERT_EQ(sparseGetProperty(m, SPARSE_PROP_NNZ), 1u);
    ASSERT_EQ(sparseGetTriplets(m, SPARSE_BASE_ONE, &v, &r, &c), 0);
    EXPECT_EQ(dblHighWord(v), NAN_CODE_HIGH);
    EXPECT_EQ(dblLowWord(v), 58u);
    EXPECT_EQ(valFreeSparse(&stack[1]), 0);
}
