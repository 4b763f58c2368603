// schur: real or complex Schur form T and Schur vectors Z with x = Z T Z', optionally with the
// eigenvalues reordered. Small real unsorted problems run on the own kernels, the rest on dgees/zgees.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "core/argmarker.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "linalg/eig/schurkernel.h"
#include "numeric/dense/eispack.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Checks the arguments from the last to the first, then replaces them by T and Z, starting at the
// marker's cell. intr_schur chooses between three routes, schurOwn, schurLapackReal and
// schurLapackComplex, once it is known whether the problem is complex. Each route returns 0 and
// two new value blocks through t and z, or an error number, after which the caller must neither
// use nor free them. x is only read by the routes, and its cell takes Z at the end.
constexpr int64_t SCHUR_OWN_KERNEL_MAX = 34; // largest real unsorted order on the own kernels

bool isText(const ValueCell* c) {
    return valType(c) == VT_STRING || (valType(c) == VT_STRARRAY && c->rows == 1 && c->cols == 1);
}

// Whole-string comparison ignoring case.
bool sameWord(const char* s, int64_t len, const char* word) {
    if (len != int64_t(std::strlen(word))) return false;
    // Only s is folded, so word must be given in lower case: "REAL" matches "real". The cast is
    // needed because tolower is undefined for negative char values.
    for (int64_t i = 0; i < len; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
    return true;
}

// Works in row order on a scaled copy of x: reduction to Hessenberg form, accumulation of the
// transformations in z, then the QR iteration that turns t into the Schur form.
int32_t schurOwn(const ValueCell* x, double** t, double** z) {
    const int64_t n = x->rows;
    *t = eigZeroBlock(uint64_t(n) * uint64_t(n));
    *z = eigZeroBlock(uint64_t(n) * uint64_t(n));
    // Two vectors of n: the reduction and the accumulation share the first, then the iteration
    // takes both over.
    auto* w = static_cast<double*>(std::calloc(size_t(2 * (n > 0 ? n : 1)), sizeof(double)));
    int32_t status = ERR_NOMEM;
    if (*t && *z && w) {
        const uint64_t nn = uint64_t(n) * uint64_t(n);
        std::memcpy(*t, x->data, sizeof(double) * nn);
        const int e = eigSafeScale(*t, nn); // T of the scaled matrix, scaled back
        eigScaleBy(*t, nn, e);
        int64_t ierr = 0;
        eispOrthes(n, n, 1, n, *t, w);
        // Has to run right after the reduction, because it reads the transformation data left in w
        // and below the subdiagonal of t, which the later steps destroy.
        eispOrtran(n, n, 1, n, *t, w, *z);
        eispHqrSchur(n, n, 1, n, *t, w, w + n, *z, &ierr);
        lapZeroBelowSubdiagonal(*t, n);
        // Only T is scaled back: a common factor changes the eigenvalues but not the Schur
        // vectors.
        eigScaleBy(*t, nn, -e);
        // The stop is tested first, since every other nonzero ierr is taken as eigenvalues not
        // found.
        status = eigStopped(ierr) ? ERR_USER_INTERRUPT : ierr ? ERR_NOT_ALL_EIGENVALUES_CAN : 0;
    }
    std::free(w);
    if (status) {
        std::free(*t);
        std::free(*z);
    }
    return status;
}

// Status of the LAPACK kernels as an error; reordering failures are reported first.
int32_t schurStatusError(Workspace* ws, int32_t status, int64_t n) {
    // The two special codes are compared before the sign and range tests, which could misread
    // them. Among the rest, for n = 5 a status of 3 means that the iteration failed and one above
    // 5 that the reordering did.
    if (status == SCHUR_NOMEM) return ERR_NOMEM;
    if (status == SCHUR_STOPPED) return ERR_USER_INTERRUPT;
    if (status < 0) return ERR_INTERNAL_CALL_SUPPORT;
    if (status <= n) return ERR_NOT_ALL_EIGENVALUES_CAN;
    reportErrorf(ws, "Error in 'schur': eigenvalue reordering failed\n");
    return ERR_INTERNAL;
}

int32_t schurLapackReal(Workspace* ws, const ValueCell* x, int32_t sort, double tol, double** t, double** z) {
    const int64_t n = x->rows;
    double* a = lapColumnCopy(x);
    if (!a) return ERR_NOMEM;
    double* vs = nullptr;
    // On success a holds T and vs the Schur vectors, both in column order; both are freed here
    // whatever the outcome.
    int32_t status = schurFactorReal(n, &a, &vs, sort, tol);
    if (status == 0) {
        *t = lapRowBlock(a, n, n);
        *z = lapRowBlock(vs, n, n);
        // One block may exist without the other; free accepts the null one.
        if (!*t || !*z) {
            std::free(*t);
            std::free(*z);
            status = SCHUR_NOMEM;
        }
    }
    std::free(a);
    std::free(vs);
    return status ? schurStatusError(ws, status, n) : 0;
}

int32_t schurLapackComplex(Workspace* ws, const ValueCell* x, int32_t sort, double tol, double** t, double** z) {
    const int64_t n = x->rows;
    lk_complex16* a = lapInterleavedCopy(x, 'T');
    if (!a) return ERR_NOMEM;
    lk_complex16* vs = nullptr;
    int32_t status = schurFactorComplex(n, a, &vs, sort, tol);
    if (status == 0) {
        *t = lapSplitBlock(a, n, n, 'T');
        *z = lapSplitBlock(vs, n, n, 'T');
        if (!*t || !*z) {
            std::free(*t);
            std::free(*z);
            status = SCHUR_NOMEM;
        }
    }
    std::free(a);
    std::free(vs);
    return status ? schurStatusError(ws, status, n) : 0;
}

} // namespace

MAT_BUILTIN(intr_schur) {
    const int32_t d = valFindArgMarker(1, 3, int32_t(OPC_SCHUR), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t sort = SCHUR_SORT_NONE;
    bool complexRequest = false;
    if (d == 3) {
        ValueCell* s = stack + top;
        // Unlike the sort type of qz, a number is not accepted here and ends in the same error as
        // an unknown name.
        const int32_t k = isText(s) ? schurSortFromString(valStringElement(s, 0), valStringLength(s)) : -1;
        if (k < 0) {
            reportErrorf(ws,
                         "Error in '%s': third input must be a string containing 'udi', 'udo', 'lhp', 'rhp', "
                         "'ref', or 'cef'\n",
                         "schur");
            return StackWhackError(ws, stack, freed, top, ERR_THIRD_INPUT_WRONG_TYPE);
        }
        sort = k;
    }
    if (d >= 2) {
        // This is the second argument for both counts: the cell top when d = 2, top - 1 when d =
        // 3.
        ValueCell* s = stack + top - d + 2;
        if (lapIsMarker(s) || matIsReference(s)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        if (valIsEmpty(s)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
        const bool isReal = isText(s) && sameWord(valStringElement(s, 0), valStringLength(s), "real");
        complexRequest = isText(s) && sameWord(valStringElement(s, 0), valStringLength(s), "complex");
        if (!isReal && !complexRequest) {
            reportErrorf(ws, "Error in '%s': second input must be a string containing 'real', or 'complex'\n",
                         "schur");
            return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_INVALID);
        }
    }
    ValueCell* x = stack + top - d + 1;
    if (lapIsMarker(x) || matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valIsDataframe(x)) dfDetachMetainfo(ws, x);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    // The imaginary part may be dropped here, so complex is decided only afterwards. The word
    // "real" does not force a real result: if x is still complex, the complex route is taken.
    if (!complexRequest && valIsComplex(x)) matDropRelativeImag(st, x);
    const bool complex = complexRequest || valIsComplex(x);
    const int64_t n = x->rows;
    double *t = nullptr, *z = nullptr;
    int32_t err;
    // A real unsorted problem of order 34 runs on schurOwn; order 35, or any sort, goes to
    // schurLapackReal.
    if (complex) err = schurLapackComplex(ws, x, sort, st->linalg.imagTol, &t, &z);
    else if (n <= SCHUR_OWN_KERNEL_MAX && sort == SCHUR_SORT_NONE) err = schurOwn(x, &t, &z);
    else err = schurLapackReal(ws, x, sort, st->linalg.imagTol, &t, &z);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    // With top = 10 and d = 3, the option cells 9 and 10 are released, T goes to the marker's cell
    // 7 and Z to the cell of x, 8, which becomes the new top.
    for (int32_t k = top - d + 2; k <= top; ++k) valReleaseAny(ws, stack + k);
    ValueCell* tcell = stack + top - d;
    valReleaseAny(ws, tcell);
    eigSetMatrix(tcell, t, n, n, complex);
    lsStoreMatrix(ws, x, z, n, n, complex);
    return top - d + 1;
}
