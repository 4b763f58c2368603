// Result cells of a built-in with several results, built aside so that a failure leaves the stack
// as the error exit expects. Not the stack handling of the arguments (the caller releases them).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "values/valuecell.h"

template <int32_t N>
struct ResultCells {
    ValueCell cell[N] = {};
    bool handed = false;
    ~ResultCells() {
        if (handed) return;
        for (ValueCell& c : cell)
            if (valType(&c) != VT_SCALAR && c.data) std::free(c.data);
    }
    // The cells from stack[base] up; the last one's index.
    int32_t store(ValueCell* stack, int32_t base) {
        for (int32_t k = 0; k < N; ++k) stack[base + k] = cell[k];
        handed = true;
        return base + N - 1;
    }
};
