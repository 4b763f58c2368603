// The shared body of zeros, ones, matalloc and matinit: a rows x cols real matrix filled with one value.
// Not the built-ins' handlers; they check the argument count and reference marks before calling.
#include "core/matcreate.h"

#include <bit>
#include <cstdlib>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"

namespace {

constexpr double INT64_BOUND = 9223372036854775808.0; // 2^63

// The one number a dimension argument holds; 0 or an error number. A cell that is not a scalar is released.
int32_t readDimension(Workspace* ws, ValueCell* c, double* out) {
    uint32_t type = valType(c);
    if (type == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    int32_t err = 0;
    const double* d = static_cast<const double*>(c->data);
    if (type == VT_MAT) {
        if (c->rows + c->cols != 2) err = ERR_NOT_SCALAR;
        else *out = d[0];
    } else if (type == VT_ARRAY) {
        if (valIsEmpty(c)) {
            err = ERR_MATRIX_EMPTY;
        } else {
            for (int64_t k = 0; k < c->rows && !err; k++)
                if (!(d[k] == 1.0)) err = ERR_NOT_SCALAR; // a NaN order fails too
            if (!err) *out = d[c->rows];
        }
    } else {
        err = ERR_ARG_TYPE;
    }
    valRelease(ws, c);
    return err;
}

// Truncates toward zero; values without a 64-bit integer (NaN, infinities, |x| >= 2^63) are out of range.
bool truncateDimension(double x, int64_t* out) {
    if (!(x > -INT64_BOUND && x < INT64_BOUND)) return false;
    *out = int64_t(x);
    return true;
}

} // namespace

int32_t matCreateFilled(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, ValueCell* rowsCell,
                        ValueCell* colsCell, int32_t t, uint64_t fill) {
    double rowsValue = 0, colsValue = 0;
    int32_t err = readDimension(ws, colsCell, &colsValue);
    if (!err) err = readDimension(ws, rowsCell, &rowsValue);
    if (err) return StackWhackError(ws, stack, freed, t + 1, err);

    int64_t n = 0, k = 0;
    if (!truncateDimension(rowsValue, &n) || !truncateDimension(colsValue, &k) || n <= 0 || k <= 0)
        return StackWhackError(ws, stack, freed, t + 1, ERR_OUT_OF_RANGE);

    double v = std::bit_cast<double>(fill);
    unsigned __int128 count = (unsigned __int128)uint64_t(n) * uint64_t(k);
    if (count == 1) {
        valSetScalar(rowsCell, v);
        return t;
    }
    if (count > MAT_CREATE_MAX_ELEMENTS) return StackWhackError(ws, stack, freed, t + 1, ERR_TOO_LARGE);

    uint64_t words = uint64_t(count);
    auto* data = static_cast<uint64_t*>(std::calloc(size_t(words), sizeof(uint64_t)));
    if (!data) return StackWhackError(ws, stack, freed, t + 1, ERR_NOMEM);
    if (v != 0.0) // +0 and -0 both keep the allocator's zeros
        for (uint64_t i = 0; i < words; i++) data[i] = fill;
    rowsCell->flags = VT_MAT;
    rowsCell->rows = n;
    rowsCell->cols = k;
    rowsCell->size = words;
    rowsCell->data = data;
    return t;
}
