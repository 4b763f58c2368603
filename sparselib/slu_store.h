// Conversion of a sparse matrix into the compressed column or row arrays that SuperLU reads.
// Internal to the real and complex SuperLU interfaces; not the factorisation or the solves.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sparselib/sparsematrix.h"

extern "C" {
void* superlu_malloc(size_t size);
void superlu_free(void* addr);
}

// Arrays handed to SuperLU's store; allocated with SuperLU's allocator so that its destroy
// routines release them.
template <class V>
struct SluArrays {
    int32_t order = 0;
    int32_t nnz = 0;
    bool rowForm = false; // compressed rows (SLU_NR) rather than columns (SLU_NC)
    V* values = nullptr;
    int32_t* index = nullptr; // row indices (column form) or column indices (row form)
    int32_t* start = nullptr; // order + 1 entries, the last one nnz
};

template <class V>
void sluArraysFree(SluArrays<V>* a) {
    superlu_free(a->values);
    superlu_free(a->index);
    superlu_free(a->start);
    a->values = nullptr;
    a->index = nullptr;
    a->start = nullptr;
}

// How the entries of a class are laid out in the store.
enum class SluLayout {
    Vectors,         // vector i is line i as it is (general rows)
    DiagThenVectors, // line i is the diagonal entry, then vector i (class 3 columns, class 4 rows)
    Scattered,       // entries gathered into columns (general, class 4 by columns)
    Mirrored,        // whole matrix from one stored half (symmetric and Hermitian classes)
};

// SuperLU's orders and counts are 32-bit.
constexpr uint64_t SLU_MAX_INDEX = uint64_t(INT32_MAX);

// Builds the store of the n x n matrix m. Src reads the matrix: count(i), index(i, j), value(i, j),
// diag(i), mirror(v) (the value of the transposed position). 0, 7 when a count exceeds the 32-bit
// range, or 25 when memory runs out (nothing stays allocated).
template <class V, class Src>
SparseStatus sluBuildStore(const Src& src, uint64_t n, SluLayout layout, bool rowForm, SluArrays<V>* out) {
    *out = SluArrays<V>{};
    uint64_t total = 0;
    for (uint64_t i = 0; i < n; ++i) total += src.count(i);
    const bool mirrored = layout == SluLayout::Mirrored;
    const bool withDiag = layout == SluLayout::DiagThenVectors || mirrored ||
                          (layout == SluLayout::Scattered && src.hasDiag());
    const uint64_t nnz = (mirrored ? 2 * total : total) + (withDiag ? n : 0);
    if (n > SLU_MAX_INDEX || nnz > SLU_MAX_INDEX) return SPARSE_ERR_CONFORM;
    out->order = int32_t(n);
    out->nnz = int32_t(nnz);
    out->rowForm = rowForm;
    out->values = static_cast<V*>(superlu_malloc((nnz ? nnz : 1) * sizeof(V)));
    out->index = static_cast<int32_t*>(superlu_malloc((nnz ? nnz : 1) * sizeof(int32_t)));
    out->start = static_cast<int32_t*>(superlu_malloc((n + 1) * sizeof(int32_t)));
    if (!out->values || !out->index || !out->start) {
        sluArraysFree(out);
        return SPARSE_ERR_MEMORY;
    }
    int32_t* start = out->start;
    if (layout == SluLayout::Vectors || layout == SluLayout::DiagThenVectors) {
        uint64_t k = 0;
        for (uint64_t i = 0; i < n; ++i) {
            start[i] = int32_t(k);
            if (withDiag) {
                out->values[k] = src.diag(i);
                out->index[k++] = int32_t(i);
            }
            for (uint64_t j = 0; j < src.count(i); ++j) {
                out->values[k] = src.value(i, j);
                out->index[k++] = int32_t(src.index(i, j));
            }
        }
        start[n] = int32_t(k);
        return 0;
    }
    // Scattered and mirrored: count per column, then fill with one cursor per column. Rows are visited
    // in ascending order, so each column's rows ascend.
    auto* cursor = static_cast<int32_t*>(calloc(n + 1, sizeof(int32_t)));
    if (!cursor) {
        sluArraysFree(out);
        return SPARSE_ERR_MEMORY;
    }
    for (uint64_t i = 0; i < n; ++i) {
        if (withDiag) ++cursor[i];
        for (uint64_t j = 0; j < src.count(i); ++j) {
            ++cursor[src.index(i, j)];
            if (mirrored) ++cursor[i];
        }
    }
    int32_t run = 0;
    for (uint64_t c = 0; c < n; ++c) {
        start[c] = run;
        run += cursor[c];
        cursor[c] = start[c];
    }
    start[n] = run;
    auto put = [&](uint64_t col, V v, uint64_t row) {
        int32_t at = cursor[col]++;
        out->values[at] = v;
        out->index[at] = int32_t(row);
    };
    for (uint64_t i = 0; i < n; ++i) {
        if (withDiag) put(i, src.diag(i), i);
        for (uint64_t j = 0; j < src.count(i); ++j) {
            const uint64_t c = src.index(i, j);
            const V v = src.value(i, j);
            if (mirrored) {
                put(i, src.mirror(v), c); // entry (c, i) below the diagonal
                put(c, v, i);
            } else {
                put(c, v, i);
            }
        }
    }
    free(cursor);
    return 0;
}

// Whether the pattern of a compressed store has full structural rank (a perfect matching of its lines
// to their indices); 1 when it is structurally singular, 0 when not, -1 when memory runs out. SuperLU
// 5.3's pivot search reads past a column that elimination leaves structurally empty, which happens
// exactly when the pattern is structurally singular, so such a matrix never reaches it.
inline int32_t sluStructurallySingular(int32_t n, const int32_t* start, const int32_t* index) {
    if (n <= 0) return 0;
    auto* matchOf = static_cast<int32_t*>(malloc(size_t(n) * sizeof(int32_t))); // index -> line
    auto* visited = static_cast<int32_t*>(calloc(size_t(n), sizeof(int32_t)));  // line -> stamp
    auto* pos = static_cast<int32_t*>(malloc(size_t(n) * sizeof(int32_t)));
    auto* line = static_cast<int32_t*>(malloc(size_t(n) * sizeof(int32_t)));   // path of lines
    auto* via = static_cast<int32_t*>(malloc(size_t(n) * sizeof(int32_t)));    // index that reached it
    int32_t result = -1;
    if (matchOf && visited && pos && line && via) {
        for (int32_t i = 0; i < n; ++i) matchOf[i] = -1;
        result = 0;
        for (int32_t root = 0; root < n && result == 0; ++root) {
            const int32_t stamp = root + 1;
            int32_t top = 0;
            line[0] = root;
            pos[root] = start[root];
            visited[root] = stamp;
            bool matched = false;
            while (top >= 0 && !matched) {
                const int32_t c = line[top];
                int32_t freeAt = -1;
                if (pos[c] == start[c]) // first visit: look ahead for a free index
                    for (int32_t p = start[c]; p < start[c + 1]; ++p)
                        if (matchOf[index[p]] < 0) {
                            freeAt = index[p];
                            break;
                        }
                if (freeAt >= 0) {
                    int32_t r = freeAt;
                    for (int32_t k = top; k >= 0; --k) { // shift the matching along the path
                        matchOf[r] = line[k];
                        r = via[k];
                    }
                    matched = true;
                    break;
                }
                bool pushed = false;
                while (pos[c] < start[c + 1]) {
                    const int32_t r = index[pos[c]++];
                    const int32_t next = matchOf[r];
                    if (visited[next] == stamp) continue;
                    visited[next] = stamp;
                    pos[next] = start[next];
                    line[++top] = next;
                    via[top] = r;
                    pushed = true;
                    break;
                }
                if (!pushed) --top;
            }
            if (!matched) result = 1;
        }
    }
    free(matchOf);
    free(visited);
    free(pos);
    free(line);
    free(via);
    return result;
}
