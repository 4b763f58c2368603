// Index lists (value type 11): the layout that the indexing operators build and the selection reader
// that indexed assignment uses. Not the operators that build the lists.
#pragma once

#include <cstdint>
#include <vector>

#include "core/valuecell.h"

// Block layout: word 0 length in words, word 1 K (dimension count), then K dimension blocks.
constexpr int64_t IX_LIST_HEADER = 2;
// Dimension block: length, kind, entry count, selected count, largest index, entries.
constexpr int64_t IX_BLOCK_HEADER = 5;
constexpr int64_t IX_KIND_PLAIN = INT64_MAX;     // a plain list of 1-based indexes
constexpr int64_t IX_KIND_RUNS = INT64_MAX - 1;  // a list that holds runs
constexpr int64_t IX_KIND_ALL = INT64_MAX - 2;   // the whole dimension
constexpr int64_t IX_RUN_MARK = INT64_MAX;       // opens a run: mark, first, one beyond last, step
constexpr int64_t IX_RUN_WORDS = 4;

// One dimension's selection: 0-based positions in list order (a position may repeat). A block of kind
// all keeps no list: it selects 0 .. extent - 1.
struct IxSelection {
    bool all = false;
    int64_t extent = 0;
    std::vector<int64_t> pos;

    int64_t count() const { return all ? extent : int64_t(pos.size()); }
    bool empty() const { return count() == 0; }
    int64_t at(int64_t k) const { return all ? k : pos[size_t(k)]; }
    void one(int64_t p) {
        all = false;
        pos.assign(1, p);
    }
    // Positions first, first + 1, ... in order: the shape a block move can copy.
    bool ascendingRun() const {
        if (all) return true;
        for (size_t k = 1; k < pos.size(); ++k)
            if (pos[k] != pos[0] + int64_t(k)) return false;
        return true;
    }
    struct Iter {
        const IxSelection* s;
        int64_t k;
        int64_t operator*() const { return s->at(k); }
        Iter& operator++() {
            ++k;
            return *this;
        }
        bool operator!=(const Iter& o) const { return k != o.k; }
    };
    Iter begin() const { return {this, 0}; }
    Iter end() const { return {this, count()}; }
};

constexpr int32_t IX_ERR_RANGE = 58;     // "Index out of range"
constexpr int32_t IX_ERR_NO_DIMENSIONS = 204; // internal error: a list without dimensions or a damaged list

// K of the list, or 0 when the cell is no well-formed index list (the caller reports internal error 204).
int64_t ixDimensions(const ValueCell* list);
// A plain block of one index inside 1..extent: its 0-based position. False for anything else.
inline bool ixSingle(const int64_t* block, int64_t extent, int64_t* p) {
    if (block[0] != IX_BLOCK_HEADER + 1 || block[1] != IX_KIND_PLAIN) return false;
    const int64_t i = block[IX_BLOCK_HEADER];
    if (i < 1 || i > extent) return false;
    *p = i - 1;
    return true;
}
// Dimension block d (0-based) of a list that ixDimensions accepted.
const int64_t* ixBlock(const ValueCell* list, int64_t d);
// The selection of a block within a dimension of extent positions: 0, or IX_ERR_RANGE when an index lies
// outside 1..extent, or IX_ERR_NO_DIMENSIONS for a damaged block.
int32_t ixSelect(const int64_t* block, int64_t extent, IxSelection& out);
