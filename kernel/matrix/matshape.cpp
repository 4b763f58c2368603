// The shape and kind queries rows, cols and type.
// Not the reshaping built-ins.
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "matrix/mathandlers.h"

namespace {

// Tells shapeQuery which stored dimension to read, so rows and cols share one path and accept the
// same kinds.
enum class Side { Rows, Cols };

// Kind codes that type reports in place of a cell's own type code.
constexpr double TYPE_EMPTY = 0;
// Inline scalars and dense matrices both report this, so type does not reveal how a 1x1 value is
// stored.
constexpr double TYPE_MATRIX = 6;
constexpr double TYPE_ARRAY = 21;
constexpr double TYPE_STRUCT = 17;

int32_t shapeQuery(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                   Side side) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* c = builtinArg(stack, top, 1, 1);
    double answer;
    switch (valType(c)) {
    case VT_SCALAR:
        answer = 1;
        break;
    case VT_STRING:
        answer = valIsEmpty(c) ? 0 : 1;
        break;
    case VT_MAT:
    case VT_STRARRAY:
    case VT_OSTRUCT:
    case VT_SPARSEMAT:
        // The empty test comes first, so both queries answer 0 whatever the two fields hold.
        answer = valIsEmpty(c) ? 0 : double(side == Side::Rows ? c->rows : c->cols);
        break;
    // N-dimensional arrays land here: their rows field counts orders, not rows.
    default:
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    return matReturnScalar(ws, stack, top, 1, answer);
}

} // namespace

MAT_BUILTIN(intr_rows) { return shapeQuery(ws, stack, freed, frame, top, Side::Rows); }

MAT_BUILTIN(intr_cols) { return shapeQuery(ws, stack, freed, frame, top, Side::Cols); }

MAT_BUILTIN(intr_type) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* c = builtinArg(stack, top, 1, 1);
    const uint32_t t = valType(c);
    double kind;
    // The order matters. A sparse matrix keeps its own code even when empty, and a scalar is
    // settled before valIsEmpty is asked; an empty dense matrix then gives 0 and not 6.
    if (t == VT_SPARSEMAT) kind = VT_SPARSEMAT;
    else if (t == VT_SCALAR) kind = TYPE_MATRIX;
    else if (valIsEmpty(c)) kind = TYPE_EMPTY;
    else if (t == VT_MAT) kind = TYPE_MATRIX;
    else if (t == VT_ARRAY) kind = TYPE_ARRAY;
    else if (t == VT_OSTRUCT) kind = TYPE_STRUCT;
    else kind = t;
    return matReturnScalar(ws, stack, top, 1, kind);
}
