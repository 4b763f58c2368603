// The N-d variants of the element-wise operators: one-element collapses, scalar with array,
// 2-D against 1-D, and equal dimension counts plane by plane. Not N-d products or solves.
#include "operators/ndarith.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "values/ndlayout.h"
#include "operators/elementwise.h"
#include "operators/ewkernels.h"

namespace {

// An operand seen as an array: its orders and elements.
struct NdOperand {
    bool one;        // scalar cell or 1 x 1 matrix
    bool scalar;     // scalar cell
    // 0 for a scalar or 1 x 1 matrix, whatever the cell's own layout says.
    int64_t dims;
    // Empty when dims is 0, so it must not be indexed for such an operand.
    std::vector<double> orders;
    // Points into the cell or its block, so it is valid just as long as the cell keeps them.
    double* elems;   // real parts
    uint64_t count;  // elements
    bool complex;
    // True when the cell owns a non-null block, which lets arrayOp write the result over it.
    bool owned;
};

// Scalars are described here directly, other kinds through ndViewOf; false means the kind has no
// array view. The elements are not copied.
bool ndView(ValueCell* c, NdOperand* v) {
    v->owned = false;
    v->scalar = false;
    v->one = false;
    if (valType(c) == VT_SCALAR) {
        v->complex = false;
        v->one = v->scalar = true;
        v->dims = 0;
        v->elems = &c->value;
        v->count = 1;
        return true;
    }
    ::NdView layout;
    if (ndViewOf(c, &layout)) return false;
    v->complex = layout.complex;
    v->owned = valOwnsBlock(c) && c->data;
    v->elems = layout.elems;
    v->count = layout.count;
    v->dims = layout.n;
    v->orders.resize(static_cast<size_t>(layout.n));
    // A layout without an order list supplies its orders in mat.
    for (int64_t k = 0; k < layout.n; ++k) v->orders[size_t(k)] = layout.orders ? layout.orders[k] : layout.mat[k];
    // A 1 x 1 matrix is treated like a scalar, but the scalar field stays false because its
    // element lies in a block and may be complex.
    if (valType(c) == VT_MAT && c->rows == 1 && c->cols == 1) {
        v->one = true;
        v->dims = 0;
        v->orders.clear();
    }
    return true;
}

// The dimension count is tested before orders[0] is read, as the list can be empty.
inline bool isOrderOne(const NdOperand& v, const ValueCell* c) {
    return valType(c) == VT_ARRAY && v.dims == 1 && v.orders[0] == 1.0;
}

// Any code other than the first three divides, so op must be one of the four.
inline double opScalar(int32_t op, double a, double b) {
    switch (op) {
    case EW_PLUS: return a + b;
    case EW_MINUS: return a - b;
    case EW_DOTMULT: return a * b;
    default: return a / b;
    }
}

// keep names a block that lives on as the result and must survive the release. A matrix sheds its
// metadata even when it does not own its block.
void releaseBlock(Workspace* ws, ValueCell* c, const void* keep) {
    if (valType(c) == VT_MAT) dfDetachMetainfo(ws, c);
    if (valType(c) != VT_SCALAR && valOwnsBlock(c) && c->data && c->data != keep) free(c->data);
}

// Stores the result array in left and releases both operands' old blocks.
void storeArray(Workspace* ws, ValueCell* left, ValueCell* right, double* block, int64_t dims, uint64_t count,
                bool complex) {
    // The result may be the block of either operand, so it is passed as keep both times. When it
    // was right's, ownership moves to left.
    releaseBlock(ws, left, block);
    releaseBlock(ws, right, block);
    left->flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    left->data = block;
    left->rows = dims;
    // The order words count too: a real {2, 3} array has size 2 + 6 = 8, a complex one 2 + 12 =
    // 14.
    left->size = uint64_t(dims) + (complex ? 2 * count : count);
}

double* newArrayBlock(const std::vector<double>& orders, uint64_t count, bool complex) {
    return ndAllocBlock(orders.data(), int64_t(orders.size()), count, complex);
}

// Chooses the kernel of one plane pair (L h x l, R g x m); false when they do not conform.
bool planeShape(uint64_t h, uint64_t l, uint64_t g, uint64_t m, int32_t* shape, uint64_t* a, uint64_t* b,
                int32_t* flag, uint64_t* rr, uint64_t* rc) {
    *flag = 0;
    // The order of the tests matters: equal planes win over one-element planes, so 1 x 1 with 1 x
    // 1 is EW_SAME. A row against a column spans a full plane: 1 x 3 with 4 x 1 gives 4 x 3. flag
    // is 1 where the vector is a row.
    if (h == g && l == m) {
        *shape = EW_SAME, *a = h * l, *b = 0, *rr = h, *rc = l;
    } else if (h * l == 1) {
        *shape = EW_SCALARMAT, *a = g * m, *b = 0, *rr = g, *rc = m;
    } else if (g * m == 1) {
        *shape = EW_MATSCALAR, *a = h * l, *b = 0, *rr = h, *rc = l;
    } else if (h > 1 && l > 1 && g == 1 && m == l) {
        *shape = EW_MATVEC, *a = h, *b = l, *flag = 1, *rr = h, *rc = l;
    } else if (h > 1 && l > 1 && m == 1 && g == h) {
        *shape = EW_MATVEC, *a = h, *b = l, *rr = h, *rc = l;
    } else if (h == 1 && m == 1) {
        *shape = EW_ROWCOL, *a = l, *b = g, *rr = g, *rc = l;
    } else if (l == 1 && g == 1) {
        *shape = EW_COLROW, *a = h, *b = m, *rr = h, *rc = m;
    } else if (h == 1 && g > 1 && m > 1 && l == m) {
        *shape = EW_VECMAT, *a = g, *b = m, *flag = 1, *rr = g, *rc = m;
    } else if (l == 1 && g > 1 && m > 1 && h == g) {
        *shape = EW_VECMAT, *a = g, *b = m, *rr = g, *rc = m;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Checks shapes first, then gets a block, computes, and releases the operands last in storeArray,
// so an error return leaves both cells unchanged.
int32_t arrayOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    NdOperand L, R;
    if (!ndView(left, &L) || !ndView(right, &R)) return ERR_TYPE_MISMATCH;

    // 1. One-element collapses of real operands give a scalar.
    if (!L.complex && !R.complex && ((L.one && isOrderOne(R, right)) || (isOrderOne(L, left) && R.one))) {
        // Computed before the releases, because elems may point into the blocks being freed.
        const double v = opScalar(op, L.elems[0], R.elems[0]);
        releaseBlock(ws, left, nullptr);
        releaseBlock(ws, right, nullptr);
        valSetScalar(left, v);
        return 0;
    }
    const bool complex = L.complex || R.complex;
    // Distance in doubles from a real part to its imaginary part; 0 marks a real operand.
    const uint64_t imL = L.complex ? L.count : 0;
    const uint64_t imR = R.complex ? R.count : 0;

    // 2. A scalar or 1 x 1 operand with an array keeps the array's shape.
    if (L.one || R.one) {
        const bool leftOne = L.one;
        NdOperand& A = leftOne ? R : L;
        ValueCell* arr = leftOne ? right : left;
        const int32_t shape = leftOne ? EW_SCALARMAT : EW_MATSCALAR;
        double* block = nullptr;
        // Reuse needs a true scalar on the other side: it is real, so the result takes exactly the
        // array's words. A 1 x 1 matrix could be complex and need twice the elements.
        const bool inPlace = (leftOne ? L.scalar : R.scalar) && A.owned;
        if (inPlace) {
            block = static_cast<double*>(arr->data);
        } else {
            block = newArrayBlock(A.orders, A.count, complex);
            if (!block) return ERR_NOMEM;
        }
        // The elements start after the order words.
        double* out = block + A.dims;
        ewRunShape(op, shape, out, A.count, L.elems, R.elems, A.count, 0, 0, imL, imR);
        storeArray(ws, left, right, block, A.dims, A.count, complex);
        return 0;
    }

    std::vector<double> orders;
    int64_t dims;
    uint64_t planes = 1;
    uint64_t h, l, g, m;
    if (L.dims != R.dims) {
        // 3. Only two dimensions against one; the 1-D operand is a row.
        if (!((L.dims == 2 && R.dims == 1) || (L.dims == 1 && R.dims == 2))) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        dims = 2;
        // Orders {3, 4} with {4} become planes 3 x 4 and 1 x 4, and the row is applied to each of
        // the 3 rows.
        h = L.dims == 2 ? uint64_t(L.orders[0]) : 1;
        l = uint64_t(L.orders[L.dims - 1]);
        g = R.dims == 2 ? uint64_t(R.orders[0]) : 1;
        m = uint64_t(R.orders[R.dims - 1]);
    } else if (L.dims == 1) {
        // 5. Two 1-D arrays.
        const uint64_t f = uint64_t(L.orders[0]), gg = uint64_t(R.orders[0]);
        if (f != gg && f != 1 && gg != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        dims = 1;
        // Both become one-row planes; lengths 1 and 5 then match as scalar with matrix and give
        // length 5.
        h = g = 1;
        l = f;
        m = gg;
    } else {
        // 4. Equal counts: leading orders equal, then plane by plane.
        dims = L.dims;
        // Leading orders must be equal, an order of 1 is not stretched there. For 2-D operands the
        // loop does not run and planes stays 1.
        for (int64_t i = 0; i < dims - 2; ++i) {
            if (L.orders[i] != R.orders[i]) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            planes *= uint64_t(L.orders[i]);
        }
        h = uint64_t(L.orders[dims - 2]), l = uint64_t(L.orders[dims - 1]);
        g = uint64_t(R.orders[dims - 2]), m = uint64_t(R.orders[dims - 1]);
    }
    int32_t shape, flag;
    uint64_t a, b, rr, rc;
    if (!planeShape(h, l, g, m, &shape, &a, &b, &flag, &rr, &rc)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (dims == 1) {
        orders = {double(rc)};
    } else {
        orders = L.dims >= R.dims ? L.orders : R.orders;
        orders.resize(size_t(dims));
        if (L.dims != R.dims) orders = {double(rr), double(rc)};
        // The last two orders come from the plane result, since both operands may be stretched:
        // {5, 1, 3} with {5, 4, 1} gives {5, 4, 3}.
        orders[dims - 2] = double(rr);
        orders[dims - 1] = double(rc);
    }
    const uint64_t planeCount = rr * rc;
    const uint64_t count = planes * planeCount;
    double* block = newArrayBlock(orders, count, complex);
    if (!block) return ERR_NOMEM;
    double* out = block + dims;
    if (shape == EW_SAME) {
        // Equal shapes need no plane loop; one run covers the elements of all planes.
        ewRunShape(op, EW_SAME, out, count, L.elems, R.elems, count, 0, 0, imL, imR);
    } else {
        for (uint64_t k = 0; k < planes; ++k) {
            // Each operand steps by its own plane size. The imaginary offsets stay those of the
            // whole arrays, because real parts of all planes come before the imaginary ones.
            ewRunShape(op, shape, out + k * planeCount, count, L.elems + k * h * l, R.elems + k * g * m, a, b, flag,
                       imL, imR);
        }
    }
    storeArray(ws, left, right, block, dims, count, complex);
    return 0;
}

int32_t arrayPlus(Workspace* ws, ValueCell* left, ValueCell* right) { return arrayOp(ws, EW_PLUS, left, right); }
int32_t arrayMinus(Workspace* ws, ValueCell* left, ValueCell* right) { return arrayOp(ws, EW_MINUS, left, right); }
int32_t arrayDotMult(Workspace* ws, ValueCell* left, ValueCell* right) {
    return arrayOp(ws, EW_DOTMULT, left, right);
}
int32_t arrayDotDiv(Workspace* ws, ValueCell* left, ValueCell* right) { return arrayOp(ws, EW_DOTDIV, left, right); }
