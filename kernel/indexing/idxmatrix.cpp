// Extraction from matrices and scalars by an index list, with the column metadata of dataframes.
// Not N-d arrays (idxarray.cpp) nor the fast paths that skip the list.
#include <cstring>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/lrucache.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"

namespace {

// Seeded 64-bit hash of one selected column number; the top bit stays clear (element keys set it).
uint64_t selectionHash(uint64_t seed, int64_t column) {
    return hashpoolHash64(&column, sizeof column, seed) & ~(uint64_t(1) << 63);
}

// A cached metainfo serves only when it lists exactly the selected columns' records.
bool sameSelection(const ColumnMetainfo* hit, const ColumnMetainfo* from, const std::vector<int64_t>& cols) {
    // Different selections can share a hash key, and a cached id may no longer resolve to a
    // metainfo. Count and records are therefore compared one by one before a hit is used.
    if (!hit || hit->columnCount != int64_t(cols.size())) return false;
    for (size_t q = 0; q < cols.size(); ++q) {
        // A column beyond the metainfo's records counts as record 0, the same rule deriveSelected
        // uses when it fills a new one.
        const uint32_t want = cols[q] < from->columnCount ? from->columnIds[cols[q]] : 0;
        if (hit->columnIds[q] != want) return false;
    }
    return true;
}

// One dimension's selection against an extent.
struct DimSel {
    // Points into the list block, so it must not be read once the list is released; extent, count
    // and all stay usable.
    const int64_t* sub; // null: the whole extent (a vector's other dimension)
    int64_t extent;
    int64_t count;
    bool all;
};

// An absent sublist and an explicit "all" both select the full extent. Otherwise the count comes
// from the sublist, where a run counts with its full length: 2:5 is one piece but four indices.
DimSel dimSel(int64_t* sub, int64_t extent) {
    DimSel d{sub, extent, 0, sub == nullptr || idxIsAll(sub)};
    if (d.all) {
        d.count = extent;
        if (sub) sub[IDX_SUB_PIECES] = extent; // the extent, while the list is read
    } else {
        d.count = sub[IDX_SUB_COUNT];
    }
    return d;
}

// Only the upper bound needs a test here, since the functions that build lists refuse indices
// below 1. Comparing the stored maximum avoids walking the selection.
bool outOfRange(const DimSel& d) { return !d.all && d.sub[IDX_SUB_MAX] > d.extent; }

// The selection as 0-based positions.
bool expand(const DimSel& d, std::vector<int64_t>& out) {
    out.clear();
    if (d.all) {
        out.resize(size_t(d.count));
        for (int64_t q = 0; q < d.count; ++q) out[size_t(q)] = q;
        return true;
    }
    // Growing the vector can throw std::bad_alloc, which idxExtractGuarded catches. This must
    // therefore run before the list or the source is released.
    out.reserve(size_t(d.count));
    IdxCursor c = idxCursor(d.sub, d.extent);
    int64_t i;
    while (idxNext(c, &i)) out.push_back(i - 1);
    return true;
}

// Plain columns 1, 2, ..., k in order select the whole row.
bool isIdentity(const DimSel& d) {
    if (d.all) return true;
    // A run such as 1:k is not recognized, although it selects the same columns. The caller then
    // copies it as a single segment and, for a dataframe, goes through deriveSelected.
    if (d.sub[IDX_SUB_KIND] != IDX_KIND_PLAIN || d.count != d.extent) return false;
    for (int64_t q = 0; q < d.count; ++q)
        if (d.sub[IDX_SUB_HEAD + q] != q + 1) return false;
    return true;
}

// The metainfo of the selected columns (0-based) of a dataframe source, through the selection cache.
// Sets the result's id, or clears its metadata flag when the source's metainfo is missing.
int32_t deriveSelected(Workspace* ws, ValueCell* result, const ValueCell* src, const std::vector<int64_t>& cols) {
    // In a dataframe cell the value field holds the metainfo id rather than a number.
    const uint32_t srcId = uint32_t(src->value);
    DfRegistryGuard guard(ws); // the cache's evictions free metainfos
    uint64_t key = uint64_t(srcId);
    for (int64_t c : cols) key = selectionHash(key, c + 1);
    ColumnMetainfo* from = dfFindMetainfo(ws, srcId);
    if (!from || !from->columnIds) {
        // Missing metadata is no error: the result simply becomes a plain matrix.
        result->flags &= ~VF_METADATA;
        return 0;
    }
    uint32_t cached = 0;
    if (ws->lruCache) lruGet(ws, key, &cached);
    // Zero stands for "nothing cached". A hit that fails the comparison is ignored, and the lruPut
    // below stores the new id under the same key.
    if (cached && sameSelection(dfFindMetainfo(ws, cached), from, cols)) {
        result->value = double(cached);
        result->flags |= VF_METADATA;
        return 0;
    }
    ColumnMetainfo* mi = dfNewMetainfo(ws, int64_t(cols.size()));
    if (!mi) return ERR_NOMEM;
    for (size_t q = 0; q < cols.size(); ++q) {
        mi->columnIds[q] = cols[q] < from->columnCount ? from->columnIds[cols[q]] : 0;
        dfRegisterColumnMeta(ws, mi, int64_t(q));
    }
    result->value = double(mi->id);
    result->flags |= VF_METADATA;
    if (ws->lruCache) lruPut(ws, key, mi->id); // a full cache only loses an entry; nothing fails
    return 0;
}

void setScalarResult(ValueCell* result, double v) {
    *result = ValueCell{};
    valSetScalar(result, v);
}

// Whole source: an owned temporary's block is taken over, a variable's copied.
int32_t takeWhole(ValueCell* result, ValueCell* source) {
    // The result is a plain value, so the marks of a reference or an indexed target must not
    // travel with it.
    const uint32_t keepFlags = source->flags & ~(VF_REFERENCE | VF_INDEXED);
    if (valOwnsBlock(source)) {
        *result = *source;
        result->flags = keepFlags;
        // The block now belongs to the result. Clearing the pointer and setting VF_OWNERSHIP keeps
        // a later cleanup of the source from freeing it a second time.
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
        return 0;
    }
    // Size counts 8-byte words and includes the imaginary part, so a complex matrix is copied in
    // full.
    void* copy = memDup(source->data, source->size * 8);
    if (!copy) return ERR_NOMEM;
    *result = *source;
    result->data = copy;
    result->flags = keepFlags & ~VF_OWNERSHIP;
    return 0;
}

// Scalar source: copies of s in the selected shape.
int32_t scalarSource(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                     FreedBlockSet** freed, int32_t top) {
    // With one sublist the result is a row: s[1 1 1] gives 1x3. With two, the first sets the rows
    // and the second the columns, so s[1 1, 1 1 1] gives 2x3. An "all" sublist leaves its
    // dimension at 1, and an index above 1 is a range error.
    auto* l = static_cast<int64_t*>(list->data);
    const int64_t L = idxSublistCount(l);
    const double s = source->value;
    int64_t rows = 1, cols = 1;
    if (L == 1) {
        const int64_t* sub = idxSublist(l, 0);
        if (!idxIsAll(sub)) {
            if (sub[IDX_SUB_MAX] != 1) {
                idxReleaseList(ws, list);
                return idxExtractFail(ws, result, source, stack, freed, top, ERR_INDEX_RANGE);
            }
            cols = sub[IDX_SUB_COUNT];
        }
    } else {
        int64_t* counts[2] = {&rows, &cols};
        for (int q = 0; q < 2; ++q) {
            const int64_t* sub = idxSublist(l, q);
            if (idxIsAll(sub)) continue;
            if (sub[IDX_SUB_MAX] > 1) {
                idxReleaseList(ws, list);
                return idxExtractFail(ws, result, source, stack, freed, top, ERR_INDEX_RANGE);
            }
            *counts[q] = sub[IDX_SUB_COUNT];
        }
    }
    // The shape is in rows and cols by now, so the list can go before the allocation, and the
    // failure path below need not release it.
    idxReleaseList(ws, list);
    if (rows * cols == 1) {
        setScalarResult(result, s);
        return top;
    }
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    auto* d = static_cast<double*>(idxAllocWords(n));
    if (!d) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    for (uint64_t q = 0; q < n; ++q) d[q] = s;
    *result = ValueCell{};
    valSetMatrix(result, d, rows, cols);
    return top;
}

} // namespace

// Common error exit of the extractors. It does not release the index list, so callers that still
// hold one must call idxReleaseList first.
int32_t idxExtractFail(Workspace* ws, ValueCell* result, ValueCell* source, ValueCell* stack,
                       FreedBlockSet** freed, int32_t top, int32_t err) {
    // When both are the same cell, its block pointer must survive until the release below;
    // clearing it here would lose the block.
    if (result != source) {
        result->data = nullptr;
        result->flags = VF_SCALAR_STATIC;
    }
    if (valOwnsBlock(source) && !idxIsTarget(source)) valReleaseAny(ws, source);
    return idxExit(ws, stack, freed, top, err);
}

int32_t idxExtractNoList(Workspace* ws, ValueCell* result, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, int32_t top) {
    vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
    // The internal error has just been reported, so 0 is passed on as the error code.
    return idxExtractFail(ws, result, source, stack, freed, top, 0);
}

void idxReleaseList(Workspace* ws, ValueCell* list) {
    // A cell of another type is left alone, even if its data was read as a list.
    if (valType(list) == VT_IND) valRelease(ws, list);
}

// Runs an extractor behind two guards. A missing or empty list never reaches the body, so the body
// may read the first sublist unchecked; and a failed vector allocation becomes ERR_NOMEM. The body
// may throw only while it still holds the list, because the handler releases it.
int32_t idxExtractGuarded(IdxExtractFn body, Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                          ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    const auto* l = static_cast<const int64_t*>(list->data);
    if (!l || idxSublistCount(l) < 1) {
        idxReleaseList(ws, list);
        return idxExtractNoList(ws, result, source, stack, freed, top);
    }
    try {
        return body(ws, result, list, source, stack, freed, frame, top);
    } catch (const std::bad_alloc&) { // the selection vectors are made before anything changes
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    }
}

static int32_t idxExtractMatrixImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                               ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    auto* l = static_cast<int64_t*>(list->data);
    const int64_t L = idxSublistCount(l);
    // Indexing a scalar with one or two sublists needs no source block, so it is split off before
    // the matrix code.
    if (valType(source) == VT_SCALAR && L < 3) return scalarSource(ws, result, list, source, stack, freed, top);
    ValueCell temp{};
    if (valType(source) == VT_SCALAR) { // three or more sublists: as a 1x1 matrix
        temp.value = source->value;
        if (valScalarToMatrix(&temp)) {
            idxReleaseList(ws, list);
            return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
        }
        // From here the temporary owns the 1x1 block and is treated like any owned source: its
        // block is either moved into the result or freed. Only the first two sublists are read
        // below.
        source = &temp;
    }
    const int64_t r = source->rows, k = source->cols;
    const bool cplx = valIsComplex(source);
    const bool df = (source->flags & VF_METADATA) != 0;
    DimSel rs{}, cs{};
    bool vectorForm = L == 1;
    if (vectorForm) {
        if (r != 1 && k != 1) {
            idxReleaseList(ws, list);
            return idxExtractFail(ws, result, source, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
        }
        int64_t* sub = idxSublist(l, 0);
        // A row vector is indexed by column and any other vector by row, so the result keeps the
        // source's orientation. A 1x1 source takes the first branch.
        if (r == 1) {
            rs = dimSel(nullptr, 1);
            cs = dimSel(sub, k);
        } else {
            rs = dimSel(sub, r);
            cs = dimSel(nullptr, 1);
        }
    } else {
        rs = dimSel(idxSublist(l, 0), r);
        cs = dimSel(idxSublist(l, 1), k);
    }
    // Checked before the expansion, so every position in rowPos and colPos lies inside the source
    // and the copies below need no further tests.
    if (outOfRange(rs) || outOfRange(cs)) {
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, ERR_INDEX_RANGE);
    }
    std::vector<int64_t> rowPos, colPos;
    expand(rs, rowPos);
    expand(cs, colPos);
    // Must be computed while the list is alive, since it reads the indices through cs.sub.
    const bool colsWhole = isIdentity(cs);
    // Ascending stretches of the column selection (runs, consecutive indices) move as blocks.
    std::vector<std::pair<int64_t, int64_t>> segs; // first column, count
    if (!colsWhole) {
        // Columns 2 3 4 7 become positions 1 2 3 6 and give the segments (1, 3) and (6, 1). A
        // descending selection such as 4 3 2 gives three segments of one column each.
        for (int64_t c : colPos) {
            if (!segs.empty() && segs.back().first + segs.back().second == c) ++segs.back().second;
            else segs.emplace_back(c, 1);
        }
    }
    // From here rs.sub and cs.sub dangle; only the counts, the all flags and the vectors may be
    // used. No vector grows after this point either, so the handler in idxExtractGuarded cannot
    // release the list twice.
    idxReleaseList(ws, list);

    // With nothing left out, the cell is taken as a whole, including its complex part, metadata
    // flag and metainfo id.
    if (rs.all && cs.all) {
        if (int32_t e = takeWhole(result, source)) return idxExtractFail(ws, result, source, stack, freed, top, e);
        return top;
    }
    const int64_t nr = rs.count, nc = cs.count;
    const uint64_t n = uint64_t(nr) * uint64_t(nc);
    const auto* d = static_cast<const double*>(source->data);
    const uint64_t srcN = uint64_t(r) * uint64_t(k);
    // One real element becomes a scalar. With three or more sublists it goes on to the general
    // path instead and stays a 1x1 matrix.
    if (n == 1 && !cplx && L < 3) {
        // Storage is row by row: in a 3x4 matrix, [2,3] has positions 1 and 2 and reads element 1
        // * 4 + 2 = 6.
        const uint64_t at = uint64_t(rowPos[0]) * uint64_t(k) + uint64_t(colPos[0]);
        const double v = d[at];
        // The element stays a dataframe in two cases: two indices were given, the policy bit is
        // set and the column was picked explicitly (or the source has just one element), or
        // dfElementKeepsMeta asks for it.
        const bool asDf = df && ((!vectorForm && (ws->policy & POLICY_SCALAR_DF_INDEXING) && (srcN == 1 || !cs.all)) ||
                                 dfElementKeepsMeta(ws, source, colPos[0]));
        if (asDf) {
            ValueCell keep = *source;
            if (int32_t e = dfScalarElementMeta(ws, result, &keep, v, colPos[0] + 1))
                return idxExtractFail(ws, result, source, stack, freed, top, e);
        } else {
            setScalarResult(result, v);
        }
        // Comes last because the value and the metadata are taken from the source before its block
        // goes.
        if (valOwnsBlock(source)) valRelease(ws, source);
        return top;
    }
    auto* out = static_cast<double*>(idxAllocWords(n * (cplx ? 2 : 1)));
    if (!out) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    // Complex data holds all real parts first, then all imaginary parts. In a complex 2x3 source
    // the second pass reads from d + 6, and it writes from out + n.
    for (int part = 0; part < (cplx ? 2 : 1); ++part) {
        const double* src = d + part * srcN;
        double* dst = out + part * n;
        // Reached when the columns are listed in full as 1 2 ... k; a selection with "all" in both
        // places has already returned.
        if (colsWhole && rs.all) { // whole rows in order: one block
            memcpy(dst, src, n * 8);
            continue;
        }
        // Rows follow the order of the selection, so a repeated row is copied again each time it
        // is named.
        for (int64_t ri : rowPos) {
            const double* row = src + uint64_t(ri) * uint64_t(k);
            if (colsWhole) {
                memcpy(dst, row, size_t(nc) * 8);
                dst += nc;
                continue;
            }
            for (const auto& [c, cnt] : segs) {
                if (cnt == 1) *dst = row[c];
                else memcpy(dst, row + c, size_t(cnt) * 8);
                dst += cnt;
            }
        }
    }
    const uint32_t keep = source->flags & (VF_COMPLEX | VF_METADATA);
    const double id = source->value;
    // The result is assembled aside and stored last, so a failure in deriveSelected leaves no
    // half-built cell behind.
    ValueCell res{};
    res.data = out;
    res.rows = nr;
    res.cols = nc;
    res.size = n * (cplx ? 2 : 1);
    res.flags = VT_MAT | keep;
    // For a dataframe this carries over the source's metainfo id, which stays right when only rows
    // were selected.
    res.value = id;
    if (df && !colsWhole) {
        if (int32_t e = deriveSelected(ws, &res, source, colPos)) {
            // No cell owns the new block yet, so idxExtractFail would not free it.
            free(out);
            return idxExtractFail(ws, result, source, stack, freed, top, e);
        }
    }
    if (valOwnsBlock(source)) {
        // A temporary's metainfo lives on in the result unless the result took a derived one.
        if (df && (!(res.flags & VF_METADATA) || uint32_t(res.value) != uint32_t(id))) dfDetachMetainfo(ws, source);
        // Frees just the data block. When the result kept the source's id, the metainfo is still
        // in use and must not go with it.
        free(source->data);
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
    }
    *result = res;
    return top;
}

int32_t idxExtractMatrix(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return idxExtractGuarded(idxExtractMatrixImpl, ws, result, list, source, stack, freed, frame, top);
}
