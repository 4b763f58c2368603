// The handler skeleton of every two-operand comparison and element-wise logical operator: preparation,
// operand dispatch, shape case, result buffer and finishing of both cells. Not the element rules.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "relational/relcells.h"
#include "relational/relfamily.h"
#include "relational/relkernels.h"
#include "relational/relsparse.h"

// Common steps up to the shape case. Returns true when the operation has ended (with *code: 0 or an
// error), else fills the two dense views. Nd is the family's N-dimensional dispatcher (ws, left, right).
template <class Fam, RelSparseResult Kind, class Nd>
bool relPrepareOperands(Workspace* ws, ValueCell* l, ValueCell* r, Nd&& nd, RelDense* L, RelDense* R,
                        int32_t* code) {
    if constexpr (Fam::kTextPrep) (void)relPrepareText(ws, l, r); // its status is not needed
    dfDetachMetainfo(ws, l);
    dfDetachMetainfo(ws, r);
    const uint32_t lt = valType(l), rt = valType(r);
    *code = 0;
    if (lt == VT_SCALAR && rt == VT_SCALAR) { // the left stays a scalar held in the cell
        Fam::withRule(ws, 0, 0, [&](auto rule) { l->value = rule(&l->value, 0, &r->value, 0); });
        return true;
    }
    if (lt == VT_SCALAR) {
        *L = relScalarView(l);
    } else {
        if (l->flags & VF_REFERENCE) return *code = ERR_MISSING_ARGS, true;
        switch (lt) {
        case VT_MAT: *L = relMatrixView(l); break;
        case VT_STRING:
            if (!Fam::kStrings) return *code = ERR_TYPE_MISMATCH, true;
            if ((*code = relStringOperand(l))) return true;
            *L = relMatrixView(l);
            break;
        case VT_ARRAY: return *code = nd(ws, l, r), true;
        case VT_SPARSEMAT:
            if (!Fam::kSparse) return *code = ERR_TYPE_MISMATCH, true;
            if (rt == VT_SCALAR) {
                if (valScalarToMatrix(r)) return *code = ERR_NOMEM, true;
                return *code = relSparseCompare(Fam::kRelation, Kind, REL_SPARSE_DENSE, l, r), true;
            }
            if (rt == VT_MAT) return *code = relSparseCompare(Fam::kRelation, Kind, REL_SPARSE_DENSE, l, r), true;
            if (rt == VT_SPARSEMAT)
                return *code = relSparseCompare(Fam::kRelation, Kind, REL_SPARSE_SPARSE, l, r), true;
            return *code = ERR_TYPE_MISMATCH, true;
        default: return *code = ERR_TYPE_MISMATCH, true;
        }
    }
    switch (rt) {
    case VT_MAT: *R = relMatrixView(r); break;
    case VT_SCALAR: *R = relScalarView(r); break;
    case VT_STRING:
        if (!Fam::kStrings) return *code = ERR_TYPE_MISMATCH, true;
        if ((*code = relStringOperand(r))) return true;
        *R = relMatrixView(r);
        break;
    case VT_ARRAY: return *code = nd(ws, l, r), true;
    case VT_SPARSEMAT:
        if (!Fam::kSparse) return *code = ERR_TYPE_MISMATCH, true;
        if (lt == VT_SCALAR && valScalarToMatrix(l)) return *code = ERR_NOMEM, true;
        return *code = relSparseCompare(Fam::kRelation, Kind, REL_DENSE_SPARSE, l, r), true;
    default: return *code = ERR_TYPE_MISMATCH, true;
    }
    return false;
}

// Adapts a dispatcher that takes no workspace to the handler skeleton.
template <int32_t (*Dispatch)(ValueCell*, ValueCell*)>
int32_t relNdNoWorkspace(Workspace*, ValueCell* l, ValueCell* r) {
    return Dispatch(l, r);
}

// Imaginary offset of a dense view for the rule: its element count when complex (1 for one element).
template <class Fam>
inline int64_t relImagOffset(const RelDense& v) {
    return (Fam::kComplexParts && v.complex) ? v.count() : 0;
}

// Element-by-element form: a 0/1 matrix in the left cell.
template <class Fam, class Nd>
int32_t relMaskHandler(Workspace* ws, ValueCell* l, ValueCell* r, Nd&& nd) {
    RelDense L{}, R{};
    int32_t code;
    if (relPrepareOperands<Fam, REL_SPARSE_TO_DENSE>(ws, l, r, nd, &L, &R, &code)) return code;
    RelPlan p;
    if (int32_t e = relPlanShapes(L.rows, L.cols, R.rows, R.cols, &p)) return e;
    const int64_t n = p.count();
    double* out = nullptr;
    auto tryTake = [&](const ValueCell* c) {
        if (!out && relCanTake(c, n)) out = static_cast<double*>(c->data);
    };
    switch (p.kernel) {
    case REL_LEFT_ONE: tryTake(r); break;
    case REL_RIGHT_ONE:
    case REL_MATRIX_VECTOR: tryTake(l); break;
    case REL_SAME_SHAPE: tryTake(l), tryTake(r); break;
    case REL_VECTOR_MATRIX: tryTake(r); break;
    default: break; // the outer tables are larger than either operand
    }
    if (!out) {
        out = static_cast<double*>(valBlockAlloc(size_t(n ? n : 1) * sizeof(double)));
        if (!out) return ERR_NOMEM;
    }
    Fam::withRule(ws, relImagOffset<Fam>(L), relImagOffset<Fam>(R), [&](auto rule) {
        RelMaskSink<decltype(rule)> s{rule, L.data, R.data, out};
        relRunPlan(p, s);
    });
    if (valType(l) == VT_SCALAR) {
        l->flags = VT_MAT;
    } else {
        relReleaseData(l, out);
        // The result is a plain real mask: no complex, borrowed or empty mark survives.
        l->flags &= ~(VF_COMPLEX | VF_OWNERSHIP | VF_EMPTY);
    }
    l->data = out;
    l->size = uint64_t(n);
    l->rows = p.rows;
    l->cols = p.cols;
    relReleaseData(r, out);
    return 0;
}

// All-pairs form: a static scalar 1.0 or 0.0 in the left cell.
template <class Fam, class Nd>
int32_t relAllHandler(Workspace* ws, ValueCell* l, ValueCell* r, Nd&& nd) {
    RelDense L{}, R{};
    int32_t code;
    if (relPrepareOperands<Fam, REL_SPARSE_TO_SCALAR>(ws, l, r, nd, &L, &R, &code)) return code;
    RelPlan p;
    if (int32_t e = relPlanShapes(L.rows, L.cols, R.rows, R.cols, &p)) return e;
    bool holds = true;
    Fam::withRule(ws, relImagOffset<Fam>(L), relImagOffset<Fam>(R), [&](auto rule) {
        RelAllSink<decltype(rule)> s{rule, L.data, R.data};
        holds = relRunPlan(p, s);
    });
    relReleaseData(l);
    relReleaseData(r);
    relSetScalarResult(l, holds ? 1.0 : 0.0);
    return 0;
}
