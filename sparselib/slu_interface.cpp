// Real sparse matrices through SuperLU: conversion to its stores, options, the factor-only driver,
// the solve of A X = B and the return of the factors as records. Not the complex solve (zlu_interface).
#include "sparselib/slu_interface.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <slu_ddefs.h>

#include "sparselib/slu_options.h"
#include "sparselib/slu_store.h"
#include "sparselib/sparsevector.h"

std::mutex sparseLuMutex;

namespace {

// Pivot threshold of the symmetric mode: the diagonal is preferred unless far below the column.
constexpr double SLU_SYMMETRIC_PIVOT_THRESHOLD = 0.001;

struct RealSrc {
    const SparseMatrix* m;
    uint64_t count(uint64_t i) const { return sparseSetVector(m->vectors, i)->count; }
    uint64_t index(uint64_t i, uint64_t j) const { return sparseSetVector(m->vectors, i)->indices[j]; }
    double value(uint64_t i, uint64_t j) const { return sparseSetVector(m->vectors, i)->values[j]; }
    double diag(uint64_t i) const { return m->diag ? m->diag[i] : 0.0; }
    double mirror(double v) const { return v; }
    bool hasDiag() const { return sparseHasSeparateDiag(m); }
};

// Real store by class: general (and the real Hermitian classes, stored like it) by scattering the rows
// into columns; symmetric mirrored; lower triangular with the diagonal first in each column; upper
// triangular by rows for the solves, by columns for the factorisation (rows would factor A').
SparseStatus sluMatrixFromSparse(const SparseMatrix* a, SuperMatrix* s, bool forFactor) {
    SluLayout layout = SluLayout::Scattered;
    bool rowForm = false;
    switch (sparseClass(a)) {
    case SPARSE_SYMMETRIC_1:
    case SPARSE_SYMMETRIC: layout = SluLayout::Mirrored; break;
    case SPARSE_LOWER: layout = SluLayout::DiagThenVectors; break;
    case SPARSE_UPPER:
        if (!forFactor) {
            layout = SluLayout::DiagThenVectors;
            rowForm = true;
        }
        break;
    default: break;
    }
    SluArrays<double> arr;
    SparseStatus st = sluBuildStore<double>(RealSrc{a}, a->rows, layout, rowForm, &arr);
    if (st) return st;
    const int32_t singular = sluStructurallySingular(arr.order, arr.start, arr.index);
    if (singular) {
        sluArraysFree(&arr);
        return singular < 0 ? SPARSE_ERR_MEMORY : SPARSE_ERR_SINGULAR;
    }
    if (rowForm)
        dCreate_CompRow_Matrix(s, arr.order, arr.order, arr.nnz, arr.values, arr.index, arr.start, SLU_NR, SLU_D,
                               SLU_GE);
    else
        dCreate_CompCol_Matrix(s, arr.order, arr.order, arr.nnz, arr.values, arr.index, arr.start, SLU_NC, SLU_D,
                               SLU_GE);
    return 0;
}

// Destroys a converted matrix with its arrays; the row-form store has the same layout.
void sluDestroyConverted(SuperMatrix* s) {
    if (!s->Store) return;
    if (s->Stype == SLU_NR) Destroy_CompRow_Matrix(s);
    else Destroy_CompCol_Matrix(s);
    s->Store = nullptr;
}

// SuperLU leaves L and U unset when it stops for memory; only what it built is destroyed.
void sluDestroyFactors(SuperMatrix* l, SuperMatrix* u) {
    if (l->Store) Destroy_SuperNode_Matrix(l);
    if (u->Store) Destroy_CompCol_Matrix(u);
    l->Store = u->Store = nullptr;
}

// Row and column permutations; null pair when memory runs out.
bool sluAllocPerms(int32_t n, int** permC, int** permR) {
    *permC = static_cast<int*>(superlu_malloc(size_t(n ? n : 1) * sizeof(int)));
    *permR = static_cast<int*>(superlu_malloc(size_t(n ? n : 1) * sizeof(int)));
    if (*permC && *permR) return true;
    superlu_free(*permC);
    superlu_free(*permR);
    *permC = *permR = nullptr;
    return false;
}

SparseStatus sluCheckReal(SparseMatrix* a) {
    if (!a) return SPARSE_ERR_NULL;
    if (sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    if (a->rows != a->cols || a->rows > SLU_MAX_INDEX) return SPARSE_ERR_CONFORM;
    sparseCompactForRead(a);
    return 0;
}

// New record of order n whose row vectors have the given capacities; null when memory runs out.
SparseMatrix* sluNewFactorRecord(uint64_t n, const uint64_t* counts) {
    SparseMatrix* m = sparseNewReal(n, n);
    if (!m) return nullptr;
    for (uint64_t i = 0; i < n; ++i)
        if (sparseVectorReserve(sparseSetVector(m->vectors, i), n, counts[i])) {
            sparseFree(m);
            return nullptr;
        }
    return m;
}

void sluPush(SparseMatrix* m, uint64_t row, double v, uint64_t col) {
    SparseRealVector* vec = sparseSetVector(m->vectors, row);
    vec->values[vec->count] = v;
    vec->indices[vec->count++] = col;
}

} // namespace

SparseStatus sluInfoStatus(int info, int32_t n) {
    if (info == 0) return 0;
    if (info < 0) return SPARSE_ERR_SOLVER_ARGUMENT; // an illegal argument, not a singular matrix
    if (int64_t(info) > int64_t(n) + 1) return SPARSE_ERR_MEMORY; // SuperLU ran out of memory
    return SPARSE_ERR_SINGULAR;
}

void sluSetOptions(superlu_options_t* options, const SparseMatrix* a) {
    set_default_options(options);
    if (sparseGetProperty(a, SPARSE_PROP_SYMMETRIC)) {
        options->DiagPivotThresh = SLU_SYMMETRIC_PIVOT_THRESHOLD;
        options->SymmetricMode = YES;
        options->ColPerm = MMD_AT_PLUS_A;
    }
}

// SuperLU's simple driver without the right-hand side: factorises A, fills perm_c and perm_r.
void sluFactorDriver(superlu_options_t* options, SuperMatrix* A, int* perm_c, int* perm_r, SuperMatrix* L,
                     SuperMatrix* U, SuperLUStat_t* stat, int* info) {
    *info = 0;
    if (options->Fact != DOFACT) *info = -1;
    else if (A->nrow != A->ncol || A->nrow < 0 || (A->Stype != SLU_NC && A->Stype != SLU_NR) ||
             A->Dtype != SLU_D || A->Mtype != SLU_GE)
        *info = -2;
    if (*info != 0) {
        int param = -*info;
        char name[] = "sluFactorDriver";
        input_error(name, &param);
        return;
    }
    SuperMatrix* AA = A;
    if (A->Stype == SLU_NR) { // the row arrays read as columns are A'
        auto* store = static_cast<NRformat*>(A->Store);
        AA = static_cast<SuperMatrix*>(superlu_malloc(sizeof(SuperMatrix)));
        if (!AA) {
            *info = A->ncol < INT32_MAX - 1 ? A->ncol + 2 : INT32_MAX; // reported as memory
            return;
        }
        dCreate_CompCol_Matrix(AA, A->ncol, A->nrow, store->nnz, static_cast<double*>(store->nzval), store->colind,
                               store->rowptr, SLU_NC, A->Dtype, A->Mtype);
    }
    double* utime = stat->utime;
    double t = SuperLU_timer_();
    if (options->ColPerm != MY_PERMC && options->Fact == DOFACT) get_perm_c(options->ColPerm, AA, perm_c);
    utime[COLPERM] = SuperLU_timer_() - t;

    int* etree = intMalloc(A->ncol);
    SuperMatrix AC;
    t = SuperLU_timer_();
    sp_preorder(options, AA, perm_c, etree, &AC);
    utime[ETREE] = SuperLU_timer_() - t;

    int panel_size = sp_ienv(1);
    int relax = sp_ienv(2);
    GlobalLU_t glu;
    t = SuperLU_timer_();
    dgstrf(options, &AC, relax, panel_size, etree, nullptr, 0, perm_c, perm_r, L, U, &glu, stat, info);
    utime[FACT] = SuperLU_timer_() - t;

    superlu_free(etree);
    Destroy_CompCol_Permuted(&AC);
    if (AA != A) {
        Destroy_SuperMatrix_Store(AA);
        superlu_free(AA);
    }
}

// L = P_r' L0 (unit diagonal stored) and U = U0 P_c' as records; 0 or 25 (nothing left allocated).
SparseStatus sluFactorsToSparse(SparseMatrix** l, SuperMatrix* L0, SparseMatrix** u, SuperMatrix* U0,
                                int32_t singlePass, const int* perm_r, const int* perm_c) {
    (void)singlePass; // the single-pass form is the only one
    const auto n = uint64_t(L0->ncol);
    const auto* ls = static_cast<const SCformat*>(L0->Store);
    const auto* us = static_cast<const NCformat*>(U0->Store);
    const auto* lval = static_cast<const double*>(ls->nzval);
    const auto* uval = static_cast<const double*>(us->nzval);
    // Work: inverse column permutation, the record row of each pivot position, and the row counts.
    auto* invc = static_cast<uint64_t*>(calloc(n + 1, sizeof(uint64_t)));
    auto* rowOf = static_cast<uint64_t*>(calloc(n + 1, sizeof(uint64_t)));
    auto* lc = static_cast<uint64_t*>(calloc(n + 1, sizeof(uint64_t)));
    auto* uc = static_cast<uint64_t*>(calloc(n + 1, sizeof(uint64_t)));
    SparseMatrix* lm = nullptr;
    SparseMatrix* um = nullptr;
    SparseStatus st = SPARSE_ERR_MEMORY;
    if (invc && rowOf && lc && uc) {
        for (uint64_t q = 0; q < n; ++q) invc[perm_c[q]] = q;
        for (uint64_t r = 0; r < n; ++r) rowOf[perm_r[r]] = r;
        // Two passes over the columns: count, then place. Column m of L0 lives in its supernode, whose
        // rows at or above m belong to U.
        for (int pass = 0; pass < 2; ++pass) {
            for (uint64_t m = 0; m < n; ++m) {
                for (int p = us->colptr[m]; p < us->colptr[m + 1]; ++p) {
                    const auto i = uint64_t(us->rowind[p]);
                    if (pass == 0) ++uc[i];
                    else sluPush(um, i, uval[p], invc[m]);
                }
                const int fsupc = ls->sup_to_col[ls->col_to_sup[m]];
                const int rbeg = ls->rowind_colptr[fsupc], rend = ls->rowind_colptr[fsupc + 1];
                const int vbeg = ls->nzval_colptr[m];
                for (int r = rbeg; r < rend; ++r) {
                    const auto i = uint64_t(ls->rowind[r]);
                    const double v = lval[vbeg + (r - rbeg)];
                    if (m < i) {
                        if (pass == 0) ++lc[rowOf[i]];
                        else sluPush(lm, rowOf[i], v, m);
                        continue;
                    }
                    if (m == i) {
                        if (pass == 0) ++lc[rowOf[i]];
                        else sluPush(lm, rowOf[i], 1.0, i);
                    }
                    if (pass == 0) ++uc[i];
                    else sluPush(um, i, v, invc[m]);
                }
            }
            if (pass == 0) {
                lm = sluNewFactorRecord(n, lc);
                um = lm ? sluNewFactorRecord(n, uc) : nullptr;
                if (!lm || !um) break;
            }
        }
        if (lm && um) {
            for (uint64_t i = 0; i < n; ++i) {
                SparseRealVector* v = sparseSetVector(um->vectors, i);
                sparseIndexSort(v->indices, v->count, v->values, nullptr, nullptr);
                um->vectors->total += v->count;
                lm->vectors->total += sparseSetVector(lm->vectors, i)->count;
            }
            lm->state = um->state = SPARSE_STATE_FINAL;
            *l = lm;
            *u = um;
            lm = um = nullptr;
            st = 0;
        }
    }
    sparseFree(lm);
    sparseFree(um);
    free(invc);
    free(rowOf);
    free(lc);
    free(uc);
    return st;
}

SparseStatus sparseLuFactor(SparseMatrix* a, SparseMatrix** l, SparseMatrix** u, int32_t singlePass) {
    if (!l || !u) return SPARSE_ERR_NULL;
    SparseStatus st = sluCheckReal(a);
    if (st) return st;
    const auto n = int32_t(a->rows);
    if (n == 0) { // nothing to factorise: two empty records
        *l = sparseNewReal(0, 0);
        *u = *l ? sparseNewReal(0, 0) : nullptr;
        if (!*l || !*u) {
            sparseFree(*l);
            *l = nullptr;
            return SPARSE_ERR_MEMORY;
        }
        (*l)->state = (*u)->state = SPARSE_STATE_FINAL;
        return 0;
    }
    superlu_options_t options;
    sluSetOptions(&options, a);
    SuperMatrix A{}, L{}, U{};
    st = sluMatrixFromSparse(a, &A, true);
    if (st) return st;
    int *permC, *permR;
    if (!sluAllocPerms(n, &permC, &permR)) {
        sluDestroyConverted(&A);
        return SPARSE_ERR_MEMORY;
    }
    SuperLUStat_t stat;
    StatInit(&stat);
    int info = 0;
    sluFactorDriver(&options, &A, permC, permR, &L, &U, &stat, &info);
    StatFree(&stat);
    st = info == 0 ? sluFactorsToSparse(l, &L, u, &U, singlePass, permR, permC) : sluInfoStatus(info, n);
    superlu_free(permC);
    superlu_free(permR);
    sluDestroyConverted(&A);
    sluDestroyFactors(&L, &U);
    return st;
}

SparseStatus sparseLuSolve(SparseMatrix* a, double* b, uint64_t k) {
    SparseStatus st = sluCheckReal(a);
    if (st) return st;
    if (k > SLU_MAX_INDEX) return SPARSE_ERR_CONFORM;
    const auto n = int32_t(a->rows);
    if (n == 0 || k == 0) return 0;
    if (!b) return SPARSE_ERR_MISSING;
    superlu_options_t options;
    sluSetOptions(&options, a);
    SuperMatrix A{}, B{}, L{}, U{};
    st = sluMatrixFromSparse(a, &A, false);
    if (st) return st;
    int *permC, *permR;
    if (!sluAllocPerms(n, &permC, &permR)) {
        sluDestroyConverted(&A);
        return SPARSE_ERR_MEMORY;
    }
    dCreate_Dense_Matrix(&B, n, int(k), b, n, SLU_DN, SLU_D, SLU_GE);
    SuperLUStat_t stat;
    StatInit(&stat);
    int info = 0;
    dgssv(&options, &A, permC, permR, &L, &U, &B, &stat, &info);
    StatFree(&stat);
    superlu_free(permC);
    superlu_free(permR);
    sluDestroyConverted(&A);
    Destroy_SuperMatrix_Store(&B);
    sluDestroyFactors(&L, &U);
    return sluInfoStatus(info, n);
}
