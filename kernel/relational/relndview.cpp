// Operand views and the conformability rule of N-dimensional operands.
// Not the element rules; this file only pairs positions.
#include "relational/relndview.h"

#include <cmath>

#include "core/valuecell.h"

namespace {

// Largest element count a view accepts; keeps every product below overflow.
constexpr double REL_ND_MAX_ELEMENTS = 9.0e15;

} // namespace

bool relIsSingle(const ValueCell* c) {
    const uint32_t t = valType(c);
    return t == VT_SCALAR || (t == VT_MAT && c->rows == 1 && c->cols == 1 && c->data);
}

int32_t relNdViewOf(ValueCell* c, RelNdView* v) {
    *v = RelNdView{};
    v->complex = valIsComplex(c);
    const uint32_t t = valType(c);
    if (t == VT_MAT) {
        if (!c->data && c->rows * c->cols > 0) return ERR_TYPE_MISMATCH;
        v->elems = static_cast<double*>(c->data);
        v->count = c->rows * c->cols;
        if (c->rows == 1) {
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
    // The header must describe the block: at least one dimension, whole orders of at least 1.
    const int64_t n = c->rows;
    if (n < 1 || !c->data || uint64_t(n) > c->size) return ERR_TYPE_MISMATCH;
    const double* orders = static_cast<const double*>(c->data);
    double count = 1.0;
    for (int64_t k = 0; k < n; ++k) {
        const double o = orders[k];
        if (!(o >= 1.0) || o != std::floor(o) || o > REL_ND_MAX_ELEMENTS) return ERR_TYPE_MISMATCH;
        count *= o;
        if (count > REL_ND_MAX_ELEMENTS) return ERR_TYPE_MISMATCH;
    }
    const uint64_t need = uint64_t(n) + uint64_t(count) * (v->complex ? 2 : 1);
    if (c->size < need) return ERR_TYPE_MISMATCH;
    v->n = n;
    v->orders = orders;
    v->elems = static_cast<double*>(c->data) + n;
    v->count = int64_t(count);
    return 0;
}

int32_t relNdPlanOf(const RelNdView& L, const RelNdView& R, RelNdPlan* p) {
    *p = RelNdPlan{};
    p->planes = 1;
    if (L.n != R.n || L.n == 1) {
        // Only [r, c] against [e], either way, or [f] against [e]; a one-dimensional side is a row.
        if (L.n > 2 || R.n > 2) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        const int64_t lr = L.n == 2 ? L.order(0) : 1, lc = L.n == 2 ? L.order(1) : L.order(0);
        const int64_t rr = R.n == 2 ? R.order(0) : 1, rc = R.n == 2 ? R.order(1) : R.order(0);
        if (relPlanShapes(lr, lc, rr, rc, &p->plane)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        p->resultN = (L.n == 1 && R.n == 1) ? 1 : 2;
    } else {
        const int64_t n = L.n;
        int64_t planes = 1;
        for (int64_t k = 0; k + 2 < n; ++k) {
            if (L.orders[k] != R.orders[k]) return ERR_ARGUMENTS_NOT_CONFORMABLE; // no broadcasting of leading orders
            planes *= L.order(k);
        }
        const int64_t lr = L.order(n - 2), lc = L.order(n - 1), rr = R.order(n - 2), rc = R.order(n - 1);
        p->resultN = n;
        p->leading = L.orders;
        if (lr == rr && lc == rc) {
            p->plane = RelPlan{REL_SAME_SHAPE, planes * lr * lc, 0, false, lr, lc};
            p->lastRows = lr;
            p->lastCols = lc;
            p->oStride = planes * lr * lc;
            return 0;
        }
        if (relPlanShapes(lr, lc, rr, rc, &p->plane)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        p->planes = planes;
        p->lStride = lr * lc;
        p->rStride = rr * rc;
    }
    p->lastRows = p->plane.rows;
    p->lastCols = p->plane.cols;
    p->oStride = p->plane.count();
    return 0;
}

void relNdWriteOrders(const RelNdPlan& p, double* block) {
    if (p.resultN == 1) {
        block[0] = double(p.lastCols);
        return;
    }
    for (int64_t k = 0; k + 2 < p.resultN; ++k) block[k] = p.leading[k];
    block[p.resultN - 2] = double(p.lastRows);
    block[p.resultN - 1] = double(p.lastCols);
}
