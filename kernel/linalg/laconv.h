// Conventions every dense linear-algebra built-in shares: LAPACK INFO values and kernel failures as
// error numbers, the trap codes, real-only arguments, workspace sizes, and the layout converters.
// Not a kernel: the arithmetic lives in numeric/ and linalgkit/.
#pragma once

#include <cstdint>

#include "base/errortable.h"
#include "linalgkit/linalgkit.h"
#include "operators/cplxlayout.h" // cplxSplitToInterleaved, cplxInterleavedToSplit: the one pair of converters

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

// INFO of a LAPACK routine: 0 when it succeeded, ERR_INTERNAL_CALL_SUPPORT for an illegal argument
// (INFO < 0), positiveErr (the routine's own failure: ERR_SINGULAR, ERR_NOT_PD, ...) for INFO > 0.
int32_t laInfoError(lk_int info, int32_t positiveErr);

// Address that the diagnostics of failed LAPACK calls ("Send to ...") name.
constexpr const char* LA_SUPPORT_ADDRESS = "support@tarnex-systems.example";

// Failures that honour trap: the error with the trap flag clear, the error-code value with it set.
struct LaTrapRule {
    int32_t err;  // error number (trap clear)
    int32_t code; // error-code value (trap set)
};
constexpr LaTrapRule LA_TRAP_INV_SINGULAR{ERR_SINGULAR, 50};       // inv, any path
constexpr LaTrapRule LA_TRAP_LINSOLVE_SINGULAR{ERR_SINGULAR, 50};  // linsolve
constexpr LaTrapRule LA_TRAP_CHOL_NOT_PD{ERR_NOT_PD, 10};          // chol
constexpr LaTrapRule LA_TRAP_INVPD_NOT_PD{ERR_NOT_PD, 20};         // invpd
constexpr LaTrapRule LA_TRAP_SOLPD_NOT_PD{ERR_NOT_PD, 30};         // solpd
constexpr LaTrapRule LA_TRAP_LDL_SINGULAR{ERR_SINGULAR, 10};       // ldl (both results), ldlp
constexpr LaTrapRule LA_TRAP_OLSQR_RANK{ERR_SINGULAR, 10};         // olsqr, INFO > 0
constexpr LaTrapRule LA_TRAP_OLSQR_BAD_X{ERR_INVALID_INPUT_NAN_INF, -2}; // olsqr, INFO -5
constexpr LaTrapRule LA_TRAP_OLSQR_BAD_Y{ERR_INVALID_INPUT_NAN_INF, -1}; // olsqr, INFO -7
constexpr LaTrapRule LA_TRAP_OLSQR_OTHER{ERR_INTERNAL_CALL_SUPPORT, -1}; // olsqr, any other INFO < 0
constexpr LaTrapRule LA_TRAP_SVDSOL_NO_CONVERGE{ERR_FAILURE_CONVERGE, 10}; // svdsol, INFO > 0
constexpr LaTrapRule LA_TRAP_CHOLDN_FAILED{ERR_CHOLESKY_DOWNDATE_FAILED, 60}; // choldn

// Ends a built-in on a trapped failure: result becomes the rule's code under trap (top returned
// unchanged), otherwise the error exit with the rule's error.
int32_t laTrapFail(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* result,
                   const LaTrapRule& rule);
// The same for a built-in of nargs arguments whose result is the first argument's cell: under trap
// the other arguments are released and the first cell holds the code; returns the result's index.
int32_t laTrapFailArgs(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       int32_t nargs, const LaTrapRule& rule);
// True when the run returns error-code values for trapped failures.
bool laTrapSet(const ExecState* exec);

// Real-only arguments: a complex matrix (array) is demoted when every imaginary part is negligible
// beside its largest element, whatever its scale.
// 0 when the cell is real afterwards, else err (ERR_COMPLEX or ERR_NOT_IMPLEMENTED_COMPLEX).
int32_t laRealMatrix(ExecState* exec, ValueCell* c, int32_t err);
int32_t laRealArray(ExecState* exec, ValueCell* c, int32_t err);

// Size from a workspace query's one double: 64-bit truncation, at least minimum; 32-bit truncation
// for the callers that ask for it.
lk_int laWorkSize(double query, lk_int minimum);
lk_int laWorkSize32(double query, lk_int minimum);


// Makes the cell's matrix or array data the cell's own to compute on: a dataframe's column metadata
// is detached, a block the cell does not own copied. 0, or ERR_NOMEM with the cell unchanged.
int32_t laOwnData(Workspace* ws, ValueCell* c);

// The one operand of crout, croutp and invswp: an inline scalar becomes a 1x1 matrix; then it must be
// a matrix (ERR_ARG_TYPE), real after demotion (ERR_COMPLEX), square (notSquareErr), and its data is
// made its own. 0 or the error.
int32_t laRealSquareOperand(Workspace* ws, ExecState* exec, ValueCell* c, int32_t notSquareErr);

// The determinant fields of the run's LinalgState.
void laSetDeterminant(ExecState* exec, double re);
void laSetDeterminantComplex(ExecState* exec, double re, double im);

// The trailing square planes of an N-dimensional array cell: N orders, then every plane's real parts
// in plane order, then (complex) every imaginary part.
struct LaPlanes {
    int64_t dims;   // N
    int64_t rows;   // second-to-last order (1 when N = 1)
    int64_t cols;   // last order
    int64_t count;  // number of planes: the product of the leading orders
    double* re;     // first plane's real parts
    double* im;     // first plane's imaginary parts, or null for a real array
};
// 0, or the array error of a plane that is not square: 533 (N = 1, more than one element),
// 532 (N = 2), 531 (N > 2).
int32_t laSquarePlanes(ValueCell* c, LaPlanes* out);
