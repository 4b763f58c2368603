// Dense element-wise kernels of + - .* ./ : one per operator and shape pair, 28 in all.
// Not conformability or result blocks: the callers choose the shape and the output block.
#pragma once

#include <cstdint>

// Operands in row order; imL/imR are each operand's offset to its imaginary parts (0: real).
// The result is complex when either offset is non-zero; its imaginary block starts after its
// element count. The output may be the operand block named in each shape's comment.
using EwSizeFn = void (*)(double* out, const double* L, const double* R, uint64_t n, uint64_t imL, uint64_t imR);
using EwMatVecFn = void (*)(double* out, const double* L, const double* R, uint64_t rows, uint64_t cols,
                            int32_t vecIsRow, uint64_t imL, uint64_t imR);

// The seven kernels of one operator, and the same walks with the output's imaginary offset given
// (plane-by-plane callers write into a larger result).
struct EwKernelSet {
    EwSizeFn scalarMat;  // L[0] op R[k]; output may be R
    EwSizeFn matScalar;  // L[k] op R[0]; output may be L
    EwSizeFn same;       // L[k] op R[k]; output may be L or R
    EwMatVecFn matVec;   // L[i][j] op R[j] (row) or R[i] (column); output may be L
    EwMatVecFn vecMat;   // L[j] (row) or L[i] (column) op R[i][j]; output may be R
    void (*rowCol)(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL,
                   uint64_t imR); // m x n: L[j] op R[i]; separate output
    void (*colRow)(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL,
                   uint64_t imR); // n x m: L[i] op R[j]; separate output
};

enum EwShape : int32_t {
    EW_SCALARMAT = 0,
    EW_MATSCALAR,
    EW_SAME,
    EW_MATVEC,
    EW_VECMAT,
    EW_ROWCOL,
    EW_COLROW,
};

enum EwOp : int32_t { EW_PLUS = 0, EW_MINUS, EW_DOTMULT, EW_DOTDIV };

// Runs a shape of an operator with an explicit output imaginary offset outIm (used when either
// operand offset is non-zero). a and b are the shape's two sizes (n and 0; rows and cols; n and m);
// flag is the vector orientation of MatVec and VecMat.
void ewRunShape(int32_t op, int32_t shape, double* out, uint64_t outIm, const double* L, const double* R,
                uint64_t a, uint64_t b, int32_t flag, uint64_t imL, uint64_t imR);

extern const EwKernelSet ewKernels[4];

#define EW_DECLARE(Name)                                                                                        \
    void ew##Name##ScalarMat(double* out, const double* L, const double* R, uint64_t n, uint64_t imL,          \
                             uint64_t imR);                                                                    \
    void ew##Name##MatScalar(double* out, const double* L, const double* R, uint64_t n, uint64_t imL,          \
                             uint64_t imR);                                                                    \
    void ew##Name##Same(double* out, const double* L, const double* R, uint64_t n, uint64_t imL, uint64_t imR); \
    void ew##Name##MatVec(double* out, const double* L, const double* R, uint64_t rows, uint64_t cols,         \
                          int32_t rightIsRow, uint64_t imL, uint64_t imR);                                     \
    void ew##Name##VecMat(double* out, const double* L, const double* R, uint64_t rows, uint64_t cols,         \
                          int32_t leftIsRow, uint64_t imL, uint64_t imR);                                      \
    void ew##Name##RowCol(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL, \
                          uint64_t imR);                                                                       \
    void ew##Name##ColRow(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL, \
                          uint64_t imR);
EW_DECLARE(Plus)
EW_DECLARE(Minus)
EW_DECLARE(DotMult)
EW_DECLARE(DotDiv)
#undef EW_DECLARE
