// The built-in delaunay(x, y): argument checks and the k x 3 result of corner positions.
// Not the triangulation core (delaunaytri.cpp).
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "matrix/delaunay.h"

// Checks run from type to shape to size, then zero imaginary parts are dropped and the coordinates
// go to delaunayTriangulate. Its flat list of corners, three per triangle, already has the row
// order of a k x 3 matrix and is copied into a block for the result. The arguments are released
// once that block is filled, so the earlier error exits leave them to StackWhackError.
MAT_BUILTIN(intr_delaunay) {
    constexpr int32_t n = 2;
    if (int32_t err = matCheckCount(frame, top, n)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, n, 1);
    ValueCell* y = builtinArg(stack, top, n, 2);
    if (valType(x) == VT_SCALAR) { // two scalars: the first is the result
        if (valType(y) != VT_SCALAR && !(valType(y) == VT_MAT && y->rows == 1 && y->cols == 1))
            return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        // The first cell already is the result, so y alone is released.
        valRelease(ws, y);
        return matResultIndex(top, n);
    }
    if (matIsReference(x) || matIsReference(y)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_STRING)
        if (int32_t err = valStringToCharElement(x)) return StackWhackError(ws, stack, freed, top, err);
    if (valType(x) != VT_MAT || valType(y) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != y->rows) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    if (x->cols != 1 || y->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    if (x->rows < 3) return StackWhackError(ws, stack, freed, top, ERR_NOT_ENOUGH_DATA_ITEMS);
    for (ValueCell* c : {x, y})
        if (valIsComplex(c) && !matDropZeroImag(st, c)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    std::vector<double> rows;
    int64_t distinct = 0;
    // Corners are positions among the sorted distinct points, not input rows. The points (0,0),
    // (1,0), (0,1) sort to (0,0), (0,1), (1,0), so position 1 means the third input row.
    if (int32_t err = delaunayTriangulate(x->rows, static_cast<const double*>(x->data),
                                          static_cast<const double*>(y->data), &rows, &distinct))
        return StackWhackError(ws, stack, freed, top, err);
    const int64_t k = int64_t(rows.size() / 3);
    auto* out = static_cast<double*>(valBlockAlloc(rows.size() * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    std::memcpy(out, rows.data(), rows.size() * sizeof(double));
    valRelease(ws, x);
    valRelease(ws, y);
    // The first argument's cell takes over the block.
    valSetMatrix(x, out, k, 3);
    return matResultIndex(top, n);
}
