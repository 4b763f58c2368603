// Indexed assignment: the dispatcher (place, private copy, complex promotion) and the element writers
// of matrices, scalars and N-dimensional arrays. Not the string, sparse and structure writers.
#include "core/assignindexed.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/errors.h"
#include "core/indexlist.h"
#include "values/valuekinds.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "state/threadslots.h"

namespace {

// Largest number of dimensions an N-dimensional array place is walked with.
constexpr int64_t ASG_MAX_ARRAY_DIMS = 1024;

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// An index list without dimensions (or a damaged one): internal error, reported here.
int32_t failNoDimensions(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    StackWhack(ws, stack, freed, top);
    vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
    return -1;
}

int32_t selectionError(int32_t err) { return err == ERR_INDEX_RANGE ? ERR_INDEX_RANGE : -VM_INTERNAL_NO_DIMENSIONS; }

// Gives the value a block of its own when it shares the place's (x assigned into a part of itself).
int32_t separateFromPlace(const ValueCell* place, ValueCell* value) {
    if (!value->data || value->data != place->data) return 0;
    void* copy = memDup(value->data, value->size * 8);
    if (!copy) return ERR_NOMEM;
    value->data = copy;
    value->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    return 0;
}

// A read view of a numeric value: count elements, real parts, imaginary parts or null.
struct NumView {
    int64_t rows = 0, cols = 0;
    const double* re = nullptr;
    const double* im = nullptr;
    double scalar = 0.0;
    int64_t count() const { return rows * cols; }
    double realAt(int64_t k) const { return re[k]; }
    double imagAt(int64_t k) const { return im ? im[k] : 0.0; }
};

// View of a scalar or matrix value; false for a damaged block.
bool numView(const ValueCell* v, NumView& out) {
    if (valType(v) == VT_SCALAR) {
        out.scalar = v->value;
        out.rows = out.cols = 1;
        out.re = &out.scalar;
        return true;
    }
    if (valIsEmpty(v) || !v->data) {
        out.rows = out.cols = 0;
        return true;
    }
    if (v->rows < 0 || v->cols < 0) return false;
    const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
    if (n * (valIsComplex(v) ? 2 : 1) > v->size) return false;
    out.rows = v->rows;
    out.cols = v->cols;
    out.re = static_cast<const double*>(v->data);
    out.im = valIsComplex(v) ? out.re + n : nullptr;
    return true;
}

// Selections of the first one or two blocks over a two-dimensional place; K = 1 is vector indexing.
// rowVector tells the orientation of a vector selection. 0 or an error number (-204 for a damaged list).
int32_t select2d(const ValueCell* list, int64_t k, int64_t rows, int64_t cols, IxSelection& rs, IxSelection& cs,
                 bool& rowVector) {
    if (k == 1) {
        rowVector = rows == 1;
        if (!rowVector && cols != 1) return ERR_INDEXING_MATRIX_AS_VECTOR;
        IxSelection& along = rowVector ? cs : rs;
        IxSelection& fixed = rowVector ? rs : cs;
        fixed.all = false;
        fixed.one(0);
        const int32_t err = ixSelect(ixBlock(list, 0), rowVector ? cols : rows, along);
        return err ? selectionError(err) : 0;
    }
    rowVector = false;
    if (int32_t err = ixSelect(ixBlock(list, 0), rows, rs)) return selectionError(err);
    if (int32_t err = ixSelect(ixBlock(list, 1), cols, cs)) return selectionError(err);
    return 0;
}

// The value's shape against a selection: 47 rows, 46 columns. A one-row selection is measured by
// its columns first, so that a column put into a row reports the columns.
int32_t conform(int64_t vrows, int64_t vcols, int64_t srows, int64_t scols) {
    if (srows == 1 && scols != 1 && vcols != scols) return ERR_COLUMNS;
    if (vrows != srows) return ERR_ROWS;
    if (vcols != scols) return ERR_COLUMNS;
    return 0;
}

// Stores a string's character element into a scalar cell in place: its first bytes in the value word.
void stringToCharScalar(Workspace* ws, ValueCell* v) {
    char bytes[8] = {};
    const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
    if (v->data) memcpy(bytes, v->data, n < 8 ? size_t(n) : 8);
    valRelease(ws, v);
    v->value = std::bit_cast<double>(bytes);
    v->flags = VF_SCALAR_STATIC;
    v->data = nullptr;
    v->rows = v->cols = 1;
    v->size = 1;
}

} // namespace

// ---------------------------------------------------------------- matrix places

int32_t vmAssignIdxMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top) {
    if ((place->flags & VF_METADATA) &&
        (valType(value) == VT_STRING || valType(value) == VT_STRARRAY || (value->flags & VF_METADATA))) {
        // Texts into text columns become codes; a dataframe's column records merge with the place's.
        const int64_t k = ixDimensions(indexList);
        IxSelection rs, cs;
        bool rowVector = false;
        if (k >= 1 && k <= 2 && select2d(indexList, k, place->rows, place->cols, rs, cs, rowVector) == 0) {
            std::vector<int64_t> cols;
            for (int64_t j : cs) cols.push_back(j);
            const int32_t allRows = k == 2 && rs.count() == place->rows ? 1 : 0;
            if (int32_t err = valAssignIntoFrame(ws, place, value, allRows, cols.data(), int64_t(cols.size())))
                return fail(ws, stack, freed, top, err);
        }
    }
    switch (valType(value)) {
    case VT_SCALAR: case VT_MAT: break;
    case VT_ARRAY:
        if (int32_t err = valArrayToMatrix(value)) return fail(ws, stack, freed, top, err);
        break;
    case VT_STRING:
        // A dataframe column would take the text as codes; elsewhere a string is its character element.
        if (valStringToCharElement(value)) return fail(ws, stack, freed, top, ERR_NOMEM);
        break;
    default:
        return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    const int64_t rows = place->rows, cols = place->cols;
    auto* re = static_cast<double*>(place->data);
    double* im = valIsComplex(place) ? re + rows * cols : nullptr;
    if (valType(value) == VT_SCALAR && k <= 2) { // x[i] = s and x[i, j] = s without building selections
        int64_t i = 0, j = 0;
        bool single;
        if (k == 1) single = rows == 1 ? ixSingle(ixBlock(indexList, 0), cols, &j)
                                       : cols == 1 && ixSingle(ixBlock(indexList, 0), rows, &i);
        else single = ixSingle(ixBlock(indexList, 0), rows, &i) && ixSingle(ixBlock(indexList, 1), cols, &j);
        if (single) {
            re[i * cols + j] = value->value;
            if (im) im[i * cols + j] = 0.0;
            return 0;
        }
    }
    if (int32_t err = separateFromPlace(place, value)) return fail(ws, stack, freed, top, err);
    NumView v;
    if (!numView(value, v)) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    IxSelection rs, cs;
    bool rowVector = false;
    if (int32_t err = select2d(indexList, k, rows, cols, rs, cs, rowVector))
        return err < 0 ? failNoDimensions(ws, stack, freed, top) : fail(ws, stack, freed, top, err);
    const bool broadcast = k < 3 && v.count() == 1 && !v.im && (valType(value) == VT_SCALAR || !valIsEmpty(value));
    if (!broadcast) {
        const int32_t err = k == 1 && rowVector ? conform(v.rows, v.cols, 1, cs.count())
                            : k == 1            ? conform(v.rows, v.cols, rs.count(), 1)
                                                : conform(v.rows, v.cols, rs.count(), cs.count());
        if (err) return fail(ws, stack, freed, top, err);
    }
    if (broadcast) {
        const double x = v.realAt(0);
        for (int64_t i : rs)
            for (int64_t j : cs) {
                re[i * cols + j] = x;
                if (im) im[i * cols + j] = 0.0;
            }
        return 0;
    }
    const bool run = cs.ascendingRun();
    int64_t e = 0;
    for (int64_t i : rs) {
        double* row = re + i * cols;
        if (run && cs.count()) { // an ascending run of one row moves as one block
            memcpy(row + cs.at(0), v.re + e, size_t(cs.count()) * sizeof(double));
            if (im) {
                if (v.im) memcpy(im + i * cols + cs.at(0), v.im + e, size_t(cs.count()) * sizeof(double));
                else memset(im + i * cols + cs.at(0), 0, size_t(cs.count()) * sizeof(double));
            }
            e += cs.count();
            continue;
        }
        for (int64_t j : cs) {
            row[j] = v.realAt(e);
            if (im) im[i * cols + j] = v.imagAt(e);
            ++e;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- scalar places

int32_t vmAssignIdxScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top, bool staticPlace, int32_t depth) {
    switch (valType(value)) {
    case VT_SCALAR: case VT_MAT: break;
    case VT_STRING:
        if (valStringToCharElement(value)) return fail(ws, stack, freed, top, ERR_NOMEM);
        break;
    default:
        return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    IxSelection s0, s1;
    if (int32_t err = ixSelect(ixBlock(indexList, 0), 1, s0))
        return err == ERR_INDEX_RANGE ? fail(ws, stack, freed, top, ERR_INDEX_RANGE) : failNoDimensions(ws, stack, freed, top);
    if (k >= 2) {
        if (int32_t err = ixSelect(ixBlock(indexList, 1), 1, s1))
            return err == ERR_INDEX_RANGE ? fail(ws, stack, freed, top, ERR_INDEX_RANGE) : failNoDimensions(ws, stack, freed, top);
    }
    NumView v;
    if (!numView(value, v)) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int32_t err = k == 1 ? conform(v.rows, v.cols, 1, s0.count()) : conform(v.rows, v.cols, s0.count(), s1.count());
    if (err) return fail(ws, stack, freed, top, err);
    if (v.count() == 0) return 0;
    const int64_t last = v.count() - 1;
    if (!v.im) {
        place->value = v.realAt(last);
        return 0;
    }
    // A complex element turns the scalar into a 1x1 complex matrix.
    auto* block = static_cast<double*>(malloc(2 * sizeof(double)));
    if (!block) return fail(ws, stack, freed, top, ERR_NOMEM);
    block[0] = v.realAt(last);
    block[1] = v.imagAt(last);
    place->data = block;
    place->rows = place->cols = 1;
    place->size = 2;
    place->flags = VT_MAT | VF_COMPLEX | (staticPlace ? VF_STATIC : asgFrameMarks(depth));
    return 0;
}

// ---------------------------------------------------------------- N-dimensional array places

namespace {

// Orders and elements of an N-dimensional array cell; false for a damaged block.
struct ArrayView {
    int64_t dims = 0;
    int64_t orders[ASG_MAX_ARRAY_DIMS];
    int64_t count = 0;
    double* re = nullptr;
    double* im = nullptr;
};

bool arrayView(const ValueCell* c, ArrayView& out) {
    const int64_t n = c->rows;
    if (n < 1 || n > ASG_MAX_ARRAY_DIMS || !c->data || uint64_t(n) > c->size) return false;
    auto* d = static_cast<double*>(c->data);
    uint64_t count = 1;
    for (int64_t k = 0; k < n; ++k) {
        const double o = d[k];
        if (!(o >= 0.0 && o <= double(c->size)) || o != double(int64_t(o))) return false;
        out.orders[k] = int64_t(o);
        count *= uint64_t(out.orders[k]);
        if (count > c->size) return false;
    }
    if (uint64_t(n) + count * (valIsComplex(c) ? 2 : 1) > c->size) return false;
    out.dims = n;
    out.count = int64_t(count);
    out.re = d + n;
    out.im = valIsComplex(c) ? out.re + count : nullptr;
    return true;
}

int32_t assignArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                    FreedBlockSet** freed, int32_t top) {
    auto* a = new ArrayView;
    auto* b = new ArrayView;
    struct Free {
        ArrayView *a, *b;
        ~Free() { delete a; delete b; }
    } holder{a, b};
    if (!arrayView(place, *a)) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    if (int32_t err = separateFromPlace(place, value)) return fail(ws, stack, freed, top, err);
    // The value's orders, counted from its first.
    int64_t m = 0;
    int64_t vorders[2];
    const int64_t* vo = vorders;
    const double* vre;
    const double* vim = nullptr;
    double scalar = 0.0;
    if (valType(value) == VT_ARRAY) {
        if (!arrayView(value, *b)) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        m = b->dims;
        vo = b->orders;
        vre = b->re;
        vim = b->im;
    } else if (valType(value) == VT_MAT) {
        NumView v;
        if (!numView(value, v)) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (v.rows == 1) {
            m = 1;
            vorders[0] = v.cols;
        } else {
            m = 2;
            vorders[0] = v.rows;
            vorders[1] = v.cols;
        }
        vre = v.re;
        vim = v.im;
    } else {
        scalar = value->value;
        vre = &scalar;
    }
    const int64_t n = a->dims;
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    if (k > n) return fail(ws, stack, freed, top, ERR_ILLEGAL_INDEX);
    if (k < n - 1) return fail(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
    if (m > n) return fail(ws, stack, freed, top, ERR_TOO_MANY_DIMENSIONS_ARGUMENT);
    std::vector<IxSelection> sel(static_cast<size_t>(n));
    for (int64_t d = 0; d < k; ++d)
        if (int32_t err = ixSelect(ixBlock(indexList, d), a->orders[d], sel[size_t(d)]))
            return err == ERR_INDEX_RANGE ? fail(ws, stack, freed, top, ERR_INDEX_RANGE) : failNoDimensions(ws, stack, freed, top);
    if (k == n - 1) { // the last dimension has no block
        if (a->orders[n - 1] != 1 || (m > 0 && vo[m - 1] != 1)) return fail(ws, stack, freed, top, ERR_ILLEGAL_INDEX);
        sel[size_t(n - 1)].one(0);
    }
    for (int64_t d = 0; d < n; ++d) {
        const int64_t want = d < n - m ? 1 : vo[d - (n - m)];
        if (sel[size_t(d)].count() != want) return fail(ws, stack, freed, top, ERR_NOT_CONFORMABLE_149);
    }
    for (const IxSelection& d : sel)
        if (d.empty()) return 0; // nothing selected
    // Strides with the last dimension fastest.
    std::vector<int64_t> stride(static_cast<size_t>(n));
    int64_t s = 1;
    for (int64_t d = n - 1; d >= 0; --d) {
        stride[size_t(d)] = s;
        s *= a->orders[d];
    }
    std::vector<size_t> at(static_cast<size_t>(n), 0);
    int64_t e = 0;
    for (;;) {
        int64_t lin = 0;
        for (int64_t d = 0; d < n; ++d) lin += sel[size_t(d)].at(int64_t(at[size_t(d)])) * stride[size_t(d)];
        a->re[lin] = vre[e];
        if (a->im) a->im[lin] = vim ? vim[e] : 0.0;
        ++e;
        int64_t d = n - 1;
        while (d >= 0 && int64_t(++at[size_t(d)]) == sel[size_t(d)].count()) at[size_t(d--)] = 0;
        if (d < 0) break;
    }
    return 0;
}

} // namespace

int32_t vmAssignIdxArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                         FreedBlockSet** freed, int32_t top) {
    return assignArray(ws, place, indexList, value, stack, freed, top);
}

int32_t vmAssignIdxArrayMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return assignArray(ws, place, indexList, value, stack, freed, top);
}

int32_t vmAssignIdxArrayScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (valType(value) == VT_STRING) stringToCharScalar(ws, value);
    return assignArray(ws, place, indexList, value, stack, freed, top);
}

// ---------------------------------------------------------------- the dispatcher

namespace {

// Grows a real numeric block to hold imaginary parts after its `head` words and `count` elements.
int32_t makeComplex(ValueCell* place, uint64_t head) {
    const uint64_t words = place->size;
    const uint64_t grown = 2 * words - head;
    void* block = realloc(place->data, size_t(grown ? grown : 1) * 8);
    if (!block) return ERR_NOMEM;
    memset(static_cast<double*>(block) + words, 0, size_t(grown - words) * 8);
    place->data = block;
    place->size = grown;
    place->flags |= VF_COMPLEX;
    return 0;
}

struct IndexedPlace {
    ValueCell* cell = nullptr;
    SymbolValue* sym = nullptr; // the global whose cell it is
    bool member = false;
    bool globalStart = false;   // a member of a global structure (named or pointed to)
    bool viewStart = false;     // a member of a thread task's view of its starter's structure
};

int32_t findPlace(const AsgRun& r, ValueCell* target, int32_t first, int32_t n, IndexedPlace& out) {
    const uint32_t form = valType(target);
    const int64_t l = target->rows;
    if (asgIsGlobalPlain(form) || form == OPC_ARRAY || form == OPC_SPARSEMAT) {
        out.sym = symValueByOffset(r.ws, l);
        if (!out.sym) return ERR_NOT_INITIALIZED;
        out.cell = &out.sym->cell;
        return 0;
    }
    if (asgIsLocalPlain(form) || form == OPC_LARRAY || form == OPC_LSPARSEMAT) {
        ValueCell* c = &r.stack[r.frame->argBase + l];
        if (asgSharedLocal(c, r.depth, r.exec)) {
            if (asgPrivateCopy(r.ws, c)) return ERR_NOMEM;
            asgMarkFrame(c, r.depth);
        }
        out.cell = c;
        return 0;
    }
    if (!asgIsStructForm(form) && !asgIsMemberForm(form)) return ERR_MISPLACED_ASSIGN;
    ValueCell* start;
    if (asgIsGlobalStructStart(form)) {
        SymbolValue* v = symValueByOffset(r.ws, l);
        if (!v) return ERR_NOT_INITIALIZED;
        start = &v->cell;
        out.globalStart = true;
    } else if (asgIsLocalStructStart(form)) {
        start = &r.stack[r.frame->argBase + l];
        if (!start->data) return ERR_NOT_INITIALIZED;
        if (asgSharedLocal(start, r.depth, r.exec)) {
            if (structValueDup(r.ws, start)) return ERR_NOMEM;
        } else {
            out.viewStart = (start->flags & VF_OWNERSHIP) == VF_OWNERSHIP;
        }
        asgMarkFrame(start, r.depth);
    } else {
        ValueCell* pointer;
        if (asgIsGlobalPointerForm(form)) {
            SymbolValue* v = symValueByOffset(r.ws, l);
            if (!v) return ERR_NOT_INITIALIZED;
            pointer = &v->cell;
        } else {
            const int64_t at = form == OPC_SLPOSTRUCT ? l : r.frame->argBase + l;
            if (at < 1 || at >= r.top) return ERR_NOT_INITIALIZED;
            pointer = &r.stack[at];
        }
        if (valType(pointer) != VT_POSTRUCT) return ERR_NOT_INITIALIZED;
        uint32_t kind = 0;
        start = asgPointee(r, pointer, &kind);
        if (!start) return ERR_NOT_INITIALIZED;
        out.globalStart = kind == ASG_PTR_GLOBAL;
        if (kind == ASG_PTR_LOCAL) {
            if (!start->data) return ERR_NOT_INITIALIZED;
            // Elements written through a pointer into a local's shared block go into a private copy.
            if (int32_t err = asgPrivatePointee(r, start)) return err;
            out.viewStart = (start->flags & VF_OWNERSHIP) == VF_OWNERSHIP;
        }
    }
    if (form == OPC_SLPOSTRUCT) {
        out.cell = start;
        return 0;
    }
    AsgPathEnd end;
    const uint32_t* path = static_cast<const uint32_t*>(target->data);
    const uint32_t length = path ? uint32_t(target->size) : 0;
    if (int32_t err = asgWalkPath(r, start, path, length, first, n, end)) return err;
    asgReleaseOperands(r, first, n);
    out.cell = end.cell;
    out.member = end.member != nullptr;
    return 0;
}

// Whether a thread task writes a place that the program and the other tasks share: a global or a
// member of a global structure, or a cell the task sees of its starter's (a view: both ownership
// marks) or a member of one.
bool sharedWithTasks(const IndexedPlace& at, const ValueCell* place) {
    if (engThreadSlots().taskDepth == 0) return false;
    if (at.member) return at.globalStart || at.viewStart;
    return at.sym || (place->flags & VF_OWNERSHIP) == VF_OWNERSHIP;
}

// Whether a thread task's write rebuilds a shared block under the other tasks' readers: the
// elements of a string array, a string or a sparse matrix and a dataframe's text codes are rebuilt
// as a whole; a complex value makes a real matrix or array (or a scalar) a new block.
bool rebuildsSharedBlock(const IndexedPlace& at, const ValueCell* place, const ValueCell* value) {
    if (!sharedWithTasks(at, place)) return false;
    const uint32_t pt = valType(place), vt = valType(value);
    if (pt == VT_STRARRAY || pt == VT_STRING || pt == VT_SPARSEMAT) return true;
    if (pt == VT_MAT && (place->flags & VF_METADATA) &&
        (vt == VT_STRING || vt == VT_STRARRAY || (value->flags & VF_METADATA)))
        return true;
    const bool complexValue = valIsComplex(value) && vt != VT_SCALAR;
    return complexValue && (pt == VT_SCALAR || ((pt == VT_MAT || pt == VT_ARRAY) && !valIsComplex(place)));
}

int32_t assignIndexed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, ValueCell* value,
                      ValueCell* indexList, ValueCell* target, int32_t top) {
    static CallFrame mainFrame{};
    CallFrame* frame = exec->frame ? exec->frame : &mainFrame;
    const int32_t base = frame->top;
    if (top < base + 3) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    if ((target->flags & (VF_REFERENCE | VF_INDEXED)) != (VF_REFERENCE | VF_INDEXED))
        return fail(ws, stack, freed, top, ERR_MISPLACED_ASSIGN);
    const uint32_t form = valType(target);
    const int32_t n = asgIsIndexedForm(form) ? target->aux : 0;
    const int32_t first = top - 2 - n;
    if (n < 0 || first <= base) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    const AsgRun r{ws, exec, exec->callDepth, stack, freed, frame, top};
    IndexedPlace at;
    if (int32_t err = findPlace(r, target, first, n, at)) {
        if (err < 0) return fail(ws, stack, freed, top, 0);
        return fail(ws, stack, freed, top, err);
    }
    ValueCell* place = at.cell;
    // A procedure called by a thread loop's pass writes the global beside the other passes; under
    // a step that is not a whole number two passes may write one element of a shared matrix.
    if (rebuildsSharedBlock(at, place, value) || ((at.sym || at.globalStart) && execInLoopPassCall(exec)) ||
        (exec->loopPassFractional && sharedWithTasks(at, place)))
        return fail(ws, stack, freed, top, ERR_THREADFOR_SLICE_INDEXING_ERROR);
    // Inside a procedure an argument may share the global's block: it keeps the old contents.
    if (at.sym && exec->callDepth > 0 && asgGlobalHolds(place))
        if (int32_t err = asgUnshareHeldBlock(r, place)) return fail(ws, stack, freed, top, err);
    const bool complexValue = valIsComplex(value) && valType(value) != VT_SCALAR;
    int32_t r0 = 0;
    bool sparseWriter = false;
    switch (valType(place)) {
    case VT_MAT:
        if (place->cols == 0 || !place->data) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        if (valIsEmpty(place)) return fail(ws, stack, freed, top, ERR_INDEX_RANGE); // an empty matrix has no element
        if (complexValue && !valIsComplex(place) && makeComplex(place, 0))
            return fail(ws, stack, freed, top, ERR_NOMEM);
        r0 = vmAssignIdxMatrix(ws, place, indexList, value, stack, freed, top);
        break;
    case VT_SCALAR:
        r0 = vmAssignIdxScalar(ws, place, indexList, value, stack, freed, top, at.sym != nullptr || at.member,
                               exec->callDepth);
        break;
    case VT_ARRAY:
        if (place->rows == 0 || !place->data) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        if (complexValue && !valIsComplex(place) && makeComplex(place, uint64_t(place->rows)))
            return fail(ws, stack, freed, top, ERR_NOMEM);
        switch (valType(value)) {
        case VT_ARRAY: r0 = vmAssignIdxArray(ws, place, indexList, value, stack, freed, top); break;
        case VT_MAT: r0 = vmAssignIdxArrayMatrix(ws, place, indexList, value, stack, freed, top); break;
        case VT_SCALAR: case VT_STRING:
            r0 = vmAssignIdxArrayScalar(ws, place, indexList, value, stack, freed, top);
            break;
        default: return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        }
        break;
    case VT_STRING:
        if (place->cols == 0 || !place->data) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        r0 = vmAssignIdxString(ws, place, indexList, value, stack, freed, top);
        break;
    case VT_STRARRAY:
        if (place->cols == 0 || !place->data) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        r0 = vmAssignIdxStringArray(ws, place, indexList, value, stack, freed, top);
        break;
    case VT_OSTRUCT:
        if (!place->data) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        r0 = vmAssignIdxStruct(ws, place, indexList, value, stack, freed, top);
        break;
    case VT_SPARSEMAT:
        if (!place->data || valIsEmpty(place)) return fail(ws, stack, freed, top, ERR_INDEX_RANGE); // the empty sparse matrix
        if (complexValue && !valIsComplex(place)) {
            if (int32_t err = vmSparsePlaceToComplex(place)) return fail(ws, stack, freed, top, err);
        }
        sparseWriter = true;
        switch (valType(value)) {
        case VT_MAT: case VT_SCALAR: r0 = vmAssignIdxSparseDense(ws, place, indexList, value, stack, freed, top); break;
        case VT_SPARSEMAT: r0 = vmAssignIdxSparse(ws, place, indexList, value, stack, freed, top); break;
        default: return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        }
        break;
    default:
        return fail(ws, stack, freed, top, ERR_ATTEMPT_INDEX_PROC_FN);
    }
    if (r0 != 0) return r0;
    // A global that became a complex matrix is one from now on. Written only when it changes: the
    // tasks of a thread loop store slices into one global at once.
    if (at.sym && at.sym->kind != int16_t(valType(place))) at.sym->kind = int16_t(valType(place));
    if (!sparseWriter) valRelease(ws, value);
    valRelease(ws, indexList);
    return top - n - 3;
}

} // namespace

int32_t vmAssignIndexed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, ValueCell* value,
                        ValueCell* indexList, ValueCell* target, int32_t top) {
    if (double* at = vmElementStorePlace(ws, exec, stack, value, indexList, target, top)) {
        *at = value->value;
        return top - 3;
    }
    int64_t words[IDX_CELL_MAX_WORDS];
    ValueCell laidOut;
    if (idxIsCellList(indexList)) { // the list of a one-element store, laid out in this frame
        idxCellListWords(indexList, words, &laidOut);
        indexList = &laidOut;
    }
    try {
        return assignIndexed(ws, exec, stack, freed, value, indexList, target, top);
    } catch (const std::bad_alloc&) {
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
}
