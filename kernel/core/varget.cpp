// varget, vargetl, varput and varputl: a variable named by a run-time text, global or local to the
// running procedure. Reads copy the value into a private block; writes go through the assignment store.
#include "core/varget.h"

#include <cstdlib>
#include <cstring>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/assign.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/symreport.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/valuekinds.h"

namespace {

constexpr uint32_t TARGET_MARKS = VF_REFERENCE | VF_OWNERSHIP; // nothing ever frees a target's block
constexpr uint32_t CELL_PLACE_MARKS = VF_OWNERSHIP | VF_DEPTH_MASK | VF_REFERENCE | VF_INDEXED;

using NameText = char[VAL_CSTRING_MAX + 1];

int32_t argCount(const CallFrame* frame, int32_t top) { return top - (frame ? frame->top : 0); }

uint64_t structRecords(const ValueCell* c) {
    if (c->rows <= 0 || c->cols <= 0) return 0;
    return uint64_t(structMemberCount(c)) * uint64_t(c->rows) * uint64_t(c->cols);
}

// Makes dest a private copy of src (a value with rows). 0, or 30 with dest unchanged.
int32_t copyInto(Workspace* ws, ValueCell* dest, const ValueCell* src) {
    ValueCell copy = *src;
    copy.flags &= ~CELL_PLACE_MARKS;
    uint32_t t = valType(src);
    if (t == VT_SCALAR) {
        valReleaseAny(ws, dest);
        valSetScalar(dest, src->value);
        return 0;
    }
    if (t == VT_SPARSEMAT) {
        if (src->data && valCopySparse(&copy)) return ERR_NOMEM;
        copy.flags &= ~CELL_PLACE_MARKS;
        valReleaseAny(ws, dest);
        *dest = copy;
        return 0;
    }
    if (t == VT_OSTRUCT) {
        uint64_t n = structRecords(src);
        copy.data = nullptr;
        if (src->data && n) {
            auto* block = static_cast<StructMember*>(memDup(src->data, n * sizeof(StructMember)));
            if (!block) return ERR_NOMEM;
            if (structMembersDup(ws, block, n)) {
                free(block);
                return ERR_NOMEM;
            }
            copy.data = block;
        }
        valReleaseAny(ws, dest);
        *dest = copy;
        return 0;
    }
    uint64_t bytes = src->size * 8;
    void* block = nullptr;
    if (src->data && bytes) {
        uint32_t dt = valType(dest);
        bool reuse = valOwnsBlock(dest) && dest->data && dt != VT_SPARSEMAT && dt != VT_OSTRUCT;
        if (reuse) {
            block = realloc(dest->data, bytes);
            if (!block) return ERR_NOMEM; // dest still owns its old block
            dest->data = nullptr;
            if (dest->flags & VF_METADATA) valDetachMetadata(ws, dest);
        } else {
            block = malloc(bytes);
            if (!block) return ERR_NOMEM;
            valReleaseAny(ws, dest);
        }
        memcpy(block, src->data, bytes);
    } else {
        valReleaseAny(ws, dest);
    }
    copy.data = block;
    *dest = copy;
    return 0;
}

// The argument and local names of the running procedure, or null (count 0) outside one or when its
// header does not fit its code block.
const ProcParamDesc* procDescriptors(Workspace* ws, ExecState* exec, const CallFrame* frame, int32_t* count) {
    *count = 0;
    const auto* h = static_cast<const ProcHeader*>(exec->procHeader);
    if (!h || h->descriptors <= 0 || h->descriptorOffset < int64_t(sizeof(ProcHeader))) return nullptr;
    if (const SymbolValue* v = frame ? symValueByOffset(ws, frame->symbol) : nullptr) {
        if (v->cell.data == h) {
            int64_t need = h->descriptorOffset + int64_t(h->descriptors) * int64_t(sizeof(ProcParamDesc));
            if (need > v->cell.rows) return nullptr;
        }
    }
    *count = h->descriptors;
    return reinterpret_cast<const ProcParamDesc*>(reinterpret_cast<const char*>(h) + h->descriptorOffset);
}

// Position (from 1) of name among the procedure's arguments and locals, or 0.
int32_t localPosition(Workspace* ws, ExecState* exec, const CallFrame* frame, const char* name,
                      const ProcParamDesc** found) {
    int32_t n = 0;
    const ProcParamDesc* d = procDescriptors(ws, exec, frame, &n);
    for (int32_t i = 0; i < n; ++i) {
        if (symNameCompare(name, d[i].name) == 0) {
            if (found) *found = &d[i];
            return i + 1;
        }
    }
    return 0;
}

// Local target form for a value of type t.
uint32_t localForm(uint32_t t) {
    switch (t) {
    case VT_STRING:
    case OPC_LSTR:
        return OPC_LSTR;
    case VT_STRARRAY:
    case OPC_LSTRARRAY:
        return OPC_LSTRARRAY;
    case VT_OSTRUCT:
        return OPC_LOSTRUCT;
    case VT_POSTRUCT:
        return OPC_LPOSTRUCT;
    case VT_SPARSEMAT:
        return OPC_LSPARSEMAT;
    default:
        return OPC_LMAT; // scalars, matrices, N-d arrays
    }
}

void makeTarget(ValueCell* c, uint32_t form, int64_t location, uint64_t sizeWord) {
    memset(c, 0, sizeof *c);
    c->flags = TARGET_MARKS | form;
    c->rows = location;
    c->size = sizeWord;
}

int32_t copyResult(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                   const ValueCell* src, const char* name) {
    if (valType(src) != VT_SCALAR && src->rows == 0) {
        symRaiseAtRun(exec, ERR_NOT_INITIALIZED, name);
        return StackWhackError(ws, stack, freed, top, 0);
    }
    if (copyInto(ws, &stack[top], src)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    return top;
}

} // namespace

int32_t intr_varget(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    if (argCount(frame, top) < 1 || (stack[top].flags & VF_REFERENCE))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* arg = &stack[top];
    NameText name;
    valToCString(name, arg);
    if (name[0] == '&') {
        int64_t offset = symFind(ws, name + 1);
        valReleaseAny(ws, arg);
        valSetScalar(arg, double(offset));
        return top;
    }
    int64_t offset = symFind(ws, name);
    const SymbolValue* v = offset >= 0 ? symValueByOffset(ws, offset) : nullptr;
    if (!v) {
        symRaiseAtRun(exec, ERR_UNDEFINED, name);
        return StackWhackError(ws, stack, freed, top, 0);
    }
    AsgGlobalCopy seen{ws}; // while thread blocks run, as the stores' turn gives it
    const ValueCell* cell = asgGlobalSnapshot(&v->cell, &seen);
    if (!cell) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    return copyResult(ws, exec, stack, freed, top, cell, name);
}

int32_t intr_vargetl(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    if (exec->callDepth == 0) return StackWhackError(ws, stack, freed, top, ERR_VARGETL_OUTSIDE_PROCEDURE);
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NameText name;
    valToCString(name, &stack[top]);
    valReleaseAny(ws, &stack[top]);
    valSetScalar(&stack[top], 0.0); // released: nothing left for the error exit to free
    int32_t p = localPosition(ws, exec, frame, name, nullptr);
    if (p == 0 || int64_t(frame->argBase) + p > frame->top) { // a local the frame has not laid out is absent
        p = 0;
    }
    if (p == 0) {
        symRaiseAtRun(exec, ERR_UNDEFINED, name);
        return StackWhackError(ws, stack, freed, top, 0);
    }
    return copyResult(ws, exec, stack, freed, top, &stack[frame->argBase + p], name);
}

int32_t intr_varput(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    if (argCount(frame, top) < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* nameCell = &stack[top];
    ValueCell* x = &stack[top - 1];
    NameText name;
    valToCString(name, nameCell);
    // A thread loop's passes would all store a global that exists at once; each may make its own.
    if (execInLoopPass(exec) && symFind(ws, name) > 0)
        return StackWhackError(ws, stack, freed, top, ERR_THREADFOR_SLICE_INDEXING_ERROR);
    valReleaseAny(ws, nameCell);
    valSetScalar(nameCell, 0.0);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int64_t offset = symLookup(ws, name, 1);
    // Offset 0 is the reserved entry of the main program, which an empty name would otherwise reach.
    if (offset <= 0) {
        valReleaseAny(ws, x);
        valSetScalar(x, 0.0);
        return top - 1;
    }
    makeTarget(nameCell, valType(x), offset, 0);
    int32_t r = vmAssign(ws, exec, exec->callDepth, stack, freed, frame, nameCell, x, top);
    if (r < 0) return r;
    valSetScalar(&stack[top - 1], 1.0);
    return top - 1;
}

int32_t intr_varputl(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    if (exec->callDepth == 0) return StackWhackError(ws, stack, freed, top, ERR_VARPUTL_OUTSIDE_PROCEDURE);
    if (argCount(frame, top) < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* nameCell = &stack[top];
    ValueCell* x = &stack[top - 1];
    NameText name;
    valToCString(name, nameCell);
    valReleaseAny(ws, nameCell);
    valSetScalar(nameCell, 0.0);
    const ProcParamDesc* desc = nullptr;
    int32_t p = localPosition(ws, exec, frame, name, &desc);
    if (p == 0) {
        valReleaseAny(ws, x);
        valSetScalar(x, 1.0);
        return top - 1;
    }
    uint32_t form = localForm(valType(x));
    if (form == OPC_LPOSTRUCT) {
        // A local pointer target names its cell by absolute stack index and carries its declared structure.
        makeTarget(nameCell, form, int64_t(frame->argBase) + p, uint64_t(uint32_t(desc->structIndex)));
    } else {
        makeTarget(nameCell, form, p, 0);
    }
    int32_t r = vmAssign(ws, exec, exec->callDepth, stack, freed, frame, nameCell, x, top);
    if (r < 0) return r;
    valSetScalar(&stack[top - 1], 1.0);
    return top - 1;
}
