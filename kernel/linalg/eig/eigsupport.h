// Steps the eigenvalue and singular-value built-ins share: the operand, the scan for non-finite
// elements, the trapped convergence failure and the LAPACK diagnostics. Not a kernel.
#pragma once

#include <cstdint>
#include <vector>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "linalg/laconv.h"
#include "linalgkit/linalgkit.h"
#include "values/valuecell.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Kinds of operand eigOperand accepts.
enum class EigOperand { Matrix, Array };

// The one argument at the top: an inline scalar becomes a 1x1 matrix, a reference or an argument
// marker gives ERR_MISSING_ARGS, another kind than matrix or N-dimensional array ERR_ARG_TYPE. A
// matrix loses its column metadata and, when square is set, must be square (ERR_MATRIX_NOT_SQUARE).
int32_t eigOperand(Workspace* ws, const CallFrame* frame, ValueCell* stack, int32_t top, bool square,
                   EigOperand* kind);

// Whether any double of the matrix (both blocks of a complex one) has all exponent bits set:
// infinities, NaNs and missing values.
bool eigHasNonFinite(const ValueCell* x);

// A non-finite matrix: error 674 with trap clear; with trap set the cell at top (and the cell above
// it when twoResults) becomes the error-code value -1 and the index of the last one is returned.
int32_t eigRefuseNonFinite(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                           bool twoResults);

// A kernel's convergence failure: with trap clear reports err at the run's position and returns 0
// (the caller leaves with error 0); with trap set writes the error-code value of status into *first
// and returns 1.
int32_t eigReportNoConvergence(Workspace* ws, ExecState* st, int32_t err, int32_t status, double* first);

// A zeroed value block of words doubles (at least one); null when memory runs out.
double* eigZeroBlock(uint64_t words);

// The power of two by which the own eigen, Schur and singular-value kernels take a block whose
// largest finite magnitude lies outside [2^-EIG_SAFE_EXPONENT, 2^EIG_SAFE_EXPONENT]: it brings that
// magnitude to about 1, where their squares and sums neither overflow nor underflow. 0 otherwise.
constexpr int EIG_SAFE_EXPONENT = 64;
// b: null, or the imaginary parts, count more elements.
int eigSafeScale(const double* a, uint64_t count, const double* b = nullptr);
// a[0..count) times 2^e, exact but where a result falls below the normal range.
void eigScaleBy(double* a, uint64_t count, int e);

// Makes the cell, whose old value is gone or never was, the rows x cols matrix on block (twice the
// words when complex).
void eigSetMatrix(ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex);

// Error of a kernel status: ERR_ARGUMENT_CONTAINS_NANS for a negative one (a NaN or an infinity met),
// else ERR_NOT_ALL_EIGENVALUES_CAN.
int32_t eigStatusError(int64_t status);
// Whether a stop request ended the own kernels of a plane (EISP_STOPPED, or a stop request raised
// after them): the plane's results are then dropped with ERR_USER_INTERRUPT.
bool eigStopped(int64_t status);

// The result arrays of a plane-by-plane built-in over the argument's planes: the values with the
// argument's orders but the last one 1 (valuesPerPlane of them a plane), the vectors with the argument's
// orders. Blocks not installed are freed with the record.
struct EigPlaneResults {
    double* vals = nullptr;
    double* vecs = nullptr;
    int64_t dims = 0;
    uint64_t valuesCount = 0, vectorsCount = 0;
    bool valsComplex = false, vecsComplex = false;
    ~EigPlaneResults();
    // false when memory runs out.
    bool allocate(const ValueCell* x, const LaPlanes& p, bool vectors, bool valuesComplex, bool vectorsComplex);
    double* valuesRe() const;
    double* valuesIm() const; // null when the values are real
    double* vectorsRe() const;
    double* vectorsIm() const; // null when real or not asked for
    // Replaces the argument at top by the values and puts the vectors above it; the index of the last.
    int32_t install(Workspace* ws, ValueCell* stack, int32_t top);
};

// Whether a plane loop's results are complex whatever the argument (a complex argument's vectors
// always are).
struct EigPlaneKind {
    bool complexValues;
    bool complexVectors;
};

// One pass over the square planes of an N-dimensional argument: the planes, their results and the
// work block each plane is copied into (the imaginary part after the real part).
struct EigPlaneLoop {
    LaPlanes p{};
    EigPlaneResults out;
    std::vector<double> a;
    // 0, the error of planes that are not square, or ERR_NOMEM.
    int32_t begin(ValueCell* x, bool vectors, EigPlaneKind kind);
    // Copies plane k into the work block; its imaginary part there, null when the argument is real.
    double* load(int64_t k);
};

// The loop of the eigen built-ins over the planes of the argument at top. reserve(n, complex) sizes
// the kernel's work for n x n planes; solve(n, k, re, im, out) solves plane k (im null when real,
// both destroyed) into its results and gives the kernel's status. A nonzero status is a convergence
// failure: reported, or with trap set its code in the plane's first value. The index of the last
// result, or the exit with the error.
template <class Reserve, class Solve>
int32_t eigEachPlane(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                     bool vectors, EigPlaneKind kind, Reserve reserve, Solve solve) {
    EigPlaneLoop loop;
    int32_t err = loop.begin(stack + top, vectors, kind);
    if (!err && !reserve(loop.p.cols, loop.p.im != nullptr)) err = ERR_NOMEM;
    if (err) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = loop.p.cols;
    for (int64_t k = 0; k < loop.p.count; ++k) {
        double* im = loop.load(k);
        const int64_t status = solve(n, k, loop.a.data(), im, loop.out);
        double* first = loop.out.valuesRe() + k * n;
        if (eigStopped(status)) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        if (status && !eigReportNoConvergence(ws, st, eigStatusError(status), int32_t(status), first))
            return StackWhackError(ws, stack, freed, top, 0);
    }
    return loop.out.install(ws, stack, top);
}
