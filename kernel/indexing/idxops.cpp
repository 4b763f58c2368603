// The index handlers: `.`, the space between indices, `:`, `,` in brackets, `]`, and the two
// structure-index forms. Not the extraction they hand the finished list to, nor the fast paths.
#include "indexing/idxops.h"

#include <cmath>
#include <cstring>

#include "core/assignplace.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "state/workspace.h"
#include "files/dataframes/dfservices.h"
#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"

namespace {

bool isText(const ValueCell* c) {
    const uint32_t t = valType(c);
    return t == VT_STRING || t == VT_STRARRAY;
}

// A space operand: a scalar or real 1x1 matrix, rounded half away from zero, at least 1.
int32_t spaceIndex(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top, ValueCell* c,
                   int64_t* out) {
    if (isText(c)) {
        if (int32_t e = dfColumnNameToIndex(ws, stack, frame, top, c)) return e;
    }
    if (idxIsTarget(c)) return ERR_MISSING_ARGS;
    double v;
    if (valIsComplex(c) || !idxSingleValue(c, &v)) return ERR_TYPE_MISMATCH;
    const int64_t i = idxTruncate(std::round(v));
    if (i < 1) return ERR_INDEX_RANGE;
    *out = i;
    return 0;
}

// A range end: a scalar or 1x1 matrix, truncated, at least 1.
int32_t rangeEnd(const ValueCell* c, int64_t* out) {
    double v;
    if (idxIsTarget(c) || idxIsRefCell(c) || !idxSingleValue(c, &v)) return ERR_NOT_SCALAR;
    const int64_t i = idxTruncate(v);
    if (i < 1) return ERR_INDEX_RANGE;
    *out = i;
    return 0;
}

// Grows an owned list block to words in use + extra; null when out of memory (block unchanged).
int64_t* growList(ValueCell* c, int64_t extra) {
    auto* b = static_cast<int64_t*>(c->data);
    const int64_t words = b[IDX_HDR_USED] + extra;
    if (uint64_t(words) > c->size) {
        auto* n = static_cast<int64_t*>(realloc(b, size_t(words) * 8));
        if (!n) return nullptr;
        c->data = n;
        c->size = uint64_t(words);
    }
    return static_cast<int64_t*>(c->data);
}

// The last piece of a sublist: its offset from the sublist's start, and whether it is a run.
int64_t lastPiece(const int64_t* sub, bool* isRun) {
    int64_t at = IDX_SUB_HEAD;
    int64_t last = at;
    *isRun = false;
    const int64_t end = sub[IDX_SUB_LEN];
    while (at < end) {
        last = at;
        const bool run = sub[IDX_SUB_KIND] == IDX_KIND_RUNS && sub[at] == IDX_RUN_MARK && end - at >= IDX_RUN_WORDS;
        *isRun = run;
        at += run ? IDX_RUN_WORDS : 1;
    }
    return last;
}

// The colon over a list: the last piece f becomes the range f:c. A last piece that is already a
// run (a:b:c) continues from the run's last member instead of reading the run's step as an index.
int32_t extendRange(ValueCell* g, int64_t c) {
    auto* b = static_cast<int64_t*>(g->data);
    int64_t* sub = idxLastSublist(b);
    if (idxIsAll(sub) || sub[IDX_SUB_PIECES] < 1) return ERR_NOT_SCALAR;
    bool isRun;
    const int64_t at = lastPiece(sub, &isRun);
    if (!isRun) {
        const int64_t f = sub[at];
        if (c == f) return 0;
        const int64_t subOffset = sub - b;
        if (!(b = growList(g, IDX_RUN_WORDS - 1))) return ERR_NOMEM;
        sub = b + subOffset;
        const int64_t s = f < c ? 1 : -1;
        int64_t* p = sub + at;
        p[0] = IDX_RUN_MARK;
        p[1] = f;
        p[2] = c + s;
        p[3] = s;
        b[IDX_HDR_USED] += IDX_RUN_WORDS - 1;
        sub[IDX_SUB_LEN] += IDX_RUN_WORDS - 1;
        sub[IDX_SUB_COUNT] += f < c ? c - f : f - c;
        if (c > sub[IDX_SUB_MAX]) sub[IDX_SUB_MAX] = c;
        sub[IDX_SUB_KIND] = IDX_KIND_RUNS;
        return 0;
    }
    int64_t* run = sub + at;
    const int64_t step = run[3];
    const int64_t last = run[2] - step;
    if (c == last) return 0;
    if ((c > last) == (step > 0)) { // same direction: the run reaches further
        run[2] = c + step;
        sub[IDX_SUB_COUNT] += c > last ? c - last : last - c;
        if (c > sub[IDX_SUB_MAX]) sub[IDX_SUB_MAX] = c;
        return 0;
    }
    // Turning back: a new run from the member after the last one down (or up) to c.
    const int64_t subOffset = sub - b;
    if (!(b = growList(g, IDX_RUN_WORDS))) return ERR_NOMEM;
    sub = b + subOffset;
    const int64_t s = -step;
    int64_t* p = sub + sub[IDX_SUB_LEN];
    p[0] = IDX_RUN_MARK;
    p[1] = last + s;
    p[2] = c + s;
    p[3] = s;
    b[IDX_HDR_USED] += IDX_RUN_WORDS;
    sub[IDX_SUB_LEN] += IDX_RUN_WORDS;
    sub[IDX_SUB_PIECES] += 1;
    sub[IDX_SUB_COUNT] += c > last ? c - last : last - c;
    if (c > sub[IDX_SUB_MAX]) sub[IDX_SUB_MAX] = c;
    return 0;
}

// A new list holding a's sublists followed by b's, in a's cell; b is released.
int32_t joinLists(Workspace* ws, ValueCell* a, ValueCell* b) {
    const auto* la = static_cast<const int64_t*>(a->data);
    const auto* lb = static_cast<const int64_t*>(b->data);
    const int64_t na = la[IDX_HDR_USED] - IDX_HDR_WORDS;
    const int64_t nb = lb[IDX_HDR_USED] - IDX_HDR_WORDS;
    auto* n = static_cast<int64_t*>(idxAllocWords(uint64_t(IDX_HDR_WORDS + na + nb)));
    if (!n) return ERR_NOMEM;
    n[IDX_HDR_USED] = IDX_HDR_WORDS + na + nb;
    n[IDX_HDR_SUBLISTS] = la[IDX_HDR_SUBLISTS] + lb[IDX_HDR_SUBLISTS];
    memcpy(n + IDX_HDR_WORDS, la + IDX_HDR_WORDS, size_t(na) * 8);
    memcpy(n + IDX_HDR_WORDS + na, lb + IDX_HDR_WORDS, size_t(nb) * 8);
    idxAttachList(ws, a, n, n[IDX_HDR_USED]);
    valRelease(ws, b);
    return 0;
}

// An index of a one-element store into a matrix variable: a plain scalar of at least 1 (0, a
// negative or a NaN index takes the general path and its errors).
bool storeIndex(const ValueCell* ref, const ValueCell* ix, int64_t* out) {
    if ((ref->flags & (VF_REFERENCE | VF_INDEXED)) != (VF_REFERENCE | VF_INDEXED)) return false;
    if (valType(ref) != OPC_MAT && valType(ref) != OPC_LMAT) return false;
    if (valType(ix) != VT_SCALAR || idxIsRefCell(ix)) return false;
    *out = idxTruncate(ix->value);
    return *out >= 1;
}

// The general path of both comma handlers: stack ... A (top - 1), B (top).
int32_t commaGeneral(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    ValueCell* a = &stack[top - 1];
    ValueCell* b = &stack[top];
    if (int32_t e = idxOperandToList(ws, a)) return idxExit(ws, stack, freed, top, e);
    if (int32_t e = idxOperandToList(ws, b)) return idxExit(ws, stack, freed, top, e);
    if (int32_t e = joinLists(ws, a, b)) return idxExit(ws, stack, freed, top, e);
    return top - 1;
}

} // namespace

int32_t op_dot(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    if (top >= ws->stackSize) return idxExit(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell& c = stack[top + 1];
    c = ValueCell{};
    valSetScalar(&c, 0.0);
    return top + 1;
}

int32_t op_space(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (top < idxBase(frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* left = &stack[top - 1];
    ValueCell* right = &stack[top];
    int64_t r;
    if (int32_t e = spaceIndex(ws, stack, frame, top, right, &r)) return idxExit(ws, stack, freed, top, e);
    valRelease(ws, right);
    if (valType(left) == VT_IND && left->data && !idxIsTarget(left)) {
        auto* b = static_cast<int64_t*>(left->data);
        int64_t* sub = idxLastSublist(b);
        if (idxIsAll(sub)) return idxExit(ws, stack, freed, top, ERR_INDEX_RANGE);
        const int64_t subOffset = sub - b;
        if (!(b = growList(left, 1))) return idxExit(ws, stack, freed, top, ERR_NOMEM);
        sub = b + subOffset;
        sub[sub[IDX_SUB_LEN]] = r; // the last sublist ends the block
        b[IDX_HDR_USED] += 1;
        sub[IDX_SUB_LEN] += 1;
        sub[IDX_SUB_PIECES] += 1;
        sub[IDX_SUB_COUNT] += 1;
        if (r > sub[IDX_SUB_MAX]) sub[IDX_SUB_MAX] = r;
        return top - 1;
    }
    int64_t l;
    if (int32_t e = spaceIndex(ws, stack, frame, top - 1, left, &l)) return idxExit(ws, stack, freed, top, e);
    int64_t* b = idxNewPair(l, r);
    if (!b) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    idxAttachList(ws, left, b, IDX_PAIR_WORDS);
    return top - 1;
}

int32_t op_colonop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   const uint32_t** pc) {
    if (top < idxBase(frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* g = &stack[top - 1];
    ValueCell* cc = &stack[top];
    int64_t c;
    if (int32_t e = rangeEnd(cc, &c)) return idxExit(ws, stack, freed, top, e);
    valRelease(ws, cc);
    if (valType(g) == VT_IND && g->data && !idxIsTarget(g)) {
        if (int32_t e = extendRange(g, c)) return idxExit(ws, stack, freed, top, e);
        return top - 1;
    }
    int64_t f;
    if (int32_t e = rangeEnd(g, &f)) return idxExit(ws, stack, freed, top, e);
    if (pc && **pc == OPC_RBRK && top - 2 > idxBase(frame)) {
        bool taken = false;
        const int32_t r = idxFastRange(ws, stack, freed, frame, top, f, c, &taken);
        if (taken) {
            if (r >= 0) ++*pc;
            return r;
        }
    }
    int64_t* b = f == c ? idxNewSingle(f) : idxNewRange(f, c);
    if (!b) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    idxAttachList(ws, g, b, f == c ? IDX_SINGLE_WORDS : IDX_RANGE_WORDS);
    return top - 1;
}

int32_t op_commaop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   const uint32_t** pc) {
    if (top < idxBase(frame) + 3) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (pc && **pc == OPC_RBRK) {
        bool taken = false;
        const int32_t r = idxFastComma(ws, stack, freed, frame, top, &taken);
        if (taken) {
            if (r >= 0) ++*pc;
            return r;
        }
        int64_t i, j;
        if (storeIndex(&stack[top - 2], &stack[top - 1], &i) && storeIndex(&stack[top - 2], &stack[top], &j)) {
            idxSetCellList(&stack[top - 1], 2, i, j); // y[i, j] = v: the list stays in its cell
            ++*pc;
            return top - 1;
        }
    }
    ValueCell* b = &stack[top];
    if (isText(b)) {
        if (int32_t e = dfColumnNamesToIndices(ws, stack, frame, top, b)) return idxExit(ws, stack, freed, top, e);
    }
    return commaGeneral(ws, stack, freed, top);
}

int32_t op_sicommaop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     const uint32_t** pc) {
    (void)pc;
    if (top < idxBase(frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* a = &stack[top - 1];
    if (valType(a) == VT_ARRAY && !idxIsTarget(a)) {
        const int32_t e = valArrayToMatrix(a);
        if (e) return idxExit(ws, stack, freed, top, e == ERR_NOMEM ? ERR_NOMEM : ERR_ARRAY_NOT_CONFORMABLE_INDEXING);
    }
    return commaGeneral(ws, stack, freed, top);
}

int32_t op_sirbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (top < idxBase(frame) + 1) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t e = idxOperandToList(ws, &stack[top])) return idxExit(ws, stack, freed, top, e);
    return top;
}

int32_t op_rbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (top < idxBase(frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    {
        bool taken = false;
        const int32_t r = idxFastRbrk(ws, stack, freed, frame, top, &taken);
        if (taken) return r;
    }
    ValueCell* ref = &stack[top - 1];
    ValueCell* list = &stack[top];
    if (int64_t i; storeIndex(ref, list, &i)) {
        idxSetCellList(list, 1, i, 0); // y[i] = v: the list stays in its cell
        return top;
    }
    if (int32_t e = idxOperandToList(ws, list)) return idxExit(ws, stack, freed, top, e);
    if (idxIsTarget(ref)) return top; // the list stays for the indexed assignment
    ValueCell* var = idxIsRefCell(ref) ? idxLocateVariable(ws, stack, frame, ref) : nullptr;
    if (!var) {
        vmInternalError(ws, VM_INTERNAL_REFERENCE_KIND);
        return idxExit(ws, stack, freed, top, ERR_INTERNAL);
    }
    AsgGlobalCopy seen{ws};
    // A global, or a member (of a global structure, or a local one, which no store contends)
    if (asgIsGlobalPlain(valType(ref)) || valType(ref) == OPC_SPARSEMAT || valType(ref) == OPC_OSTRUCTELEM) {
        var = const_cast<ValueCell*>(asgGlobalSnapshot(var, &seen));
        if (!var) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    }
    if (valType(var) != VT_SCALAR && var->rows == 0) return idxExit(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    IdxExtractFn extract = nullptr;
    switch (valType(var)) {
    case VT_SCALAR:
    case VT_MAT: extract = idxExtractMatrix; break;
    case VT_STRING: extract = idxExtractString; break;
    case VT_STRARRAY: extract = idxExtractStringArray; break;
    case VT_ARRAY: extract = idxExtractArray; break;
    case VT_OSTRUCT: extract = idxExtractStruct; break;
    case VT_SPARSEMAT: extract = idxExtractSparse; break;
    default: return idxExit(ws, stack, freed, top, ERR_ATTEMPT_INDEX_PROC_FN);
    }
    return extract(ws, ref, list, var, stack, freed, frame, top - 1);
}
