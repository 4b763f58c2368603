// Shape checks of values: how two operands combine element by element, and how a value fits an r x c result.
// Not the operators that then do the element work.
#include "values/valuecell.h"

namespace {

// Relation bits of two shapes.
constexpr uint8_t REL_SAME_ROWS = 1;
constexpr uint8_t REL_SAME_COLS = 2;
constexpr uint8_t REL_LROWS_RCOLS = 4;
constexpr uint8_t REL_LCOLS_RROWS = 8;
constexpr uint8_t REL_L_ONE_ROW = 16;
constexpr uint8_t REL_L_ONE_COL = 32;
constexpr uint8_t REL_R_ONE_ROW = 64;
constexpr uint8_t REL_R_ONE_COL = 128;

// Cases of the combined shape.
constexpr int32_t BCAST_SAME = 3;
constexpr int32_t BCAST_COL_ROW = 4;
constexpr int32_t BCAST_ROW_COL = 5;
constexpr int32_t BCAST_RIGHT_ONE = 6;
constexpr int32_t BCAST_LEFT_ONE = 7;

void shapeOf(const ValueCell* c, int64_t* rows, int64_t* cols) {
    uint32_t t = valType(c);
    if (t == VT_MAT || t == VT_STRARRAY) {
        *rows = c->rows;
        *cols = c->cols;
    } else {
        *rows = 1;
        *cols = 1;
    }
}

bool has(uint8_t bits, uint8_t mask) { return (bits & mask) == mask; }

} // namespace

int32_t valBroadcastShape(const ValueCell* left, const ValueCell* right, BroadcastShape* out) {
    uint32_t lt = valType(left);
    uint32_t rt = valType(right);
    if ((lt == VT_STRING && rt == VT_STRING) || (lt == VT_SCALAR && rt == VT_SCALAR)) {
        out->rows = 1;
        out->cols = 1;
        out->relation = 15;
        out->kase = BCAST_SAME;
        return 0;
    }
    int64_t lr, lc, rr, rc;
    shapeOf(left, &lr, &lc);
    shapeOf(right, &rr, &rc);
    uint8_t bits = 0;
    if (lr == 1) bits |= REL_L_ONE_ROW;
    if (lc == 1) bits |= REL_L_ONE_COL;
    if (rr == 1) bits |= REL_R_ONE_ROW;
    if (rc == 1) bits |= REL_R_ONE_COL;
    if (lr == rr) bits |= REL_SAME_ROWS;
    if (lc == rc) bits |= REL_SAME_COLS;
    if (lr == rc) bits |= REL_LROWS_RCOLS;
    if (lc == rr) bits |= REL_LCOLS_RROWS;
    out->relation = bits;

    if (has(bits, REL_SAME_ROWS | REL_SAME_COLS)) {
        out->rows = lr;
        out->cols = lc;
        out->kase = BCAST_SAME;
    } else if (lr == 1 && lc == 1) {
        out->rows = rr;
        out->cols = rc;
        out->kase = BCAST_LEFT_ONE;
    } else if (has(bits, REL_R_ONE_ROW | REL_R_ONE_COL)) {
        out->rows = lr;
        out->cols = lc;
        out->kase = BCAST_RIGHT_ONE;
    } else if (has(bits, REL_L_ONE_COL | REL_LCOLS_RROWS)) {
        out->rows = lr;
        out->cols = rc;
        out->kase = BCAST_COL_ROW;
    } else if (has(bits, REL_L_ONE_ROW | REL_LROWS_RCOLS)) {
        out->rows = rr;
        out->cols = lc;
        out->kase = BCAST_ROW_COL;
    } else {
        out->kase = 0;
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    }
    return 0;
}

int32_t valVectorShape(ValueCell* c, uint64_t r, uint64_t cols, int32_t* rowMatch, int32_t* colMatch) {
    *rowMatch = 0;
    *colMatch = 0;
    if (valType(c) == VT_SCALAR && valScalarToMatrix(c) != 0) return -ERR_NOMEM;
    uint64_t vr = c->rows > 0 ? uint64_t(c->rows) : 0;
    uint64_t vc = c->cols > 0 ? uint64_t(c->cols) : 0;
    uint64_t m = vr > vc ? vr : vc;
    if (m == 1) return 1;
    if (valType(c) != VT_MAT) return -1;
    if (r == vr && r != 1) {
        *rowMatch = 1;
        if (vr * vc == m) return 2;
        if (vc == cols) {
            *colMatch = 1;
            return 5;
        }
        return -2;
    }
    if (cols == vc && cols != 1) {
        *colMatch = 1;
        if (vr * vc == m) return 3;
    }
    return -2;
}
