// The sort layer: comparators of numbers, 8-byte texts and strings, sorts into positions and
// keyed records, and the row drivers of the row sorts.
#include "matrix/sort/sortlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "base/stopsort.h"
#include "core/errors.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "matrix/matframe.h"

namespace {

double loadDouble(const void* p) {
    double x;
    std::memcpy(&x, p, 8);
    return x;
}

unsigned char asciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Gives x a new data block, freeing the old one when x owned it.
void replaceBlock(ValueCell* x, void* block, uint64_t words) {
    if (valOwnsBlock(x)) std::free(x->data);
    x->data = block;
    x->size = words;
    x->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
}

// out's rows j = 0..rows-1 are src's rows at(j), of cols elements; the rows some steps ahead are
// fetched early, their places being known.
template <typename At>
void gatherRows(double* out, const double* src, int64_t rows, int64_t cols, At at) {
    constexpr int64_t AHEAD = 16;
    for (int64_t j = 0; j < rows; j++) {
        if (j + AHEAD < rows) __builtin_prefetch(src + at(j + AHEAD) * cols);
        const double* from = src + at(j) * cols;
        double* to = out + j * cols;
        if (cols == 2) {
            to[0] = from[0];
            to[1] = from[1];
        } else {
            std::memcpy(to, from, size_t(cols) * 8);
        }
    }
}

// A string-array row record: the key element and its row.
struct TextRowRecord {
    SortTextRef ref;
    int64_t row;
};
static_assert(sizeof(TextRowRecord) == 24);

// 0, or ERR_USER_INTERRUPT when a stop request ended the heapsort.
int32_t heapStopped(int32_t r) { return r == HEAPSORT_STOPPED ? ERR_USER_INTERRUPT : 0; }

// 0, or ERR_USER_INTERRUPT when a stop request ended the parallel sort.
int32_t parallelStopped(int32_t r) { return r == SORT_STOPPED ? ERR_USER_INTERRUPT : 0; }

// 0, ERR_USER_INTERRUPT or ERR_NOMEM from a sort of stopsort.h.
int32_t sequentialStopped(int32_t r) {
    return r == STOPSORT_STOPPED ? ERR_USER_INTERRUPT : r == STOPSORT_NO_MEMORY ? ERR_NOMEM : 0;
}

// Sorts the elements 1..n of a 1-based array whose elements carry a key (key(e)) in the order of
// kind. 0 or ERR_USER_INTERRUPT.
template <typename T, typename Key>
int32_t heapSortByKind(T* base, int64_t n, SortKeyKind kind, Key key) {
    auto by = [key]<SortKeyKind K>() {
        return [key](const T& a, const T& b) { return sortKeyCompareAs<K>(key(a), key(b)); };
    };
    switch (kind) {
    case SortKeyKind::Numeric: return heapStopped(heapSortTyped(base, n, by.template operator()<SortKeyKind::Numeric>()));
    case SortKeyKind::Char8: return heapStopped(heapSortTyped(base, n, by.template operator()<SortKeyKind::Char8>()));
    case SortKeyKind::Char8Bytes:
        return heapStopped(heapSortTyped(base, n, by.template operator()<SortKeyKind::Char8Bytes>()));
    }
    return 0;
}

double recordKey(const SortKeyRecord& r) { return r.key; }

// Whether n numbers sort into one order only, whatever the sort: no NaN (the NaN classes hold
// distinct patterns, and a NaN that counts as a number ties with every number) and not both zeros.
// Then the parallel sort gives the heapsort's result.
bool orderIsUnique(const double* d, int64_t n, int64_t step) {
    bool positive = false, negative = false;
    for (int64_t i = 0; i < n; i++) {
        const double v = d[i * step];
        if (v != v) return false;
        if (v == 0) (std::signbit(v) ? negative : positive) = true;
    }
    return !(positive && negative);
}

// Whether the sorted values of n numbers are the same whatever the sort: every element that
// compares equal with another has its bits (NaNs of one pattern per NaN class, no NaN that counts
// as a number, not both zeros). Then the parallel sort of the values gives the heapsort's result;
// the order of equal elements, which no value shows, may differ.
bool valuesSortAlike(const double* d, int64_t n) {
    bool positive = false, negative = false;
    uint64_t pattern[2] = {0, 0};
    bool seen[2] = {false, false};
    for (int64_t i = 0; i < n; i++) {
        const double v = d[i];
        if (v == 0) (std::signbit(v) ? negative : positive) = true;
        if (v == v) continue;
        const int32_t c = sortKeyClass(v);
        if (c > 1) return false;
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        if (seen[c] && pattern[c] != bits) return false;
        seen[c] = true;
        pattern[c] = bits;
    }
    return !(positive && negative);
}

// Whether records sorted by kind hold no two neighbours that compare equal: then, the order being
// a strict weak one, the keys are distinct and their order is the only one.
template <SortKeyKind K>
bool neighboursDiffer(const SortKeyRecord* r, int64_t n) {
    for (int64_t i = 1; i < n; i++)
        if (sortKeyCompareAs<K>(r[i - 1].key, r[i].key) == 0) return false;
    return true;
}

// Keys sampled before the parallel sort: ties among them prove ties among all the keys, so the
// parallel sort would be wasted; few enough to cost nothing beside the sort.
constexpr int64_t TIE_SAMPLE = 4096;

// Whether evenly spaced keys of the n hold two that compare equal by kind, or (numbers) a NaN,
// which rules the parallel sort out as well.
template <SortKeyKind K>
bool sampleTies(const double* values, int64_t n, int64_t step) {
    if (n <= TIE_SAMPLE) return false;
    std::vector<double> sample(static_cast<size_t>(TIE_SAMPLE));
    const int64_t stride = n / TIE_SAMPLE;
    for (int64_t i = 0; i < TIE_SAMPLE; i++) {
        sample[size_t(i)] = values[i * stride * step];
        if (K == SortKeyKind::Numeric && sample[size_t(i)] != sample[size_t(i)]) return true;
    }
    std::sort(sample.begin(), sample.end(), [](double a, double b) { return sortKeyCompareAs<K>(a, b) < 0; });
    for (size_t i = 1; i < sample.size(); i++)
        if (sortKeyCompareAs<K>(sample[i - 1], sample[i]) == 0) return true;
    return false;
}

bool sampleTiesByKind(const double* values, int64_t n, int64_t step, SortKeyKind kind) {
    switch (kind) {
    case SortKeyKind::Numeric: return sampleTies<SortKeyKind::Numeric>(values, n, step);
    case SortKeyKind::Char8: return sampleTies<SortKeyKind::Char8>(values, n, step);
    case SortKeyKind::Char8Bytes: return sampleTies<SortKeyKind::Char8Bytes>(values, n, step);
    }
    return true;
}

// The parallel sort of records by kind, then whether its order is the only one. 0 or
// ERR_USER_INTERRUPT; *unique set when the result stands.
int32_t parallelByKind(SortKeyRecord* r, int64_t n, SortKeyKind kind, bool* unique) {
    int32_t err = 0;
    switch (kind) {
    case SortKeyKind::Numeric:
        err = parallelStopped(tbb_sort_struct(r, n, 0, engStopPoll));
        *unique = !err && neighboursDiffer<SortKeyKind::Numeric>(r, n);
        break;
    case SortKeyKind::Char8:
        err = parallelStopped(tbb_sort_struct_by(r, n, sortKeyCompareAs<SortKeyKind::Char8>, engStopPoll));
        *unique = !err && neighboursDiffer<SortKeyKind::Char8>(r, n);
        break;
    case SortKeyKind::Char8Bytes:
        err = parallelStopped(tbb_sort_struct_by(r, n, sortKeyCompareAs<SortKeyKind::Char8Bytes>, engStopPoll));
        *unique = !err && neighboursDiffer<SortKeyKind::Char8Bytes>(r, n);
        break;
    }
    return err;
}


} // namespace

int32_t sortHeapKeys(double* d, int64_t n, SortKeyKind kind) {
    return heapSortByKind(d, n, kind, [](double x) { return x; });
}

int32_t sortHeapKeysInPlace(double* d, int64_t n, SortKeyKind kind) {
    if (sortKeysMayHaveOneOrder(d, n, 1, kind)) {
        auto* r = static_cast<SortKeyRecord*>(std::malloc(size_t(n) * sizeof(SortKeyRecord)));
        if (!r) return ERR_NOMEM;
        bool done = false;
        const int32_t err = sortKeyRecordsIfOneOrder(d, n, 1, kind, r, &done);
        if (!err && done)
            for (int64_t i = 0; i < n; i++) d[i] = r[i].key;
        std::free(r);
        if (err || done) return err;
    }
    return sortHeapKeys(d - 1, n, kind);
}

int32_t sortHeapKeysWithIndex(double* keys, int64_t* positions, int64_t n, SortKeyKind kind) {
    auto by = []<SortKeyKind K>() { return [](double a, double b) { return sortKeyCompareAs<K>(a, b); }; };
    switch (kind) {
    case SortKeyKind::Numeric:
        return heapStopped(heapSortTypedWithIndex(keys, positions, n, by.template operator()<SortKeyKind::Numeric>()));
    case SortKeyKind::Char8:
        return heapStopped(heapSortTypedWithIndex(keys, positions, n, by.template operator()<SortKeyKind::Char8>()));
    case SortKeyKind::Char8Bytes:
        return heapStopped(heapSortTypedWithIndex(keys, positions, n, by.template operator()<SortKeyKind::Char8Bytes>()));
    }
    return 0;
}

int sortCompareNumeric(const void* a, const void* b) {
    return sortKeyCompareAs<SortKeyKind::Numeric>(loadDouble(a), loadDouble(b));
}

int sortCompareChar8(const void* a, const void* b) {
    return sortKeyCompareAs<SortKeyKind::Char8>(loadDouble(a), loadDouble(b));
}

int sortCompareChar8Bytes(const void* a, const void* b) {
    return sortKeyCompareAs<SortKeyKind::Char8Bytes>(loadDouble(a), loadDouble(b));
}

int sortCompareChar8NoCase(const void* a, const void* b) {
    int m = sortkeys::missingFirst(loadDouble(a), loadDouble(b));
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
    return parallelStopped(tbb_sort(data, n, 0, engStopPoll)); // the sort finds its NaNs itself
}

int32_t sortKeyRecordsFill(const double* values, int64_t n, SortKeyRecord* records) {
    for (int64_t i = 0; i < n; i++) records[i] = SortKeyRecord{values[i], 0, i + 1};
    return parallelStopped(tbb_sort_struct(records, n, 0, engStopPoll));
}

int32_t sortKeyRecordsFillRobust(const double* values, int64_t n, SortKeyRecord* records) {
    for (int64_t i = 0; i < n; i++) records[i] = SortKeyRecord{values[i], 0, i + 1};
    return parallelStopped(tbb_sort_struct_robust(records, n, 0, engStopPoll));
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

bool sortKeysMayHaveOneOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind) {
    // Numbers with a NaN are left to the heapsort: a NaN whose class counts as a number compares
    // equal with every number, which is no strict weak order.
    // The sample first: it spares the pass over the keys where it finds a tie.
    return n > 1 && !sampleTiesByKind(values, n, step, kind) &&
           (kind != SortKeyKind::Numeric || orderIsUnique(values, n, step));
}

int32_t sortKeyRecordsIfOneOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind,
                                 SortKeyRecord* records, bool* done) {
    for (int64_t i = 0; i < n; i++) records[i] = SortKeyRecord{values[i * step], 0, i};
    return parallelByKind(records, n, kind, done);
}

namespace {

// Whether a key's rank can stand for it: a NaN that counts as a number ties with every number,
// which no rank can say.
bool rankable(double v, SortKeyKind kind) { return kind != SortKeyKind::Numeric || v == v || sortKeyClass(v) != 2; }

bool ranksKeepOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind) {
    for (int64_t i = 0; i < n; i++)
        if (!rankable(values[i * step], kind)) return false;
    return true;
}

// The distinct keys by kind, ascending (of keys that compare equal, one).
template <SortKeyKind K>
int32_t distinctKeys(const double* values, int64_t n, int64_t step, std::vector<double>& distinct) {
    try {
        distinct.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    for (int64_t i = 0; i < n; i++) distinct[size_t(i)] = values[i * step];
    if constexpr (K == SortKeyKind::Numeric) {
        if (int32_t err = sortDoubles(distinct.data(), n)) return err;
    } else {
        std::sort(distinct.begin(), distinct.end(), [](double a, double b) { return sortKeyCompareAs<K>(a, b) < 0; });
    }
    distinct.erase(std::unique(distinct.begin(), distinct.end(),
                               [](double a, double b) { return sortKeyCompareAs<K>(a, b) == 0; }),
                   distinct.end());
    distinct.shrink_to_fit();
    return 0;
}

constexpr int64_t HASHED_PATTERNS_MAX = int64_t(1) << 16; // bit patterns the hash table numbers

// How the hash of the keys' bit patterns ended.
enum class HashedRanks {
    Done,       // the ranks are set
    TooMany,    // more patterns than the table numbers (ranks unset)
    Unrankable, // a pattern no rank can stand for (ranks unset)
};

// The ranks of the keys by kind into ranks[1..n], found through their bit patterns: a hash table
// numbers each pattern as it first comes, the patterns are sorted by kind, and patterns that
// compare equal take one rank, as the distinct keys' lower bound gives. *count: the ranks.
template <SortKeyKind K>
int32_t hashRanks(const double* values, int64_t n, int64_t step, uint32_t* ranks, uint32_t* count,
                  HashedRanks* result) {
    *result = HashedRanks::TooMany;
    int shift = 64;
    while (shift > 46 && (int64_t(1) << (64 - shift)) < 2 * n) --shift; // at most 2^18 slots
    const size_t slots = size_t(1) << (64 - shift), mask = slots - 1;
    std::vector<uint64_t> slotBits;
    std::vector<int32_t> slotId;
    std::vector<double> patterns;
    try {
        slotBits.resize(slots);
        slotId.assign(slots, -1);
        patterns.reserve(size_t(std::min(n, HASHED_PATTERNS_MAX)));
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    for (int64_t i = 0; i < n; i++) {
        if (i % STOP_POLL_STEPS == 0 && engStopPoll()) return ERR_USER_INTERRUPT;
        const double v = values[i * step];
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        size_t h = size_t((bits * 0x9E3779B97F4A7C15ull) >> shift);
        while (slotId[h] >= 0 && slotBits[h] != bits) h = (h + 1) & mask;
        if (slotId[h] < 0) {
            if (int64_t(patterns.size()) == HASHED_PATTERNS_MAX) return 0;
            slotBits[h] = bits;
            slotId[h] = int32_t(patterns.size());
            patterns.push_back(v);
        }
        ranks[i + 1] = uint32_t(slotId[h]);
    }
    for (double v : patterns)
        if (!rankable(v, K)) {
            *result = HashedRanks::Unrankable;
            return 0;
        }
    std::vector<uint32_t> order(patterns.size()), rankOf(patterns.size());
    for (size_t j = 0; j < order.size(); j++) order[j] = uint32_t(j);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return sortKeyCompareAs<K>(patterns[a], patterns[b]) < 0; });
    uint32_t rank = 0;
    for (size_t j = 0; j < order.size(); j++) {
        if (j && sortKeyCompareAs<K>(patterns[order[j - 1]], patterns[order[j]]) != 0) ++rank;
        rankOf[order[j]] = rank;
    }
    for (int64_t i = 1; i <= n; i++) ranks[i] = rankOf[ranks[i]];
    *count = rank + 1;
    *result = HashedRanks::Done;
    return 0;
}

// The ranks of the keys by the distinct keys' lower bounds.
template <SortKeyKind K>
int32_t boundRanks(const double* values, int64_t n, int64_t step, const std::vector<double>& distinct,
                   uint32_t* ranks) {
    auto less = [](double a, double b) { return sortKeyCompareAs<K>(a, b) < 0; };
    for (int64_t i = 0; i < n; i++) {
        if (i % STOP_POLL_STEPS == 0 && engStopPoll()) return ERR_USER_INTERRUPT;
        const auto at = std::lower_bound(distinct.begin(), distinct.end(), values[i * step], less);
        ranks[i + 1] = uint32_t(at - distinct.begin());
    }
    return 0;
}

// The ranks of the keys by kind into ranks[1..n]: from their bit patterns where the hash table
// numbers them, else from the distinct keys. *ranked false (ranks unset) where a key has no rank.
template <SortKeyKind K>
int32_t keyRanks(const double* values, int64_t n, int64_t step, uint32_t* ranks, uint32_t* count, bool* ranked) {
    *ranked = false;
    HashedRanks hashed = HashedRanks::TooMany;
    if (int32_t err = hashRanks<K>(values, n, step, ranks, count, &hashed)) return err;
    if (hashed == HashedRanks::Unrankable) return 0;
    if (hashed == HashedRanks::TooMany) {
        if (!ranksKeepOrder(values, n, step, K)) return 0;
        std::vector<double> distinct;
        if (int32_t err = distinctKeys<K>(values, n, step, distinct)) return err;
        if (int32_t err = boundRanks<K>(values, n, step, distinct, ranks)) return err;
        *count = uint32_t(distinct.size());
    }
    *ranked = true;
    return 0;
}

int32_t keyRanksByKind(const double* values, int64_t n, int64_t step, SortKeyKind kind, uint32_t* ranks,
                       uint32_t* count, bool* ranked) {
    switch (kind) {
    case SortKeyKind::Numeric: return keyRanks<SortKeyKind::Numeric>(values, n, step, ranks, count, ranked);
    case SortKeyKind::Char8: return keyRanks<SortKeyKind::Char8>(values, n, step, ranks, count, ranked);
    case SortKeyKind::Char8Bytes: return keyRanks<SortKeyKind::Char8Bytes>(values, n, step, ranks, count, ranked);
    }
    return 0;
}

// A block of n + 1 words of W whose first is on a line's boundary, so that the sift's fetch ahead
// takes lines of its own; null without memory.
template <typename W>
W* wordBlock(SortHeapOrder& order, int64_t n) {
    order.block.reset(valBlockAlloc(size_t(n + 1) * sizeof(W) + 64));
    if (!order.block) return nullptr;
    return reinterpret_cast<W*>((reinterpret_cast<uintptr_t>(order.block.get()) + 63) & ~uintptr_t(63));
}

// Narrow words from the ranks in ranks[1..n] (count of them), in place, where the rank and the
// key's place among its rank's keys fit 32 bits; then rankStart and members say the positions.
// false (ranks kept) where they do not fit or memory runs out.
bool narrowWords(uint32_t* ranks, int64_t n, uint32_t count, SortHeapOrder& order) {
    std::unique_ptr<uint32_t[]> start(new (std::nothrow) uint32_t[size_t(count) + 1]);
    if (!start) return false;
    std::fill(start.get(), start.get() + count + 1, 0u);
    for (int64_t i = 1; i <= n; i++) ++start[ranks[i] + 1];
    const uint32_t largest = *std::max_element(start.get() + 1, start.get() + count + 1);
    const int rankBits = std::bit_width(count - 1), placeBits = std::bit_width(largest - 1);
    if (rankBits + placeBits > 32 || placeBits >= 32) return false;
    std::unique_ptr<uint32_t[]> members(new (std::nothrow) uint32_t[size_t(n)]);
    if (!members) return false;
    for (uint32_t r = 0; r < count; r++) start[r + 1] += start[r];
    std::vector<uint32_t> filled;
    try {
        filled.assign(start.get(), start.get() + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t i = 1; i <= n; i++) {
        const uint32_t r = ranks[i], at = filled[r]++;
        members[at] = uint32_t(i - 1);
        ranks[i] = r << placeBits | (at - start[r]);
    }
    order.narrow = ranks;
    order.placeBits = placeBits;
    order.rankStart = std::move(start);
    order.members = std::move(members);
    return true;
}

// The heapsort of the keys' ranks into order's words: it makes the heapsort's comparisons of the
// records by kind, so it leaves ties in the same order, touching a fraction of the memory and
// without a key class test in each comparison. *ranked false (order unset) where a key has no rank.
int32_t heapOrderByRanks(const double* values, int64_t n, int64_t step, SortKeyKind kind, SortHeapOrder& order,
                         bool* ranked) {
    uint32_t* ranks = wordBlock<uint32_t>(order, n);
    if (!ranks) return ERR_NOMEM;
    uint32_t count = 0;
    if (int32_t err = keyRanksByKind(values, n, step, kind, ranks, &count, ranked)) return err;
    if (!*ranked) return 0;
    if (n <= int64_t(UINT32_MAX) && narrowWords(ranks, n, count, order)) // a rank's count fits 32 bits
        return heapStopped(heapSortPackedBottomUp(ranks, n, order.placeBits));
    std::unique_ptr<void, void (*)(void*)> rankBlock(order.block.release(), std::free);
    uint64_t* wide = wordBlock<uint64_t>(order, n);
    if (!wide) return ERR_NOMEM;
    for (int64_t i = 1; i <= n; i++) wide[i] = uint64_t(ranks[i]) << 32 | uint64_t(i - 1);
    rankBlock.reset();
    order.wide = wide;
    return heapStopped(heapSortPackedBottomUp(wide, n, 32));
}

constexpr int64_t RANK_POSITIONS_MAX = int64_t(1) << 32; // positions held in the low half of a word

} // namespace

int32_t sortHeapOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind, SortHeapOrder& order) {
    auto records = [&order](int64_t count) {
        const size_t bytes = size_t(std::max<int64_t>(count, 1)) * sizeof(SortKeyRecord);
        order.records.reset(static_cast<SortKeyRecord*>(std::malloc(bytes)));
        return order.records.get();
    };
    if (sortKeysMayHaveOneOrder(values, n, step, kind)) {
        SortKeyRecord* r = records(n);
        if (!r) return ERR_NOMEM;
        bool done = false;
        if (int32_t err = sortKeyRecordsIfOneOrder(values, n, step, kind, r, &done)) return err;
        if (done) return 0;
        order.records.reset();
    }
    if (n > 1 && n <= RANK_POSITIONS_MAX) {
        bool ranked = false;
        const int32_t err = heapOrderByRanks(values, n, step, kind, order, &ranked);
        if (err && err != ERR_NOMEM) return err;
        if (!err && ranked) return 0;
        order = SortHeapOrder{};
    }
    SortKeyRecord* r = records(n);
    if (!r) return ERR_NOMEM;
    for (int64_t i = 0; i < n; i++) r[i] = SortKeyRecord{values[i * step], 0, i};
    return heapSortByKind(r - 1, n, kind, recordKey);
}

int32_t sortRecordsInOrder(void* records, int64_t n, size_t width, SortComparator cmp) {
    return n <= 1 ? 0 : sequentialStopped(sortRecordsStoppable(records, size_t(n), width, cmp));
}

int32_t sortMatrixRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode) {
    const int64_t rows = x->rows, cols = x->cols;
    (void)ws;
    (void)es;
    const SortComparator cmp = mode.character ? sortCompareChar8 : sortCompareNumeric;
    const SortKeyKind kind = mode.character ? SortKeyKind::Char8 : SortKeyKind::Numeric;
    if (cols == 1 && !valIsComplex(x)) {
        if (int32_t err = matOwnBlock(x, x->size)) return err;
        auto* d = static_cast<double*>(x->data);
        if (mode.heap && mode.character) return sortHeapKeysInPlace(d, rows, kind);
        if (mode.heap && !valuesSortAlike(d, rows)) return sortHeapKeys(d - 1, rows, kind);
        if (!mode.character) return sortDoubles(d, rows);
        return sortRecordsInOrder(d, rows, 8, cmp);
    }
    const auto* src = static_cast<const double*>(x->data);
    SortHeapOrder order;
    int32_t err = 0;
    if (mode.heap) {
        err = sortHeapOrder(src + k, rows, cols, kind, order);
    } else {
        order.records.reset(static_cast<SortKeyRecord*>(std::malloc(size_t(rows) * sizeof(SortKeyRecord))));
        SortKeyRecord* r = order.records.get();
        if (!r) return ERR_NOMEM;
        for (int64_t i = 0; i < rows; i++) r[i] = SortKeyRecord{src[i * cols + k], 0, i};
        err = mode.character ? sortRecordsInOrder(r, rows, sizeof(SortKeyRecord), cmp)
                             : parallelStopped(tbb_sort_struct(r, rows, 0, engStopPoll));
    }
    if (err) return err;
    auto* out = static_cast<double*>(valBlockAlloc(size_t(x->size) * 8));
    if (!out) return ERR_NOMEM;
    const uint64_t plane = uint64_t(rows) * uint64_t(cols);
    const int planes = valIsComplex(x) ? 2 : 1;
    for (int p = 0; p < planes; p++) {
        double* to = out + p * plane;
        const double* from = src + p * plane;
        if (order.narrow)
            gatherRows(to, from, rows, cols, [&order](int64_t j) { return order.narrowPosition(j); });
        else
            gatherRows(to, from, rows, cols, [&order](int64_t j) { return order.position(j); });
    }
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
    (void)ws;
    (void)es;
    if (mode.heap) {
        if (int32_t err = heapStopped(heapSortTyped(r.data() - 1, rows, [](const TextRowRecord& a, const TextRowRecord& b) {
                return sortCompareStrings(&a.ref, &b.ref);
            })))
            return err;
    } else if (int32_t err = sortRecordsInOrder(r.data(), rows, sizeof(TextRowRecord), sortCompareStrings)) {
        return err;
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
