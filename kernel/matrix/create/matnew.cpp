// The built-ins that make new matrices: filled matrices, identities, sequences, identity arrays.
// Not the reshaping built-ins, which rearrange an existing value.
#include <bit>
#include <cstdlib>

#include "base/dblconvert.h"
#include "base/errortable.h"
#include "core/matcreate.h"
#include "core/stackwhack.h"
#include "matrix/create/createhandlers.h"
#include "matrix/mathandlers.h"
#include "numeric/dense/densehelpers.h"
#include "values/builtincall.h"

namespace {

// Builds new values from orders, fill values or a start and step, and leaves the result in the
// first argument's cell. zeros, ones and matinit all end in matCreateFilled and differ in the fill
// pattern they pass; seqa and seqm share seqCore. The sequence and identity handlers allocate
// their own block, fill it and hand it to the cell, whose old contents they release only once that
// block exists.
constexpr double EYE_MAX_ORDER = 94906265.0;        // largest n with n*n below 2^53
constexpr uint64_t SEQ_MAX_STEPS = (uint64_t(1) << 53) - 1; // steps after the first element
constexpr double ONE = 1.0;

// The fill travels as raw bits rather than as a double, so a NaN's payload, for example, is
// carried as it stands.
int32_t filled(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
               uint64_t fill) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    int32_t t = matResultIndex(top, 2);
    return matCreateFilled(ws, stack, freed, stack + t, stack + t + 1, t, fill);
}

// The 64 bits of matinit's fill value; 0 or an error number.
int32_t fillPattern(const ValueCell* c, uint64_t* out) {
    if (valIsEmpty(c)) return ERR_MATRIX_EMPTY;
    const double* d = static_cast<const double*>(c->data);
    switch (valType(c)) {
    case VT_SCALAR:
        *out = std::bit_cast<uint64_t>(c->value);
        return 0;
    case VT_MAT:
        if (!d) return ERR_ARG_TYPE;
        *out = std::bit_cast<uint64_t>(d[0]);
        return 0;
    case VT_ARRAY:
        // An array block begins with its orders, c->rows of them, so the first element of a
        // two-dimensional array is d[2]. The size counts orders and elements together; a size no
        // larger than rows means there is no element.
        if (!d || c->rows < 1 || c->size <= uint64_t(c->rows)) return ERR_ARG_TYPE;
        *out = std::bit_cast<uint64_t>(d[c->rows]);
        return 0;
    default:
        return ERR_ARG_TYPE;
    }
}

// A positive order of eye or aeye: NaN counts as not positive.
bool positiveOrder(double x) { return x >= 1.0; }

enum class SeqMode { Add = 1, Multiply = 2 };

int32_t seqCore(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                SeqMode mode) {
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    double start = 0, inc = 0, n = 0; // an empty matrix gives its placeholder
    int32_t err = argFirstElement(builtinArg(stack, top, 3, 1), ERR_ARG_TYPE, &start, ARG_EMPTY);
    if (!err) err = argFirstElement(builtinArg(stack, top, 3, 2), ERR_ARG_TYPE, &inc, ARG_EMPTY);
    if (!err) err = argFirstElement(builtinArg(stack, top, 3, 3), ERR_ARG_TYPE, &n, ARG_EMPTY);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    // From here only the cell at t is left of the arguments, so later failures pass t instead of
    // top.
    matReleaseRest(ws, stack, top, 3);
    const int32_t t = matResultIndex(top, 3);
    ValueCell* r = stack + t;

    uint64_t count = truncU64(n); // 0 for NaN and negatives
    // A single element becomes a scalar cell, not a 1 x 1 matrix, and the step is not used.
    if (count == 1) {
        valReleaseAny(ws, r);
        valSetScalar(r, start);
        return t;
    }
    // The subtraction is unsigned: a count of 0 wraps to the largest value and fails this test
    // along with counts that are too large. The loops below therefore have at least two elements.
    if (count - 1 > SEQ_MAX_STEPS) return StackWhackError(ws, stack, freed, t, ERR_ARG_RANGE);
    auto* d = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, t, ERR_NOMEM);
    d[0] = start;
    // Start 1, step 0.5 and count 4 give 1, 1.5, 2, 2.5 here and 1, 0.5, 0.25, 0.125 when
    // multiplying. Computing start + k * inc instead would round differently.
    if (mode == SeqMode::Add)
        for (uint64_t k = 1; k < count; k++) d[k] = d[k - 1] + inc; // successive additions, as defined
    else
        for (uint64_t k = 1; k < count; k++) d[k] = d[k - 1] * inc;
    valReleaseAny(ws, r);
    valSetMatrix(r, d, int64_t(count), 1);
    return t;
}

// Orders of an identity array, truncated, read from a scalar or a column into *orders (the
// caller frees it); 0 or an error number.
int32_t identityOrders(const ValueCell* c, double** orders, int64_t* dims) {
    *orders = nullptr;
    const double* src;
    int64_t n;
    if (valType(c) == VT_SCALAR) {
        src = &c->value;
        n = 1;
    } else if (valType(c) == VT_MAT && c->cols == 1 && c->rows >= 1 && c->data) {
        src = static_cast<const double*>(c->data);
        n = c->rows;
    } else {
        return ERR_NOT_COLUMN;
    }
    // All orders are checked before anything is allocated, so an error leaves *orders null. An
    // order of 0.5 is refused, while 1.9 passes and is truncated to 1.
    for (int64_t k = 0; k < n; k++)
        if (!positiveOrder(src[k])) return ERR_ARGUMENT_MUST_POSITIVE;
    // A one-dimensional array needs one word beyond its elements, for its order. Larger shapes are
    // measured in intr_aeye.
    if (n == 1 && src[0] + 1.0 > double(MAT_CREATE_MAX_ELEMENTS)) return ERR_ARGUMENT_TOO_LARGE;
    double* out = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    for (int64_t k = 0; k < n; k++) out[k] = double(truncU64(src[k]));
    *orders = out;
    *dims = n;
    return 0;
}

} // namespace

MAT_BUILTIN(intr_zeros) { return filled(ws, stack, freed, frame, top, 0); }

MAT_BUILTIN(intr_ones) { return filled(ws, stack, freed, frame, top, std::bit_cast<uint64_t>(ONE)); }

MAT_BUILTIN(intr_matinit) {
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    uint64_t fill = 0;
    ValueCell* v = builtinArg(stack, top, 3, 3);
    if (int32_t err = fillPattern(v, &fill)) return StackWhackError(ws, stack, freed, top, err);
    // The pattern is already copied out, so the third argument can go; the two orders remain at t
    // and t + 1, as in filled.
    valReleaseAny(ws, v);
    int32_t t = matResultIndex(top, 3);
    return matCreateFilled(ws, stack, freed, stack + t, stack + t + 1, t, fill);
}

MAT_BUILTIN(intr_eye) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    double x = 0;
    if (int32_t err = argOneElement(c, ERR_NOT_SCALAR, &x)) return StackWhackError(ws, stack, freed, top, err);
    if (!positiveOrder(x)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_POSITIVE);
    if (x > EYE_MAX_ORDER) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_TOO_LARGE);
    // Both bounds were tested first, so the conversion is in range; it drops the fraction, and 3.7
    // gives a 3 x 3 identity.
    const int64_t n = int64_t(x);
    auto* d = static_cast<double*>(std::malloc(size_t(n) * size_t(n) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    matSetIdentity(d, n);
    valReleaseAny(ws, c);
    valSetMatrix(c, d, n, n);
    return top;
}

MAT_BUILTIN(intr_seqa) { return seqCore(ws, stack, freed, frame, top, SeqMode::Add); }

MAT_BUILTIN(intr_seqm) { return seqCore(ws, stack, freed, frame, top, SeqMode::Multiply); }

MAT_BUILTIN(intr_aeye) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    int64_t dims = 0;
    double* orders = nullptr;
    if (int32_t err = identityOrders(c, &orders, &dims)) return StackWhackError(ws, stack, freed, top, err);
    // Planes of r x k; one dimension is a single plane of one row.
    uint64_t r = dims > 1 ? uint64_t(orders[dims - 2]) : 1;
    uint64_t k = uint64_t(orders[dims - 1]);
    uint64_t planes = 1;
    // Orders 2, 3, 4 give r = 3, k = 4, two planes, 24 elements and 27 words. The loop stops as
    // soon as the limit is passed, which keeps the product from growing further; planes is then
    // incomplete, but the size test below returns before it is used.
    unsigned __int128 elements = (unsigned __int128)r * k;
    for (int64_t i = 0; i < dims - 2 && elements <= MAT_CREATE_MAX_ELEMENTS; i++) {
        planes *= uint64_t(orders[i]);
        elements *= uint64_t(orders[i]);
    }
    const unsigned __int128 words = elements + uint64_t(dims);
    // calloc supplies the zeros, so only the diagonals need writing.
    double* d = words > MAT_CREATE_MAX_ELEMENTS ? nullptr
                                                 : static_cast<double*>(std::calloc(size_t(words), sizeof(double)));
    if (!d) {
        std::free(orders);
        return StackWhackError(ws, stack, freed, top,
                               words > MAT_CREATE_MAX_ELEMENTS ? ERR_ARGUMENT_TOO_LARGE : ERR_NOMEM);
    }
    for (int64_t i = 0; i < dims; i++) d[i] = orders[i];
    std::free(orders);
    // A plane that is not square has ones only up to its shorter side: a 3 x 4 plane gets them at
    // offsets 0, 5 and 10.
    const uint64_t diag = r < k ? r : k;
    double* e = d + dims;
    for (uint64_t p = 0; p < planes; p++, e += r * k)
        for (uint64_t i = 0; i < diag; i++) e[i * k + i] = 1.0;
    valReleaseAny(ws, c);
    c->flags = VT_ARRAY;
    // For an array, rows holds the number of dimensions and size the words of the whole block,
    // orders included; fillPattern relies on this layout.
    c->rows = dims;
    c->cols = 0;
    c->size = uint64_t(words);
    c->data = d;
    return top;
}
