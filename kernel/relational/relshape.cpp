// The shape-case table of the element-by-element operators: which kernel pairs which elements.
// Not the buffers or cells; only sizes in, a plan or an error number out.
#include "relational/relshape.h"

int32_t relPlanShapes(int64_t lr, int64_t lc, int64_t rr, int64_t rc, RelPlan* p) {
    const int32_t lk = relShapeClass(lr, lc), rk = relShapeClass(rr, rc);
    *p = RelPlan{REL_SAME_SHAPE, 0, 0, false, 0, 0};
    if (lk == REL_CLASS_ONE) {
        *p = RelPlan{REL_LEFT_ONE, rr * rc, 0, false, rr, rc};
        return 0;
    }
    if (rk == REL_CLASS_ONE) {
        *p = RelPlan{REL_RIGHT_ONE, lr * lc, 0, false, lr, lc};
        return 0;
    }
    if (lk == REL_CLASS_MATRIX && rk == REL_CLASS_VECTOR) {
        if (lr != rr && lc != rc) return ERR_NOT_CONFORMABLE;
        *p = RelPlan{REL_MATRIX_VECTOR, lr, lc, rr == 1, lr, lc};
        return 0;
    }
    if (lk == REL_CLASS_MATRIX) { // right a matrix too
        if (lr != rr || lc != rc) return ERR_NOT_CONFORMABLE;
        *p = RelPlan{REL_SAME_SHAPE, lr * lc, 0, false, lr, lc};
        return 0;
    }
    if (rk == REL_CLASS_MATRIX) { // left a vector
        if (lr != rr && lc != rc) return ERR_NOT_CONFORMABLE;
        *p = RelPlan{REL_VECTOR_MATRIX, rr, rc, lr == 1, rr, rc};
        return 0;
    }
    if (lr == rr && lc == rc) {
        *p = RelPlan{REL_SAME_SHAPE, lr * lc, 0, false, lr, lc};
        return 0;
    }
    if (lr == 1 && rc == 1) { // left row, right column: rows follow the right
        *p = RelPlan{REL_OUTER_ROW_BY_COLUMN, lc, rr, false, rr, lc};
        return 0;
    }
    if (lc == 1 && rr == 1) { // left column, right row
        *p = RelPlan{REL_OUTER_COLUMN_BY_ROW, lr, rc, false, lr, rc};
        return 0;
    }
    return ERR_ARGUMENTS_NOT_CONFORMABLE; // two rows or two columns of different lengths
}
