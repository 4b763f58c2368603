// Placeholder bodies of the eigenvalue and SVD kernels: every call reports failure.
#include "numeric/eispack.h"
#include "numeric/svdkernel.h"

// Gives each eigenvalue and singular value kernel a body that does no numerical work and leaves
// the matrices and vectors passed to it unchanged. Failure is signalled in one of three ways: a
// return value of 1, a nonzero ierr, or info set to 1. A caller must test that status before it
// reads a result array.
int eispBalanc(int64_t, int64_t, double*, int64_t*, int64_t*, double*) { return 1; }
// The void kernels without a status argument return silently, so the failure shows only through
// the status of another call in the same sequence.
void eispBalbak(int64_t, int64_t, int64_t, int64_t, const double*, int64_t, double*) {}
int eispCbal(int64_t, int64_t, double*, double*, int64_t*, int64_t*, double*) { return 1; }
void eispCbabk2(int64_t, int64_t, int64_t, int64_t, const double*, int64_t, double*, double*) {}
void eispElmhes(int64_t, int64_t, int64_t, int64_t, double*, int64_t*) {}
void eispEltran(int64_t, int64_t, int64_t, int64_t, const double*, const int64_t*, double*) {}
void eispCorth(int64_t, int64_t, int64_t, int64_t, double*, double*, double*, double*) {}
// The QR kernels report the order n, which is nonzero for any nonempty matrix.
void eispHqr(int64_t, int64_t n, int64_t, int64_t, double*, double*, double*, int64_t* ierr) { *ierr = n; }
void eispHqr2(int64_t, int64_t n, int64_t, int64_t, double*, double*, double*, double*, int64_t* ierr) { *ierr = n; }
void eispRealToComplexVectors(const double*, double*, double*, int64_t) {}
void eispTred1(int64_t, int64_t, double*, double*, double*, double*) {}
void eispTred2(int64_t, int64_t, const double*, double*, double*, double*) {}
void eispTqlrat(int64_t, double*, double*, int64_t* ierr) { *ierr = 1; }
void eispTql2(int64_t, int64_t, double*, double*, double*, int64_t* ierr) { *ierr = 1; }
void eispHtridi(int64_t, int64_t, double*, double*, double*, double*, double*, double*) {}
void eispHtribk(int64_t, int64_t, const double*, const double*, const double*, int64_t, double*, double*) {}
void eispComqr(int64_t, int64_t n, int64_t, int64_t, double*, double*, double*, double*, int64_t* ierr) { *ierr = n; }
void eispComqr2(int64_t, int64_t n, int64_t, int64_t, double*, double*, double*, double*, double*, double*, double*,
                double*, int64_t* ierr) {
    *ierr = n;
}
// Only info is written; the output arrays keep whatever the caller had in them.
void linpackSvdReal(double*, int64_t, int64_t, int64_t, double*, double*, double*, int64_t, double*, int64_t, double*,
                    int32_t, int64_t* info) {
    *info = 1;
}
void linpackSvdComplex(double*, int64_t, int64_t, double*, double*, double*, double*, double*, int32_t,
                       int64_t* info) {
    *info = 1;
}
