// Index-list construction: the fixed templates, the index operand rule and the variable behind an
// indexed reference. Not the handlers that call them (idxops.cpp) nor extraction.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/symbols.h"
#include "state/workspace.h"
#include "indexing/idxcommon.h"
#include "values/builtincall.h"

// Resolves a reference cell to the cell it stands for. The location sits in the reference's rows
// field and is a byte offset, a stack slot or a raw address, depending on the type. A location
// outside its table and a type not listed here both give null, which op_rbrk turns into an
// internal error.
ValueCell* idxLocateVariable(Workspace* ws, ValueCell* stack, const CallFrame* frame, const ValueCell* ref) {
    const int64_t loc = ref->rows;
    switch (valType(ref)) {
    case 6: case 13: case 15: case 38: { // global kinds: a byte offset into the value table
        if (loc < 0 || loc % SYM_VALUE_BYTES != 0 || loc / SYM_VALUE_BYTES >= ws->symbolCount) return nullptr;
        return &reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + loc)->cell;
    }
    case 2: case 7: case 10: case 39: { // local kinds: a slot above the frame's locals base
        const int64_t at = int64_t(frame->argBase) + loc;
        // A slot equal to stackSize is still valid: op_dot pushes to top + 1 as long as top is
        // below stackSize.
        if (loc < 0 || at < 0 || at > ws->stackSize) return nullptr;
        return &stack[at];
    }
    case 14: { // argument of a one-line function: the calling frame's slot
        const int64_t at = int64_t((frame - 1)->argBase) + loc;
        if (loc < 0 || at < 0 || at > ws->stackSize) return nullptr;
        return &stack[at];
    }
    case 19: case 21: // a structure element: the cell's own address
        return reinterpret_cast<ValueCell*>(ref->rows);
    default:
        return nullptr;
    }
}

bool idxSingleValue(const ValueCell* c, double* out) { return argOneElement(c, ERR_NOT_SCALAR, out, ARG_EMPTY) == 0; }

// Releases what the cell held, then hands it the block, so the block must not be part of the old
// contents. The words count goes into size, which growList later compares with the words it needs
// before it reallocates.
void idxAttachList(Workspace* ws, ValueCell* c, int64_t* block, int64_t words) {
    valRelease(ws, c);
    c->data = block;
    c->size = uint64_t(words);
    c->rows = 1;
    c->cols = 1;
    c->flags = VT_IND;
}

// Returns null when the allocation fails; callers turn that into ERR_NOMEM.
static int64_t* fill(std::initializer_list<int64_t> words) {
    auto* b = static_cast<int64_t*>(idxAllocWords(words.size()));
    if (b) std::copy(words.begin(), words.end(), b);
    return b;
}

// The words are the two header words, then the sublist's length, kind, pieces, count and maximum,
// then the index. For i = 5 the last four are 1, 1, 5, 5.
int64_t* idxNewSingle(int64_t i) {
    return fill({IDX_SINGLE_WORDS, 1, IDX_SUB_HEAD + 1, IDX_KIND_PLAIN, 1, 1, i, i});
}

int64_t* idxNewAll() {
    // Words 2-4 of the sublist are the reader's; zero rather than left to chance.
    return fill({IDX_ALLLIST_WORDS, 1, IDX_ALL_WORDS, IDX_KIND_ALL, 0, 0, 0});
}

int64_t* idxNewPair(int64_t a, int64_t b) {
    return fill({IDX_PAIR_WORDS, 1, IDX_SUB_HEAD + 2, IDX_KIND_PLAIN, 2, 2, a > b ? a : b, a, b});
}

// A run is stored as mark, first, stop and step, where the stop lies one step past the last
// member. For 5:2 the step is -1, the count 4, the maximum 5, and the run reads 5, 1, -1.
int64_t* idxNewRange(int64_t a, int64_t b) {
    const int64_t s = a < b ? 1 : -1;
    const int64_t n = (a < b ? b - a : a - b) + 1;
    return fill({IDX_RANGE_WORDS, 1, IDX_SUB_HEAD + IDX_RUN_WORDS, IDX_KIND_RUNS, 1, n, a > b ? a : b,
                 IDX_RUN_MARK, a, b + s, s});
}

int64_t* idxLastSublist(int64_t* list) {
    return idxSublist(list, idxSublistCount(list) - 1);
}

// Turns the operand into a one-sublist list in its own cell; an existing list passes unchanged.
// The cell is altered only once the new block is complete, so an error leaves the operand as it
// was.
int32_t idxOperandToList(Workspace* ws, ValueCell* c) {
    if (idxIsRefCell(c) || idxIsTarget(c)) return ERR_ARG_TYPE;
    const uint32_t t = valType(c);
    if (t == VT_IND) return c->data ? 0 : ERR_ARG_TYPE;
    double v;
    if (idxSingleValue(c, &v)) {
        const int64_t i = idxTruncate(v);
        if (i < 0) return ERR_INDEX_RANGE;
        int64_t* b = i == 0 ? idxNewAll() : idxNewSingle(i);
        if (!b) return ERR_NOMEM;
        idxAttachList(ws, c, b, i == 0 ? IDX_ALLLIST_WORDS : IDX_SINGLE_WORDS);
        return 0;
    }
    if (t != VT_MAT || !c->data || c->rows < 1 || c->cols < 1) return ERR_ARG_TYPE;
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    const auto* e = static_cast<const double*>(c->data);
    // The block is filled before it is attached, because e points into the data that idxAttachList
    // releases. A matrix holding 3 1 3 keeps its order and duplicates: pieces 3, count 3, maximum
    // 3.
    auto* b = static_cast<int64_t*>(idxAllocWords(n + IDX_HDR_WORDS + IDX_SUB_HEAD));
    if (!b) return ERR_NOMEM;
    int64_t max = 0;
    for (uint64_t k = 0; k < n; ++k) {
        const int64_t i = idxTruncate(e[k]);
        if (i < 1) { // 0 means all only as a lone index
            free(b);
            return ERR_INDEX_RANGE;
        }
        if (i > max) max = i;
        b[IDX_HDR_WORDS + IDX_SUB_HEAD + k] = i;
    }
    const int64_t words = int64_t(n) + IDX_HDR_WORDS + IDX_SUB_HEAD;
    int64_t* s = b + IDX_HDR_WORDS;
    b[IDX_HDR_USED] = words;
    b[IDX_HDR_SUBLISTS] = 1;
    s[IDX_SUB_LEN] = int64_t(n) + IDX_SUB_HEAD;
    s[IDX_SUB_KIND] = IDX_KIND_PLAIN;
    s[IDX_SUB_PIECES] = int64_t(n);
    s[IDX_SUB_COUNT] = int64_t(n);
    s[IDX_SUB_MAX] = max;
    idxAttachList(ws, c, b, words);
    return 0;
}

// Overwrites result without releasing it, so the cell must not own a block at this point. Size is
// 2 because the real and imaginary parts take one word each.
int32_t idxSetComplexElement(ValueCell* result, double re, double im) {
    auto* p = static_cast<double*>(idxAllocWords(2));
    if (!p) return ERR_NOMEM;
    p[0] = re;
    p[1] = im;
    result->data = p;
    result->rows = 1;
    result->cols = 1;
    result->size = 2;
    result->flags = VT_MAT | VF_COMPLEX;
    return 0;
}

int32_t idxRowColSublists(const int64_t* l, int64_t r, int64_t k, const int64_t** rowSub, const int64_t** colSub) {
    *rowSub = nullptr;
    *colSub = nullptr;
    if (idxSublistCount(l) == 1) {
        // A single index needs a vector: in a 1xk source it picks columns, in an rx1 source rows.
        // The other dimension stays null, meaning whole.
        if (r != 1 && k != 1) return ERR_INDEXING_MATRIX_AS_VECTOR;
        *(r == 1 ? colSub : rowSub) = idxSublist(l, 0);
    } else {
        *rowSub = idxSublist(l, 0);
        *colSub = idxSublist(l, 1);
    }
    if (*rowSub && idxIsAll(*rowSub)) *rowSub = nullptr;
    if (*colSub && idxIsAll(*colSub)) *colSub = nullptr;
    if ((*rowSub && (*rowSub)[IDX_SUB_MAX] > r) || (*colSub && (*colSub)[IDX_SUB_MAX] > k)) return ERR_INDEX_RANGE;
    return 0;
}

// Gives 0-based positions in selection order, duplicates included; a null sublist yields 0 to
// extent - 1.
void idxPositions(const int64_t* sub, int64_t extent, std::vector<int64_t>& out) {
    out.clear();
    if (!sub) {
        for (int64_t q = 0; q < extent; ++q) out.push_back(q);
        return;
    }
    IdxCursor c = idxCursor(sub, extent);
    int64_t i;
    while (idxNext(c, &i)) out.push_back(i - 1);
}
