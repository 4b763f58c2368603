// sortind, sortindc, rankindx, sortindmc and uniqindmc: sort positions, ranks and multi-column
// index sorts over the comparators and sorts of the sort layer.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/search/searchargs.h"
#include "matrix/sort/sorthandlers.h"
#include "matrix/search/searchhandlers.h"
#include "matrix/sort/sortlayer.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "values/builtincall.h"
#include "core/imagtrim.h"

namespace {

// The column argument of the index sorts and ranks: a matrix (165) of one column (167) whose
// imaginary parts are negligible (43), without metadata, owning its block.
int32_t indexColumn(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valType(c) != VT_MAT || !c->data) return ERR_ARG_TYPE;
    if (c->cols != 1) return ERR_NOT_COLUMN;
    if (!matDropZeroImag(st, c)) return ERR_COMPLEX;
    dfDetachMetainfo(ws, c);
    // The callers write their results over the keys in place, so the cell must own its block
    // before they take the data pointer.
    return matOwnBlock(c, uint64_t(c->rows));
}

// The 0-based positions of x's elements in the heapsort's order of kind: positions[i] (1-based i)
// is the place of the i-th element in order; the parallel sort's where that order is provably the
// same. 0, 30, or ERR_USER_INTERRUPT.
int32_t heapPositions(const double* x, int64_t n, SortKeyKind kind, std::vector<int64_t>& positions) {
    try {
        // Slot 0 stays unused, because the heapsort counts its elements from 1.
        positions.assign(size_t(n) + 1, 0);
        // This test is only a filter: it turns away a single key, sampled ties and, for numbers,
        // NaNs or zeros of both signs. Ties the sample missed show up after the parallel sort as
        // equal neighbours, which leaves done false and sends the keys to the heapsort.
        if (sortKeysMayHaveOneOrder(x, n, 1, kind)) {
            std::vector<SortKeyRecord> records(static_cast<size_t>(n));
            bool done = false;
            if (int32_t err = sortKeyRecordsIfOneOrder(x, n, 1, kind, records.data(), &done)) return err;
            if (done) {
                for (int64_t i = 0; i < n; i++) positions[size_t(i) + 1] = records[size_t(i)].position;
                return 0;
            }
        }
        // The heapsort moves its keys along with their positions, so it works on a 1-based copy
        // and x keeps its order.
        std::vector<double> keys(size_t(n) + 1);
        for (int64_t i = 0; i < n; i++) {
            keys[size_t(i) + 1] = x[i];
            positions[size_t(i) + 1] = i;
        }
        if (int32_t err = sortHeapKeysWithIndex(keys.data(), positions.data(), n, kind)) return err;
    } catch (...) {
        // The vectors report failed allocations by throwing; here that becomes an error code like
        // the other failures.
        return ERR_NOMEM;
    }
    return 0;
}

// Parallel orders the keys as numbers through sortIndexDoubles; Heap orders them as 8-byte text
// through heapPositions.
enum class IndexSort { Parallel, Heap };

// Replaces the column by the 1-based row numbers of its elements in ascending order: the numbers
// 30, 10, 20 become 2, 3, 1.
int32_t sortindCore(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, IndexSort how) {
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (valType(x) == VT_SCALAR) return matReturnScalar(ws, stack, top, 1, 1.0);
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t err = indexColumn(ws, st, x)) return StackWhackError(ws, stack, freed, top, err);
    double* d = static_cast<double*>(x->data);
    const int64_t n = x->rows;
    if (n == 1) {
        d[0] = 1;
        return top;
    }
    if (how == IndexSort::Parallel) {
        // The positions overwrite the keys only after the sort succeeds, so the column is
        // unchanged on an error.
        if (int32_t err = sortIndexDoubles(d, n)) return StackWhackError(ws, stack, freed, top, err);
        return top;
    }
    std::vector<int64_t> positions;
    if (int32_t err = heapPositions(d, n, SortKeyKind::Char8Bytes, positions))
        return StackWhackError(ws, stack, freed, top, err);
    // The first + 1 skips the unused slot 0; the second turns a 0-based position into a row
    // number.
    for (int64_t i = 0; i < n; i++) d[i] = double(positions[size_t(i) + 1] + 1);
    return top;
}

// One row of a multi-column sort: its 1-based number, the key count k, then {kind, key} pairs.
using MultiKeyRecord = double;

// Kind 0 compares raw bytes and 3 text without regard to case; every other value compares numbers.
// It is a double because it is stored among the record's doubles.
int compareKey(double kind, const double* a, const double* b) {
    if (kind == 0) return sortCompareChar8Bytes(a, b);
    if (kind == 3) return sortCompareChar8NoCase(a, b);
    return sortCompareNumeric(a, b);
}

// The first column that differs decides, and 0 means the rows agree in every key. With two keys a
// record is {row, 2, kind, key, kind, key}, so key j lies at 3 + 2 * j. Count and kinds are read
// from a alone, since all records of one sort carry the same ones.
int sortCompareMultiKey(const void* pa, const void* pb) {
    const auto* a = static_cast<const MultiKeyRecord*>(pa);
    const auto* b = static_cast<const MultiKeyRecord*>(pb);
    const int64_t k = int64_t(a[1]);
    for (int64_t j = 0; j < k; j++)
        if (int r = compareKey(a[2 + 2 * j], a + 3 + 2 * j, b + 3 + 2 * j)) return r;
    return 0;
}

// Equal rows fall back on their row numbers, so they keep their original order and two different
// rows never compare equal.
int sortCompareMultiKeyStable(const void* pa, const void* pb) {
    if (int r = sortCompareMultiKey(pa, pb)) return r;
    const double ra = static_cast<const double*>(pa)[0], rb = static_cast<const double*>(pb)[0];
    return (ra > rb) - (ra < rb);
}

} // namespace

MAT_BUILTIN(intr_sortind) { return sortindCore(ws, st, stack, freed, frame, top, IndexSort::Parallel); }

MAT_BUILTIN(intr_sortindc) { return sortindCore(ws, st, stack, freed, frame, top, IndexSort::Heap); }

// Gives each element its place in the order, the inverse of an index sort: the numbers 30, 10, 20
// become 3, 1, 2. Equal keys still get different ranks, as each place is handed out once.
MAT_BUILTIN(intr_rankindx) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* flag = builtinArg(stack, top, 2, 2);
    if (valType(x) == VT_SCALAR) return matReturnScalar(ws, stack, top, 2, 1.0);
    double f;
    if (int32_t e = argFirstElement(flag, ERR_ARG_TYPE, &f, ARG_EMPTY)) return StackWhackError(ws, stack, freed, top, e);
    // The flag is truncated first, so 0.5 selects text order like 0, while a NaN selects numeric
    // order.
    const bool numeric = std::isnan(f) || std::trunc(f) != 0;
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t err = indexColumn(ws, st, x)) return StackWhackError(ws, stack, freed, top, err);
    double* d = static_cast<double*>(x->data);
    const int64_t n = x->rows;
    std::vector<int64_t> positions;
    if (int32_t err = heapPositions(d, n, numeric ? SortKeyKind::Numeric : SortKeyKind::Char8Bytes, positions))
        return StackWhackError(ws, stack, freed, top, err);
    // Overwriting the keys is possible because positions is complete by now; it names each element
    // once, so none is left unranked.
    for (int64_t i = 1; i <= n; i++) d[positions[size_t(i)]] = double(i);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

// Sorts row numbers by all columns from left to right, each column by its own kind. Rows (1,2),
// (0,5), (1,2) under numeric kinds give 2, 1, 3; the unique form keeps the first row of each equal
// group and gives 2, 1.
int32_t intr_sortindmc(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    ValueCell* stack = ctx.stack;
    FreedBlockSet** freed = ctx.freed;
    const CallFrame* frame = ctx.frame;
    const bool unique = ctx.opcode == OPC_UNIQINDMC;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* kc = builtinArg(stack, top, 2, 2);
    if (valType(x) == VT_SCALAR) {
        // A scalar needs no sorting, so only the type of the kinds argument is checked here, not
        // its values.
        if (valType(kc) != VT_SCALAR && valType(kc) != VT_MAT)
            return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        return matReturnScalar(ws, stack, top, 2, 1.0);
    }
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    std::vector<double> kinds;
    if (int32_t err = searchKeyKinds(kc, x->cols, kinds)) return StackWhackError(ws, stack, freed, top, err);
    if (valType(x) != VT_MAT || !x->data) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (!matDropZeroImag(st, x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const int64_t n = x->rows, k = x->cols;
    if (n == 1) return matReturnScalar(ws, stack, top, 2, 1.0);
    // Counted in doubles: row number, key count and two per column, so three columns take 8
    // doubles or 64 bytes a row.
    const size_t width = size_t(2 * k + 2);
    // Not zeroed first: the records' pages are first touched in the loop below, which stops.
    std::unique_ptr<double[]> records(new (std::nothrow) double[width * size_t(n)]);
    if (!records) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* xd = static_cast<const double*>(x->data);
    for (int64_t i = 0; i < n; i++) {
        if (engStopPollAt(i)) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        double* r = records.get() + width * size_t(i);
        r[0] = double(i + 1);
        // The comparator receives nothing but two record pointers, so every record must carry the
        // key count and kinds itself.
        r[1] = double(k);
        for (int64_t j = 0; j < k; j++) {
            r[2 + 2 * j] = kinds[size_t(j)];
            r[3 + 2 * j] = xd[i * k + j];
        }
    }
    if (int32_t err = sortRecordsInOrder(records.get(), n, width * sizeof(double), sortCompareMultiKeyStable))
        return StackWhackError(ws, stack, freed, top, err);
    // Sized for all n rows, though the unique form may fill only the first m. No error return
    // follows, so the block always reaches searchSetResult.
    double* out = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int64_t m = 0;
    const double* kept = nullptr;
    for (int64_t i = 0; i < n; i++) {
        const double* r = records.get() + width * size_t(i);
        // Comparing with the last kept row alone relies on the sort having put equal rows
        // together. It needs the comparator without row numbers, as the stable one would never
        // report a duplicate.
        if (unique && kept && sortCompareMultiKey(kept, r) == 0) continue;
        out[m++] = r[0];
        kept = r;
    }
    matReleaseRest(ws, stack, top, 2);
    dfDetachMetainfo(ws, x);
    searchSetResult(ws, x, out, m, 1, false);
    return matResultIndex(top, 2);
}
