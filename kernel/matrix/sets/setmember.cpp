// Membership: which elements (ismember) or rows (rowcontains) of x hold a value found in v.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/errortable.h"
#include "base/stopsort.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "files/dataframes/dftext.h"
#include "matrix/sets/setshandlers.h"
#include "matrix/sort/sorthandlers.h"
#include "matrix/sort/sortlayer.h"
#include "state/interrupts.h"
#include "values/relclass.h"

namespace {

// The elements of a numeric operand and the shape it counts as; false for other kinds.
struct NumericView {
    const double* d = nullptr;
    int64_t rows = 0, cols = 0;
};

bool numericView(const ValueCell* c, NumericView* v) {
    switch (valType(c)) {
    case VT_SCALAR:
        *v = {&c->value, 1, 1};
        return true;
    case VT_MAT:
        *v = {static_cast<const double*>(c->data), c->rows, c->cols};
        return true;
    case VT_ARRAY: {
        const auto* d = static_cast<const double*>(c->data);
        if (c->rows == 1) *v = {d + 1, 1, int64_t(d[0])};
        else if (c->rows == 2) *v = {d + 2, int64_t(d[0]), int64_t(d[1])};
        else return false;
        return true;
    }
    default:
        return false;
    }
}

bool isText(const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; }

// The texts of a string or string array with their lengths (terminator excluded).
std::vector<std::string> texts(const ValueCell* c) {
    std::vector<std::string> out;
    if (valType(c) == VT_STRING) {
        out.emplace_back(static_cast<const char*>(c->data), c->cols > 0 ? size_t(c->cols - 1) : 0);
        return out;
    }
    const StrArrayEntry* e = valStrArrayEntries(c);
    const char* chars = valStrArrayChars(c);
    for (int64_t i = 0; i < c->rows * c->cols; i++)
        out.emplace_back(chars + e[i].offset, e[i].length > 0 ? size_t(e[i].length - 1) : 0);
    return out;
}

// found[i] = element i of x is in v: equal by value, or both quiet NaNs. 0 or ERR_USER_INTERRUPT.
int32_t numericMembership(const NumericView& x, const NumericView& v, std::vector<char>* found) {
    const int64_t nx = x.rows * x.cols, nv = v.rows * v.cols;
    std::vector<double> numbers;
    numbers.reserve(size_t(nv));
    for (int64_t i = 0; i < nv; i++)
        if (!relIsNanClass(v.d[i])) numbers.push_back(v.d[i]);
    if (sortStoppable(numbers.begin(), numbers.end(), std::less<double>()) != STOPSORT_DONE) return ERR_USER_INTERRUPT;
    // The NaN test scans the smaller operand for a quiet NaN first.
    const NumericView& small = nv <= nx ? v : x;
    bool nanPossible = false;
    for (int64_t i = 0; i < small.rows * small.cols && !nanPossible; i++) nanPossible = relIsMissing(small.d[i]);
    bool vHasNan = false;
    if (nanPossible)
        for (int64_t i = 0; i < nv && !vHasNan; i++) vHasNan = relIsMissing(v.d[i]);
    for (int64_t i = 0; i < nx; i++) {
        if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
        const double e = x.d[i];
        if (relIsMissing(e))
            (*found)[size_t(i)] = vHasNan;
        else if (relIsNanClass(e))
            (*found)[size_t(i)] = 0; // a NaN that is not quiet equals nothing
        else
            (*found)[size_t(i)] = std::binary_search(numbers.begin(), numbers.end(), e);
    }
    return 0;
}

// found[i] = text i of x is one of v's. 0 or ERR_USER_INTERRUPT.
int32_t textMembership(const ValueCell* x, const ValueCell* v, std::vector<char>* found) {
    const std::vector<std::string> xs = texts(x), vs = texts(v);
    std::unordered_set<std::string> set;
    for (size_t i = 0; i < vs.size(); i++) {
        if (engStopPollAt(int64_t(i))) return ERR_USER_INTERRUPT;
        set.insert(vs[i]);
    }
    for (size_t i = 0; i < xs.size(); i++) {
        if (engStopPollAt(int64_t(i))) return ERR_USER_INTERRUPT;
        (*found)[i] = set.count(xs[i]) ? 1 : 0;
    }
    return 0;
}


// ismember (rows false) or rowcontains (rows true).
int32_t membership(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, bool rows) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* v = builtinArg(stack, top, 2, 2);
    if (matIsReference(v)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valIsComplex(x) || valIsComplex(v)) return StackWhackError(ws, stack, freed, top, ERR_NOT_IMPLEMENTED_COMPLEX);
    if (valIsEmpty(x)) return matReturnScalar(ws, stack, top, 2, 0.0);
    if (dfPrepareTextComparison(ws, x, v) == ERR_NOMEM) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    dfDetachMetainfo(ws, x);
    NumericView xn, vn;
    const bool xText = isText(x);
    if (!xText && !numericView(x, &xn)) return StackWhackError(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE);
    if (valType(x) == VT_STRARRAY) xn = {nullptr, x->rows, x->cols};
    if (valType(x) == VT_STRING) xn = {nullptr, 1, 1};
    const bool vText = isText(v);
    if (valIsEmpty(v)) {
        // nothing is found in an empty v
    } else if (vText != xText && (vText || numericView(v, &vn)))
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    else if (!vText && !numericView(v, &vn)) return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE);
    const int64_t n = xn.rows * xn.cols;
    std::vector<char> found;
    int32_t err = 0;
    try {
        found.assign(size_t(n), 0);
        if (valIsEmpty(v)) {
            // nothing is found in an empty v
        } else if (xText) {
            err = textMembership(x, v, &found);
        } else {
            err = numericMembership(xn, vn, &found);
        }
    } catch (...) {
        err = ERR_NOMEM;
    }
    if (err) return StackWhackError(ws, stack, freed, top, err);
    const int64_t outCols = rows ? 1 : xn.cols;
    const int64_t count = xn.rows * outCols;
    auto* out = static_cast<double*>(std::malloc(size_t(count) * 8));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (int64_t i = 0; i < xn.rows; i++) {
        if (rows) {
            bool any = false;
            for (int64_t j = 0; j < xn.cols && !any; j++) any = found[size_t(i * xn.cols + j)];
            out[i] = any ? 1.0 : 0.0;
        } else {
            for (int64_t j = 0; j < xn.cols; j++) out[i * xn.cols + j] = found[size_t(i * xn.cols + j)] ? 1.0 : 0.0;
        }
    }
    matReleaseRest(ws, stack, top, 2);
    valReleaseAny(ws, x);
    if (count == 1) {
        double r = out[0];
        std::free(out);
        valSetScalar(x, r);
    } else {
        valSetMatrix(x, out, xn.rows, outCols);
    }
    return matResultIndex(top, 2);
}

} // namespace

MAT_BUILTIN(intr_ismember) { return membership(ws, st, stack, freed, frame, top, false); }

MAT_BUILTIN(intr_rowcontains) { return membership(ws, st, stack, freed, frame, top, true); }
