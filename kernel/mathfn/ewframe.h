// The frame the element-wise mathematical built-ins share: operand checks and kind conversions,
// the two missing-value tests, complex policies, copy-on-write of a cell's data, placing a result
// in the first operand's cell, and the two-operand walk with broadcasting (matrices and N-d
// arrays). Not the kernels: each built-in is a table entry (EwBinarySpec) plus its kernel.
#pragma once

#include <cstdint>

#include "values/valuecell.h"
#include "matrix/matframe.h"
#include "numeric/dense/colreduce.h"

struct Workspace;
struct ExecState;
struct CallFrame;
struct FreedBlockSet;

// Handler signature of the element-wise built-ins: MAT_BUILTIN(name), entered with matEntry<name>.

// ---- Missing elements (upper 16 bits of the double) ----
// Test A: sign removed, above 0x7ff0 (every NaN but the plain infinities' neighbours).
inline bool ewMissingA(double x) { return colIsMissing(x); }
// Test B: masked with 0x7ff8 equal to 0x7ff8 (quiet NaNs of either sign).
inline bool ewMissingB(double x) { return ((dblHighWord(x) >> 16) & 0x7ff8u) == 0x7ff8u; }

enum EwMissingTest : uint8_t {
    EW_MISS_NONE = 0, // no shortcut: the kernel sees every element
    EW_MISS_A,        // test A on either operand writes the missing value
    EW_MISS_B,        // test B on either operand writes the missing value
};
inline bool ewIsMissing(EwMissingTest t, double x) {
    return t == EW_MISS_A ? ewMissingA(x) : t == EW_MISS_B ? ewMissingB(x) : false;
}

// ---- Complex policies ----
enum EwComplexPolicy : uint8_t {
    EW_CPLX_REAL_PARTS = 0, // imaginary block ignored, result real
    EW_CPLX_DROP,           // negligible imaginary parts dropped, else ERR_COMPLEX
    EW_CPLX_COMPONENTS,     // real and imaginary parts of the first operand each with the second's real part
};

// ---- Operand checks and conversions ----
// n values above the frame's base (else ERR_MISSING_ARGS) and a first operand that is a scalar or
// not a symbol reference (else ERR_MISSING_ARGS). 0 on success.
int32_t ewCheckOperands(const CallFrame* frame, const ValueCell* stack, int32_t top, int32_t n);

// A scalar becomes a 1x1 matrix, a string a character element, a matrix stays; any other kind
// gives `refused`. 0, ERR_NOMEM or `refused`.
int32_t ewToMatrix(ValueCell* c, int32_t refused);

// Complex matrix or array whose imaginary parts are all within the run's tolerance becomes real in
// place; else ERR_COMPLEX. Real values and other kinds pass (0).
int32_t ewDropImag(ExecState* st, ValueCell* c);

// The elements of a scalar, matrix or N-d array: real parts at re (imaginary parts at re + count
// when complex), `orders` words of N-d orders before them in the block. Scalars view the cell's
// own double. Other kinds: ERR_TYPE_MISMATCH.
struct EwElements {
    double* re = nullptr;
    uint64_t count = 0;  // elements, a complex element counted once
    uint64_t orders = 0; // N of an N-d array, else 0
    bool complex = false;
    double* im() const { return complex ? re + count : nullptr; }
};
int32_t ewElementsOf(ValueCell* c, EwElements* e);

// Makes the cell's data its own before it is written: a static or frame-owned block is copied
// (the cell then owns the copy and loses both marks); an owned block is left as it is.
// 0 or ERR_NOMEM (cell unchanged). Scalars held in the cell need nothing.
int32_t ewMakeWritable(ValueCell* c);

// Frees the cell's data when the cell owns it and it is not `keep`; clears the ownership marks
// either way (the cell is about to hold a block of its own).
void ewDropOldData(ValueCell* c, const void* keep);

// Installs `block` as a matrix of rows x cols in the cell (complex: 2 * rows * cols words),
// freeing the cell's old owned data unless it is `block`. Metadata is not touched.
void ewSetMatrixResult(ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex);

// Common shape of n dense matrices broadcast element by element (each dimension equal to the
// largest or 1). 0, or ERR_NOT_CONFORMABLE without a report.
int32_t ewCommonShape(ValueCell* const* ops, int32_t n, int64_t* rows, int64_t* cols);

// ---- One-operand built-ins ----
// The operand of a one-operand built-in: one value above the frame's base and not a reference
// unless a scalar (ERR_MISSING_ARGS), of kind scalar, matrix or N-d array (else `refused`).
// 0 or an error number; *c is the top cell.
int32_t ewUnaryOperand(const CallFrame* frame, ValueCell* stack, int32_t top, int32_t refused, ValueCell** c);

// Where a one-operand built-in writes its results: the cell's own block when it owns one, else a
// new block of the same word count with the N-d orders copied (elements left to the caller).
// Null when memory runs out. Install it with ewCommitBlock once every element is written.
double* ewUnaryTarget(ValueCell* c);
// The cell adopts `block` (no-op when it is already the cell's): the borrowed old block is left
// alone and the ownership marks cleared. Metadata and shape stay.
void ewCommitBlock(ValueCell* c, double* block);

// ---- Two-operand built-ins ----
using EwKernel2 = double (*)(double a, double b);
// Value check of one element pair inside the walk: 0, or the error number that fails the built-in.
using EwCheck2 = int32_t (*)(double a, double b);
// Check of both operands' whole real blocks before anything is computed: 0 or an error number.
using EwPrecheck2 = int32_t (*)(const double* a, uint64_t na, const double* b, uint64_t nb);

struct EwBinarySpec {
    EwKernel2 kernel;
    EwCheck2 check;        // null: none
    EwPrecheck2 precheck;  // null: none
    EwMissingTest missing;
    EwComplexPolicy complexPolicy;
    bool ndArrays;         // group A: N-d arrays accepted (else ERR_ARG_TYPE)
    bool scalarPath;       // two inline scalars computed in the cell; false: a 1x1 matrix result
    bool reuseSecond;      // the second operand's block may receive the result
};

// The whole handler of a two-operand built-in: checks, conversions, broadcasting (error 36 shown
// once), the element walk and the result in the first operand's cell. Returns the handler result.
int32_t ewBinary(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                 int32_t top, const EwBinarySpec& spec);
