// The 28 dense element-wise kernels, generated from one walk per shape and one formula per operator.
// Not the operator handlers: no allocation, no checks, no failure.
#include "operators/ewkernels.h"

#include "sparselib/cplxquotient.h"

namespace {

// Element formulas; LC/RC: the operand is complex. Evaluated exactly as written, without tests,
// except the complex quotient, which scales its operands.
struct OpPlus {
    // a and b are the left real and imaginary parts, c and d the right ones. With one complex
    // operand its imaginary part is copied, not added to zero, so a -0 stays -0 (-0 + 0 would give
    // +0). With two real operands im is not touched.
    template <bool LC, bool RC>
    static inline void f(double a, double b, double c, double d, double& re, double& im) {
        re = a + c;
        if constexpr (LC && RC) im = b + d;
        else if constexpr (LC) im = b;
        else if constexpr (RC) im = d;
    }
};
// With only the left operand complex, its imaginary part is copied unchanged; with only the right
// one complex, it is negated and not subtracted from zero, since 0 - 0 would give +0.
struct OpMinus {
    template <bool LC, bool RC>
    static inline void f(double a, double b, double c, double d, double& re, double& im) {
        re = a - c;
        if constexpr (LC && RC) im = b - d;
        else if constexpr (LC) im = b;
        else if constexpr (RC) im = -d; // sign flip: +0 becomes -0
    }
};
// For two complex operands, (1+2i) .* (3+4i) gives re = 3 - 8 = -5 and im = 4 + 6 = 10. The mixed
// cases leave out the terms with the absent imaginary part instead of multiplying by zero: (2+Inf
// i) .* 3 has real part 6, while the full formula would add Inf * 0 and make it NaN.
struct OpDotMult {
    template <bool LC, bool RC>
    static inline void f(double a, double b, double c, double d, double& re, double& im) {
        if constexpr (LC && RC) {
            re = a * c - b * d;
            im = a * d + b * c;
        } else if constexpr (LC) {
            re = a * c;
            im = b * c;
        } else if constexpr (RC) {
            re = a * c;
            im = a * d;
        } else {
            re = a * c;
        }
    }
};
// One complex operand is enough to take the scaled quotient, with 0.0 standing in for the missing
// imaginary part. Two real operands use plain division, where a zero divisor yields an infinity or
// NaN.
struct OpDotDiv {
    template <bool LC, bool RC>
    static inline void f(double a, double b, double c, double d, double& re, double& im) {
        if constexpr (LC || RC) cplxQuotientScaled(a, LC ? b : 0.0, c, RC ? d : 0.0, &re, &im);
        else re = a / c;
    }
};

// One result position o from left index li and right index ri; operands are read before writing.
template <class Op, bool LC, bool RC>
inline void elem(double* out, uint64_t outIm, uint64_t o, const double* L, uint64_t li, uint64_t imL,
                 const double* R, uint64_t ri, uint64_t imR) {
    // Both parts of both operands go into locals before the first store, which is what allows out
    // to be an operand's block. That holds only while o equals that operand's index and outIm
    // equals its imaginary offset; otherwise a store would hit an element still to be read. For a
    // complex 2 x 3 left operand, element 4 is read from L[4] and L[10].
    const double a = L[li];
    const double b = LC ? L[li + imL] : 0.0;
    const double c = R[ri];
    const double d = RC ? R[ri + imR] : 0.0;
    // The formulas leave im unset for two real operands, so it starts at zero.
    double re, im = 0.0;
    Op::template f<LC, RC>(a, b, c, d, re, im);
    out[o] = re;
    // A real result never uses outIm, so its block needs no room for a second half.
    if constexpr (LC || RC) out[o + outIm] = im;
}

// Turns a shape into index pairs for elem(), with the result filled in row order. LC and RC are
// fixed at compile time, so the loops do not test for complex operands at run time. Nothing is
// checked here: the sizes a and b must match the blocks.
template <class Op, bool LC, bool RC>
void walk(int32_t shape, double* out, uint64_t outIm, const double* L, const double* R, uint64_t a, uint64_t b,
          int32_t flag, uint64_t imL, uint64_t imR) {
    switch (shape) {
    case EW_SCALARMAT:
        // The left index stays 0 while the right one follows the output. The output may therefore
        // replace R but not L, whose single element is needed again for each k.
        for (uint64_t k = 0; k < a; ++k) elem<Op, LC, RC>(out, outIm, k, L, 0, imL, R, k, imR);
        break;
    case EW_MATSCALAR:
        for (uint64_t k = 0; k < a; ++k) elem<Op, LC, RC>(out, outIm, k, L, k, imL, R, 0, imR);
        break;
    case EW_SAME:
        for (uint64_t k = 0; k < a; ++k) elem<Op, LC, RC>(out, outIm, k, L, k, imL, R, k, imR);
        break;
    case EW_MATVEC: // a rows, b cols of the left matrix
        // The flag chooses which index runs along the vector. With a = 2 and b = 3, position i =
        // 1, j = 2 is output 5; it pairs L[5] with R[2] for a row and with R[1] for a column.
        for (uint64_t i = 0; i < a; ++i)
            for (uint64_t j = 0; j < b; ++j)
                elem<Op, LC, RC>(out, outIm, i * b + j, L, i * b + j, imL, R, flag ? j : i, imR);
        break;
    case EW_VECMAT: // a rows, b cols of the right matrix
        // The mirror image of EW_MATVEC: the matrix on the right follows the output index, so here
        // R is the block that can be overwritten.
        for (uint64_t i = 0; i < a; ++i)
            for (uint64_t j = 0; j < b; ++j)
                elem<Op, LC, RC>(out, outIm, i * b + j, L, flag ? j : i, imL, R, i * b + j, imR);
        break;
    case EW_ROWCOL: // a = n (left row), b = m (right column); m x n
        // The sizes swap roles here: b, the column's length, counts the result rows and a is their
        // width. With a = 3 and b = 2, output 1 * 3 + 2 = 5 comes from L[2] and R[1]. The whole
        // left row is read again for each result row, so the output must be a separate block.
        for (uint64_t i = 0; i < b; ++i)
            for (uint64_t j = 0; j < a; ++j) elem<Op, LC, RC>(out, outIm, i * a + j, L, j, imL, R, i, imR);
        break;
    case EW_COLROW: // a = n (left column), b = m (right row); n x m
        // Here a counts the rows and b is the width. With a = 3 and b = 2, output 2 * 2 + 1 = 5
        // comes from L[2] and R[1].
        for (uint64_t i = 0; i < a; ++i)
            for (uint64_t j = 0; j < b; ++j) elem<Op, LC, RC>(out, outIm, i * b + j, L, i, imL, R, j, imR);
        break;
    // An unknown shape writes nothing and is not reported.
    default:
        break;
    }
}

// Picks one of four instantiations from the offsets, where 0 means a real operand. The caller must
// therefore pass 0 for real data, since any other value makes elem() read past the real block.
template <class Op>
void run(int32_t shape, double* out, uint64_t outIm, const double* L, const double* R, uint64_t a, uint64_t b,
         int32_t flag, uint64_t imL, uint64_t imR) {
    if (imL && imR) walk<Op, true, true>(shape, out, outIm, L, R, a, b, flag, imL, imR);
    else if (imL) walk<Op, true, false>(shape, out, outIm, L, R, a, b, flag, imL, imR);
    else if (imR) walk<Op, false, true>(shape, out, outIm, L, R, a, b, flag, imL, imR);
    else walk<Op, false, false>(shape, out, outIm, L, R, a, b, flag, imL, imR);
}


} // namespace

// Selects the formula for a run-time operator code; an unknown code leaves the output as it was.
// The outIm argument is separate from the sizes so that a caller can write one plane of a larger
// complex result.
void ewRunShape(int32_t op, int32_t shape, double* out, uint64_t outIm, const double* L, const double* R,
                uint64_t a, uint64_t b, int32_t flag, uint64_t imL, uint64_t imR) {
    switch (op) {
    case EW_PLUS: run<OpPlus>(shape, out, outIm, L, R, a, b, flag, imL, imR); break;
    case EW_MINUS: run<OpMinus>(shape, out, outIm, L, R, a, b, flag, imL, imR); break;
    case EW_DOTMULT: run<OpDotMult>(shape, out, outIm, L, R, a, b, flag, imL, imR); break;
    case EW_DOTDIV: run<OpDotDiv>(shape, out, outIm, L, R, a, b, flag, imL, imR); break;
    default: break;
    }
}

// These named kernels fix the output's imaginary offset at the result's own element count: n, rows
// * cols or n * m. Their result is thus one compact block of twice that count when complex. Shapes
// without a vector orientation pass flag 0.
#define EW_DEFINE(Name, Op)                                                                                     \
    void ew##Name##ScalarMat(double* out, const double* L, const double* R, uint64_t n, uint64_t imL,          \
                             uint64_t imR) {                                                                   \
        run<Op>(EW_SCALARMAT, out, n, L, R, n, 0, 0, imL, imR);                                                \
    }                                                                                                          \
    void ew##Name##MatScalar(double* out, const double* L, const double* R, uint64_t n, uint64_t imL,          \
                             uint64_t imR) {                                                                   \
        run<Op>(EW_MATSCALAR, out, n, L, R, n, 0, 0, imL, imR);                                                \
    }                                                                                                          \
    void ew##Name##Same(double* out, const double* L, const double* R, uint64_t n, uint64_t imL, uint64_t imR) { \
        run<Op>(EW_SAME, out, n, L, R, n, 0, 0, imL, imR);                                                     \
    }                                                                                                          \
    void ew##Name##MatVec(double* out, const double* L, const double* R, uint64_t rows, uint64_t cols,         \
                          int32_t rightIsRow, uint64_t imL, uint64_t imR) {                                    \
        run<Op>(EW_MATVEC, out, rows * cols, L, R, rows, cols, rightIsRow, imL, imR);                          \
    }                                                                                                          \
    void ew##Name##VecMat(double* out, const double* L, const double* R, uint64_t rows, uint64_t cols,         \
                          int32_t leftIsRow, uint64_t imL, uint64_t imR) {                                     \
        run<Op>(EW_VECMAT, out, rows * cols, L, R, rows, cols, leftIsRow, imL, imR);                           \
    }                                                                                                          \
    void ew##Name##RowCol(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL, \
                          uint64_t imR) {                                                                      \
        run<Op>(EW_ROWCOL, out, n * m, L, R, n, m, 0, imL, imR);                                               \
    }                                                                                                          \
    void ew##Name##ColRow(double* out, const double* L, const double* R, uint64_t n, uint64_t m, uint64_t imL, \
                          uint64_t imR) {                                                                      \
        run<Op>(EW_COLROW, out, n * m, L, R, n, m, 0, imL, imR);                                               \
    }

// Each use defines seven functions. The table built from them must keep the order of EwOp (0 to
// 3), and within a set the order of the EwKernelSet members: several of these share a function
// type, so the compiler would accept a swap.
EW_DEFINE(Plus, OpPlus)
EW_DEFINE(Minus, OpMinus)
EW_DEFINE(DotMult, OpDotMult)
EW_DEFINE(DotDiv, OpDotDiv)
#undef EW_DEFINE

#define EW_SET(Name)                                                                                          \
    {ew##Name##ScalarMat, ew##Name##MatScalar, ew##Name##Same, ew##Name##MatVec, ew##Name##VecMat,           \
     ew##Name##RowCol, ew##Name##ColRow}
const EwKernelSet ewKernels[4] = {EW_SET(Plus), EW_SET(Minus), EW_SET(DotMult), EW_SET(DotDiv)};
#undef EW_SET
