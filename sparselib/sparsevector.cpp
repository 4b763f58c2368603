// Sparse vectors and vector sets: storage growth, compaction, scaling, dot products and transposes.
// Not matrix semantics (structure classes, diagonals); those live in the matrix modules.
#include "sparselib/sparsevector.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Allocates n slots of T, or null for n = 0 or on failure (also when n * sizeof(T) overflows).
template <class T>
T* allocSlots(uint64_t n) {
    if (n == 0 || n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(std::malloc(size_t(n) * sizeof(T)));
}

// The zero test matters because an empty vector has null arrays, and memcpy must not be given null
// pointers even for zero bytes. Slots are copied bytewise, so T has to be trivially copyable, as
// double and uint64_t are.
template <class T>
void copySlots(T* to, const T* from, uint64_t n) {
    if (n) std::memcpy(to, from, size_t(n) * sizeof(T));
}

// Capacity after growing a full vector: doubling keeps a run of appends linear.
uint64_t grownCapacity(uint64_t capacity) {
    // Starting from an empty vector, successive growths give 4, 8, 16 and so on.
    if (capacity < SPARSE_VECTOR_MIN_GROWTH) return SPARSE_VECTOR_MIN_GROWTH;
    // Doubling would wrap around uint64_t here, so the capacity creeps up by one instead.
    if (capacity > UINT64_MAX / 2) return capacity + 1;
    return capacity * 2;
}

// Swaps slots i and j of an index array and up to three companion arrays.
inline void swapSlots(uint64_t* keys, double* a, double* b, uint64_t* c, uint64_t i, uint64_t j) {
    std::swap(keys[i], keys[j]);
    if (a) std::swap(a[i], a[j]);
    if (b) std::swap(b[i], b[j]);
    if (c) std::swap(c[i], c[j]);
}

// Restores the max-heap below root within [0, end), assuming both subtrees of root are already
// heaps. The larger child moves up until root's key exceeds both children or no child is left. A
// child equal to the root is swapped too, so equal keys keep moving down. These tie rules decide
// the final order of duplicates and so the rounding of their floating-point sums.
void siftDown(uint64_t* keys, double* a, double* b, uint64_t* c, uint64_t root, uint64_t end) {
    for (;;) {
        uint64_t child = 2 * root + 1;
        if (child >= end) return;
        if (child + 1 < end && keys[child + 1] >= keys[child]) ++child; // right one on a tie
        if (keys[child] < keys[root]) return;
        swapSlots(keys, a, b, c, root, child);
        root = child;
    }
}

// Lets the compactions skip the sort. Heap sort is not stable, so an array that is already ordered
// also keeps its duplicates in stored order. Arrays of zero or one key count as ordered.
bool isNonDecreasing(const uint64_t* keys, uint64_t n) {
    for (uint64_t i = 1; i < n; ++i)
        if (keys[i] < keys[i - 1]) return false;
    return true;
}

} // namespace

void sparseIndexSort(uint64_t* keys, uint64_t n, double* a, double* b, uint64_t* c) {
    // Besides being a shortcut, this keeps n - 1 below from wrapping when n is 0.
    if (n < 2) return;
    // Builds the heap from the last parent, n / 2 - 1, back to the root, so the subtrees under
    // each node are heaps before it is sifted.
    for (uint64_t i = n / 2; i-- > 0;) siftDown(keys, a, b, c, i, n);
    // The largest remaining key is at slot 0. It moves to the end of the unsorted part, which then
    // shrinks by one and is repaired from the root.
    for (uint64_t end = n - 1; end > 0; --end) {
        swapSlots(keys, a, b, c, 0, end);
        siftDown(keys, a, b, c, 0, end);
    }
}

// ---- real vectors ----

SparseRealVector* sparseVectorNew(uint64_t length, uint64_t capacity) {
    // Zeroed memory leaves both array pointers null and count 0, so a record whose arrays were
    // only partly allocated can go straight to sparseVectorFree.
    auto* v = static_cast<SparseRealVector*>(std::calloc(1, sizeof(SparseRealVector)));
    if (!v) return nullptr;
    v->length = length;
    if (capacity > 0) {
        v->values = allocSlots<double>(capacity);
        v->indices = allocSlots<uint64_t>(capacity);
        if (!v->values || !v->indices) {
            sparseVectorFree(v);
            return nullptr;
        }
        // Set only once both arrays exist, since push takes capacity as proof that a slot can be
        // written in each.
        v->capacity = capacity;
    }
    return v;
}

void sparseVectorFree(SparseRealVector* v) {
    if (!v) return;
    std::free(v->values);
    std::free(v->indices);
    std::free(v);
}

// Resizes the storage to exactly the given capacity, growing or shrinking, and returns 1 on a null
// vector or a failed allocation. Capacity 0 releases the arrays and leaves them null. Stored
// indices are not checked against the new length, so the caller must pass one that still bounds
// them.
SparseStatus sparseVectorReserve(SparseRealVector* v, uint64_t length, uint64_t capacity) {
    if (!v) return 1;
    if (capacity == v->capacity) return 0;
    double* values = nullptr;
    uint64_t* indices = nullptr;
    if (capacity > 0) { // fresh arrays, so a failure leaves the vector whole
        values = allocSlots<double>(capacity);
        indices = allocSlots<uint64_t>(capacity);
        if (!values || !indices) {
            std::free(values);
            std::free(indices);
            return 1;
        }
    }
    // When shrinking below count, the entries past the new capacity are dropped: 10 entries
    // reserved down to 6 keep the first 6 in stored order.
    uint64_t keep = v->count < capacity ? v->count : capacity;
    copySlots(values, v->values, keep);
    copySlots(indices, v->indices, keep);
    std::free(v->values);
    std::free(v->indices);
    v->values = values;
    v->indices = indices;
    v->capacity = capacity;
    v->length = length;
    v->count = keep;
    return 0;
}

// Appends without looking for an existing entry, so duplicate indices and explicit zeros can be
// stored; duplicates stand for a sum until compaction merges them. Returns 2 for an index out of
// range and 1 for a null vector or failed growth, with the stored entries unchanged in each case.
SparseStatus sparseVectorPush(SparseRealVector* v, double value, uint64_t index) {
    if (!v) return 1;
    if (index >= v->length) return 2;
    if (v->count == v->capacity && sparseVectorReserve(v, v->length, grownCapacity(v->capacity)) != 0) return 1;
    v->values[v->count] = value;
    v->indices[v->count] = index;
    ++v->count;
    return 0;
}

// A failed reallocation is ignored, because the vector then simply keeps its larger arrays. An
// empty vector ends up with no arrays at all.
void sparseVectorTrim(SparseRealVector* v) {
    if (v && v->count != v->capacity) sparseVectorReserve(v, v->length, v->count);
}

// Linear search that overwrites the first entry with this index and stops there, so it fits
// vectors whose indices are unique. With duplicates pending, sparseVectorAssignDeferred is the
// variant that handles all of them.
SparseStatus sparseVectorAssign(SparseRealVector* v, double value, uint64_t index) {
    if (!v) return 1;
    for (uint64_t k = 0; k < v->count; ++k)
        if (v->indices[k] == index) {
            v->values[k] = value;
            return 0;
        }
    // An absent entry already reads as zero, so nothing is added. An entry that does exist is set
    // to zero above but keeps its slot.
    if (sparseIsZero(value)) return 0;
    return sparseVectorPush(v, value, index);
}

// Assignment for a vector that may still hold duplicates. The first match takes the value and
// later matches become 0, so the sum made by compaction equals the value. For example, index 5
// stored as 2 and 3 and assigned 7 becomes 7 and 0, which compacts to 7.
SparseStatus sparseVectorAssignDeferred(SparseRealVector* v, double value, uint64_t index) {
    if (!v) return 1;
    bool found = false;
    for (uint64_t k = 0; k < v->count; ++k)
        if (v->indices[k] == index) {
            v->values[k] = found ? 0.0 : value;
            found = true;
        }
    if (found || sparseIsZero(value)) return 0;
    return sparseVectorPush(v, value, index);
}

// Sorts by index if needed, then merges equal indices in place by adding their values. Indices 1,
// 3, 3, 5 with values 2, 4, 1, 0 become 1, 3 with values 2, 5. Capacity is unchanged;
// sparseVectorTrim gives back the spare slots.
void sparseVectorCompact(SparseRealVector* v) {
    if (!v || v->count < 2) return;
    uint64_t n = v->count;
    if (!isNonDecreasing(v->indices, n)) sparseIndexSort(v->indices, n, v->values, nullptr, nullptr);
    // k is the last slot kept. It stays below i, so writing slot k never overwrites an entry that
    // has not been read yet.
    uint64_t k = 0;
    for (uint64_t i = 1; i < n; ++i) {
        if (v->indices[i] == v->indices[k]) {
            v->values[k] += v->values[i];
        } else if (!sparseIsZero(v->values[i])) {
            ++k;
            v->values[k] = v->values[i];
            v->indices[k] = v->indices[i];
        }
    }
    // k is a slot position, hence the + 1 to turn it into a count.
    v->count = k + 1;
}

// Entries are multiplied where they are and none is removed, so scaling by 0 leaves explicit
// zeros. The vector must not be null.
void sparseVectorScale(SparseRealVector* v, double s) {
    for (uint64_t k = 0; k < v->count; ++k) v->values[k] *= s;
}

// Duplicates need no prior compaction, since each adds its own product. x must reach the largest
// stored index.
double sparseVectorDot(const SparseRealVector* v, const double* x) {
    double sum = 0.0;
    for (uint64_t k = 0; k < v->count; ++k) sum += v->values[k] * x[v->indices[k]];
    return sum;
}

// Reads x as every stride-th element, for instance one column of a row-major dense matrix: index 3
// with stride 4 reads x[12]. The caller offsets x to the first element.
double sparseVectorDotStrided(const SparseRealVector* v, const double* x, uint64_t stride) {
    double sum = 0.0;
    for (uint64_t k = 0; k < v->count; ++k) sum += v->values[k] * x[v->indices[k] * stride];
    return sum;
}

// Adds s * v into y, touching only the positions v stores. A duplicated index adds to the same
// element more than once, which gives its sum.
void sparseVectorAxpy(double s, const SparseRealVector* v, double* y) {
    for (uint64_t k = 0; k < v->count; ++k) y[v->indices[k]] += s * v->values[k];
}

void sparseVectorAxpyStrided(double s, const SparseRealVector* v, double* y, uint64_t stride) {
    for (uint64_t k = 0; k < v->count; ++k) y[v->indices[k] * stride] += s * v->values[k];
}

// ---- complex vectors ----

SparseComplexVector* sparseVectorNewComplex(uint64_t length, uint64_t capacity) {
    // As in the real version, zeroed memory makes a partly allocated record fit for
    // sparseVectorFreeComplex.
    auto* v = static_cast<SparseComplexVector*>(std::calloc(1, sizeof(SparseComplexVector)));
    if (!v) return nullptr;
    v->length = length;
    if (capacity > 0) {
        v->re = allocSlots<double>(capacity);
        v->im = allocSlots<double>(capacity);
        v->indices = allocSlots<uint64_t>(capacity);
        if (!v->re || !v->im || !v->indices) {
            sparseVectorFreeComplex(v);
            return nullptr;
        }
        v->capacity = capacity;
    }
    return v;
}

void sparseVectorFreeComplex(SparseComplexVector* v) {
    if (!v) return;
    std::free(v->re);
    std::free(v->im);
    std::free(v->indices);
    std::free(v);
}

// Three-array counterpart of sparseVectorReserve. All the new arrays must exist before an old one
// is freed, so a failure changes nothing in the vector.
SparseStatus sparseVectorReserveComplex(SparseComplexVector* v, uint64_t length, uint64_t capacity) {
    if (!v) return 1;
    if (capacity == v->capacity) return 0;
    double* re = nullptr;
    double* im = nullptr;
    uint64_t* indices = nullptr;
    if (capacity > 0) {
        re = allocSlots<double>(capacity);
        im = allocSlots<double>(capacity);
        indices = allocSlots<uint64_t>(capacity);
        if (!re || !im || !indices) {
            std::free(re);
            std::free(im);
            std::free(indices);
            return 1;
        }
    }
    uint64_t keep = v->count < capacity ? v->count : capacity;
    copySlots(re, v->re, keep);
    copySlots(im, v->im, keep);
    copySlots(indices, v->indices, keep);
    std::free(v->re);
    std::free(v->im);
    std::free(v->indices);
    v->re = re;
    v->im = im;
    v->indices = indices;
    v->capacity = capacity;
    v->length = length;
    v->count = keep;
    return 0;
}

SparseStatus sparseVectorPushComplex(SparseComplexVector* v, double re, double im, uint64_t index) {
    if (!v) return 1;
    if (index >= v->length) return 2;
    if (v->count == v->capacity && sparseVectorReserveComplex(v, v->length, grownCapacity(v->capacity)) != 0)
        return 1;
    v->re[v->count] = re;
    v->im[v->count] = im;
    v->indices[v->count] = index;
    ++v->count;
    return 0;
}

void sparseVectorTrimComplex(SparseComplexVector* v) {
    if (v && v->count != v->capacity) sparseVectorReserveComplex(v, v->length, v->count);
}

SparseStatus sparseVectorAssignComplex(SparseComplexVector* v, double re, double im, uint64_t index) {
    if (!v) return 1;
    for (uint64_t k = 0; k < v->count; ++k)
        if (v->indices[k] == index) {
            v->re[k] = re;
            v->im[k] = im;
            return 0;
        }
    // Both parts must be zero to skip the store; a purely imaginary value is still an entry.
    if (sparseIsZero(re) && sparseIsZero(im)) return 0;
    return sparseVectorPushComplex(v, re, im, index);
}

// Both parts of later duplicates are cleared, so the complex sum at compaction is the assigned
// value.
SparseStatus sparseVectorAssignDeferredComplex(SparseComplexVector* v, double re, double im, uint64_t index) {
    if (!v) return 1;
    bool found = false;
    for (uint64_t k = 0; k < v->count; ++k)
        if (v->indices[k] == index) {
            v->re[k] = found ? 0.0 : re;
            v->im[k] = found ? 0.0 : im;
            found = true;
        }
    if (found || (sparseIsZero(re) && sparseIsZero(im))) return 0;
    return sparseVectorPushComplex(v, re, im, index);
}

// Same in-place merge as the real version, with the parts summed separately. An entry opening a
// new index is skipped only when both its parts are zero.
void sparseVectorCompactComplex(SparseComplexVector* v) {
    if (!v || v->count < 2) return;
    uint64_t n = v->count;
    if (!isNonDecreasing(v->indices, n)) sparseIndexSort(v->indices, n, v->re, v->im, nullptr);
    uint64_t k = 0;
    for (uint64_t i = 1; i < n; ++i) {
        if (v->indices[i] == v->indices[k]) {
            v->re[k] += v->re[i];
            v->im[k] += v->im[i];
        } else if (!(sparseIsZero(v->re[i]) && sparseIsZero(v->im[i]))) {
            ++k;
            v->re[k] = v->re[i];
            v->im[k] = v->im[i];
            v->indices[k] = v->indices[i];
        }
    }
    v->count = k + 1;
}

// Sums v times x, with x given as separate real and imaginary arrays sharing one stride.
// SPARSE_OP_CONJ conjugates the stored values, not x; other codes use them as stored. The result
// replaces *re and *im, and is 0 for an empty vector.
void sparseVectorDotComplex(int32_t op, const SparseComplexVector* v, const double* xRe, const double* xIm,
                            uint64_t stride, double* re, double* im) {
    double accRe = 0.0, accIm = 0.0;
    for (uint64_t k = 0; k < v->count; ++k) {
        uint64_t at = v->indices[k] * stride;
        double vIm = op == SPARSE_OP_CONJ ? -v->im[k] : v->im[k];
        double pRe, pIm;
        complexMul(v->re[k], vIm, xRe[at], xIm[at], &pRe, &pIm);
        complexAddTo(pRe, pIm, &accRe, &accIm);
    }
    *re = accRe;
    *im = accIm;
}

// Adds s * v into y, conjugating the stored value but not the scale. With s = 1+2i and a stored
// 3+4i, SPARSE_OP_CONJ adds (1+2i)(3-4i) = 11+2i.
void sparseVectorAxpyComplex(int32_t op, double sRe, double sIm, const SparseComplexVector* v, double* yRe,
                             double* yIm, uint64_t stride) {
    for (uint64_t k = 0; k < v->count; ++k) {
        uint64_t at = v->indices[k] * stride;
        double vIm = op == SPARSE_OP_CONJ ? -v->im[k] : v->im[k];
        double pRe, pIm;
        complexMul(sRe, sIm, v->re[k], vIm, &pRe, &pIm);
        complexAddTo(pRe, pIm, &yRe[at], &yIm[at]);
    }
}

// ---- vector sets ----

namespace {

// Creates count empty vectors of one kind, whose arrays are allocated only when entries arrive.
// The table holds void pointers and the set does not record its kind, so later calls must use the
// matching real or complex functions. A zero dimension gives null, just as a failed allocation
// does.
template <bool Complex>
SparseVectorSet* newSet(uint64_t count, uint64_t length) {
    if (count == 0 || length == 0) return nullptr;
    auto* set = static_cast<SparseVectorSet*>(std::calloc(1, sizeof(SparseVectorSet)));
    if (!set) return nullptr;
    set->count = count;
    set->length = length;
    if (count > SIZE_MAX / sizeof(void*) || !(set->vectors = static_cast<void**>(std::calloc(size_t(count), sizeof(void*))))) {
        std::free(set);
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i) {
        void* v = Complex ? static_cast<void*>(sparseVectorNewComplex(length, 0))
                          : static_cast<void*>(sparseVectorNew(length, 0));
        // Table slots not yet filled are null from calloc, and the per-vector free functions
        // accept null, so the ordinary set release cleans up a half-built set.
        if (!v) {
            if (Complex) sparseVectorSetFreeComplex(set);
            else sparseVectorSetFree(set);
            return nullptr;
        }
        set->vectors[i] = v;
    }
    return set;
}

// Builds the transpose of a set: counts per target vector first, so each is allocated once, exactly.
template <bool Complex>
SparseVectorSet* transposeSet(const SparseVectorSet* src, bool conjugate) {
    if (!src || !src->vectors || src->count == 0 || src->length == 0) return nullptr;
    // Dimensions swap: one target vector per source index, each bounded by the number of source
    // vectors.
    SparseVectorSet* out = newSet<Complex>(src->length, src->count);
    if (!out) return nullptr;
    uint64_t* counts = static_cast<uint64_t*>(std::calloc(size_t(src->length), sizeof(uint64_t)));
    if (!counts) {
        if (Complex) sparseVectorSetFreeComplex(out);
        else sparseVectorSetFree(out);
        return nullptr;
    }
    for (uint64_t i = 0; i < src->count; ++i) {
        const uint64_t* idx;
        uint64_t n;
        if constexpr (Complex) {
            idx = sparseSetVectorComplex(src, i)->indices;
            n = sparseSetVectorComplex(src, i)->count;
        } else {
            idx = sparseSetVector(src, i)->indices;
            n = sparseSetVector(src, i)->count;
        }
        // Duplicates are counted separately, because they are copied over unmerged. With source
        // vectors {0:5, 2:7} and {2:9} of length 3, the counts are 1, 0, 2.
        for (uint64_t k = 0; k < n; ++k) ++counts[idx[k]];
    }
    bool ok = true;
    for (uint64_t j = 0; j < src->length && ok; ++j) {
        // A target with count 0 already has capacity 0, so reserve returns success without
        // allocating.
        if constexpr (Complex) ok = sparseVectorReserveComplex(sparseSetVectorComplex(out, j), src->count, counts[j]) == 0;
        else ok = sparseVectorReserve(sparseSetVector(out, j), src->count, counts[j]) == 0;
    }
    std::free(counts);
    if (!ok) {
        if (Complex) sparseVectorSetFreeComplex(out);
        else sparseVectorSetFree(out);
        return nullptr;
    }
    // Sources are visited in ascending order, so each target's indices come out non-decreasing and
    // a later compaction needs no sort. In the example above, target 2 becomes {0:7, 1:9}. The
    // push results can be ignored: room was reserved for each entry, and i is below the target
    // length, src->count.
    for (uint64_t i = 0; i < src->count; ++i) {
        if constexpr (Complex) {
            const SparseComplexVector* v = sparseSetVectorComplex(src, i);
            for (uint64_t k = 0; k < v->count; ++k)
                sparseVectorPushComplex(sparseSetVectorComplex(out, v->indices[k]), v->re[k],
                                        conjugate ? -v->im[k] : v->im[k], i);
            out->total += v->count;
        } else {
            const SparseRealVector* v = sparseSetVector(src, i);
            for (uint64_t k = 0; k < v->count; ++k)
                sparseVectorPush(sparseSetVector(out, v->indices[k]), v->values[k], i);
            out->total += v->count;
        }
    }
    return out;
}

} // namespace

SparseVectorSet* sparseVectorSetNew(uint64_t count, uint64_t length) { return newSet<false>(count, length); }
SparseVectorSet* sparseVectorSetNewComplex(uint64_t count, uint64_t length) { return newSet<true>(count, length); }

// Frees the first n vectors, then the table and the set itself. n must not exceed set->count, and
// vectors from n onwards are not freed here.
void sparseVectorSetFreeCount(SparseVectorSet* set, uint64_t n) {
    if (!set) return;
    if (set->vectors)
        for (uint64_t i = 0; i < n; ++i) sparseVectorFree(sparseSetVector(set, i));
    std::free(set->vectors);
    std::free(set);
}

void sparseVectorSetFree(SparseVectorSet* set) {
    if (set) sparseVectorSetFreeCount(set, set->count);
}

void sparseVectorSetFreeComplex(SparseVectorSet* set) {
    if (!set) return;
    if (set->vectors)
        for (uint64_t i = 0; i < set->count; ++i) sparseVectorFreeComplex(sparseSetVectorComplex(set, i));
    std::free(set->vectors);
    std::free(set);
}

// v selects the vector and index the position within it; either out of range returns 2. total
// grows only on success and counts duplicates separately until the set is compacted.
SparseStatus sparseVectorSetPush(SparseVectorSet* set, double value, uint64_t v, uint64_t index) {
    if (!set) return 1;
    if (v >= set->count || index >= set->length) return 2;
    SparseStatus st = sparseVectorPush(sparseSetVector(set, v), value, index);
    if (st == 0) ++set->total;
    return st;
}

SparseStatus sparseVectorSetPushComplex(SparseVectorSet* set, double re, double im, uint64_t v, uint64_t index) {
    if (!set) return 1;
    if (v >= set->count || index >= set->length) return 2;
    SparseStatus st = sparseVectorPushComplex(sparseSetVectorComplex(set, v), re, im, index);
    if (st == 0) ++set->total;
    return st;
}

void sparseVectorSetCompact(SparseVectorSet* set) {
    if (!set) return;
    // Recounted from scratch, since merging duplicates and dropping zeros makes the running total
    // too high.
    uint64_t total = 0;
    for (uint64_t i = 0; i < set->count; ++i) {
        SparseRealVector* v = sparseSetVector(set, i);
        sparseVectorCompact(v);
        total += v->count;
    }
    set->total = total;
}

void sparseVectorSetCompactComplex(SparseVectorSet* set) {
    if (!set) return;
    uint64_t total = 0;
    for (uint64_t i = 0; i < set->count; ++i) {
        SparseComplexVector* v = sparseSetVectorComplex(set, i);
        sparseVectorCompactComplex(v);
        total += v->count;
    }
    set->total = total;
}

// Only spare capacity goes, so entries and total stay as they are. Usually worth doing after
// compaction, which lowers the counts but not the capacities.
void sparseVectorSetTrim(SparseVectorSet* set) {
    if (!set) return;
    for (uint64_t i = 0; i < set->count; ++i) sparseVectorTrim(sparseSetVector(set, i));
}

void sparseVectorSetTrimComplex(SparseVectorSet* set) {
    if (!set) return;
    for (uint64_t i = 0; i < set->count; ++i) sparseVectorTrimComplex(sparseSetVectorComplex(set, i));
}

void sparseVectorSetScale(SparseVectorSet* set, double s) {
    if (!set || s == 1.0) return; // a NaN scale is not 1
    for (uint64_t i = 0; i < set->count; ++i) sparseVectorScale(sparseSetVector(set, i), s);
}

SparseVectorSet* sparseVectorSetTranspose(const SparseVectorSet* set) { return transposeSet<false>(set, false); }
SparseVectorSet* sparseVectorSetTransposeComplex(const SparseVectorSet* set) { return transposeSet<true>(set, false); }
// Negates the imaginary parts while transposing, which saves a second pass over the entries.
SparseVectorSet* sparseVectorSetConjTranspose(const SparseVectorSet* set) { return transposeSet<true>(set, true); }

// ---- complex arithmetic ----

void complexAddTo(double re, double im, double* accRe, double* accIm) {
    *accRe += re;
    *accIm += im;
}

// Computes (a + bi)(c + di). The inputs are passed by value, so re and im may point at the
// variables they came from.
void complexMul(double a, double b, double c, double d, double* re, double* im) {
    *re = a * c - b * d;
    *im = b * c + a * d;
}

void complexMulInPlace(double a, double b, double* re, double* im) {
    // Both parts are read before either is written, because each result needs the two old values.
    double r = *re, i = *im;
    *re = r * a - i * b;
    *im = i * a + r * b;
}

// Computes (c + di) / (a + bi): the divisor comes first. Numerator and denominator are both
// divided through by b, so a² + b² is never formed. For (3+4i) / (1+2i), r = 0.5 and e = 2.5,
// giving 2.2 - 0.4i.
void complexDiv(double a, double b, double c, double d, double* re, double* im) {
    // A real divisor needs its own branch because a / b below would be infinite. A divisor of 0
    // falls through, where 0 / 0 makes both parts NaN.
    if (b == 0.0 && a != 0.0) {
        *re = c / a;
        *im = d / a;
        return;
    }
    double r = a / b;
    double e = a * r + b;
    *re = (r * c + d) / e;
    *im = (r * d - c) / e;
}
