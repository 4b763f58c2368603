// Orders, counts, strides and index stepping of N-dimensional arrays; the one implementation that the
// operators, relational views, extraction and the array built-ins share. Not argument checks.
#include "values/ndlayout.h"

#include <cstring>

#include "values/blockalloc.h"
#include "values/valuecell.h"

// Turns a cell into a view of orders and elements, and does the size, offset and stepping
// arithmetic for such blocks. An array block holds n orders as doubles, then the real parts, then
// any imaginary parts; its cell keeps n in rows. ndViewOf checks that header through
// ndElementCount and ndWordCount, and the view borrows the cell's block. For a new array,
// ndAllocBlock lays out the block and ndSetArray ties it to a cell. The last dimension varies
// fastest throughout.
int32_t ndViewOf(ValueCell* c, NdView* v, NdMatrixView m) {
    *v = NdView{};
    v->complex = valIsComplex(c);
    const uint32_t t = valType(c);
    if (t == VT_MAT) {
        if (!c->data && c->rows * c->cols > 0) return ERR_TYPE_MISMATCH;
        v->elems = static_cast<double*>(c->data);
        v->count = uint64_t(c->rows) * uint64_t(c->cols);
        // v->orders stays null for a matrix, so order() reads mat: a 1x5 matrix gives n = 1 and
        // order 5.
        if (c->rows == 1 && m == NdMatrixView::RowAs1d) {
            v->n = 1;
            v->mat[0] = double(c->cols);
        } else {
            v->n = 2;
            v->mat[0] = double(c->rows);
            v->mat[1] = double(c->cols);
        }
        return 0;
    }
    if (t != VT_ARRAY) return ERR_TYPE_MISMATCH;
    const int64_t n = c->rows;
    // The n orders must lie inside the block before ndElementCount reads them.
    if (n < 1 || !c->data || uint64_t(n) > c->size) return ERR_TYPE_MISMATCH;
    const double* orders = static_cast<const double*>(c->data);
    const uint64_t count = ndElementCount(orders, n);
    uint64_t words = 0;
    // A longer block passes; a complex 2x3 array needs at least 2 + 2 * 6 = 14 words.
    if (count == 0 || ndWordCount(n, count, v->complex, &words) || c->size < words) return ERR_TYPE_MISMATCH;
    v->n = n;
    v->orders = orders;
    v->elems = static_cast<double*>(c->data) + n;
    v->count = count;
    return 0;
}

uint64_t ndElementCount(const double* orders, int64_t n) {
    uint64_t p = 1;
    for (int64_t k = 0; k < n; ++k) {
        if (!(orders[k] >= 1.0) || orders[k] >= double(ND_MAX_WORDS)) return 0;
        p *= uint64_t(orders[k]);
        if (p > ND_MAX_WORDS) return p; // the caller's word count refuses it
    }
    return p;
}

int32_t ndWordCount(int64_t n, uint64_t count, bool complex, uint64_t* words) {
    // Halving the limit keeps 2 * count below from exceeding it.
    if (count > ND_MAX_WORDS || (complex && count > ND_MAX_WORDS / 2)) return ERR_TOO_LARGE;
    const uint64_t w = uint64_t(n) + (complex ? 2 * count : count);
    if (w > ND_MAX_WORDS) return ERR_TOO_LARGE;
    *words = w;
    return 0;
}

void ndStrides(const double* orders, int64_t n, uint64_t* stride) {
    uint64_t s = 1;
    // Orders 2, 3, 4 give strides 12, 4, 1.
    for (int64_t k = n - 1; k >= 0; --k) {
        stride[k] = s;
        s *= uint64_t(orders[k]);
    }
}

bool ndIndexInRange(const double* index, int64_t L, const double* orders) {
    for (int64_t k = 0; k < L; ++k)
        if (!(index[k] >= 1.0 && index[k] <= orders[k])) return false;
    return true;
}

// Check the index with ndIndexInRange first, as an entry of 0 would wrap in the unsigned
// subtraction. With orders 2, 3, 4, index (2, 3) selects a run of 4 elements at 2 * 4 + 1 * 12 =
// 20.
uint64_t ndLeadingOffset(const double* index, int64_t L, const double* orders, int64_t n) {
    uint64_t stride = 1;
    for (int64_t k = L; k < n; ++k) stride *= uint64_t(orders[k]);
    uint64_t off = 0;
    for (int64_t k = L - 1; k >= 0; --k) {
        off += (uint64_t(index[k]) - 1) * stride;
        stride *= uint64_t(orders[k]);
    }
    return off;
}

// Carries like an odometer: for orders 2, 3, (1, 3) becomes (2, 1). With L = 0 it returns true at
// once.
bool ndIndexAdvance(double* counter, const double* orders, int64_t L) {
    for (int64_t k = L - 1; k >= 0; --k) {
        if (counter[k] < orders[k]) {
            counter[k] += 1.0;
            return false;
        }
        counter[k] = 1.0;
    }
    return true;
}

// No carry reaches the other entries; the caller acts on the returned wrap.
bool ndIndexWalkOne(double* index, const double* orders, int64_t d, bool backward) {
    double& e = index[d - 1];
    if (backward) {
        if (e > 1.0) {
            e -= 1.0;
            return false;
        }
        e = orders[d - 1];
        return true;
    }
    if (e < orders[d - 1]) {
        e += 1.0;
        return false;
    }
    e = 1.0;
    return true;
}

double* ndAllocBlock(const double* orders, int64_t n, uint64_t count, bool complex) {
    uint64_t words = 0;
    if (ndWordCount(n, count, complex, &words)) return nullptr;
    // Even an empty request gets one word, so null always means failure.
    if (!words) words = 1;
    auto* b = static_cast<double*>(valBlockAlloc(words * sizeof(double)));
    if (!b) return nullptr;
    memset(b, 0, words * sizeof(double));
    // With null orders the header stays zero for the caller to fill.
    if (orders && n > 0) memcpy(b, orders, uint64_t(n) * sizeof(double));
    return b;
}

// Pass the same n, count and complex as for the block, since size is recomputed from them; cols is
// left as it was.
void ndSetArray(ValueCell* c, double* block, int64_t n, uint64_t count, bool complex) {
    c->flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    c->data = block;
    c->rows = n;
    c->size = uint64_t(n) + (complex ? 2 * count : count);
}
