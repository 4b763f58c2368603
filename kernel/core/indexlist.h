// The index-list value (type 11): the word layout that the indexing operators build, and the readers
// that extraction, indexed assignment and submat use. Not the handlers that build or consume lists.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "base/errortable.h"
#include "values/valuecell.h"

// Block layout (signed 64-bit words):
//
//   word 0   words in use, this header included
//   word 1   number of sublists (one per written dimension, rows first; N-d: slowest first)
//   word 2.. the sublists, back to back
//
// Sublist (offsets from its first word):
//
//   0   length of this sublist in words, this word included
//   1   kind: IDX_KIND_PLAIN, IDX_KIND_RUNS or IDX_KIND_ALL
//   2   number of pieces
//   3   number of indices selected (a run counts all its members)
//   4   largest index selected
//   5.. the pieces: a 1-based index, or a run of four words
//       IDX_RUN_MARK, start, stop (last member + step), step (+1 or -1)
//
// An ALL sublist is five words; only words 0 and 1 are set when it is made (readers write the
// dimension's extent into words 2 and 3 while they work).

constexpr int64_t IDX_KIND_PLAIN = INT64_MAX;     // every piece is one index
constexpr int64_t IDX_KIND_RUNS = INT64_MAX - 1;  // pieces may be runs
constexpr int64_t IDX_KIND_ALL = INT64_MAX - 2;   // the whole extent of that dimension
constexpr int64_t IDX_RUN_MARK = INT64_MAX;       // first word of a run piece

constexpr int64_t IDX_HDR_USED = 0;
constexpr int64_t IDX_HDR_SUBLISTS = 1;
constexpr int64_t IDX_HDR_WORDS = 2;

constexpr int64_t IDX_SUB_LEN = 0;
constexpr int64_t IDX_SUB_KIND = 1;
constexpr int64_t IDX_SUB_PIECES = 2;
constexpr int64_t IDX_SUB_COUNT = 3;
constexpr int64_t IDX_SUB_MAX = 4;
constexpr int64_t IDX_SUB_HEAD = 5;     // words before the first piece
constexpr int64_t IDX_RUN_WORDS = 4;
constexpr int64_t IDX_ALL_WORDS = 5;

constexpr int64_t IDX_SINGLE_WORDS = IDX_HDR_WORDS + IDX_SUB_HEAD + 1;         // 8
constexpr int64_t IDX_ALLLIST_WORDS = IDX_HDR_WORDS + IDX_ALL_WORDS;           // 7
constexpr int64_t IDX_PAIR_WORDS = IDX_HDR_WORDS + IDX_SUB_HEAD + 2;           // 9
constexpr int64_t IDX_RANGE_WORDS = IDX_HDR_WORDS + IDX_SUB_HEAD + IDX_RUN_WORDS; // 11

// The list of a one-element store (y[i] = v, y[i, j] = v, every index >= 1) is kept in its cell
// instead of a block: type 11, no block, both ownership marks, aux the index count (1 or 2),
// rows and cols the indexes. The indexed store lays it out (idxCellListWords) as the list the
// indexing operators build: one single-index sublist per index.
constexpr int32_t IDX_CELL_MAX_INDEXES = 2;
constexpr int64_t IDX_CELL_MAX_WORDS = IDX_HDR_WORDS + IDX_CELL_MAX_INDEXES * (IDX_SUB_HEAD + 1); // 14

inline void idxSetCellList(ValueCell* c, int32_t n, int64_t i, int64_t j) {
    *c = ValueCell{};
    c->flags = VT_IND | VF_OWNERSHIP;
    c->aux = n;
    c->rows = i;
    c->cols = j;
}
inline bool idxIsCellList(const ValueCell* c) {
    return valType(c) == VT_IND && !c->data && (c->flags & VF_OWNERSHIP) == VF_OWNERSHIP && c->aux >= 1 &&
           c->aux <= IDX_CELL_MAX_INDEXES;
}
// Writes the words of a cell list into b (IDX_CELL_MAX_WORDS) and makes out a list cell that
// borrows them (it frees nothing).
inline void idxCellListWords(const ValueCell* c, int64_t* b, ValueCell* out) {
    const int64_t n = c->aux;
    b[IDX_HDR_USED] = IDX_HDR_WORDS + n * (IDX_SUB_HEAD + 1);
    b[IDX_HDR_SUBLISTS] = n;
    for (int64_t d = 0; d < n; ++d) {
        int64_t* sub = b + IDX_HDR_WORDS + d * (IDX_SUB_HEAD + 1);
        const int64_t i = d == 0 ? c->rows : c->cols;
        sub[IDX_SUB_LEN] = IDX_SUB_HEAD + 1;
        sub[IDX_SUB_KIND] = IDX_KIND_PLAIN;
        sub[IDX_SUB_PIECES] = 1;
        sub[IDX_SUB_COUNT] = 1;
        sub[IDX_SUB_MAX] = i;
        sub[IDX_SUB_HEAD] = i;
    }
    *out = ValueCell{};
    out->flags = VT_IND | VF_OWNERSHIP;
    out->data = b;
    out->size = uint64_t(b[IDX_HDR_USED]);
    out->rows = out->cols = 1;
}

inline int64_t idxSublistCount(const int64_t* list) { return list[IDX_HDR_SUBLISTS]; }

// Sublist k (0-based) of a list; the caller has checked k against the sublist count.
inline int64_t* idxSublist(int64_t* list, int64_t k) {
    int64_t* s = list + IDX_HDR_WORDS;
    while (k-- > 0) s += s[IDX_SUB_LEN];
    return s;
}
inline const int64_t* idxSublist(const int64_t* list, int64_t k) {
    return idxSublist(const_cast<int64_t*>(list), k);
}

inline bool idxIsAll(const int64_t* sub) { return sub[IDX_SUB_KIND] == IDX_KIND_ALL; }

// Number of positions a sublist selects from a dimension of the given extent.
inline int64_t idxSelectedCount(const int64_t* sub, int64_t extent) {
    return idxIsAll(sub) ? extent : sub[IDX_SUB_COUNT];
}

// Walks the selection sequence of one sublist: ALL gives 1..extent, pieces in order, runs expanded.
struct IdxCursor {
    const int64_t* piece;  // next piece (not ALL)
    const int64_t* end;
    int64_t runNext;       // next member of the current run, or 0 outside a run
    int64_t runStop;
    int64_t runStep;
    int64_t allNext;       // ALL: next index, up to allLast
    int64_t allLast;
    bool all;
};

inline IdxCursor idxCursor(const int64_t* sub, int64_t extent) {
    IdxCursor c{};
    c.all = idxIsAll(sub);
    if (c.all) {
        c.allNext = 1;
        c.allLast = extent;
    } else {
        c.piece = sub + IDX_SUB_HEAD;
        c.end = sub + sub[IDX_SUB_LEN];
    }
    return c;
}

// The next 1-based index into *out; false at the end.
inline bool idxNext(IdxCursor& c, int64_t* out) {
    if (c.all) {
        if (c.allNext > c.allLast) return false;
        *out = c.allNext++;
        return true;
    }
    if (c.runNext) {
        *out = c.runNext;
        c.runNext += c.runStep;
        if (c.runNext == c.runStop) c.runNext = 0;
        return true;
    }
    if (c.piece >= c.end) return false;
    if (c.piece[0] == IDX_RUN_MARK && c.end - c.piece >= IDX_RUN_WORDS) {
        *out = c.piece[1];
        c.runStop = c.piece[2];
        c.runStep = c.piece[3];
        c.runNext = c.piece[1] + c.runStep;
        if (c.runNext == c.runStop) c.runNext = 0;
        c.piece += IDX_RUN_WORDS;
        return true;
    }
    *out = *c.piece++;
    return true;
}

// ---- The selection reader of indexed assignment (a block is a sublist; K the sublist count). ----

constexpr int64_t IX_LIST_HEADER = IDX_HDR_WORDS;
constexpr int64_t IX_BLOCK_HEADER = IDX_SUB_HEAD;
constexpr int64_t IX_KIND_PLAIN = IDX_KIND_PLAIN;
constexpr int64_t IX_KIND_RUNS = IDX_KIND_RUNS;
constexpr int64_t IX_KIND_ALL = IDX_KIND_ALL;
constexpr int64_t IX_RUN_MARK = IDX_RUN_MARK;
constexpr int64_t IX_RUN_WORDS = IDX_RUN_WORDS;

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
// The selection of a block within a dimension of extent positions: 0, or ERR_INDEX_RANGE when an index lies
// outside 1..extent, or VM_INTERNAL_NO_DIMENSIONS for a damaged block.
int32_t ixSelect(const int64_t* block, int64_t extent, IxSelection& out);
