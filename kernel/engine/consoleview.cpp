// The debugged run's variables as the console's viewers read them: lookup of a local or global,
// the shape and data of a value, string-array elements, sparse triplets, structure members and
// structure pointer targets. Reads the run in place and never changes it.
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/assignplace.h"
#include "values/dblclassify.h"
#include "core/dbgsnapshot.h"
#include "core/symshow.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/consoleapi.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Null for a null handle or one without a body. The callers turn that into their own empty answer:
// no variable, an empty type name or NoTarget.
Workspace* workspaceOf(WorkspaceHandle* wh) { return wh && wh->body ? wh->body->ws : nullptr; }

// Serves both the type of a value's shape and the declared type of a structure member. A type
// without a case of its own becomes Other.
ConsoleValueKind kindOf(uint32_t type) {
    switch (type) {
    case VT_MAT:
        return ConsoleValueKind::Matrix;
    case VT_SCALAR:
        return ConsoleValueKind::Scalar;
    case VT_STRING:
        return ConsoleValueKind::String;
    case VT_STRARRAY:
        return ConsoleValueKind::StringArray;
    case VT_ARRAY:
        return ConsoleValueKind::Array;
    case VT_OSTRUCT:
        return ConsoleValueKind::Struct;
    case VT_POSTRUCT:
        return ConsoleValueKind::StructPointer;
    case VT_SPARSEMAT:
        return ConsoleValueKind::Sparse;
    default:
        return ConsoleValueKind::Other;
    }
}

} // namespace

// Reads the value field without looking at the cell's type, so the caller must already know from
// the declared kind that the member is a scalar.
double consoleScalarValue(const ValueCell* c) { return c ? c->value : 0.0; }

ConsoleValueInfo consoleValueInfo(const ValueCell* c) {
    // A null cell or a failed shape query returns these defaults: kind Other, no data, no text and
    // zero sizes.
    ConsoleValueInfo info{ConsoleValueKind::Other, false, false, 0, 0, nullptr, nullptr, 0};
    ORVEX_ValueShape_s shape;
    if (!c || ORVEX_ValueGetShape(c, &shape) != 0) return info;
    info.kind = kindOf(uint32_t(shape.type));
    info.complex = shape.complex;
    info.empty = shape.empty;
    info.rows = shape.rows;
    info.cols = shape.cols;
    switch (info.kind) {
    case ConsoleValueKind::Scalar:
        // Points into the cell itself, so it is valid only as long as the cell is, and follows
        // later changes of the value.
        info.data = &c->value;
        break;
    case ConsoleValueKind::Matrix:
    case ConsoleValueKind::Array:
        info.data = static_cast<const double*>(c->data);
        break;
    case ConsoleValueKind::String:
        // A string without storage still gets a readable empty text, so text is not null for this
        // kind.
        info.text = c->data ? static_cast<const char*>(c->data) : "";
        info.length = shape.cols;
        break;
    // Sparse matrices, string arrays and structures keep data and text null; their contents are
    // read through the functions further down.
    default:
        break;
    }
    return info;
}

bool consoleIsMissingClass(double x) { return dblClassify(&x) == DBL_CLASS_QNAN; }

const ValueCell* consoleFindVariable(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* name) {
    Workspace* ws = workspaceOf(wh);
    if (!ws || !name) return nullptr;
    // Locals are tried first, so a local hides a global of the same name. A name that is no local
    // falls through to the global table.
    if (exec && exec->callDepth > 0)
        if (const ValueCell* local = dbgLocalCell(ws, exec, exec->frame, stack, name)) return local;
    const SymbolValue* v = symValueByOffset(ws, symLookup(ws, name, 0));
    return v ? &v->cell : nullptr;
}

bool consoleStringArrayElement(const ValueCell* c, int64_t k, const char** text, int64_t* length) {
    return c && ORVEX_ValueStringArrayElement(c, k, text, length) == 0;
}

uint64_t consoleSparseCount(const ValueCell* c) {
    uint64_t count = 0;
    // A failed query also gives 0, so the caller cannot tell it from an empty matrix.
    return c && ORVEX_ValueSparseCount(c, &count) == 0 ? count : 0;
}

int32_t consoleSparseTriplets(const ValueCell* c, uint64_t count, double* out) {
    // The imaginary parts double the value section and shift the index sections. With count 3, a
    // real matrix has values at out[0..2], rows at 3..5 and columns at 6..8; a complex one has
    // values at 0..5, rows at 6..8 and columns at 9..11. out must therefore hold 3 * count
    // doubles, or 4 * count when complex.
    const uint64_t values = c && valIsComplex(c) ? 2 * count : count;
    const ORVEX_SparseTriplets_s triplets{count, out, out + values, out + values + count};
    return c && ORVEX_ValueSparseTriplets(c, &triplets) == 0 ? 0 : 1;
}

const char* consoleStructTypeName(WorkspaceHandle* wh, const ValueCell* c) {
    const Workspace* ws = workspaceOf(wh);
    return ws && c ? symShowStructTypeName(ws, c) : "";
}

uint32_t consoleStructMemberCount(const ValueCell* c) {
    uint32_t count = 0;
    return c && ORVEX_ValueStructMemberCount(c, &count) == 0 ? count : 0;
}

const ValueCell* consoleStructMember(const ValueCell* c, uint64_t e, uint32_t k, const char** name,
                                     ConsoleValueKind* kind) {
    const ValueCell* member = nullptr;
    int32_t type = 0;
    if (!c || ORVEX_ValueStructMember(c, e, k, &member, name, &type) != 0) return nullptr;
    // Comes from the declared type, not from the member's cell, which need not carry one.
    if (kind) *kind = kindOf(uint32_t(type));
    return member;
}

const ValueCell* consoleStructPointerTarget(WorkspaceHandle* wh, ValueCell* stack, const ValueCell* ptr,
                                            ConsolePointerTarget* how) {
    *how = ConsolePointerTarget::NoTarget;
    Workspace* ws = workspaceOf(wh);
    if (!ws || !ptr || valType(ptr) != VT_POSTRUCT) return nullptr;
    // The upper 32 bits of the pointer's double say what kind of location it refers to. Only
    // global and local locations are followed; others leave *how at NoTarget.
    const uint32_t where = dblHighWord(ptr->value);
    if (where != ASG_PTR_GLOBAL && where != ASG_PTR_LOCAL) return nullptr;
    *how = ConsolePointerTarget::Missing;
    // dbgDerefStructPointer takes a non-const cell, hence the cast.
    auto* cell = const_cast<ValueCell*>(ptr);
    const ValueCell* target = dbgDerefStructPointer(cell, ws, stack);
    // Getting the pointer's own cell back counts as not found, so *how stays Missing.
    if (!target || target == ptr) return nullptr;
    *how = ConsolePointerTarget::Found;
    return target;
}
