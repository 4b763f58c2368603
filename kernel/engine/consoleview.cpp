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
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

Workspace* workspaceOf(WorkspaceHandle* wh) { return wh && wh->body ? wh->body->ws : nullptr; }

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

double consoleScalarValue(const ValueCell* c) { return c ? c->value : 0.0; }

ConsoleValueInfo consoleValueInfo(const ValueCell* c) {
    ConsoleValueInfo info{ConsoleValueKind::Other, false, false, 0, 0, nullptr, nullptr, 0};
    if (!c) return info;
    info.kind = kindOf(valType(c));
    info.complex = valIsComplex(c);
    info.empty = valIsEmpty(c);
    info.rows = c->rows;
    info.cols = c->cols;
    switch (info.kind) {
    case ConsoleValueKind::Scalar:
        info.rows = info.cols = 1;
        info.complex = info.empty = false;
        info.data = &c->value;
        break;
    case ConsoleValueKind::Matrix:
    case ConsoleValueKind::Array:
        info.data = static_cast<const double*>(c->data);
        if (!info.data || info.rows <= 0 || (info.kind == ConsoleValueKind::Matrix && info.cols <= 0))
            info.empty = true;
        break;
    case ConsoleValueKind::String:
        info.text = static_cast<const char*>(c->data);
        info.length = c->cols > 0 && info.text ? c->cols - 1 : 0; // the count holds the terminator
        if (!info.text) info.text = "";
        break;
    case ConsoleValueKind::StringArray:
        if (!c->data || c->rows <= 0 || c->cols <= 0) info.empty = true;
        break;
    case ConsoleValueKind::Sparse:
        if (!c->data) info.empty = true;
        break;
    default:
        break;
    }
    return info;
}

bool consoleIsMissingClass(double x) { return dblClassify(&x) == DBL_CLASS_QNAN; }

const ValueCell* consoleFindVariable(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* name) {
    Workspace* ws = workspaceOf(wh);
    if (!ws || !name) return nullptr;
    if (exec && exec->callDepth > 0)
        if (const ValueCell* local = dbgLocalCell(ws, exec, exec->frame, stack, name)) return local;
    const SymbolValue* v = symValueByOffset(ws, symLookup(ws, name, 0));
    return v ? &v->cell : nullptr;
}

bool consoleStringArrayElement(const ValueCell* c, int64_t k, const char** text, int64_t* length) {
    if (!c || valType(c) != VT_STRARRAY || !c->data || c->rows <= 0 || c->cols <= 0) return false;
    if (k < 0 || k >= c->rows * c->cols) return false;
    const StrArrayEntry& e = valStrArrayEntries(c)[k];
    const uint64_t table = STRARRAY_ENTRY_BYTES * uint64_t(c->rows) * uint64_t(c->cols);
    const uint64_t room = c->size * 8 > table ? c->size * 8 - table : 0;
    if (e.offset > room || e.length > room - e.offset) return false; // an entry outside its block
    *text = valStrArrayChars(c) + e.offset;
    *length = e.length > 0 ? int64_t(e.length - 1) : 0; // the count holds the terminator
    return true;
}

uint64_t consoleSparseCount(const ValueCell* c) {
    if (!c || valType(c) != VT_SPARSEMAT || !c->data || valIsEmpty(c)) return 0;
    return sparseGetProperty(static_cast<const SparseMatrix*>(c->data), SPARSE_PROP_NNZ);
}

int32_t consoleSparseTriplets(const ValueCell* c, uint64_t count, double* out) {
    if (!c || valType(c) != VT_SPARSEMAT || !c->data || valIsEmpty(c) || count != consoleSparseCount(c))
        return 1;
    const auto* m = static_cast<const SparseMatrix*>(c->data);
    const bool complex = valIsComplex(c);
    double* values = out;
    double* rows = out + (complex ? 2 * count : count);
    double* cols = rows + count;
    return complex ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, count, values, rows, cols)
                   : sparseGetTriplets(m, SPARSE_BASE_ONE, values, rows, cols);
}

const char* consoleStructTypeName(WorkspaceHandle* wh, const ValueCell* c) {
    const Workspace* ws = workspaceOf(wh);
    return ws && c ? symShowStructTypeName(ws, c) : "";
}

uint32_t consoleStructMemberCount(const ValueCell* c) {
    return c && valType(c) == VT_OSTRUCT ? structMemberCount(c) : 0;
}

const ValueCell* consoleStructMember(const ValueCell* c, uint64_t e, uint32_t k, const char** name,
                                     ConsoleValueKind* kind) {
    if (!c || valType(c) != VT_OSTRUCT || !c->data || c->rows <= 0 || c->cols <= 0) return nullptr;
    const uint32_t count = structMemberCount(c);
    if (k >= count || e >= uint64_t(c->rows) * uint64_t(c->cols)) return nullptr;
    const StructMember& m = static_cast<const StructMember*>(c->data)[e * count + k];
    if (name) *name = m.name;
    if (kind) *kind = kindOf(uint32_t(m.type));
    return &m.cell;
}

const ValueCell* consoleStructPointerTarget(WorkspaceHandle* wh, ValueCell* stack, const ValueCell* ptr,
                                            ConsolePointerTarget* how) {
    *how = ConsolePointerTarget::NoTarget;
    Workspace* ws = workspaceOf(wh);
    if (!ws || !ptr || valType(ptr) != VT_POSTRUCT) return nullptr;
    const uint32_t where = dblHighWord(ptr->value);
    if (where != ASG_PTR_GLOBAL && where != ASG_PTR_LOCAL) return nullptr;
    *how = ConsolePointerTarget::Missing;
    auto* cell = const_cast<ValueCell*>(ptr);
    const ValueCell* target = dbgDerefStructPointer(cell, ws, stack);
    if (!target || target == ptr) return nullptr;
    *how = ConsolePointerTarget::Found;
    return target;
}
