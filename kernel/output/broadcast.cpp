// Conformability of two operands walked element by element with two pointers.
#include "output/broadcast.h"

#include "engine/execstate.h"
#include "output/outerrors.h"
#include "output/outfile.h"

// Reduces two shapes to pointer moves: a step within a row and an adjust between rows. Shapes fit
// when each dimension is equal or 1 on either side.
int32_t exeBroadcastStrides(Workspace*, ExecState* st, int64_t r1, int64_t c1, int64_t r2, int64_t c2,
                            int64_t* adjust1, int64_t* step1, int64_t* adjust2, int64_t* step2, int64_t* outer,
                            int64_t* inner) {
    if (c1 == 1 && c2 == 1) {
        if (!(r1 == 1 || r2 == 1 || r1 == r2)) {
            outRaise(st, OUT_E_NOT_CONFORMABLE, nullptr);
            return OUT_E_NOT_CONFORMABLE;
        }
        *inner = *outer; // one column: walk it as one long row
        *outer = 1;
        *step1 = r1 > 1 ? 1 : 0;
        *step2 = r2 > 1 ? 1 : 0;
        *adjust1 = *adjust2 = 0;
        return 0;
    }
    bool rowsFit = r1 == r2 || r1 == 1 || r2 == 1;
    bool colsFit = c1 == c2 || c1 == 1 || c2 == 1;
    if (!rowsFit || !colsFit) {
        outRaise(st, OUT_E_NOT_CONFORMABLE, nullptr);
        return OUT_E_NOT_CONFORMABLE;
    }
    // A single column holds still within a row and moves on by 1 afterwards; a single row is
    // rewound by its length. For 3 by 1 against 1 by 4, the first gets step 0 and adjust 1, the
    // second step 1 and adjust -4.
    auto walk = [](int64_t r, int64_t c, int64_t* adjust, int64_t* step) {
        *step = c == 1 ? 0 : 1;
        *adjust = (r == 1 && c > 1) ? -c : (c == 1 && r > 1) ? 1 : 0;
    };
    walk(r1, c1, adjust1, step1);
    walk(r2, c2, adjust2, step2);
    return 0;
}
