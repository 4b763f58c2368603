// The value tests: emptiness, missing values and error codes, infinities and NaNs, complex values
// and their imaginary parts, denormal elements. Not the relational tests of values against others.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/dblconvert.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuekinds.h"
#include "matrix/mathandlers.h"
#include "values/relclass.h" // relIsNanClass is the missing test of these built-ins
#include "sparselib/sparsedense.h"
#include "state/execstate.h"
#include "core/valsparse.h"

// Answers questions about the value of one argument, mostly as an inline 1 or 0 through
// matReturnScalar. The tests of whole values enter through numericTest, which checks the kind and
// runs a predicate; element scans go on through anyElement and realBlock, which locates the real
// parts. scalmiss and scalerr share scalarTest, which looks at a single element, except that
// scalerr turns a larger array into an array of codes. dentozero returns its argument edited,
// after making sure the cell owns the block it writes.
int32_t matErrorCode(double x) { return relIsNanClass(x) ? int32_t(dblLowWord(x)) : 0; }

// fpclassify puts zero in a class of its own, so zeros are neither flagged nor rewritten.
bool matIsDenormal(double x) { return std::fpclassify(x) == FP_SUBNORMAL; }

namespace {

// Exponent all ones: both infinities, every NaN, the missing value and the error codes.
bool isInfNanMiss(double x) { return !std::isfinite(x); }

// The real elements of a matrix or N-dimensional array, and how many there are.
struct RealBlock {
    // Borrowed from the cell, so it is valid only while the cell keeps its block.
    double* data;
    // Counts real elements alone, so data + count is where a complex value's imaginary parts
    // begin.
    uint64_t count;
};

// An array block holds c->rows orders, then the real elements, then any imaginary parts, and size
// counts all these doubles. A complex 2x3x4 array has size 3 + 48 = 51: data skips 3 doubles and
// count is 24.
RealBlock realBlock(const ValueCell* c) {
    auto* d = static_cast<double*>(c->data);
    if (!d) return {nullptr, 0};
    if (valType(c) == VT_ARRAY) {
        const uint64_t dims = c->rows > 0 ? uint64_t(c->rows) : 0;
        // A block no longer than its orders has no element. Leaving here also keeps the unsigned
        // subtraction below from wrapping round.
        if (dims >= c->size) return {d, 0};
        const uint64_t elements = c->size - dims;
        return {d + dims, valIsComplex(c) ? elements / 2 : elements};
    }
    // A matrix has no orders in its block: a complex 2x2 has size 8 and so 4 real elements.
    const uint64_t n = valIsComplex(c) ? c->size / 2 : c->size;
    return {d, n};
}

// An N-dimensional array holding exactly one element.
bool isSingleArray(const ValueCell* c) {
    // A real 1x1x1 array has size 3 + 1 = 4 and passes. A complex single element takes two doubles
    // and does not.
    return valType(c) == VT_ARRAY && c->data && c->rows >= 0 && c->size == uint64_t(c->rows) + 1;
}

bool anyElement(const ValueCell* c, bool (*test)(double)) {
    if (valIsEmpty(c)) return false; // the empty matrix has no element to pass
    // An inline scalar keeps its value in the cell, so it must not reach realBlock, which reads
    // c->data.
    if (valType(c) == VT_SCALAR) return test(c->value);
    RealBlock b = realBlock(c);
    for (uint64_t i = 0; i < b.count; i++)
        if (test(b.data[i])) return true;
    return false;
}

// The tests that take an inline scalar, a matrix or an N-dimensional array (165 for any other
// kind) and answer 1 or 0.
using NumericTest = bool (*)(const ExecState*, const ValueCell*);

int32_t numericTest(Workspace* ws, const ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, NumericTest test) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* c = builtinArg(stack, top, 1, 1);
    const uint32_t t = valType(c);
    // The predicates read c->data as doubles, so every other kind has to be turned away before
    // they run.
    if (t != VT_SCALAR && t != VT_MAT && t != VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // The predicate is evaluated as an argument, so it has finished with the block before
    // matReturnScalar releases the cell.
    return matReturnScalar(ws, stack, top, 1, test(st, c) ? 1 : 0);
}

bool anyMissing(const ExecState*, const ValueCell* c) { return anyElement(c, relIsNanClass); }
bool anyInfNanMiss(const ExecState*, const ValueCell* c) { return anyElement(c, isInfNanMiss); }
bool anyDenormal(const ExecState*, const ValueCell* c) { return anyElement(c, matIsDenormal); }
bool complexFlag(const ExecState*, const ValueCell* c) { return valType(c) != VT_SCALAR && valIsComplex(c); }

// Some imaginary part beyond the run's tolerance in magnitude; a NaN imaginary part does not count.
bool imagBeyondTolerance(const ExecState* st, const ValueCell* c) {
    // Past this gate the block has an imaginary half, which the pointer arithmetic below relies
    // on.
    if (!complexFlag(st, c)) return false;
    const double tol = st->linalg.imagTol;
    RealBlock b = realBlock(c);
    const double* imag = b.data + b.count;
    // The comparison is strict: a part exactly at the tolerance does not count, and with a
    // tolerance of 0 any nonzero part does.
    for (uint64_t i = 0; i < b.count; i++)
        if (std::fabs(imag[i]) > tol) return true;
    return false;
}

enum class ScalarAnswer { Missing = 0, Code = 1 };

// An ordinary number gives 0 in both modes. A plain quiet NaN has a zero low word, so it counts as
// missing while its code is still 0.
double scalarAnswer(double x, ScalarAnswer mode) {
    return mode == ScalarAnswer::Missing ? (relIsNanClass(x) ? 1 : 0) : double(matErrorCode(x));
}

// scalerr of an array of several elements: the code of each plane's first element, in an array
// of the leading orders (one element for one or two dimensions).
int32_t planeCodes(Workspace* ws, ValueCell* c) {
    const auto* d = static_cast<const double*>(c->data);
    const int64_t dims = c->rows;
    // The last two orders span a plane and are dropped. Orders 4, 2, 3 give outDims 1, planes 4
    // and planeSize 6; with one or two orders the whole array is a single plane.
    const int64_t outDims = dims > 2 ? dims - 2 : 1;
    uint64_t planes = 1, planeSize = 1;
    for (int64_t i = 0; i < dims; i++) (i < dims - 2 ? planes : planeSize) *= truncU64(d[i]);
    const uint64_t elements = c->size - uint64_t(dims);
    auto* out = static_cast<double*>(std::malloc(size_t(outDims + planes) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    if (dims > 2)
        for (int64_t i = 0; i < outDims; i++) out[i] = double(truncU64(d[i]));
    else
        out[0] = 1;
    for (uint64_t p = 0; p < planes; p++) {
        // Planes lie one after another, so with orders 4, 2, 3 the codes come from elements 0, 6,
        // 12 and 18.
        const uint64_t at = p * planeSize;
        // The bound guards against orders whose product exceeds the elements present; such a plane
        // gets 0.
        out[outDims + p] = at < elements ? double(matErrorCode(d[dims + at])) : 0;
    }
    // d points into this block, so the release waits until the orders and codes are copied out.
    // The ERR_NOMEM exit above therefore leaves the cell intact.
    valReleaseAny(ws, c);
    // Assigning the flags clears every other mark, complex included: the codes are always real.
    c->flags = VT_ARRAY;
    c->rows = outDims;
    c->cols = 0;
    c->size = uint64_t(outDims) + planes;
    c->data = out;
    return 0;
}

int32_t scalarTest(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                   ScalarAnswer mode) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    const auto* d = static_cast<const double*>(c->data);
    // Stays 0 where there is no single element to test, such as a 2x2 matrix.
    double answer = 0;
    switch (valType(c)) {
    case VT_SCALAR:
        answer = scalarAnswer(c->value, mode);
        break;
    case VT_MAT:
        if (c->rows == 1 && c->cols == 1 && d) answer = scalarAnswer(d[0], mode);
        break;
    case VT_ARRAY:
        if (isSingleArray(c)) {
            answer = scalarAnswer(d[c->rows], mode);
        } else if (mode == ScalarAnswer::Code && d && c->rows >= 1 && c->size > uint64_t(c->rows)) {
            if (int32_t err = planeCodes(ws, c)) return StackWhackError(ws, stack, freed, top, err);
            // planeCodes has already stored the result in the argument's cell, which for one
            // argument is also the result cell.
            return top;
        }
        break;
    case VT_SPARSEMAT:
        if (c->rows == 1 && c->cols == 1 && c->data && !valIsEmpty(c)) {
            const double one = 1;
            // Room for a real and an imaginary part; only the real one is tested.
            double element[2] = {0, 0};
            auto* m = static_cast<SparseMatrix*>(c->data);
            SparseStatus s = valIsComplex(c) ? sparseToDenseComplex(m, 1, &one, 1, &one, 1, element)
                                             : sparseToDense(m, 1, &one, 1, &one, 1, element);
            if (s != 0) return StackWhackError(ws, stack, freed, top, sparseStatusToError(uint32_t(s)));
            answer = scalarAnswer(element[0], mode);
        }
        break;
    // Strings are accepted here and answer 0, whereas numericTest refuses them.
    case VT_STRING:
    case VT_STRARRAY:
        break;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    return matReturnScalar(ws, stack, top, 1, answer);
}

} // namespace

MAT_BUILTIN(intr_isempty) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* c = builtinArg(stack, top, 1, 1);
    bool empty;
    switch (valType(c)) {
    case VT_SCALAR:
        empty = false;
        break;
    case VT_MAT:
    case VT_SPARSEMAT:
        empty = valIsEmpty(c);
        break;
    case VT_STRING:
        empty = c->cols <= 1; // only the terminator
        break;
    case VT_STRARRAY:
        // The entry's length includes the terminator, so 1 means an empty string. A 2x1 array of
        // empty strings is not empty, because only a 1x1 array can be.
        empty = c->rows == 1 && c->cols == 1 && (!c->data || valStrArrayEntries(c)[0].length <= 1);
        break;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    return matReturnScalar(ws, stack, top, 1, empty ? 1 : 0);
}

MAT_BUILTIN(intr_ismiss) { return numericTest(ws, st, stack, freed, frame, top, anyMissing); }

MAT_BUILTIN(intr_isinfnanmiss) { return numericTest(ws, st, stack, freed, frame, top, anyInfNanMiss); }

MAT_BUILTIN(intr_scalmiss) { return scalarTest(ws, stack, freed, frame, top, ScalarAnswer::Missing); }

MAT_BUILTIN(intr_scalerr) { return scalarTest(ws, stack, freed, frame, top, ScalarAnswer::Code); }

// Kept apart from scalarTest because it accepts fewer kinds: sparse matrices and string arrays are
// errors, and an array of several elements answers 0.
MAT_BUILTIN(intr_scalinfnanmiss) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* c = builtinArg(stack, top, 1, 1);
    const auto* d = static_cast<const double*>(c->data);
    double answer = 0;
    switch (valType(c)) {
    case VT_SCALAR:
        answer = isInfNanMiss(c->value);
        break;
    case VT_MAT:
        if (c->rows == 1 && c->cols == 1 && d) answer = isInfNanMiss(d[0]);
        break;
    case VT_ARRAY:
        if (isSingleArray(c)) answer = isInfNanMiss(d[c->rows]);
        break;
    case VT_STRING:
        break;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    return matReturnScalar(ws, stack, top, 1, answer);
}

MAT_BUILTIN(intr_iscplx) { return numericTest(ws, st, stack, freed, frame, top, complexFlag); }

MAT_BUILTIN(intr_hasimag) { return numericTest(ws, st, stack, freed, frame, top, imagBeyondTolerance); }

MAT_BUILTIN(intr_isden) { return numericTest(ws, st, stack, freed, frame, top, anyDenormal); }

MAT_BUILTIN(intr_dentozero) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        // A negative denormal becomes positive zero, so its sign is lost.
        if (matIsDenormal(c->value)) c->value = 0.0;
        return top;
    }
    if ((t != VT_MAT && t != VT_ARRAY) || !c->data) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // A block the cell does not own may still be in use by its owner, so the zeros go into a copy.
    if (!valOwnsBlock(c))
        if (int32_t err = valDuplicateBlock(ws, c)) return StackWhackError(ws, stack, freed, top, err);
    valDetachMetadata(ws, c);
    // Taken only after the duplication, which gives the cell a different block.
    RealBlock b = realBlock(c);
    for (uint64_t i = 0; i < b.count; i++)
        if (matIsDenormal(b.data[i])) b.data[i] = 0.0;
    return top;
}
