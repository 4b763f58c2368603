// Sets of column elements: the distinct elements of a value (unique), their positions (uniqindx)
// and the union of two columns.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "base/stoppoll.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "hashpool/hashtables.h"
#include "hashpool/sorttables.h"
#include "matrix/sets/setshandlers.h"
#include "matrix/sort/sorthandlers.h"
#include "matrix/sort/sortlayer.h"
#include "values/relclass.h"
#include "state/execstate.h"
#include "values/builtincall.h"
#include "core/argmarker.h"
#include "core/imagtrim.h"

namespace {

constexpr int64_t HASH_UNIQUE_MIN = 1024;      // shorter inputs are sorted whole
constexpr int64_t HASH_DISTINCT_SHARE = 8;     // more distinct values than n / this: all are sorted instead
constexpr uint64_t HASH_FIRST_SLOTS = 1024;    // the table's first size, doubled when half full
constexpr uint64_t HASH_FREE = 0x7ff8000000000dedull; // a NaN's bits: never a key, since no NaN is hashed

// Distinct doubles by their bits in an open-addressing table probed linearly.
struct DistinctBits {
    std::vector<uint64_t> slots;
    std::vector<double> values;

    DistinctBits() : slots(HASH_FIRST_SLOTS, HASH_FREE) {}
    void add(double x) {
        const uint64_t b = std::bit_cast<uint64_t>(x);
        const uint64_t mask = slots.size() - 1;
        for (uint64_t i = hashpoolMix64(b) & mask;; i = (i + 1) & mask) {
            if (slots[i] == b) return;
            if (slots[i] == HASH_FREE) {
                slots[i] = b;
                values.push_back(x);
                if (2 * values.size() > slots.size()) grow();
                return;
            }
        }
    }
    void grow() {
        slots.assign(2 * slots.size(), HASH_FREE);
        const uint64_t mask = slots.size() - 1;
        for (double x : values) {
            const uint64_t b = std::bit_cast<uint64_t>(x);
            uint64_t i = hashpoolMix64(b) & mask;
            while (slots[i] != HASH_FREE) i = (i + 1) & mask;
            slots[i] = b;
        }
    }
};

// The distinct values of d gathered into its front, *kept of them, when hashing gives what the
// sort would: no NaN (the sort's order of NaN patterns decides which one it keeps) and zeros of
// one sign only (either may come first after the sort). False, with d unchanged, for those and
// for more distinct values than sorting them all would cost, and at a stop request (*stopped).
bool hashDistinct(double* d, int64_t n, int64_t* kept, bool* stopped) {
    if (n < HASH_UNIQUE_MIN) return false;
    try {
        DistinctBits t;
        bool negativeZero = false, positiveZero = false;
        const size_t most = size_t(n / HASH_DISTINCT_SHARE);
        StopPollSteps poll;
        for (int64_t i = 0; i < n; i++) {
            if (poll()) return *stopped = true, false;
            const double x = d[i];
            if (x != x) return false;
            if (x == 0) (std::signbit(x) ? negativeZero : positiveZero) = true;
            t.add(x);
            if (t.values.size() > most || (negativeZero && positiveZero)) return false;
        }
        std::copy(t.values.begin(), t.values.end(), d);
        *kept = int64_t(t.values.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A flag of unique and union: a scalar or a matrix's first element; true when nonzero or NaN.
int32_t setFlag(const ValueCell* c, bool* out) {
    double x;
    if (matIsReference(c)) return ERR_MISSING_ARGS;
    if (int32_t e = argFirstElement(c, ERR_ARG_TYPE, &x)) return e;
    *out = x != 0.0;
    return 0;
}

// Adjacent duplicates: equal numbers, or two NaN patterns.
bool sameSetElement(double a, double b) {
    bool na = relIsNanClass(a), nb = relIsNanClass(b);
    return na || nb ? na && nb : a == b;
}

// Sorts n elements (numeric order, or bytewise as 8-byte texts) and keeps the first of each run
// of duplicates, *kept of them; long numeric inputs are made distinct through a hash table first,
// with the same result. 0 or ERR_USER_INTERRUPT.
int32_t sortDistinct(double* d, int64_t n, bool numeric, int64_t* kept) {
    bool stopped = false;
    if (numeric) hashDistinct(d, n, &n, &stopped);
    if (stopped) return ERR_USER_INTERRUPT;
    if (int32_t err = numeric ? sortDoubles(d, n) : sortHeapKeys(d - 1, n, SortKeyKind::Char8Bytes)) return err;
    int64_t k = n > 0 ? 1 : 0;
    StopPollSteps poll;
    for (int64_t i = 1; i < n; i++) {
        if (poll()) return ERR_USER_INTERRUPT;
        if (!sameSetElement(d[i], d[k - 1])) d[k++] = d[i];
    }
    *kept = k;
    return 0;
}

// The error of a real-only built-in on a complex matrix whose imaginary parts count.
int32_t realOnly(ExecState* es, ValueCell* c) {
    if (!valIsComplex(c)) return 0;
    return matDropZeroImag(es, c) ? 0 : ERR_COMPLEX;
}

// The distinct texts of a string array, in byte order, as its new data; 0, ERR_NOMEM or
// ERR_USER_INTERRUPT (x unchanged).
int32_t uniqueStrings(ValueCell* x) {
    const int64_t n = x->rows * x->cols;
    StrHash* t = tbbGenericStrHashCreateN(n);
    if (!t) return ERR_NOMEM;
    const StrArrayEntry* e = valStrArrayEntries(x);
    const char* chars = valStrArrayChars(x);
    StopPollSteps poll;
    for (int64_t i = 0; i < n; i++) {
        const bool stop = poll();
        if (stop || tbbGenericStrHashInsert(t, chars + e[i].offset)) {
            tbbGenericStrHashFree(t);
            return stop ? ERR_USER_INTERRUPT : ERR_NOMEM;
        }
    }
    bool stopped = false;
    StrHashKeyList* k = tbbGenericStrHashKeys(t, baseStopPoll, &stopped);
    tbbGenericStrHashFree(t);
    if (!k) return stopped ? ERR_USER_INTERRUPT : ERR_NOMEM;
    if (valOwnsBlock(x)) std::free(x->data);
    x->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    x->data = k->data;
    x->rows = k->rows;
    x->cols = k->cols;
    x->size = k->words;
    std::free(k);
    return 0;
}

} // namespace

MAT_BUILTIN(intr_unique) {
    const int32_t d = valFindArgMarker(1, 2, int32_t(OPC_UNIQUE), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = stack + (top - d + 1);
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    bool numeric = true;
    if (d == 2) {
        if (int32_t err = setFlag(stack + top, &numeric)) return StackWhackError(ws, stack, freed, top, err);
        valReleaseAny(ws, stack + top);
    }
    // x moves into the marker's cell, which holds the result.
    const int32_t r = top - d;
    ValueCell* out = stack + r;
    *out = *x;
    valSetScalar(x, 0.0);
    const uint32_t t = valType(out);
    if (t == VT_SCALAR || t == VT_STRING || valIsEmpty(out)) return r;
    if (t == VT_STRARRAY) {
        if (int32_t err = uniqueStrings(out)) return StackWhackError(ws, stack, freed, r, err);
        return r;
    }
    if (t != VT_MAT) return StackWhackError(ws, stack, freed, r, ERR_ARG_TYPE);
    if (int32_t err = realOnly(st, out)) return StackWhackError(ws, stack, freed, r, err);
    const int64_t n = out->rows * out->cols;
    if (n == 1) {
        double v = static_cast<const double*>(out->data)[0];
        valReleaseAny(ws, out);
        valSetScalar(out, v);
        return r;
    }
    if (out->cols > 1) dfDetachMetainfo(ws, out);
    if (int32_t err = matOwnBlock(out, uint64_t(n))) return StackWhackError(ws, stack, freed, r, err);
    int64_t kept = 0;
    if (int32_t err = sortDistinct(static_cast<double*>(out->data), n, numeric, &kept))
        return StackWhackError(ws, stack, freed, r, err);
    if (int32_t err = matOwnBlock(out, uint64_t(kept))) return StackWhackError(ws, stack, freed, r, err);
    out->rows = kept;
    out->cols = 1;
    return r;
}

MAT_BUILTIN(intr_uniqindx) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* f = builtinArg(stack, top, 2, 2);
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_SCALAR) return matReturnScalar(ws, stack, top, 2, 1.0);
    double flag = 0;
    if (matIsReference(f)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t e = argFirstElement(f, ERR_ARG_TYPE, &flag)) return StackWhackError(ws, stack, freed, top, e);
    // Truncated to an integer: only |flag| < 1 means texts; NaN compares numerically.
    const SortKeyKind kind = std::abs(flag) < 1.0 ? SortKeyKind::Char8Bytes : SortKeyKind::Numeric;
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (int32_t err = realOnly(st, x)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = valIsEmpty(x) ? 0 : x->rows * x->cols;
    if (n < 2) return matReturnScalar(ws, stack, top, 2, 1.0);
    if (x->cols > 1) dfDetachMetainfo(ws, x);
    matReleaseRest(ws, stack, top, 2);
    std::vector<double> keys;
    std::vector<int64_t> pos;
    try {
        keys.resize(size_t(n));
        pos.resize(size_t(n));
    } catch (...) {
        return StackWhackError(ws, stack, freed, top - 1, ERR_NOMEM);
    }
    std::memcpy(keys.data(), x->data, size_t(n) * 8);
    for (int64_t i = 0; i < n; i++) pos[size_t(i)] = i + 1;
    if (int32_t err = sortHeapKeysWithIndex(keys.data() - 1, pos.data() - 1, n, kind))
        return StackWhackError(ws, stack, freed, top - 1, err);
    if (int32_t err = matOwnBlock(x, uint64_t(n))) return StackWhackError(ws, stack, freed, top - 1, err);
    auto* out = static_cast<double*>(x->data);
    int64_t kept = 0;
    for (int64_t i = 0; i < n; i++)
        if (i == 0 || !sameSetElement(keys[size_t(i)], keys[size_t(i - 1)])) out[kept++] = double(pos[size_t(i)]);
    if (int32_t err = matOwnBlock(x, uint64_t(kept))) return StackWhackError(ws, stack, freed, top - 1, err);
    x->rows = kept;
    x->cols = 1;
    return top - 1;
}

MAT_BUILTIN(intr_union) {
    if (int32_t err = matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = builtinArg(stack, top, 3, 1);
    ValueCell* b = builtinArg(stack, top, 3, 2);
    bool numeric = true;
    if (int32_t err = setFlag(builtinArg(stack, top, 3, 3), &numeric)) return StackWhackError(ws, stack, freed, top, err);
    if (matIsReference(a)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (ValueCell* c : {a, b}) {
        if (valType(c) == VT_SCALAR)
            if (int32_t err = valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, err);
        if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        if (c->cols > 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
        if (int32_t err = realOnly(st, c)) return StackWhackError(ws, stack, freed, top, err);
    }
    dfDetachMetainfo(ws, b);
    // An empty operand adds no elements.
    const int64_t na = valIsEmpty(a) ? 0 : a->rows, nb = valIsEmpty(b) ? 0 : b->rows;
    valReleaseAny(ws, builtinArg(stack, top, 3, 3));
    const int32_t r = matResultIndex(top, 3);
    if (na + nb == 0) {
        valReleaseAny(ws, b);
        return r;
    }
    std::vector<double> bv;
    try {
        bv.assign(static_cast<const double*>(b->data), static_cast<const double*>(b->data) + nb);
    } catch (...) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    valReleaseAny(ws, b);
    valSetScalar(b, 0.0);
    if (valIsEmpty(a)) {
        valReleaseAny(ws, a);
        valSetMatrix(a, nullptr, 0, 1);
        a->size = 0;
    }
    if (int32_t err = matOwnBlock(a, uint64_t(na + nb))) return StackWhackError(ws, stack, freed, r + 1, err);
    auto* d = static_cast<double*>(a->data);
    if (nb) std::memcpy(d + na, bv.data(), size_t(nb) * 8);
    int64_t kept = 0;
    if (int32_t err = sortDistinct(d, na + nb, numeric, &kept)) return StackWhackError(ws, stack, freed, r + 1, err);
    if (int32_t err = matOwnBlock(a, uint64_t(kept))) return StackWhackError(ws, stack, freed, r + 1, err);
    a->rows = kept;
    a->cols = 1;
    a->flags &= ~VF_EMPTY;
    return r;
}
