// N-dimensional operands of the element-by-element operators: the operand view and the conformability rule
// that pairs planes. Not the result cells; the dispatchers build those.
#pragma once

#include <cstdint>

#include "values/ndlayout.h"
#include "relational/relshape.h"

struct ValueCell;


// A matrix or N-dimensional array seen as dimension count, orders (slowest first) and elements.
using RelNdView = NdView;

// A scalar held in the cell, or a 1x1 matrix.
bool relIsSingle(const ValueCell* c);

// View of a matrix of more than one element (a row is [c], otherwise [r, c]) or of an N-dimensional array.
// 71 for any other kind and for an array whose header does not describe its block.
int32_t relNdViewOf(ValueCell* c, RelNdView* v);

// How two views pair: P planes, each paired by one 2-D plan, and the result's orders.
struct RelNdPlan {
    RelPlan plane;          // per-plane case (one run over everything when the planes match)
    int64_t planes;         // number of runs
    int64_t lStride, rStride, oStride;
    int64_t resultN;        // result dimension count
    const double* leading;  // resultN - 2 leading orders (from the left), or null
    int64_t lastRows;       // second last result order (absent when resultN is 1)
    int64_t lastCols;       // last result order
    int64_t resultCount() const { return planes * oStride; }
};

// 0 or 520: every test is made here, before anything is allocated.
int32_t relNdPlanOf(const RelNdView& L, const RelNdView& R, RelNdPlan* p);

// Writes the result orders to the front of a block.
void relNdWriteOrders(const RelNdPlan& p, double* block);

// Runs one sink per plane; stops at the first plane whose run stops.
template <class MakeSink>
inline bool relRunNdPlan(const RelNdPlan& p, const double* L, const double* R, double* out, MakeSink&& make) {
    for (int64_t k = 0; k < p.planes; ++k) {
        auto sink = make(L + k * p.lStride, R + k * p.rStride, out ? out + k * p.oStride : nullptr);
        if (!relRunPlan(p.plane, sink)) return false;
    }
    return true;
}
