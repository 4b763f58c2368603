// Operand views and the conformability rule of N-dimensional operands.
// Not the element rules; this file only pairs positions.
#include "relational/relndview.h"

#include "values/valuecell.h"


// Decides how the positions of two operands pair up, without touching their elements. relNdPlanOf
// takes two views and turns them into a plan of one or more 2-D runs, leaving the last two orders
// to relPlanShapes; relNdWriteOrders then writes the shape held in that plan to the front of a
// result block.
bool relIsSingle(const ValueCell* c) {
    const uint32_t t = valType(c);
    return t == VT_SCALAR || (t == VT_MAT && c->rows == 1 && c->cols == 1 && c->data);
}

int32_t relNdViewOf(ValueCell* c, RelNdView* v) { return ndViewOf(c, v); }

int32_t relNdPlanOf(const RelNdView& L, const RelNdView& R, RelNdPlan* p) {
    *p = RelNdPlan{};
    p->planes = 1;
    if (L.n != R.n || L.n == 1) {
        // Only [r, c] against [e], either way, or [f] against [e]; a one-dimensional side is a row.
        if (L.n > 2 || R.n > 2) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        // A one-dimensional side becomes a single row: [4, 3] against [3] is tested as 4x3 against
        // 1x3.
        const int64_t lr = L.n == 2 ? L.order(0) : 1, lc = L.n == 2 ? L.order(1) : L.order(0);
        const int64_t rr = R.n == 2 ? R.order(0) : 1, rc = R.n == 2 ? R.order(1) : R.order(0);
        if (relPlanShapes(lr, lc, rr, rc, &p->plane)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        p->resultN = (L.n == 1 && R.n == 1) ? 1 : 2;
    } else {
        const int64_t n = L.n;
        int64_t planes = 1;
        for (int64_t k = 0; k + 2 < n; ++k) {
            // Leading orders must be equal, so [2, 3, 4] against [1, 3, 4] is refused even though
            // the last two orders agree.
            if (L.orders[k] != R.orders[k]) return ERR_ARGUMENTS_NOT_CONFORMABLE; // no broadcasting of leading orders
            planes *= L.order(k);
        }
        const int64_t lr = L.order(n - 2), lc = L.order(n - 1), rr = R.order(n - 2), rc = R.order(n - 1);
        p->resultN = n;
        p->leading = L.orders;
        if (lr == rr && lc == rc) {
            // Identical shapes need no split into planes: [2, 3, 4] against itself is one run of
            // 24 elements, with planes left at 1 and the operand strides unused.
            p->plane = RelPlan{REL_SAME_SHAPE, planes * lr * lc, 0, false, lr, lc};
            p->lastRows = lr;
            p->lastCols = lc;
            p->oStride = planes * lr * lc;
            return 0;
        }
        if (relPlanShapes(lr, lc, rr, rc, &p->plane)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        // For [5, 2, 3] against [5, 1, 3] this gives 5 runs that advance the left by 6 elements
        // and the right by 3.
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
    // The loop does not run for two dimensions, so a null leading pointer is not read.
    for (int64_t k = 0; k + 2 < p.resultN; ++k) block[k] = p.leading[k];
    block[p.resultN - 2] = double(p.lastRows);
    block[p.resultN - 1] = double(p.lastCols);
}
