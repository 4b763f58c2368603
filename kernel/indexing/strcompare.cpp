// The string comparisons: the $ family (1 when the relation holds for every pair) and the .$ family
// (one 0/1 per pair), over strings, string arrays and character elements, broadcast over shapes.
// Not the numeric relational operators.
#include <cstring>

#include "state/execstate.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "values/strelems.h"
#include "operators/broadcast.h"

namespace {

// Compares two operands as text, pair by pair, and leaves one 0/1 scalar or a 0/1 matrix in the
// left operand's slot. strCompareOp checks the operands, views each as a Grid and walks the
// broadcast shape in row order. For each pair pairHolds forms an order below, at or above zero,
// and holds turns that order into the answer for the relation. The grids point into the operands'
// own storage, so nothing is released before the last pair has been read.
constexpr size_t DF_TEXT_BUFFER = 64;

// An operand as a grid of 8-byte blocks or of texts.
struct Grid {
    const ValueCell* cell;
    const unsigned char* blocks; // null for texts
    int64_t rows, cols;
    // Set only for a matrix with metadata; it makes pairHolds try the dataframe's own text before
    // the raw bytes.
    bool dataframe;
};

// The view owns nothing. For a scalar, blocks points at the value inside the cell itself, so a
// change to the cell changes or invalidates the grid.
Grid gridOf(const ValueCell* c) {
    Grid g{c, nullptr, 1, 1, (c->flags & VF_METADATA) && valType(c) == VT_MAT};
    switch (valType(c)) {
    case VT_SCALAR: g.blocks = reinterpret_cast<const unsigned char*>(&c->value); break;
    case VT_MAT:
        g.blocks = static_cast<const unsigned char*>(c->data); // a complex matrix: its real parts
        g.rows = c->rows;
        g.cols = c->cols;
        break;
    case VT_STRARRAY:
        g.rows = c->rows;
        g.cols = c->cols;
        break;
    // A string keeps null blocks and the 1 x 1 shape, so it counts as one text.
    default: break;
    }
    return g;
}

// memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

// Unsigned byte order; a text counts its characters without the terminator.
int textVsText(const TextRef& a, const TextRef& b) {
    // The lengths are unsigned, so a length of 0 must not have the terminator subtracted; it would
    // wrap round.
    const uint64_t la = a.len ? a.len - 1 : 0, lb = b.len ? b.len - 1 : 0;
    // Only the common prefix is compared; when it ties, the shorter text comes first, so "ab"
    // against "abc" gives -1.
    const int c = memcmp(a.p, b.p, la < lb ? la : lb);
    if (c) return sign(c);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Treats the block as up to 8 characters padded with zero bytes. For the text "ab", two bytes are
// compared, and then bytes 2 to 7 must all be zero for the two to be equal.
int blockVsText(const unsigned char* blk, const TextRef& t) {
    const uint64_t L = t.len ? t.len - 1 : 0;
    const uint64_t k = L < 8 ? L : 8;
    const int c = memcmp(blk, t.p, k);
    if (c) return sign(c);
    // All 8 bytes matched: a longer text still has characters left, so the block is the smaller.
    if (L >= 8) return L > 8 ? -1 : 0;
    for (uint64_t q = L; q < 8; ++q)
        if (blk[q]) return 1;
    return 0;
}

bool holds(StrRelation rel, int order) {
    switch (rel) {
    case StrRelation::Eq: return order == 0;
    case StrRelation::Ne: return order != 0;
    case StrRelation::Lt: return order < 0;
    case StrRelation::Le: return order <= 0;
    case StrRelation::Gt: return order > 0;
    case StrRelation::Ge: return order >= 0;
    }
    return false;
}

bool equalityForm(StrRelation rel) { return rel == StrRelation::Eq || rel == StrRelation::Ne; }

// Whether the pair (x at li, y at ri) satisfies the relation.
bool pairHolds(Workspace* ws, const Grid& x, uint64_t li, const Grid& y, uint64_t ri, StrRelation rel) {
    // li and ri count elements, and each element takes 8 bytes.
    const unsigned char* xb = x.blocks ? x.blocks + 8 * li : nullptr;
    const unsigned char* yb = y.blocks ? y.blocks + 8 * ri : nullptr;
    const TextRef xt = xb ? TextRef{} : textElement(x.cell, li);
    const TextRef yt = yb ? TextRef{} : textElement(y.cell, ri);
    if (x.dataframe || y.dataframe) {
        char bufL[DF_TEXT_BUFFER], bufR[DF_TEXT_BUFFER];
        // The length always comes from the right operand: a full block of 8, or the characters of
        // the text without its terminator.
        const int64_t length = yb ? 8 : int64_t(yt.len ? yt.len - 1 : 0);
        if (equalityForm(rel)) {
            const int32_t eq = dfElementTextEqual(ws, x.cell, li, y.cell, ri, length, bufL, bufR);
            // A negative result gives no answer and falls through to the byte comparison.
            // Otherwise equal maps to order 0 and unequal to 1, which is enough for Eq and Ne.
            if (eq >= 0) return holds(rel, eq ? 0 : 1);
        } else {
            int32_t order = 0;
            if (dfElementTextCompare(ws, x.cell, li, y.cell, ri, length, bufL, bufR, &order))
                return holds(rel, order);
        }
    }
    int order;
    // Two blocks compare by their bytes in memory, not as numbers: 0.0 and -0.0 differ here.
    if (xb && yb) order = sign(memcmp(xb, yb, 8));
    else if (!xb && !yb) order = textVsText(xt, yt);
    else if (xb) order = blockVsText(xb, yt);
    else order = -blockVsText(yb, xt);
    return holds(rel, order);
}

bool comparable(const ValueCell* c, bool allowScalar) {
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) return allowScalar;
    return (t == VT_MAT || t == VT_STRING || t == VT_STRARRAY) && c->data && !idxIsRefCell(c);
}

} // namespace

int32_t strCompareOp(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                     StrRelation rel, bool elementwise) {
    // Both operands, at top - 1 and top, must lie above the frame's base.
    if (!exec || top < idxBase(exec->frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* left = &stack[top - 1];
    ValueCell* right = &stack[top];
    if (!elementwise && valType(left) == VT_SCALAR && valType(right) == VT_SCALAR) {
        // Bit patterns are compared, so a NaN equals an identical NaN, as it does in the memcmp
        // path of pairHolds.
        const bool differ = std::bit_cast<uint64_t>(left->value) != std::bit_cast<uint64_t>(right->value);
        const int order = equalityForm(rel) ? int(differ) : sign(memcmp(&left->value, &right->value, 8));
        valSetScalar(left, holds(rel, order) ? 1.0 : 0.0);
        return top - 1;
    }
    if (elementwise) {
        // The elementwise form returns a matrix even for two scalars, so scalars become 1 x 1
        // matrices here, before gridOf reads their type and data.
        if (valType(left) == VT_SCALAR && valScalarToMatrix(left)) return idxExit(ws, stack, freed, top, ERR_NOMEM);
        if (valType(right) == VT_SCALAR && valScalarToMatrix(right))
            return idxExit(ws, stack, freed, top, ERR_NOMEM);
        if (idxIsTarget(left)) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    }
    if (!comparable(left, !elementwise) || !comparable(right, !elementwise))
        return idxExit(ws, stack, freed, top, ERR_ARG_TYPE);
    const Grid x = gridOf(left), y = gridOf(right);
    int64_t rows, cols;
    if (!bcastShape(x.rows, x.cols, y.rows, y.cols, &rows, &cols)) {
        if (!elementwise) return idxExit(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
        // Called for the error report alone; the strides it fills in are not used.
        int64_t a1, s1, a2, s2, outer = 0, inner = 0;
        exeBroadcastStrides(ws, exec, x.rows, x.cols, y.rows, y.cols, &a1, &s1, &a2, &s2, &outer, &inner);
        return idxExit(ws, stack, freed, top, 0); // reported already
    }
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    if (!elementwise) {
        // Starting from true makes a result shape without pairs give 1. The loops stop at the
        // first pair that fails. Ne asks that every pair differ, so {"a", "b"} against {"a", "c"}
        // gives 0 for both Eq and Ne.
        bool all = true;
        for (int64_t i = 0; all && i < rows; ++i)
            for (int64_t j = 0; all && j < cols; ++j)
                all = pairHolds(ws, x, bcastIndex(x.rows, x.cols, i, j), y, bcastIndex(y.rows, y.cols, i, j), rel);
        valRelease(ws, right);
        valRelease(ws, left);
        *left = ValueCell{};
        valSetScalar(left, all ? 1.0 : 0.0);
        return top - 1;
    }
    // The 0/1 block: an owned operand block of exactly the result's size is reused.
    auto reusable = [n](const ValueCell* c) {
        return valType(c) == VT_MAT && valOwnsBlock(c) && c->size == n;
    };
    double* out;
    const ValueCell* reused = nullptr;
    double* scratch = nullptr;
    if (reusable(left) || reusable(right)) {
        reused = reusable(left) ? left : right;
        // Results are written after each pair is read, so the pair's own element may be overwritten;
        // broadcast reads could see a written result, so compute into scratch unless shapes agree.
        const Grid& g = reused == left ? x : y;
        if (g.rows == rows && g.cols == cols) out = static_cast<double*>(reused->data);
        else reused = nullptr;
    }
    if (!reused) {
        // Nothing has been written yet, so a failed allocation leaves the operands' elements as
        // they were.
        scratch = static_cast<double*>(idxAllocWords(n));
        if (!scratch) return idxExit(ws, stack, freed, top, ERR_NOMEM);
        out = scratch;
    }
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const uint64_t q = uint64_t(i) * uint64_t(cols) + uint64_t(j);
            out[q] = pairHolds(ws, x, bcastIndex(x.rows, x.cols, i, j), y, bcastIndex(y.rows, y.cols, i, j), rel)
                         ? 1.0 : 0.0;
        }
    // Must wait until the loop is done, because pairHolds hands these cells to the dataframe
    // lookups.
    dfDetachMetainfo(ws, left);
    dfDetachMetainfo(ws, right);
    // A reused right block now belongs to the result, so its pointer is cleared in the right cell
    // instead of being released.
    if (reused != right) valRelease(ws, right);
    else right->flags |= VF_OWNERSHIP, right->data = nullptr;
    // The left block is freed only if it is owned and is not the result itself; the cell is then
    // cleared and takes over out.
    if (reused != left && valOwnsBlock(left)) free(left->data);
    *left = ValueCell{};
    valSetMatrix(left, out, rows, cols);
    return top - 1;
}
