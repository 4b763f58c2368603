// The sort layer: comparators of numbers, 8-byte texts and strings, sorts into positions and
// keyed records, and the row drivers of the row sorts.
#include "matrix/sort/sortlayer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/errortable.h"
#include "core/errors.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "values/valuecell.h"
#include "matrix/matframe.h"
#include "values/relclass.h"

namespace {

double loadDouble(const void* p) {
    double x;
    std::memcpy(&x, p, 8);
    return x;
}

// Missing texts first; 2 when neither is missing (the caller compares the bytes).
int missingFirst(double a, double b) {
    bool ma = relIsNanClass(a), mb = relIsNanClass(b);
    if (ma || mb) return ma == mb ? 0 : (ma ? -1 : 1);
    return 2;
}

unsigned char asciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Gives x a new data block, freeing the old one when x owned it.
void replaceBlock(ValueCell* x, void* block, uint64_t words) {
    if (valOwnsBlock(x)) std::free(x->data);
    x->data = block;
    x->size = words;
    x->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
}

// 0, ERR_USER_INTERRUPT when a stop request ended it, or -1 when the heapsort reported the memory
// failure.
int32_t heapResult(int32_t r) {
    if (r == HEAPSORT_STOPPED) return ERR_USER_INTERRUPT;
    return r == HEAPSORT_DONE ? 0 : -1;
}

// 0, or ERR_USER_INTERRUPT when a stop request ended the parallel sort.
int32_t parallelResult(int32_t r) { return r == SORT_STOPPED ? ERR_USER_INTERRUPT : 0; }

// A string-array row record: the key element and its row.
struct TextRowRecord {
    SortTextRef ref;
    int64_t row;
};
static_assert(sizeof(TextRowRecord) == 24);

} // namespace

int sortCompareNumeric(const void* a, const void* b) { return sortKeyCompare(loadDouble(a), loadDouble(b)); }

int sortCompareChar8(const void* a, const void* b) {
    int m = missingFirst(loadDouble(a), loadDouble(b));
    if (m != 2) return m;
    return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), 8);
}

int sortCompareChar8Bytes(const void* a, const void* b) {
    int m = missingFirst(loadDouble(a), loadDouble(b));
    if (m != 2) return m;
    return std::memcmp(a, b, 8);
}

int sortCompareChar8NoCase(const void* a, const void* b) {
    int m = missingFirst(loadDouble(a), loadDouble(b));
    if (m != 2) return m;
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    for (int i = 0; i < 8; i++) {
        unsigned char x = asciiUpper(p[i]), y = asciiUpper(q[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int sortCompareStrings(const void* a, const void* b) {
    const auto* x = static_cast<const SortTextRef*>(a);
    const auto* y = static_cast<const SortTextRef*>(b);
    uint64_t n = x->length < y->length ? x->length : y->length;
    if (int c = std::memcmp(x->text, y->text, size_t(n))) return c < 0 ? -1 : 1;
    return x->length == y->length ? 0 : (x->length < y->length ? -1 : 1);
}

int32_t sortHeap(Workspace* ws, ExecState* es, void* base, int64_t n, uint64_t size, SortComparator cmp) {
    (void)ws;
    const int32_t r = heapSort(base, n, size, cmp);
    if (r != HEAPSORT_FAILED) return r;
    if (es) // error 30 at the run's current position; without a run, a report without position
        vmRaiseError(es, nullptr, ERR_NOMEM, nullptr, int32_t(es->fileId), int32_t(es->line), es->srcFile,
                     int32_t(es->srcLine), &es->errorCounter);
    else
        vmRaiseError(nullptr, nullptr, ERR_NOMEM, nullptr, 0, 0, nullptr, 0, nullptr);
    return r;
}

int32_t sortDoubles(double* data, int64_t n) {
    int32_t hasNan = 0;
    for (int64_t i = 0; i < n && !hasNan; i++)
        if (relIsMissing(data[i])) hasNan = 1;
    return parallelResult(tbb_sort(data, n, hasNan, engStopPoll));
}

int32_t sortKeyRecordsFill(const double* values, int64_t n, SortKeyRecord* records) {
    for (int64_t i = 0; i < n; i++) records[i] = SortKeyRecord{values[i], 0, i + 1};
    return parallelResult(tbb_sort_struct(records, n, 0, engStopPoll));
}

int32_t sortKeyRecordsFillRobust(const double* values, int64_t n, SortKeyRecord* records) {
    for (int64_t i = 0; i < n; i++) records[i] = SortKeyRecord{values[i], 0, i + 1};
    return parallelResult(tbb_sort_struct_robust(records, n, 0, engStopPoll));
}

int32_t sortIndexDoubles(double* data, int64_t n) {
    if (n <= 0) return 0;
    auto* r = static_cast<SortKeyRecord*>(std::malloc(size_t(n) * sizeof(SortKeyRecord)));
    if (!r) return ERR_NOMEM;
    const int32_t err = sortKeyRecordsFill(data, n, r);
    if (!err)
        for (int64_t j = 0; j < n; j++) data[j] = double(r[j].position);
    std::free(r);
    return err;
}

int32_t sortMatrixRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode) {
    const int64_t rows = x->rows, cols = x->cols;
    const SortComparator cmp = mode.character ? sortCompareChar8 : sortCompareNumeric;
    if (cols == 1 && !valIsComplex(x)) {
        if (int32_t err = matOwnBlock(x, x->size)) return err;
        auto* d = static_cast<double*>(x->data);
        if (mode.heap) return heapResult(sortHeap(ws, es, d - 1, rows, 8, cmp));
        if (!mode.character) return sortDoubles(d, rows);
        std::qsort(d, size_t(rows), 8, cmp);
        return 0;
    }
    auto* r = static_cast<SortKeyRecord*>(std::malloc(size_t(rows) * sizeof(SortKeyRecord)));
    if (!r) return ERR_NOMEM;
    const auto* src = static_cast<const double*>(x->data);
    for (int64_t i = 0; i < rows; i++) r[i] = SortKeyRecord{src[i * cols + k], 0, i};
    int32_t err = 0;
    if (mode.heap)
        err = heapResult(sortHeap(ws, es, r - 1, rows, sizeof(SortKeyRecord), cmp));
    else if (mode.character)
        std::qsort(r, size_t(rows), sizeof(SortKeyRecord), cmp);
    else
        err = parallelResult(tbb_sort_struct(r, rows, 0, engStopPoll));
    auto* out = err ? nullptr : static_cast<double*>(std::malloc(size_t(x->size) * 8));
    if (!out) {
        std::free(r);
        return err ? err : ERR_NOMEM;
    }
    const uint64_t plane = uint64_t(rows) * uint64_t(cols);
    const int planes = valIsComplex(x) ? 2 : 1;
    for (int p = 0; p < planes; p++)
        for (int64_t j = 0; j < rows; j++)
            std::memcpy(out + p * plane + j * cols, src + p * plane + r[j].position * cols, size_t(cols) * 8);
    std::free(r);
    replaceBlock(x, out, x->size);
    return 0;
}

int32_t sortStringArrayRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode) {
    const int64_t rows = x->rows, cols = x->cols;
    const StrArrayEntry* e = valStrArrayEntries(x);
    const char* chars = valStrArrayChars(x);
    auto ref = [&](int64_t i, int64_t j) {
        const StrArrayEntry& s = e[i * cols + j];
        return SortTextRef{chars + s.offset, s.length};
    };
    std::vector<TextRowRecord> r;
    try {
        r.resize(size_t(rows));
    } catch (...) {
        return ERR_NOMEM;
    }
    for (int64_t i = 0; i < rows; i++) r[size_t(i)] = TextRowRecord{ref(i, k), i};
    if (mode.heap) {
        if (int32_t err = heapResult(sortHeap(ws, es, r.data() - 1, rows, sizeof(TextRowRecord), sortCompareStrings)))
            return err;
    } else {
        std::qsort(r.data(), size_t(rows), sizeof(TextRowRecord), sortCompareStrings);
    }
    uint64_t textBytes = 0;
    for (int64_t i = 0; i < rows * cols; i++) textBytes += e[i].length;
    const uint64_t tableBytes = STRARRAY_ENTRY_BYTES * uint64_t(rows) * uint64_t(cols);
    const uint64_t words = valWordsFor(tableBytes + textBytes);
    auto* out = static_cast<char*>(std::calloc(size_t(words), 8));
    if (!out) return ERR_NOMEM;
    auto* oe = reinterpret_cast<StrArrayEntry*>(out);
    char* oc = out + tableBytes;
    uint64_t offset = 0;
    for (int64_t j = 0; j < rows; j++)
        for (int64_t c = 0; c < cols; c++) {
            SortTextRef s = ref(r[size_t(j)].row, c);
            oe[j * cols + c] = StrArrayEntry{offset, s.length};
            std::memcpy(oc + offset, s.text, size_t(s.length));
            offset += s.length;
        }
    replaceBlock(x, out, words);
    return 0;
}
