// Left-looking sparse Cholesky and LDL' over compressed columns, with the process-wide row-list pool.
// Not a supernodal or multifrontal code: one column at a time, no ordering.
#include "sparselib/sparsechol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sparselib/sparsecopy.h"
#include "sparselib/sparsevector.h"

// Factors a symmetric matrix, given by its lower triangle, into L L' or L D L', one column at a
// time from left to right. The row-stored input becomes compressed columns, factorCsc runs a
// column routine for i = 0, 1 and so on, and the finished factor goes back into row-stored
// records. Each routine gathers column i in a dense accumulator and subtracts the earlier columns
// that have an entry in row i, found through linked lists in one global pool. Two factorisations
// must therefore not overlap; the mutex is not taken here, so the caller has to hold it.
std::mutex sparseCholMutex;

namespace {

// Zero elements still request one, because malloc(0) may return null and callers read null as out
// of memory. The contents are uninitialised.
template <typename T>
T* allocN(uint64_t n) {
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(malloc(size_t(n ? n : 1) * sizeof(T)));
}

// Per row, the factor entries already computed in that row: singly linked lists from one pool.
struct CholRowLists {
    // head has one slot per row, -1 for an empty list; next, column and value are parallel arrays
    // of capacity slots. next also chains the unused entries from freeHead, so an entry is either
    // in one row's list or free.
    int32_t* head = nullptr;
    int32_t* next = nullptr;
    int32_t* column = nullptr;
    double* value = nullptr;
    int32_t freeHead = -1;
    int32_t capacity = 0;
    // Entries the next growth adds. It grows by CHOL_POOL_GROWTH itself, so the capacities run
    // 1000, 2000, 3250, 4812.
    int32_t step = 0;
};
CholRowLists cholPool;
int32_t cholPoolLastCapacity = 0;

// The capacity is saved before the reset wipes it. A half-built pool can be released too, since
// free accepts null.
void cholRowListsFree() {
    free(cholPool.head);
    free(cholPool.next);
    free(cholPool.column);
    free(cholPool.value);
    cholPoolLastCapacity = cholPool.capacity;
    cholPool = CholRowLists{};
}

// linkFree(1000, 2000) chains 1000 to 1001 and so on up to 1999, which ends in -1. It overwrites
// freeHead, so it may run only while no free entry is left.
void linkFree(int32_t from, int32_t to) { // entries from .. to-1 in order, the last ending the list
    for (int32_t e = from; e < to; ++e) cholPool.next[e] = e + 1 < to ? e + 1 : -1;
    cholPool.freeHead = from < to ? from : -1;
}

// Overwrites the pool's pointers without freeing them, so the previous run must have ended in
// cholRowListsFree. On failure it releases what it obtained, and CholRun then leaves poolReady
// false and does not free again.
int32_t cholRowListsInit(int32_t n) {
    cholPool.capacity = cholPool.step = CHOL_POOL_START;
    cholPool.head = allocN<int32_t>(uint64_t(n));
    cholPool.next = allocN<int32_t>(CHOL_POOL_START);
    cholPool.column = allocN<int32_t>(CHOL_POOL_START);
    cholPool.value = allocN<double>(CHOL_POOL_START);
    if (!cholPool.head || !cholPool.next || !cholPool.column || !cholPool.value) {
        cholRowListsFree();
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) cholPool.head[i] = -1;
    linkFree(0, CHOL_POOL_START);
    return 0;
}

// A failed realloc leaves the old block valid, so *a changes only on success and its owner can
// still free it.
template <typename T>
bool growArray(T** a, int64_t n) {
    void* p = realloc(*a, size_t(n) * sizeof(T));
    if (!p) return false;
    *a = static_cast<T*>(p);
    return true;
}

// If a later array fails to grow, the earlier ones are merely longer than capacity says, and the
// pool can still be freed normally. Entries are numbered in int32_t, hence the limit.
int32_t cholRowListsGrow() {
    const int64_t cap = int64_t(cholPool.capacity) + cholPool.step;
    if (cap > INT32_MAX) return -1;
    if (!growArray(&cholPool.next, cap) || !growArray(&cholPool.column, cap) || !growArray(&cholPool.value, cap))
        return -1;
    linkFree(cholPool.capacity, int32_t(cap));
    cholPool.capacity = int32_t(cap);
    cholPool.step = int32_t(std::floor(cholPool.step * CHOL_POOL_GROWTH));
    return 0;
}

// Pushes at the front, so a row's list runs from the latest column to the earliest. Entries return
// to the free list only when the whole pool is released.
int32_t cholRowListAdd(int32_t row, int32_t column, double value) {
    if (cholPool.freeHead < 0 && cholRowListsGrow()) return -1;
    const int32_t e = cholPool.freeHead;
    cholPool.freeHead = cholPool.next[e];
    cholPool.next[e] = cholPool.head[row];
    cholPool.head[row] = e;
    cholPool.column[e] = column;
    cholPool.value[e] = value;
    return 0;
}

// The dense accumulator of the column being computed.
struct CholWorkColumn {
    // rowList names the rows present in the current column, in order of first appearance.
    // marker[r] is the last column that touched row r, and values[r] means something only while
    // marker[r] equals the current column, so nothing is cleared between columns.
    int32_t* rowList = nullptr;
    int32_t count = 0;
    int32_t* marker = nullptr;
    double* values = nullptr;
    explicit CholWorkColumn(int32_t n) {
        rowList = allocN<int32_t>(uint64_t(n));
        marker = allocN<int32_t>(uint64_t(n));
        values = static_cast<double*>(calloc(size_t(n ? n : 1), sizeof(double)));
        if (marker)
            for (int32_t i = 0; i < n; ++i) marker[i] = -1;
    }
    ~CholWorkColumn() {
        free(rowList);
        free(marker);
        free(values);
    }
    bool ok() const { return rowList && marker && values; }
    // A's own entries take the first places of rowList, which lets cholColumn tell them from fill
    // by position. Each row may occur only once in the column, since this appends without looking.
    void load(const SparseCscMatrix* a, int32_t i) {
        count = 0;
        for (int32_t p = a->start[i]; p < a->start[i + 1]; ++p) {
            const int32_t r = a->rowIndex[p];
            rowList[count++] = r;
            values[r] = a->values[p];
            marker[r] = i;
        }
    }
    // values += factor * (column k of f, rows i and below).
    void update(const SparseCscMatrix* f, int32_t k, int32_t i, double factor) {
        for (int32_t p = f->start[k]; p < f->start[k + 1]; ++p) {
            const int32_t r = f->rowIndex[p];
            // Rows above i are finished. This also passes over the diagonal entry that leads
            // column k, as k < i.
            if (r < i) continue;
            // Columns run upwards, so a smaller marker means row r is not yet in column i: it is
            // fill and starts from zero, because the old value belongs to an earlier column.
            if (marker[r] < i) {
                marker[r] = i;
                values[r] = 0.0;
                rowList[count++] = r;
            }
            values[r] += f->values[p] * factor;
        }
    }
    bool holds(int32_t r, int32_t i) const { return marker[r] == i; }
};

// Room for `more` entries past the stored count; false when the growth fails.
bool cholMakeRoom(SparseCscMatrix* f, int32_t stored, int32_t more) {
    // The growth is added to the old capacity: 1000 slots become 1000 + max(1250, more, 8192),
    // which is 9192 for a small request. The column routines then write without bounds checks.
    if (int64_t(stored) + more <= f->capacity) return true;
    const int64_t grown = int64_t(f->capacity) +
                          std::max<int64_t>({int64_t(std::floor(CHOL_POOL_GROWTH * f->capacity)), more,
                                             CHOL_FACTOR_MIN_GROWTH});
    if (grown > INT32_MAX) return false;
    if (!growArray(&f->rowIndex, grown) || !growArray(&f->values, grown)) return false;
    f->capacity = int32_t(grown);
    return true;
}

// Owns the work of one factorisation; frees the pool and the arrays on every path.
struct CholRun {
    SparseCscMatrix* f = nullptr;
    CholWorkColumn w;
    double* comp = nullptr;
    bool poolReady = false;
    // poolReady is the one flag to test after construction. When it is false the destructor still
    // frees whatever was allocated.
    explicit CholRun(int32_t n) : w(n) {
        f = cholCscNew(n, n, CHOL_FACTOR_START);
        if (f) f->kind |= CHOL_CSC_FACTOR_BITS;
        comp = static_cast<double*>(calloc(size_t(n ? n : 1), sizeof(double)));
        poolReady = f && w.ok() && comp && cholRowListsInit(n) == 0;
    }
    ~CholRun() {
        cholCscFree(f);
        free(comp);
        if (poolReady) cholRowListsFree();
    }
    // Clears f so that the destructor does not free the factor; the caller now releases it with
    // cholCscFree.
    SparseCscMatrix* take() {
        SparseCscMatrix* r = f;
        f = nullptr;
        return r;
    }
    // Every entry is kept twice: in its factor column, and in the list of row r, where column r
    // will look for it later.
    bool store(int32_t* stored, int32_t r, int32_t column, double v) {
        f->rowIndex[*stored] = r;
        f->values[(*stored)++] = v;
        return cholRowListAdd(r, column, v) == 0;
    }
};

// Column i of the Cholesky factor; 0, 41 or 25.
SparseStatus cholColumn(CholRun& run, const SparseCscMatrix* a, int32_t i, int32_t* stored, double dropTol,
                        bool modified) {
    CholWorkColumn& w = run.w;
    w.load(a, i);
    const int32_t own = w.count;
    // Each earlier column k contributes -L(i, k) * L(r, k). For A = [4 2; 2 3], column 0 gives
    // L(0, 0) = 2 and L(1, 0) = 1; the list of row 1 then holds (column 0, value 1), and the pivot
    // of column 1 becomes 3 - 1 * 1 = 2.
    for (int32_t e = cholPool.head[i]; e >= 0; e = cholPool.next[e])
        w.update(run.f, cholPool.column[e], i, -cholPool.value[e]);
    if (!cholMakeRoom(run.f, *stored, w.count)) return SPARSE_ERR_MEMORY;
    run.f->start[i] = *stored;
    double norm = 0.0;
    for (int32_t p = 0; p < w.count; ++p) norm += w.values[w.rowList[p]] * w.values[w.rowList[p]];
    norm = std::sqrt(norm);
    // comp[i] holds minus the sum of the fill dropped from row i in earlier columns, so
    // subtracting it adds that fill to the pivot: a dropped 0.01 raises it by 0.01. A missing
    // diagonal counts as 0 and fails the test below.
    const double g = w.holds(i, i) ? w.values[i] - (modified ? run.comp[i] : 0.0) : 0.0;
    if (!(g > 0.0)) return SPARSE_ERR_SINGULAR; // not positive definite: no NaN or infinite factor
    const double h = std::sqrt(g);
    if (!run.store(stored, i, i, h)) return SPARSE_ERR_MEMORY;
    for (int32_t p = 0; p < w.count; ++p) {
        const int32_t r = w.rowList[p];
        if (r == i) continue;
        const double v = w.values[r];
        // Only positions from own onwards can be dropped; an entry of A's own pattern is kept
        // however small it is.
        if (p >= own && std::fabs(v) <= dropTol * norm) { // dropped fill, compensated on the diagonals
            run.comp[r] -= v;
            run.comp[i] -= v;
            continue;
        }
        if (!run.store(stored, r, i, v / h)) return SPARSE_ERR_MEMORY;
    }
    run.f->start[i + 1] = *stored;
    return 0;
}

// Column i of the LDL' factor: D(i) first, then L(r, i); 0, 41 or 25.
SparseStatus ldlColumn(CholRun& run, const SparseCscMatrix* a, int32_t i, int32_t* stored) {
    CholWorkColumn& w = run.w;
    w.load(a, i);
    for (int32_t e = cholPool.head[i]; e >= 0; e = cholPool.next[e]) {
        const int32_t k = cholPool.column[e];
        const double d = run.f->values[run.f->start[k]]; // D(k) leads its column
        // With A = [4 2; 2 3], D(0) = 4 and L(1, 0) = 0.5, so D(1) = 3 - 0.5 * 4 * 0.5 = 2.
        w.update(run.f, k, i, -(cholPool.value[e] * d));
    }
    if (!cholMakeRoom(run.f, *stored, w.count)) return SPARSE_ERR_MEMORY;
    run.f->start[i] = *stored;
    const double e = w.holds(i, i) ? w.values[i] : 0.0;
    if (!(e != 0.0)) return SPARSE_ERR_SINGULAR; // a zero (or NaN) D(i) would spread through L
    // D(i) must come first: later columns and diagonalRecord find it at start[i] without
    // searching.
    run.f->rowIndex[*stored] = i;
    run.f->values[(*stored)++] = e;
    if (cholRowListAdd(i, i, 1.0)) return SPARSE_ERR_MEMORY;
    for (int32_t p = 0; p < w.count; ++p) {
        const int32_t r = w.rowList[p];
        if (r != i && !run.store(stored, r, i, w.values[r] / e)) return SPARSE_ERR_MEMORY;
    }
    run.f->start[i + 1] = *stored;
    return 0;
}

// Columns must run in ascending order, as each reads the finished ones before it. A nonzero status
// ends the run, the destructor frees the partial factor and the pool, and *factor stays null.
template <typename Column>
SparseStatus factorCsc(const SparseCscMatrix* a, SparseCscMatrix** factor, Column column) {
    *factor = nullptr;
    CholRun run(a->columns);
    if (!run.poolReady) return SPARSE_ERR_MEMORY;
    int32_t stored = 0;
    run.f->start[0] = 0;
    for (int32_t i = 0; i < a->columns; ++i)
        if (SparseStatus st = column(run, i, &stored)) return st;
    *factor = run.take();
    return 0;
}

SparseStatus cholCheck(const SparseMatrix* a) {
    if (!a) return SPARSE_ERR_NULL;
    if (sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    // The limit keeps columns + 1, the length of start, within int32_t.
    if (a->rows != a->cols || a->rows > uint64_t(INT32_MAX) - 1) return SPARSE_ERR_CONFORM;
    return 0;
}

// Row i of a new record receives (value, column k) for every entry (i, k) of the factor with k <= i,
// columns ascending; `diag` gives the value stored at k = i.
template <typename DiagValue>
SparseStatus rowsFromColumns(const SparseCscMatrix* f, SparseMatrix** out, DiagValue diag) {
    // The first pass counts each row so that the second can fill without bounds checks. Walking k
    // upwards makes the columns ascend in every row with the diagonal last, so the record is
    // marked final without sorting.
    const int32_t n = f->columns;
    SparseMatrix* m = sparseNewReal(uint64_t(f->rows), uint64_t(n));
    if (!m) return SPARSE_ERR_MEMORY;
    uint64_t* counts = static_cast<uint64_t*>(calloc(size_t(n) + 1, sizeof(uint64_t)));
    bool ok = counts != nullptr;
    for (int32_t k = 0; ok && k < n; ++k)
        for (int32_t p = f->start[k]; p < f->start[k + 1]; ++p)
            if (f->rowIndex[p] >= k) ++counts[f->rowIndex[p]];
    for (int32_t i = 0; ok && i < n; ++i)
        ok = sparseVectorReserve(sparseSetVector(m->vectors, uint64_t(i)), uint64_t(n), counts[i]) == 0;
    for (int32_t k = 0; ok && k < n; ++k)
        for (int32_t p = f->start[k]; p < f->start[k + 1]; ++p) {
            const int32_t r = f->rowIndex[p];
            if (r < k) continue; // above the diagonal: carried along, not part of the factor
            SparseRealVector* v = sparseSetVector(m->vectors, uint64_t(r));
            v->values[v->count] = r == k ? diag(f->values[p]) : f->values[p];
            v->indices[v->count++] = uint64_t(k);
            ++m->vectors->total;
        }
    free(counts);
    if (!ok) {
        sparseFree(m);
        return SPARSE_ERR_MEMORY;
    }
    m->state = SPARSE_STATE_FINAL;
    *out = m;
    return 0;
}

SparseStatus diagonalRecord(const SparseCscMatrix* f, SparseMatrix** out) {
    const int32_t n = f->columns;
    SparseMatrix* m = sparseNewReal(uint64_t(n), uint64_t(n));
    if (!m) return SPARSE_ERR_MEMORY;
    for (int32_t i = 0; i < n; ++i) {
        SparseRealVector* v = sparseSetVector(m->vectors, uint64_t(i));
        if (sparseVectorReserve(v, uint64_t(n), 1)) {
            sparseFree(m);
            return SPARSE_ERR_MEMORY;
        }
        v->values[0] = f->values[f->start[i]];
        v->indices[0] = uint64_t(i);
        v->count = 1;
    }
    m->vectors->total = uint64_t(n);
    m->state = SPARSE_STATE_FINAL;
    *out = m;
    return 0;
}

// The lower-triangle copy of A (made general first when its class stores only part of it).
SparseStatus cholInput(const SparseMatrix* a, SparseCscMatrix** csc) {
    if (SparseStatus st = cholCheck(a)) return st;
    SparseMatrix* general = nullptr;
    // general stays null when a's class needs no expansion, and a is then read directly. cholToCsc
    // takes the stored vectors as rows and does not look at a separate diagonal, so structured
    // classes must be expanded first.
    if (SparseStatus st = sparseGeneralCopy(a, &general)) return st;
    SparseStatus st = cholToCsc(general ? general : a, csc);
    sparseFree(general);
    return st;
}

} // namespace

SparseCscMatrix* cholCscNew(int32_t rows, int32_t columns, int32_t capacity) {
    // Zeroed memory lets cholCscFree release a half-built record. start itself is left unset for
    // the caller to fill.
    auto* m = static_cast<SparseCscMatrix*>(calloc(1, sizeof(SparseCscMatrix)));
    if (!m) return nullptr;
    m->rows = rows;
    m->columns = columns;
    m->kind = CHOL_CSC_KIND;
    m->capacity = capacity;
    m->start = allocN<int32_t>(uint64_t(columns) + 1);
    m->rowIndex = allocN<int32_t>(uint64_t(capacity));
    m->values = allocN<double>(uint64_t(capacity));
    if (!m->start || !m->rowIndex || !m->values) {
        cholCscFree(m);
        return nullptr;
    }
    return m;
}

void cholCscFree(SparseCscMatrix* m) {
    if (!m) return;
    free(m->start);
    free(m->rowIndex);
    free(m->values);
    free(m);
}

SparseStatus cholToCsc(const SparseMatrix* a, SparseCscMatrix** csc) {
    *csc = nullptr;
    if (SparseStatus st = cholCheck(a)) return st;
    const auto n = int32_t(a->cols);
    const uint64_t total = a->vectors ? a->vectors->total : 0;
    if (total > uint64_t(INT32_MAX)) return SPARSE_ERR_CONFORM;
    SparseCscMatrix* m = cholCscNew(n, n, int32_t(total));
    if (!m) return SPARSE_ERR_MEMORY;
    std::memset(m->start, 0, (size_t(n) + 1) * sizeof(int32_t));
    for (int32_t k = 0; k < n; ++k) { // count per column, then place: rows ascend in each column
        const SparseRealVector* v = sparseSetVector(a->vectors, uint64_t(k));
        // Counts go one slot up so that the running sum turns them into starts: column counts 2,
        // 0, 3 become 0, 2, 2, 5.
        for (uint64_t p = 0; p < v->count; ++p) ++m->start[v->indices[p] + 1];
    }
    for (int32_t j = 0; j < n; ++j) m->start[j + 1] += m->start[j];
    int32_t* fill = allocN<int32_t>(uint64_t(n));
    if (!fill) {
        cholCscFree(m);
        return SPARSE_ERR_MEMORY;
    }
    std::memcpy(fill, m->start, size_t(n) * sizeof(int32_t));
    for (int32_t k = 0; k < n; ++k) {
        const SparseRealVector* v = sparseSetVector(a->vectors, uint64_t(k));
        for (uint64_t p = 0; p < v->count; ++p) {
            // fill[j] is the next open slot of column j, a copy because start must survive.
            const int32_t at = fill[v->indices[p]]++;
            m->rowIndex[at] = k;
            m->values[at] = v->values[p];
        }
    }
    free(fill);
    *csc = m;
    return 0;
}

SparseStatus cholFactorCsc(const SparseCscMatrix* a, double dropTol, bool modified, SparseCscMatrix** factor) {
    return factorCsc(a, factor, [&](CholRun& run, int32_t i, int32_t* stored) {
        return cholColumn(run, a, i, stored, dropTol, modified);
    });
}

SparseStatus ldlFactorCsc(const SparseCscMatrix* a, SparseCscMatrix** factor) {
    return factorCsc(a, factor, [&](CholRun& run, int32_t i, int32_t* stored) { return ldlColumn(run, a, i, stored); });
}

SparseStatus sparseCholesky(const SparseMatrix* a, SparseMatrix** l) {
    SparseCscMatrix* csc = nullptr;
    if (SparseStatus st = cholInput(a, &csc)) return st;
    SparseCscMatrix* f = nullptr;
    // With tolerance 0 only fill that cancelled to exactly zero is dropped, so the compensation
    // adds nothing.
    SparseStatus st = cholFactorCsc(csc, 0.0, true, &f);
    cholCscFree(csc);
    if (!st) st = rowsFromColumns(f, l, [](double v) { return v; });
    cholCscFree(f);
    return st;
}

SparseStatus sparseLdl(const SparseMatrix* a, SparseMatrix** l, SparseMatrix** d) {
    SparseCscMatrix* csc = nullptr;
    if (SparseStatus st = cholInput(a, &csc)) return st;
    SparseCscMatrix* f = nullptr;
    SparseStatus st = ldlFactorCsc(csc, &f);
    cholCscFree(csc);
    SparseMatrix* lm = nullptr;
    // The diagonal place of f holds D(i), so L's unit diagonal is supplied here.
    if (!st) st = rowsFromColumns(f, &lm, [](double) { return 1.0; });
    if (!st) st = diagonalRecord(f, d);
    cholCscFree(f);
    if (st) {
        sparseFree(lm);
        return st;
    }
    *l = lm;
    return 0;
}

// The value changes only when the pool is released, so during a run it still describes the one
// before.
int32_t cholRowListsLastCapacity() { return cholPoolLastCapacity; }
