// Chained ~ and |: one instruction for a run of n operands, scanned once, the dense and structure
// results allocated once; sparse runs folded pairwise. Not the two-operand forms (catdense.cpp).
#include <cstring>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/messages.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "core/valsparse.h"

namespace {

// Joins the n operand cells at the top of the stack into the first of them, side by side for ~ or
// one below the other for |. chained reads the count from the code, then scanOperand visits the
// cells and gathers one RunScan: the common kind, the shared extent and the summed extent.
// denseRun and structRun need that scan finished, because they size the result from it and place
// each operand at a running offset. Sparse runs are folded by the pairwise joins instead.
enum class RunKind { None, Matrix, Struct, Sparse };

// Filled by one scanOperand call per operand and read-only for the joins. An along of -1 means
// that no operand has fixed the shared extent yet; empty matrices leave it so.
struct RunScan {
    RunKind kind = RunKind::None;
    int64_t along = -1;    // the shared extent: rows for ~, columns for |
    int64_t total = 0;     // columns for ~, rows for |
    bool complex = false;
    bool metadata = false;
    // Kept apart from def, whose starting 0 could not show whether a definition was seen.
    bool haveDef = false;
    uint32_t def = 0;
    uint64_t members = 0;
    bool haveMembers = false;
};

// Converts a count of records into the 8-byte words that a cell's size field holds.
constexpr uint64_t STRUCT_MEMBER_WORDS = sizeof(StructMember) / 8;

// One operand of the scan; 0 or an error number.
int32_t scanOperand(const ValueCell* c, bool horizontal, RunScan& s) {
    const int32_t mismatch = horizontal ? ERR_ROWS : ERR_COLUMNS;
    // The first operand scanned fixes the kind and the others must agree, so a sparse matrix
    // beside a dense one is refused instead of converted.
    auto want = [&](RunKind k) {
        if (s.kind != RunKind::None && s.kind != k) return false;
        s.kind = k;
        return true;
    };
    // The shared extent must match while the other one adds up: 2x3 ~ 2x4 gives along 2 and total
    // 7.
    auto extent = [&](int64_t alongExt, int64_t addExt) {
        if (s.along >= 0 && s.along != alongExt) return mismatch;
        s.along = alongExt;
        s.total += addExt;
        return 0;
    };
    switch (valType(c)) {
    case VT_MAT:
        if (!want(RunKind::Matrix)) return ERR_ARG_TYPE;
        if (!c->data || idxIsRefCell(c)) return ERR_ARG_TYPE;
        // An empty matrix fixes the kind but adds no extent, so it joins with operands of any
        // shape.
        if (valIsEmpty(c)) return 0;
        s.complex |= valIsComplex(c);
        // Needed for ~ alone, where the columns of several operands need a new metainfo; | keeps
        // the one of the first operand.
        if (horizontal) s.metadata |= (c->flags & VF_METADATA) != 0;
        return horizontal ? extent(c->rows, c->cols) : extent(c->cols, c->rows);
    case VT_STRING:
    case VT_SCALAR:
        if (!want(RunKind::Matrix)) return ERR_ARG_TYPE;
        // A scalar or a string counts as one 1x1 element, so it fits only a one-row ~ or a
        // one-column |.
        return extent(1, 1);
    case VT_OSTRUCT: {
        if (!want(RunKind::Struct)) return ERR_ARG_TYPE;
        const uint32_t def = dblLowWord(c->value);
        // The low word of the value identifies the structure definition; even an empty operand
        // must have the same one.
        if (s.haveDef && def != s.def) return ERR_STRUCTURE_ARGUMENT_MISMATCH;
        s.haveDef = true;
        s.def = def;
        // ~ takes the member count from the first operand scanned, even an empty one; | waits for
        // one that has data.
        if (horizontal && !s.haveMembers) s.members = structMemberCount(c), s.haveMembers = true;
        if (valIsEmpty(c) || !c->data) return 0;
        if (!horizontal && !s.haveMembers) s.members = structMemberCount(c), s.haveMembers = true;
        return horizontal ? extent(c->rows, c->cols) : extent(c->cols, c->rows);
    }
    case VT_SPARSEMAT:
        if (!want(RunKind::Sparse)) return ERR_ARG_TYPE;
        if (valIsEmpty(c) || !c->data) return 0;
        s.complex |= valIsComplex(c);
        return horizontal ? extent(c->rows, c->cols) : extent(c->cols, c->rows);
    default:
        return ERR_ARG_TYPE;
    }
}

// The flag marks a cell that does not own its block. With the null pointer it keeps the error exit
// or a later cleanup from freeing a block that was moved or already freed.
void consumed(ValueCell* c) {
    c->data = nullptr;
    c->flags |= VF_OWNERSHIP;
}

// Frees a block that the cell owns, with the routine for its type, and marks the cell consumed
// either way. Column metadata is not handled here, so callers deal with it first.
void freeUnlessShared(Workspace* ws, ValueCell* c) {
    if (valOwnsBlock(c) && c->data) {
        if (valType(c) == VT_OSTRUCT) structValueFree(ws, c);
        else if (valType(c) == VT_SPARSEMAT) valFreeSparse(c);
        else free(c->data);
    }
    consumed(c);
}

// Every operand empty: the first becomes the empty matrix.
int32_t allEmpty(Workspace* ws, ValueCell* ops, int32_t n) {
    // Allocated before any operand is freed, so that running out of memory leaves all of them
    // intact for the error exit.
    double* p = static_cast<double*>(idxAllocWords(1));
    if (!p) return ERR_NOMEM;
    for (int32_t k = 0; k < n; ++k) {
        if (k == 0) dfDetachMetainfo(ws, &ops[k]);
        freeUnlessShared(ws, &ops[k]);
    }
    *p = emptyPlaceholder();
    ValueCell& f = ops[0];
    f.data = p;
    // An empty matrix is stored as a 1x1 block with a placeholder; VF_EMPTY is what tells it from
    // a real 1x1 matrix.
    f.rows = f.cols = 1;
    f.size = 1;
    f.flags = (f.flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX | VF_METADATA)) | VT_MAT | VF_EMPTY;
    return 0;
}

// The character element of a string: its first min(length with terminator, 8) bytes, then zeros.
double charElement(const ValueCell* c) {
    unsigned char b[8] = {};
    if (c->data) memcpy(b, c->data, size_t(c->cols < 8 ? (c->cols > 0 ? c->cols : 0) : 8));
    return std::bit_cast<double>(b);
}

// The metainfo of a ~ run: each operand's column ids at its offset, generic names elsewhere.
int32_t runMetainfo(Workspace* ws, ValueCell* ops, int32_t n, int64_t C, uint32_t* id) {
    ColumnMetainfo* mi = dfNewMetainfo(ws, C);
    if (!mi) return ERR_NOMEM;
    int64_t at = 0;
    int32_t err = 0;
    for (int32_t k = 0; k < n && !err; ++k) {
        const ValueCell& c = ops[k];
        const uint32_t t = valType(&c);
        // Empty matrices take no columns, so the offset must not move; denseRun skips them in the
        // same way.
        if (t == VT_MAT && valIsEmpty(&c)) continue;
        const int64_t w = t == VT_MAT ? c.cols : 1;
        if (t == VT_MAT && (c.flags & VF_METADATA)) {
            // With VF_METADATA set, the cell's value field holds the metainfo id as a double.
            const ColumnMetainfo* from = dfFindMetainfo(ws, uint32_t(c.value));
            if (!from) {
                // A mark without a metainfo is a broken value: refuse it instead of guessing columns.
                reportErrorf(ws, "concatenation: internal error. symbol marked as having metadata but none found.");
                err = ERR_INVALID_ARG;
                break;
            }
            for (int64_t q = 0; q < w; ++q)
                mi->columnIds[at + q] = q < from->columnCount && from->columnIds ? from->columnIds[q] : 0;
        }
        // An id of 0 means no name yet. For a 1x2 matrix with ids 5 and 6 followed by a scalar,
        // columns 0 and 1 are registered under their ids and column 2 gets a generic name.
        for (int64_t q = 0; q < w && !err; ++q) {
            if (mi->columnIds[at + q]) dfRegisterColumnMeta(ws, mi, at + q);
            else if (dfSetGenericColumnName(ws, mi, at + q)) err = ERR_NOMEM;
        }
        at += w;
    }
    if (err) {
        dfFreeMetainfo(ws, mi);
        return err;
    }
    *id = mi->id;
    return 0;
}

// Does everything that can fail, the allocation and the metainfo, before it touches an operand.
// After that the copy loop consumes the operands one by one and cannot stop halfway.
int32_t denseRun(Workspace* ws, ValueCell* ops, int32_t n, const RunScan& s, bool horizontal) {
    if (s.total == 0) return allEmpty(ws, ops, n);
    const int64_t along = s.along < 0 ? 1 : s.along;
    const uint64_t R = uint64_t(horizontal ? along : s.total), C = uint64_t(horizontal ? s.total : along);
    // N counts the elements of one part. A complex block holds N real parts and then N imaginary
    // parts, hence twice the words.
    const uint64_t N = R * C;
    auto* out = static_cast<double*>(idxAllocWords(N * (s.complex ? 2 : 1)));
    if (!out) return ERR_NOMEM;
    uint32_t newId = 0;
    if (horizontal && s.metadata) {
        if (int32_t e = runMetainfo(ws, ops, n, int64_t(C), &newId)) {
            free(out);
            return e;
        }
    }
    // Real operands then need no imaginary copy of their own: their places are already zero.
    if (s.complex) memset(out + N, 0, N * 8);
    uint64_t at = 0; // running column (~) or element (|) offset
    for (int32_t k = 0; k < n; ++k) {
        ValueCell& c = ops[k];
        const uint32_t t = valType(&c);
        if (t == VT_MAT && valIsEmpty(&c)) {
            if (horizontal) {
                if (k == 0) dfDetachMetainfo(ws, &c);
                else dfReleaseMetainfo(ws, &c);
                freeUnlessShared(ws, &c);
            } else {
                // The last argument says whether the column metadata goes too; for the first
                // operand it stays, since the result inherits it.
                valReleaseEx(ws, &c, k != 0);
                consumed(&c);
            }
            continue;
        }
        if (t != VT_MAT) { // a scalar or a string: one element
            // Read before ops[0] gets its new fields at the end, because a scalar's number lives
            // in the cell itself.
            const double v = t == VT_SCALAR ? c.value : charElement(&c);
            out[at] = v; // ~: row 0 of a one-row run; |: the next element
            at += 1;
            if (t == VT_STRING) freeUnlessShared(ws, &c);
            continue;
        }
        const auto* d = static_cast<const double*>(c.data);
        const uint64_t r = uint64_t(c.rows), w = uint64_t(c.cols), cn = r * w;
        const bool cc = valIsComplex(&c);
        if (horizontal) {
            // Matrices are stored by rows, so ~ has to interleave them. In 2x2 ~ 2x3, C is 5 and
            // the second operand starts at column 2; its row 1 is copied from d + 3 to out + 7.
            for (uint64_t i = 0; i < r; ++i) {
                memcpy(out + i * C + at, d + i * w, w * 8);
                if (cc) memcpy(out + N + i * C + at, d + cn + i * w, w * 8);
            }
            at += w;
            if (c.flags & VF_METADATA) {
                if (k == 0) dfDetachMetainfo(ws, &c); // while the cell still says whether it owns it
                else dfReleaseMetainfo(ws, &c);
            }
            freeUnlessShared(ws, &c);
        } else {
            // For | whole operands follow each other: in 2x3 | 1x3 the second one starts at
            // element 6.
            memcpy(out + at, d, cn * 8);
            if (cc) memcpy(out + N + at, d + cn, cn * 8);
            at += cn;
            valReleaseEx(ws, &c, k != 0); // only the first operand's metadata is kept
            consumed(&c);
        }
    }
    ValueCell& f = ops[0];
    f.data = out;
    f.rows = int64_t(R);
    f.cols = int64_t(C);
    f.size = N * (s.complex ? 2 : 1);
    // The first cell may have been a scalar, a string or an empty matrix, so its type and empty
    // mark are replaced. Clearing VF_OWNERSHIP makes it the owner of the new block.
    f.flags = (f.flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX | VF_EMPTY)) | VT_MAT |
              (s.complex ? VF_COMPLEX : 0);
    if (horizontal) {
        // The old id was released or detached in the loop, so the mark must go unless a new
        // metainfo was built.
        f.flags &= ~VF_METADATA;
        if (s.metadata) {
            f.flags |= VF_METADATA;
            f.value = double(newId);
        }
    }
    return 0;
}

// Moves records instead of cloning them where the operand owns its block; shared operands are
// duplicated so that no two values end up owning the same member data.
int32_t structRun(Workspace* ws, ValueCell* ops, int32_t n, const RunScan& s, bool horizontal) {
    const uint64_t m = s.members;
    const int64_t along = s.along < 0 ? 0 : s.along;
    const uint64_t R = uint64_t(horizontal ? along : s.total), C = uint64_t(horizontal ? s.total : along);
    const uint64_t records = R * C * m;
    // Bounds the count before it is multiplied by the record size.
    if (records > (uint64_t(1) << 50)) return ERR_NOMEM;
    // Zeroed, so that the failure path can run structMembersFree over places not filled yet. At
    // least one record is requested, so an empty result still has a block.
    auto* block = static_cast<StructMember*>(calloc(size_t(records ? records : 1), sizeof(StructMember)));
    if (!block) return ERR_NOMEM;
    uint64_t at = 0; // running column (~) or record (|) offset
    for (int32_t k = 0; k < n; ++k) {
        ValueCell& c = ops[k];
        if (valIsEmpty(&c) || !c.data) {
            freeUnlessShared(ws, &c);
            continue;
        }
        const uint64_t r = uint64_t(c.rows), w = uint64_t(c.cols);
        if (horizontal) {
            // Duplicated inside the cell first; from here on the records are the cell's own and
            // can be moved.
            if (!valOwnsBlock(&c) && structValueDup(ws, &c)) {
                // Rows are interleaved, so the records moved so far lie scattered over the block
                // and the whole of it must be walked.
                structMembersFree(ws, block, records);
                free(block);
                return ERR_NOMEM;
            }
            const auto* src = static_cast<const StructMember*>(c.data);
            for (uint64_t i = 0; i < r; ++i)
                memcpy(block + (i * C + at) * m, src + i * w * m, w * m * sizeof(StructMember));
            at += w;
            free(c.data); // the records have moved
            consumed(&c);
        } else {
            const uint64_t cnt = r * w * m;
            memcpy(block + at, c.data, cnt * sizeof(StructMember));
            if (!valOwnsBlock(&c)) {
                // The bytes just copied still refer to the shared operand's data; this replaces
                // them with copies in place.
                if (structMembersDup(ws, block + at, cnt)) {
                    // Only the records before at belong to the block. Those of the failing operand
                    // are not included.
                    structMembersFree(ws, block, at);
                    free(block);
                    return ERR_NOMEM;
                }
            } else {
                // Frees the array alone, since its records now live in block.
                free(c.data);
            }
            consumed(&c);
            at += cnt;
        }
    }
    ValueCell& f = ops[0];
    f.data = block;
    f.rows = int64_t(R);
    f.cols = int64_t(C);
    f.size = records * STRUCT_MEMBER_WORDS;
    f.flags = (f.flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX | VF_EMPTY)) | VT_OSTRUCT;
    // The member count goes into the high word and the definition into the low word, where
    // scanOperand reads it: 3 members of definition 7 give 0x300000007.
    f.value = std::bit_cast<double>((uint64_t(m) << 32) | s.def);
    return 0;
}

int32_t chained(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                const uint32_t** pc, int32_t top, bool horizontal) {
    const int32_t n = int32_t(**pc);
    // Steps past the count before any check, so pc is already at the next instruction on every way
    // out.
    ++*pc;
    if (n < 1 || top < idxBase(frame) + n) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* ops = &stack[top - n + 1];
    RunScan s;
    // Goes from the last operand to the first, so with several bad operands the error of the
    // rightmost is reported.
    for (int32_t k = n - 1; k >= 0; --k)
        if (int32_t e = scanOperand(&ops[k], horizontal, s)) return idxExit(ws, stack, freed, top, e);
    if (idxIsTarget(&ops[0])) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t e = 0;
    switch (s.kind) {
    case RunKind::Matrix:
        e = denseRun(ws, ops, n, s, horizontal);
        break;
    case RunKind::Struct:
        e = structRun(ws, ops, n, s, horizontal);
        break;
    case RunKind::Sparse:
        if (horizontal) {
            // ~ folds from the left, gathering in ops[0].
            for (int32_t k = 1; k < n && !e; ++k) e = chainedHcatSparseStep(ws, &ops[0], &ops[k]);
        } else {
            // | folds from the right: with three operands, ops[1] takes ops[1] | ops[2], then
            // ops[0] takes ops[0] | ops[1].
            for (int32_t k = n - 2; k >= 0 && !e; --k) e = catSparseJoin(ws, &ops[k], &ops[k + 1], false);
        }
        break;
    case RunKind::None:
        e = ERR_ARG_TYPE;
        break;
    }
    // The old top is passed on, so the exit still covers all n cells, including those already
    // consumed.
    if (e) return idxExit(ws, stack, freed, top, e);
    // The result lies in the first operand's cell: top 9 with 3 operands becomes 7.
    return top - n + 1;
}

} // namespace

int32_t op_chainedhcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                       const uint32_t** pc, int32_t top) {
    return chained(ws, stack, freed, frame, pc, top, true);
}

int32_t op_chainedvcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                       const uint32_t** pc, int32_t top) {
    return chained(ws, stack, freed, frame, pc, top, false);
}
