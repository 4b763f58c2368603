// The argument readers of the built-ins: numbers, integers and texts read out of argument cells.
// Not the error exits (core/builtinargs.cpp) nor the readers of whole matrices.
#include "values/builtincall.h"

#include <cmath>

namespace {

// A matrix whose first element a reader may take: a block with a word, and the accept choices.
bool readableMatrix(const ValueCell* c, uint32_t accept) {
    if (valType(c) != VT_MAT || !c->data || c->size < 1) return false;
    // Accepting empties does not waive the test above: a data block must still be there to read
    // from.
    if (valIsEmpty(c) && !(accept & ARG_EMPTY)) return false;
    // Without ARG_REAL a complex matrix passes, and the readers take just the first double of its
    // data.
    return !(valIsComplex(c) && (accept & ARG_REAL));
}

} // namespace

int32_t argFirstElement(const ValueCell* c, int32_t err, double* out, uint32_t accept) {
    if (valType(c) == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (!readableMatrix(c, accept)) return err;
    *out = static_cast<const double*>(c->data)[0];
    return 0;
}

// Unlike argFirstElement, refuses larger matrices. Kind is checked before shape, so an unreadable
// matrix gives typeErr whatever its size.
int32_t argOneElement(const ValueCell* c, int32_t typeErr, int32_t shapeErr, double* out, uint32_t accept) {
    if (valType(c) == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (!readableMatrix(c, accept)) return typeErr;
    if (c->rows != 1 || c->cols != 1) return shapeErr;
    *out = static_cast<const double*>(c->data)[0];
    return 0;
}

int32_t argOneElementNoRef(const ValueCell* c, int32_t referenceErr, int32_t kindErr, int32_t matrixErr, double* out,
                           uint32_t accept) {
    // Tested first, so a reference gets its own error whatever type the cell has.
    if (c->flags & VF_REFERENCE) return referenceErr;
    if (valType(c) != VT_SCALAR && valType(c) != VT_MAT) return kindErr;
    return argOneElement(c, matrixErr, out, accept);
}

// Accepts only a number held in the cell itself; even a 1 x 1 matrix is refused.
int32_t argStrictScalar(const ValueCell* c, int32_t err, double* out) {
    if (valType(c) != VT_SCALAR) return err;
    *out = c->value;
    return 0;
}

int32_t argRoundInRange(double x, ArgRound round, double lo, double hi, int32_t rangeErr, int64_t* out) {
    // Rounding comes before the range test, so 10.4 passes a limit of 10. Nearest turns 2.5 into
    // 3, the other choice into 2.
    x = round == ArgRound::Nearest ? std::round(x) : std::trunc(x);
    if (!(x >= lo && x <= hi)) return rangeErr; // NaN fails both
    *out = int64_t(x);
    return 0;
}

int32_t argIntegerInRange(const ValueCell* c, ArgRound round, double lo, double hi, int32_t typeErr,
                          int32_t rangeErr, int64_t* out, uint32_t accept) {
    double x = 0;
    // Wrong kind and wrong shape are reported alike, as typeErr.
    if (argOneElement(c, typeErr, typeErr, &x, accept)) return typeErr;
    return argRoundInRange(x, round, lo, hi, rangeErr, out);
}

int32_t argString(const ValueCell* c, int32_t err, const char** out, uint32_t accept) {
    if (valType(c) == VT_STRING) {
        // The pointer refers to the cell's own characters, so it is valid only as long as the cell
        // keeps its data.
        if (c->data) *out = static_cast<const char*>(c->data);
        else if (accept & ARG_TEXTLESS) *out = "";
        else return err;
        return 0;
    }
    // With ARG_ELEMENT, a string array of exactly one element serves as a string too.
    if ((accept & ARG_ELEMENT) && valType(c) == VT_STRARRAY && c->data && c->rows * c->cols == 1) {
        *out = valStringElement(const_cast<ValueCell*>(c), 0); // reads only
        return *out ? 0 : err;
    }
    return err;
}
