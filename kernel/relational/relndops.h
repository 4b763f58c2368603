// The element-by-element N-dimensional engine shared by the comparisons, the logical operators and
// maxv/minv, and the all-pairs engine of the scalar-result comparisons. Not the 2-D handlers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "relational/relcells.h"
#include "relational/relkernels.h"
#include "relational/relndview.h"

// Op gives:
//   kChoose: results copy the chosen element with its imaginary part (a complex result when either
//            operand is complex); otherwise results are real 0/1.
//   single(x, y): the one-element outcome of two real values.
//   withSink(lOff, rOff, oOff, body): calls body(make), make(L, R, out) giving the sink of one run.

namespace reldetail {

// Pairs the elements of two operands when N-dimensional arrays are involved and leaves the outcome
// in the left cell. relNdElementwise builds an array through an Op, such as RelMaskOp for 0/1
// results, while relNdAll reduces all pairs to one scalar. Both sort the operands into left
// single, right single or neither, then run a shape kernel over a sink. Errors are returned before
// either operand's data is released, and the cells are rewritten only after the kernel has
// finished reading them.
inline double* relAllocDoubles(uint64_t n) {
    return static_cast<double*>(valBlockAlloc((n ? n : 1) * sizeof(double)));
}

// One-dimensional array of the single order 1.
inline bool relIsUnitVector(const RelNdView& v) { return v.n == 1 && v.count == 1; }

} // namespace reldetail

// Returns 0 with the result in the left cell, or an error number. A result block holds the orders
// first, then the real parts, then any imaginary parts: a 2x3x4 result has N = 3 and E = 24, so it
// takes 27 doubles when real and 51 when complex.
template <class Op>
int32_t relNdElementwise(ValueCell* l, ValueCell* r, const Op& op) {
    using namespace reldetail;
    // Singles are sorted out first because relNdViewOf serves matrices of more than one element.
    const bool lSingle = relIsSingle(l), rSingle = relIsSingle(r);

    if (lSingle) { // the right is the array
        RelNdView rv;
        // This also turns away two singles, since at least one operand has to be an array.
        if (valType(r) != VT_ARRAY) return ERR_TYPE_MISMATCH;
        if (int32_t e = relNdViewOf(r, &rv)) return e;
        const bool lScalar = valType(l) == VT_SCALAR;
        // A scalar cell is real; only a 1x1 matrix can carry an imaginary part, and it sits in
        // data[1].
        const bool lc = !lScalar && valIsComplex(l), rc = rv.complex;
        const double* lv = lScalar ? &l->value : static_cast<const double*>(l->data);
        const int64_t N = rv.n, E = rv.count;
        // A real single against a real array of the single order 1 gives a scalar cell, not an
        // array.
        if (!lc && !rc && relIsUnitVector(rv)) { // one-element outcome
            // The outcome is computed before the releases because both pointers may lead into the
            // operands' data.
            const double v = op.single(lv[0], rv.elems[0]);
            relReleaseData(r);
            relReleaseData(l);
            relSetScalarResult(l, v);
            return 0;
        }
        // Masks are real whatever the operands are; only an op that copies elements can give a
        // complex result.
        const bool cres = Op::kChoose && (lc || rc);
        // Working in place needs a right block that may be overwritten and has exactly the room
        // for a real result. The left must be a scalar cell, so it has no data of its own to
        // release.
        if (lScalar && !rc && relOwnsData(r)) { // in place in the right's own block
            op.withSink(0, 0, 0, [&](auto make) {
                // The right's elements are both input and output. relLeftOne writes position i
                // from right element i, so no element is overwritten before it is read.
                auto s = make(lv, rv.elems, rv.elems);
                relLeftOne(s, E);
            });
            // The left cell changes only after the kernel, since lv points at its value.
            l->flags = VT_ARRAY;
            // The block passes to the left cell with its orders still at the front, so it must not
            // be released through r here.
            l->data = r->data;
            l->size = r->size;
            l->rows = N;
            l->cols = r->cols;
            return 0;
        }
        const uint64_t words = uint64_t(N) + uint64_t(E) * (cres ? 2 : 1);
        double* block = relAllocDoubles(words);
        if (!block) return ERR_NOMEM;
        // The orders are copied now because they lie in the right operand's block, which is
        // released below.
        memmove(block, rv.orders, size_t(N) * sizeof(double));
        // A complex single has its imaginary part 1 past the real one, an array E past it.
        op.withSink(lc ? 1 : 0, rc ? E : 0, cres ? E : 0, [&](auto make) {
            auto s = make(lv, rv.elems, block + N);
            relLeftOne(s, E);
        });
        relReleaseData(l);
        relReleaseData(r);
        l->flags = VT_ARRAY | (cres ? VF_COMPLEX : 0);
        l->data = block;
        l->size = words;
        l->rows = N;
        l->cols = r->cols;
        return 0;
    }

    RelNdView lv;
    if (int32_t e = relNdViewOf(l, &lv)) return e;

    if (rSingle) { // the left is the array
        const bool rScalar = valType(r) == VT_SCALAR;
        const bool lc = lv.complex, rc = !rScalar && valIsComplex(r);
        const double* rp = rScalar ? &r->value : static_cast<const double*>(r->data);
        const int64_t N = lv.n, E = lv.count;
        if (!lc && !rc && relIsUnitVector(lv)) {
            const double v = op.single(lv.elems[0], rp[0]);
            relReleaseData(l);
            relReleaseData(r);
            relSetScalarResult(l, v);
            return 0;
        }
        const bool cres = Op::kChoose && (lc || rc);
        // Mirror of the in-place case above. The result stays in the left's own block, so orders,
        // size and dimension count remain valid.
        if (rScalar && !lc && relOwnsData(l)) { // in place in the left's own block
            op.withSink(0, 0, 0, [&](auto make) {
                auto s = make(lv.elems, rp, lv.elems);
                relRightOne(s, E);
            });
            l->flags &= ~VF_EMPTY;
            return 0;
        }
        const uint64_t words = uint64_t(N) + uint64_t(E) * (cres ? 2 : 1);
        double* block = relAllocDoubles(words);
        if (!block) return ERR_NOMEM;
        memmove(block, lv.orders, size_t(N) * sizeof(double));
        op.withSink(lc ? E : 0, rc ? 1 : 0, cres ? E : 0, [&](auto make) {
            auto s = make(lv.elems, rp, block + N);
            relRightOne(s, E);
        });
        relReleaseData(l);
        relReleaseData(r);
        // The left is already an array of the result's shape, so its type, rows and cols stay and
        // only the block's description changes.
        l->flags = (l->flags & ~(VF_COMPLEX | VF_OWNERSHIP | VF_EMPTY)) | (cres ? VF_COMPLEX : 0);
        l->data = block;
        l->size = words;
        return 0;
    }

    RelNdView rv;
    if (int32_t e = relNdViewOf(r, &rv)) return e;
    RelNdPlan plan;
    // Conformability is settled before the allocation, so a refusal has no block to free.
    if (int32_t e = relNdPlanOf(lv, rv, &plan)) return e;
    const bool cres = Op::kChoose && (lv.complex || rv.complex);
    const int64_t E = plan.resultCount();
    const uint64_t words = uint64_t(plan.resultN) + uint64_t(E) * (cres ? 2 : 1);
    double* block = relAllocDoubles(words);
    if (!block) return ERR_NOMEM;
    relNdWriteOrders(plan, block);
    // The imaginary offsets are counts over the whole array, not over one plane. With two complex
    // 2x3 planes the count is 12: the second plane starts at 6 and its first imaginary part is at
    // 18, which is 12 further on.
    op.withSink(lv.complex ? lv.count : 0, rv.complex ? rv.count : 0, cres ? E : 0, [&](auto make) {
        relRunNdPlan(plan, lv.elems, rv.elems, block + plan.resultN, make);
    });
    // The type is noted before the release and the flag rewrite below, which depends on it.
    const bool wasMatrix = valType(l) == VT_MAT;
    relReleaseData(l);
    relReleaseData(r);
    l->flags = wasMatrix ? VT_ARRAY : (l->flags & ~(VF_TYPE_MASK | VF_COMPLEX | VF_OWNERSHIP | VF_EMPTY)) | VT_ARRAY;
    l->flags |= cres ? VF_COMPLEX : 0;
    l->data = block;
    l->size = words;
    l->rows = plan.resultN;
    return 0;
}

// All-pairs form: 1.0 when the relation holds for every pair; the left becomes a static scalar.
template <class Fam>
int32_t relNdAll(const Workspace* ws, ValueCell* l, ValueCell* r) {
    bool holds = true;
    // Runs run(make) with the all-pairs sink of the family's rule for these imaginary offsets.
    auto runAll = [&](int64_t lOff, int64_t rOff, auto&& run) {
        // Families without kComplexParts get zero offsets, so their rules work on real parts
        // alone.
        Fam::withRule(ws, Fam::kComplexParts ? lOff : 0, Fam::kComplexParts ? rOff : 0, [&](auto rule) {
            // The sink has no output, so the maker ignores its third argument and the callers pass
            // null for it. The kernel's return value is the verdict: false once a pair fails, true
            // when it runs to the end, also when there are no pairs.
            holds = run([&](const double* a, const double* b, double*) {
                return RelAllSink<decltype(rule)>{rule, a, b};
            });
        });
    };
    if (relIsSingle(l)) {
        RelNdView rv;
        if (valType(r) != VT_ARRAY) return ERR_TYPE_MISMATCH;
        if (int32_t e = relNdViewOf(r, &rv)) return e;
        const bool lScalar = valType(l) == VT_SCALAR;
        const double* lp = lScalar ? &l->value : static_cast<const double*>(l->data);
        const int64_t lOff = (!lScalar && valIsComplex(l)) ? 1 : 0, rOff = rv.complex ? rv.count : 0;
        runAll(lOff, rOff, [&](auto make) {
            auto s = make(lp, rv.elems, nullptr);
            return relLeftOne(s, rv.count);
        });
    } else {
        RelNdView lv;
        if (int32_t e = relNdViewOf(l, &lv)) return e;
        if (relIsSingle(r)) {
            const bool rScalar = valType(r) == VT_SCALAR;
            const double* rp = rScalar ? &r->value : static_cast<const double*>(r->data);
            const int64_t lOff = lv.complex ? lv.count : 0, rOff = (!rScalar && valIsComplex(r)) ? 1 : 0;
            runAll(lOff, rOff, [&](auto make) {
                auto s = make(lv.elems, rp, nullptr);
                return relRightOne(s, lv.count);
            });
        } else {
            RelNdView rv;
            if (int32_t e = relNdViewOf(r, &rv)) return e;
            RelNdPlan plan;
            if (int32_t e = relNdPlanOf(lv, rv, &plan)) return e;
            runAll(lv.complex ? lv.count : 0, rv.complex ? rv.count : 0, [&](auto make) {
                return relRunNdPlan(plan, lv.elems, rv.elems, nullptr, make);
            });
        }
    }
    // Both operands stay alive until the verdict is known, because the sinks read straight from
    // their data.
    relReleaseData(l);
    relReleaseData(r);
    relSetScalarResult(l, holds ? 1.0 : 0.0);
    return 0;
}

// The element-by-element op of a 0/1 family over N-dimensional operands.
template <class Fam>
struct RelMaskOp {
    static constexpr bool kChoose = false;
    const Workspace* ws;
    // Uses the same family rule as the array run, with zero offsets as both values are real, so a
    // one-element outcome agrees with what the kernel would have written.
    double single(double x, double y) const {
        double v = 0.0;
        Fam::withRule(ws, 0, 0, [&](auto rule) { v = rule(&x, 0, &y, 0); });
        return v;
    }
    // The output offset is ignored because a mask has no imaginary part. The family picks the rule
    // once, and each sink carries its own copy.
    template <class Body> void withSink(int64_t lOff, int64_t rOff, int64_t, Body&& body) const {
        Fam::withRule(ws, Fam::kComplexParts ? lOff : 0, Fam::kComplexParts ? rOff : 0, [&](auto rule) {
            body([&](const double* L, const double* R, double* out) {
                return RelMaskSink<decltype(rule)>{rule, L, R, out};
            });
        });
    }
};
