// Element-by-element conformability and pointer steps shared by the element-wise built-ins.
// Not the dense kernels: only the increments of a two-pointer walk.
#include "operators/broadcast.h"

#include "core/errors.h"
#include "state/execstate.h"

static void bcastSteps(int64_t rows, int64_t cols, int64_t* adjust, int64_t* step) {
    *step = cols == 1 ? 0 : 1;
    if (rows == 1 && cols > 1) {
        *adjust = -cols; // the same row serves every result row
    } else if (cols == 1 && rows > 1) {
        *adjust = 1; // the next element serves the next row
    } else {
        *adjust = 0;
    }
}

int32_t exeBroadcastStrides(Workspace* ws, ExecState* exec, int64_t rows1, int64_t cols1, int64_t rows2,
                            int64_t cols2, int64_t* adjust1, int64_t* step1, int64_t* adjust2, int64_t* step2,
                            int64_t* outer, int64_t* inner) {
    (void)ws;
    if (cols1 == 1 && cols2 == 1) {
        if (rows1 == 1 || rows2 == 1 || rows1 == rows2) {
            *inner = *outer; // one flat walk down the columns
            *outer = 1;
            *step1 = rows1 > 1 ? 1 : 0;
            *step2 = rows2 > 1 ? 1 : 0;
            *adjust1 = *adjust2 = 0;
            return 0;
        }
    } else if ((rows1 == rows2 || rows1 == 1 || rows2 == 1) && (cols1 == cols2 || cols1 == 1 || cols2 == 1)) {
        bcastSteps(rows1, cols1, adjust1, step1);
        bcastSteps(rows2, cols2, adjust2, step2);
        return 0;
    }
    if (exec) {
        vmRaiseError(exec, nullptr, ERR_NOT_CONFORMABLE, nullptr, int32_t(exec->fileId), int32_t(exec->line),
                     exec->srcFile, int32_t(exec->srcLine), &exec->errorCounter);
    }
    return ERR_NOT_CONFORMABLE;
}
