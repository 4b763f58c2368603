// Operator wrappers and public entry points of the element-wise engines: forwarding only.
// Not the engines; every status comes from them unchanged.
#include "sparselib/sparseelemops.h"

// ---- public entry points ----

SparseStatus sparseOpAllDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, double* out,
                           SparseElemFn fn) {
    // Nothing is stored in *out at this level. The 1.0 start value comes from SPARSE_WRAP_ALL, so
    // a caller that enters here directly gets no preset from this function.
    return sparseApplyAllDS(d, rows, cols, s, out, fn);
}
// The place of the sparse operand in the argument list fixes its side in fn(left, right). For
// sparseElemGt with a sparse element 5 and a dense element 2, this form evaluates 5 > 2 and gives
// 1.0, while the DS form evaluates 2 > 5 and gives 0.0. Swapping the forms is therefore harmless
// only for symmetric rules.
SparseStatus sparseOpAllSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, double* out,
                           SparseElemFn fn) {
    return sparseApplyAllSD(s, d, rows, cols, out, fn);
}
// rows and cols describe the dense operand, not the result. With broadcasting the two differ: a
// 1x1 dense block against a 3x4 sparse matrix is passed as rows = 1, cols = 1, yet out needs room
// for 12 doubles in row order. No buffer size is passed, so the caller must provide the broadcast
// size.
SparseStatus sparseOpDenseDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, double* out,
                             SparseElemFn fn) {
    return sparseApplyDenseDS(d, rows, cols, s, out, fn);
}
// Subtraction and division depend on this form being separate from the DS one: a sparse element 8
// and a dense element 2 give 4 under sparseElemDiv here, but 0.25 with the sides exchanged.
SparseStatus sparseOpDenseSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, double* out,
                             SparseElemFn fn) {
    return sparseApplyDenseSD(s, d, rows, cols, out, fn);
}
// A sparse output does not mean a sparse pattern. When fn(0, 0) is not zero, as with sparseElemEq,
// which gives 1.0, positions empty on both sides still produce entries, and a broadcast result
// above SPARSE_ELEM_DENSE_TEMP_MAX is answered with status 25.
SparseStatus sparseOpSparseDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, SparseMatrix* out,
                              SparseElemFn fn) {
    return sparseApplySparseDS(d, rows, cols, s, out, fn);
}
// Multiplication and division come through here, and a zero on the sparse side does not guarantee
// a zero result: 0 * infinity and 0 / 0 are both NaN under IEEE arithmetic.
SparseStatus sparseOpSparseSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, SparseMatrix* out,
                              SparseElemFn fn) {
    return sparseApplySparseSD(s, d, rows, cols, out, fn);
}
// The dense operand is two separate blocks of the same rows x cols shape, real parts in dre and
// imaginary parts in dim, not interleaved pairs. The answer is still one double.
SparseStatus sparseOpAllDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                  SparseMatrix* s, double* out, SparseElemFnComplex fn) {
    return sparseApplyAllDSComplex(dre, dim, rows, cols, s, out, fn);
}
SparseStatus sparseOpAllSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                  uint64_t cols, double* out, SparseElemFnComplex fn) {
    return sparseApplyAllSDComplex(s, dre, dim, rows, cols, out, fn);
}
// Both output buffers are for rules that write both parts, such as sparseElemSubComplex. The
// comparison rules leave *im untouched, so they are bound to the DenseReal entry points instead.
SparseStatus sparseOpDenseDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                    SparseMatrix* s, double* outRe, double* outIm, SparseElemFnComplex fn) {
    return sparseApplyDenseDSComplex(dre, dim, rows, cols, s, outRe, outIm, fn);
}
SparseStatus sparseOpDenseSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                    uint64_t cols, double* outRe, double* outIm, SparseElemFnComplex fn) {
    return sparseApplyDenseSDComplex(s, dre, dim, rows, cols, outRe, outIm, fn);
}
// Two sparse operands need no rows and cols arguments, as there is no dense block to describe. The
// other SS wrappers call their sparseApply engines directly; complex division is the one that
// passes through this entry point.
SparseStatus sparseOpDenseSSComplex(SparseMatrix* s1, SparseMatrix* s2, double* outRe, double* outIm,
                                    SparseElemFnComplex fn) {
    return sparseApplyDenseSSComplex(s1, s2, outRe, outIm, fn);
}
// There is no DS twin with a complex sparse result. A product with the dense block on the left can
// use this form with its operands exchanged, but a quotient cannot, so dense divided by sparse
// goes to sparseOpDenseDSComplex and yields two buffers.
SparseStatus sparseOpSparseSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                     uint64_t cols, SparseMatrix* out, SparseElemFnComplex fn) {
    return sparseApplySparseSDComplex(s, dre, dim, rows, cols, out, fn);
}
// The operands are complex but the result is a single buffer of doubles, which suits rules whose
// whole answer is in *re.
SparseStatus sparseOpDenseRealDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                        SparseMatrix* s, double* out, SparseElemFnComplex fn) {
    return sparseApplyDenseRealDSComplex(dre, dim, rows, cols, s, out, fn);
}
// What reaches out depends on how the rule treats imaginary parts. The ordering comparisons ignore
// them: 1+5i against 1+2i gives 0.0 for Gt and 1.0 for Ge. Eq compares them, so the same pair
// gives 0.0, unless both real parts are NaN.
SparseStatus sparseOpDenseRealSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                        uint64_t cols, double* out, SparseElemFnComplex fn) {
    return sparseApplyDenseRealSDComplex(s, dre, dim, rows, cols, out, fn);
}
// Here out takes real values although s is complex, unlike in sparseOpSparseSDComplex, where the
// result matrix is complex.
SparseStatus sparseOpSparseRealDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                         SparseMatrix* s, SparseMatrix* out, SparseElemFnComplex fn) {
    return sparseApplySparseRealDSComplex(dre, dim, rows, cols, s, out, fn);
}
SparseStatus sparseOpSparseRealSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                         uint64_t cols, SparseMatrix* out, SparseElemFnComplex fn) {
    return sparseApplySparseRealSDComplex(s, dre, dim, rows, cols, out, fn);
}

// ---- operator wrappers ----

#define SPARSE_WRAP_FWD_DS d, rows, cols, s
// These names must match the parameters declared by SPARSE_WRAP_ARGS_SD in the header, and their
// order must match the engine's leading arguments. Renaming a parameter in only one of the two
// macros breaks the generated wrappers.
#define SPARSE_WRAP_FWD_SD s, d, rows, cols
#define SPARSE_WRAP_FWD_SS left, right
// The _C lists carry the dense operand as two pointers, which is why the complex arrangements need
// their own tags.
#define SPARSE_WRAP_FWD_DS_C dre, dim, rows, cols, s
#define SPARSE_WRAP_FWD_SD_C s, dre, dim, rows, cols
// Same text as the real SS list, because a SparseMatrix pointer serves both number kinds. The
// separate name is still required: SPARSE_WRAP pastes the tag SS_C onto both the ARGS and the FWD
// prefix.
#define SPARSE_WRAP_FWD_SS_C left, right

// One wrapper: name, arrangement, result declaration, engine, result arguments, element function.
#define SPARSE_WRAP(Name, Arr, ResDecl, Engine, ResArgs, Fn)                                                  \
    SparseStatus Name(SPARSE_WRAP_ARGS_##Arr, ResDecl) { return Engine(SPARSE_WRAP_FWD_##Arr, ResArgs, Fn); }
// The preset comes before the engine call because the engine's part is to clear the value at the
// first zero result; if no pair gives zero, 1.0 remains as the true answer. result is dereferenced
// here, so it must not be null, and its value is meaningful only with a success status.
#define SPARSE_WRAP_ALL(Name, Arr, Engine, Fn)                                                                \
    SparseStatus Name(SPARSE_WRAP_ARGS_##Arr, double* result) {                                              \
        *result = 1.0;                                                                                       \
        return Engine(SPARSE_WRAP_FWD_##Arr, result, Fn);                                                    \
    }
// Lets SPARSE_TWO hand outRe and outIm to SPARSE_WRAP as one ResArgs argument. A literal comma
// written in the invocation would split it, giving seven arguments to a macro that takes six.
#define SPARSE_COMMA ,

// Op is pasted into the wrapper name and into the rule name, so Op = Lt needs both sparseElemLt
// and sparseElemLtComplex to exist. The 18 definitions must stay in step with
// SPARSE_WRAP_DECLARE_CMP in the header. The complex Dense and Sparse lines pick the Real engines,
// since comparison rules never set an imaginary part.
#define SPARSE_WRAP_DEFINE_CMP(Op)                                                                            \
    SPARSE_WRAP_ALL(sparse##Op##AllDS, DS, sparseOpAllDS, sparseElem##Op)                                     \
    SPARSE_WRAP_ALL(sparse##Op##AllSD, SD, sparseOpAllSD, sparseElem##Op)                                     \
    SPARSE_WRAP_ALL(sparse##Op##AllSS, SS, sparseApplyAllSS, sparseElem##Op)                                  \
    SPARSE_WRAP(sparse##Op##DenseDS, DS, double* out, sparseOpDenseDS, out, sparseElem##Op)                    \
    SPARSE_WRAP(sparse##Op##DenseSD, SD, double* out, sparseOpDenseSD, out, sparseElem##Op)                    \
    SPARSE_WRAP(sparse##Op##DenseSS, SS, double* out, sparseApplyDenseSS, out, sparseElem##Op)                 \
    SPARSE_WRAP(sparse##Op##SparseDS, DS, SparseMatrix* out, sparseOpSparseDS, out, sparseElem##Op)            \
    SPARSE_WRAP(sparse##Op##SparseSD, SD, SparseMatrix* out, sparseOpSparseSD, out, sparseElem##Op)            \
    SPARSE_WRAP(sparse##Op##SparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElem##Op)         \
    SPARSE_WRAP_ALL(sparse##Op##AllDSComplex, DS_C, sparseOpAllDSComplex, sparseElem##Op##Complex)            \
    SPARSE_WRAP_ALL(sparse##Op##AllSDComplex, SD_C, sparseOpAllSDComplex, sparseElem##Op##Complex)            \
    SPARSE_WRAP_ALL(sparse##Op##AllSSComplex, SS_C, sparseApplyAllSSComplex, sparseElem##Op##Complex)         \
    SPARSE_WRAP(sparse##Op##DenseDSComplex, DS_C, double* out, sparseOpDenseRealDSComplex, out,               \
                sparseElem##Op##Complex)                                                                      \
    SPARSE_WRAP(sparse##Op##DenseSDComplex, SD_C, double* out, sparseOpDenseRealSDComplex, out,               \
                sparseElem##Op##Complex)                                                                      \
    SPARSE_WRAP(sparse##Op##DenseSSComplex, SS_C, double* out, sparseApplyDenseRealSSComplex, out,            \
                sparseElem##Op##Complex)                                                                      \
    SPARSE_WRAP(sparse##Op##SparseDSComplex, DS_C, SparseMatrix* out, sparseOpSparseRealDSComplex, out,       \
                sparseElem##Op##Complex)                                                                      \
    SPARSE_WRAP(sparse##Op##SparseSDComplex, SD_C, SparseMatrix* out, sparseOpSparseRealSDComplex, out,       \
                sparseElem##Op##Complex)                                                                      \
    SPARSE_WRAP(sparse##Op##SparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseRealSSComplex, out,    \
                sparseElem##Op##Complex)

// No semicolon follows, because each expansion ends in a complete function body. For Eq the third
// definition becomes sparseEqAllSS(left, right, result), which sets *result to 1.0 and returns
// sparseApplyAllSS(left, right, result, sparseElemEq). On two zeros Eq, Ge and Le give 1.0 while
// Ne, Gt and Lt give 0.0, so the Sparse forms of the first three tend to be heavily filled.
SPARSE_WRAP_DEFINE_CMP(Eq)
SPARSE_WRAP_DEFINE_CMP(Ne)
SPARSE_WRAP_DEFINE_CMP(Gt)
SPARSE_WRAP_DEFINE_CMP(Ge)
SPARSE_WRAP_DEFINE_CMP(Lt)
SPARSE_WRAP_DEFINE_CMP(Le)

#define SPARSE_TWO outRe SPARSE_COMMA outIm
#define SPARSE_TWO_DECL double* outRe, double* outIm

SPARSE_WRAP(sparseAddDenseSD, SD, double* out, sparseOpDenseSD, out, sparseElemAdd)
SPARSE_WRAP(sparseAddSparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElemAdd)
SPARSE_WRAP(sparseSubDenseDS, DS, double* out, sparseOpDenseDS, out, sparseElemSub)
SPARSE_WRAP(sparseSubDenseSD, SD, double* out, sparseOpDenseSD, out, sparseElemSub)
SPARSE_WRAP(sparseSubSparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElemSub)
SPARSE_WRAP(sparseMulSparseSD, SD, SparseMatrix* out, sparseOpSparseSD, out, sparseElemMul)
SPARSE_WRAP(sparseMulSparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElemMul)
SPARSE_WRAP(sparseDivDenseDS, DS, double* out, sparseOpDenseDS, out, sparseElemDiv)
SPARSE_WRAP(sparseDivSparseSD, SD, SparseMatrix* out, sparseOpSparseSD, out, sparseElemDiv)
SPARSE_WRAP(sparseDivDenseSS, SS, double* out, sparseApplyDenseSS, out, sparseElemDiv)
SPARSE_WRAP(sparseMaxDenseDS, DS, double* out, sparseOpDenseDS, out, sparseElemMax)
SPARSE_WRAP(sparseMaxDenseSD, SD, double* out, sparseOpDenseSD, out, sparseElemMax)
SPARSE_WRAP(sparseMaxSparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElemMax)
SPARSE_WRAP(sparseMinDenseDS, DS, double* out, sparseOpDenseDS, out, sparseElemMin)
SPARSE_WRAP(sparseMinDenseSD, SD, double* out, sparseOpDenseSD, out, sparseElemMin)
SPARSE_WRAP(sparseMinSparseSS, SS, SparseMatrix* out, sparseApplySparseSS, out, sparseElemMin)

SPARSE_WRAP(sparseAddDenseSDComplex, SD_C, SPARSE_TWO_DECL, sparseOpDenseSDComplex, SPARSE_TWO, sparseElemAddComplex)
SPARSE_WRAP(sparseAddSparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseSSComplex, out,
            sparseElemAddComplex)
SPARSE_WRAP(sparseSubDenseDSComplex, DS_C, SPARSE_TWO_DECL, sparseOpDenseDSComplex, SPARSE_TWO, sparseElemSubComplex)
SPARSE_WRAP(sparseSubDenseSDComplex, SD_C, SPARSE_TWO_DECL, sparseOpDenseSDComplex, SPARSE_TWO, sparseElemSubComplex)
SPARSE_WRAP(sparseSubSparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseSSComplex, out,
            sparseElemSubComplex)
SPARSE_WRAP(sparseMulSparseSDComplex, SD_C, SparseMatrix* out, sparseOpSparseSDComplex, out, sparseElemMulComplex)
SPARSE_WRAP(sparseMulSparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseSSComplex, out,
            sparseElemMulComplex)
SPARSE_WRAP(sparseDivDenseDSComplex, DS_C, SPARSE_TWO_DECL, sparseOpDenseDSComplex, SPARSE_TWO, sparseElemDivComplex)
SPARSE_WRAP(sparseDivSparseSDComplex, SD_C, SparseMatrix* out, sparseOpSparseSDComplex, out, sparseElemDivComplex)
SPARSE_WRAP(sparseDivDenseSSComplex, SS_C, SPARSE_TWO_DECL, sparseOpDenseSSComplex, SPARSE_TWO, sparseElemDivComplex)
SPARSE_WRAP(sparseMaxDenseDSComplex, DS_C, SPARSE_TWO_DECL, sparseOpDenseDSComplex, SPARSE_TWO, sparseElemMaxComplex)
SPARSE_WRAP(sparseMaxDenseSDComplex, SD_C, SPARSE_TWO_DECL, sparseOpDenseSDComplex, SPARSE_TWO, sparseElemMaxComplex)
SPARSE_WRAP(sparseMaxSparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseSSComplex, out,
            sparseElemMaxComplex)
SPARSE_WRAP(sparseMinDenseDSComplex, DS_C, SPARSE_TWO_DECL, sparseOpDenseDSComplex, SPARSE_TWO, sparseElemMinComplex)
SPARSE_WRAP(sparseMinDenseSDComplex, SD_C, SPARSE_TWO_DECL, sparseOpDenseSDComplex, SPARSE_TWO, sparseElemMinComplex)
SPARSE_WRAP(sparseMinSparseSSComplex, SS_C, SparseMatrix* out, sparseApplySparseSSComplex, out,
            sparseElemMinComplex)
