// Complex sparse systems through SuperLU: conversion to its double-complex stores and the solve of
// A X = B. Not the real interface or the factor records (slu_interface).
#include <cstdlib>

#include <slu_zdefs.h>

#include "sparselib/slu_interface.h"
#include "sparselib/slu_options.h"
#include "sparselib/slu_store.h"
#include "sparselib/sparsevector.h"

namespace {

// Adapter handed to the sluBuildStore template, so that the layout code there need not know how
// complex entries are kept. It holds a plain pointer and copies nothing, so the matrix has to
// outlive it and stay unchanged while the store is built.
struct ComplexSrc {
    const SparseMatrix* m;
    bool hermitian;
    uint64_t count(uint64_t i) const { return sparseSetVectorComplex(m->vectors, i)->count; }
    uint64_t index(uint64_t i, uint64_t j) const { return sparseSetVectorComplex(m->vectors, i)->indices[j]; }
    doublecomplex value(uint64_t i, uint64_t j) const {
        const SparseComplexVector* v = sparseSetVectorComplex(m->vectors, i);
        return {v->re[j], v->im[j]};
    }
    // Classes 1-4 keep all real parts, then all imaginary parts; the Hermitian diagonal is real.
    doublecomplex diag(uint64_t i) const {
        if (!m->diag) return {0.0, 0.0};
        // With diagLen 3 and i 1, the real part is diag[1] and the imaginary part diag[4]. A
        // Hermitian diagonal takes 0.0 instead and does not touch the second half.
        return {m->diag[i], hermitian ? 0.0 : m->diag[m->diagLen + i]};
    }
    // The entry on the other side of the diagonal: 2+3i gives 2-3i for a Hermitian matrix and 2+3i
    // for a symmetric one.
    doublecomplex mirror(doublecomplex v) const { return hermitian ? doublecomplex{v.r, -v.i} : v; }
    bool hasDiag() const { return sparseHasSeparateDiag(m); }
};

// Complex store by class: general rows as they are; symmetric mirrored without conjugation and
// Hermitian mirrored with it (the whole matrix, not the stored half); triangular with the diagonal first.
SparseStatus sluMatrixFromSparseComplex(const SparseMatrix* a, SuperMatrix* s) {
    const uint32_t cls = sparseClass(a);
    SluLayout layout = SluLayout::Vectors;
    bool rowForm = true;
    if (sparseClassIsSymmetric(cls) || sparseClassIsHermitian(cls)) {
        layout = SluLayout::Mirrored;
        // The form matters for Hermitian input: reading its columns as rows would give the
        // conjugate matrix, not the same one.
        rowForm = false;
    } else if (cls == SPARSE_LOWER) {
        layout = SluLayout::DiagThenVectors;
        // Column i of a lower triangle and row i of an upper one both begin at the diagonal, so
        // one layout serves both and the form alone tells them apart.
        rowForm = false;
    } else if (cls == SPARSE_UPPER) {
        layout = SluLayout::DiagThenVectors;
    }
    SluArrays<doublecomplex> arr;
    SparseStatus st =
        sluBuildStore<doublecomplex>(ComplexSrc{a, sparseClassIsHermitian(cls)}, a->rows, layout, rowForm, &arr);
    if (st) return st;
    // Three outcomes: negative is a failed allocation, positive a singular pattern, zero lets the
    // build go on. Until a SuperMatrix takes the arrays over, they have to be freed here.
    const int32_t singular = sluStructurallySingular(arr.order, arr.start, arr.index);
    if (singular) {
        sluArraysFree(&arr);
        return singular < 0 ? SPARSE_ERR_MEMORY : SPARSE_ERR_SINGULAR;
    }
    if (rowForm)
        zCreate_CompRow_Matrix(s, arr.order, arr.order, arr.nnz, arr.values, arr.index, arr.start, SLU_NR, SLU_Z,
                               SLU_GE);
    else
        zCreate_CompCol_Matrix(s, arr.order, arr.order, arr.nnz, arr.values, arr.index, arr.start, SLU_NC, SLU_Z,
                               SLU_GE);
    return 0;
}

} // namespace

SparseStatus sparseLuSolveComplex(SparseMatrix* a, double* bRe, double* bIm, uint64_t k) {
    if (!a) return SPARSE_ERR_NULL;
    if (!sparseIsComplex(a)) return SPARSE_ERR_REAL;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    if (a->rows != a->cols || a->rows > SLU_MAX_INDEX || k > SLU_MAX_INDEX) return SPARSE_ERR_CONFORM;
    sparseCompactForRead(a);
    const auto n = int32_t(a->rows);
    // An empty system succeeds before the right-hand sides are tested, so null bRe and bIm are
    // accepted when n or k is 0.
    if (n == 0 || k == 0) return 0;
    if (!bRe || !bIm) return SPARSE_ERR_MISSING;
    const uint64_t nk = uint64_t(n) * k;
    // Dividing SIZE_MAX avoids the overflow that multiplying nk by the element size could cause.
    if (nk > SIZE_MAX / sizeof(doublecomplex)) return SPARSE_ERR_MEMORY;
    auto* x = static_cast<doublecomplex*>(malloc(size_t(nk) * sizeof(doublecomplex)));
    if (!x) return SPARSE_ERR_MEMORY;
    for (uint64_t i = 0; i < nk; ++i) x[i] = {bRe[i], bIm[i]};
    superlu_options_t options;
    sluSetOptions(&options, a);
    // Zeroed so that L.Store and U.Store are null if zgssv returns without making the factors; the
    // clean-up tests them.
    SuperMatrix A{}, B{}, L{}, U{};
    SparseStatus st = sluMatrixFromSparseComplex(a, &A);
    if (st) {
        free(x);
        return st;
    }
    int* permC = static_cast<int*>(superlu_malloc(size_t(n) * sizeof(int)));
    int* permR = static_cast<int*>(superlu_malloc(size_t(n) * sizeof(int)));
    if (!permC || !permR) {
        superlu_free(permC);
        superlu_free(permR);
        Destroy_CompCol_Matrix(&A); // the row-form store has the same layout
        free(x);
        return SPARSE_ERR_MEMORY;
    }
    // B wraps x without copying, column by column with leading dimension n: for n 3, the second
    // right-hand side starts at x[3]. zgssv overwrites it with the solution.
    zCreate_Dense_Matrix(&B, n, int(k), x, n, SLU_DN, SLU_Z, SLU_GE);
    SuperLUStat_t stat;
    StatInit(&stat);
    int info = 0;
    zgssv(&options, &A, permC, permR, &L, &U, &B, &stat, &info);
    StatFree(&stat);
    superlu_free(permC);
    superlu_free(permR);
    if (A.Stype == SLU_NR) Destroy_CompRow_Matrix(&A);
    else Destroy_CompCol_Matrix(&A);
    // Frees the descriptor of B but not its values; x is still read below and has its own free.
    Destroy_SuperMatrix_Store(&B);
    if (L.Store) Destroy_SuperNode_Matrix(&L);
    if (U.Store) Destroy_CompCol_Matrix(&U);
    // After a failed solve bRe and bIm keep the caller's right-hand sides.
    if (info == 0)
        for (uint64_t i = 0; i < nk; ++i) {
            bRe[i] = x[i].r;
            bIm[i] = x[i].i;
        }
    free(x);
    return sluInfoStatus(info, n);
}
