// Extraction from N-dimensional arrays by an index list: one sublist per dimension, slowest first.
// Not matrices (idxmatrix.cpp); no dimension is ever dropped from the result.
#include <cstring>
#include <new>
#include <vector>

#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"
#include "values/ndlayout.h"

static int32_t idxExtractArrayImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                               ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    auto* l = static_cast<int64_t*>(list->data);
    const int64_t L = idxSublistCount(l);
    // An array cell keeps its number of dimensions in rows, and its data begin with that many
    // orders, followed by the real values and then any imaginary ones.
    const int64_t N = source->rows;
    // Serves only the exits before the list is released; later failures call idxExtractFail
    // directly.
    auto fail = [&](int32_t e) {
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, e);
    };
    // The size test keeps the reading of the N orders inside the block.
    if (N < 1 || !source->data || uint64_t(N) > source->size) return fail(ERR_ILLEGAL_INDEX);
    const auto* d = static_cast<const double*>(source->data);
    std::vector<int64_t> orders(static_cast<size_t>(N));
    for (int64_t q = 0; q < N; ++q) orders[size_t(q)] = idxTruncate(d[q]);
    const bool cplx = valIsComplex(source);
    NdView view;
    if (ndViewOf(source, &view)) return fail(ERR_ILLEGAL_INDEX);
    const uint64_t total = view.count;
    if (L > N) return fail(ERR_ILLEGAL_INDEX);
    if (L < N - 1) return fail(ERR_INDEXING_MATRIX_AS_VECTOR);
    // One sublist may be left out, and only for a last dimension of order 1: orders 2, 3, 1 accept
    // two sublists, orders 2, 3, 4 do not.
    if (L == N - 1 && orders[size_t(N - 1)] != 1) return fail(ERR_ILLEGAL_INDEX);

    // Positions (0-based) per dimension; an unindexed last dimension of order 1 selects position 0.
    std::vector<std::vector<int64_t>> pos(static_cast<size_t>(N));
    bool allAll = true;
    for (int64_t q = 0; q < N; ++q) {
        if (q >= L) {
            pos[size_t(q)].assign(1, 0);
            continue;
        }
        int64_t* sub = idxSublist(l, q);
        const int64_t o = orders[size_t(q)];
        if (idxIsAll(sub)) {
            // An "all" sublist does not know its extent until now; the order is written into the
            // list before the cursor is made.
            sub[IDX_SUB_PIECES] = o;
        } else {
            allAll = false;
            // Only the upper end is tested here; the elements are at least 1 from the building of
            // the list.
            if (sub[IDX_SUB_MAX] > o) return fail(ERR_INDEX_RANGE);
        }
        IdxCursor c = idxCursor(sub, o);
        int64_t i;
        while (idxNext(c, &i)) pos[size_t(q)].push_back(i - 1);
    }
    idxReleaseList(ws, list);
    // Everything is selected, so the block is handed over when the source owns it and duplicated
    // otherwise. The source is disowned in the first case, or two cells would free one block.
    if (allAll) {
        ValueCell whole = *source;
        whole.flags &= ~(VF_REFERENCE | VF_INDEXED);
        if (valOwnsBlock(source)) {
            source->data = nullptr;
            source->flags |= VF_OWNERSHIP;
        } else {
            whole.data = memDup(source->data, source->size * 8);
            if (!whole.data) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
            whole.flags &= ~VF_OWNERSHIP;
        }
        *result = whole;
        return top;
    }
    uint64_t n = 1;
    for (const auto& p : pos) n *= p.size();
    // Selections of 2, 1 and 4 positions give n = 8: 3 + 8 = 11 words when real, 3 + 16 = 19 when
    // complex.
    const uint64_t words = uint64_t(N) + n * (cplx ? 2 : 1);
    auto* out = static_cast<double*>(idxAllocWords(words));
    if (!out) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    for (int64_t q = 0; q < N; ++q) out[q] = double(pos[size_t(q)].size());
    std::vector<uint64_t> stride(static_cast<size_t>(N), 1);
    ndStrides(d, N, stride.data());
    // With an empty selection the loop below would read position 0 of an empty vector; the result
    // is then the orders alone.
    if (n > 0) {
        for (int part = 0; part < (cplx ? 2 : 1); ++part) {
            const double* src = d + N + part * total;
            double* dst = out + N + part * n;
            std::vector<size_t> odo(static_cast<size_t>(N), 0);
            const auto& inner = pos[size_t(N - 1)];
            for (;;) {
                // The outer dimensions fix a base and the last one is added directly. For orders
                // 2, 3, 4 the positions 1, 2, 3 lie at 1 * 12 + 2 * 4 + 3 = 23.
                uint64_t base = 0;
                for (int64_t q = 0; q < N - 1; ++q) base += uint64_t(pos[size_t(q)][odo[size_t(q)]]) * stride[size_t(q)];
                for (int64_t i : inner) *dst++ = src[base + uint64_t(i)];
                // Advances like an odometer from the second-last dimension: a wheel that reaches
                // its end returns to 0 and carries to the slower one. A carry out of dimension 0
                // ends the part, as happens at once when N is 1.
                int64_t q = N - 2;
                while (q >= 0 && ++odo[size_t(q)] == pos[size_t(q)].size()) odo[size_t(q--)] = 0;
                if (q < 0) break;
            }
        }
    }
    // The flags are read and the values copied before the source is released, since d points into
    // its block.
    const uint32_t keep = source->flags & VF_COMPLEX;
    if (valOwnsBlock(source)) valRelease(ws, source);
    *result = ValueCell{};
    result->data = out;
    result->rows = N;
    result->cols = source->cols;
    result->size = words;
    result->flags = VT_ARRAY | keep;
    return top;
}

int32_t idxExtractArray(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                        FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    // The position vectors may throw when memory runs out; the guard turns that into the ordinary
    // error exit.
    return idxExtractGuarded(idxExtractArrayImpl, ws, result, list, source, stack, freed, frame, top);
}
