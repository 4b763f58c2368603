// Parameter-vector structures: the checks of a structure's five leading members, the entry kinds
// and their free parameters, and the built-ins that read, write, name and locate them.
// Not the offset lists themselves (pvoffsets.cpp) nor structure values in general (compiler/).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/dfrelease.h"
#include "matrix/select/selcommon.h"
#include "matrix/pv/pvhandlers.h"
#include "matrix/select/selhandlers.h"
#include "values/relclass.h" // relIsNanClass is the missing test of these built-ins
#include "values/builtincall.h"

namespace {

// An offset list is a block of 64-bit words: three head words, then count times width position
// words, which start at word PV_HEAD.
constexpr int64_t PV_TAG = 6;           // first word of an offset list
constexpr int64_t PV_HEAD = 3;          // tag, count, width
constexpr uint32_t PV_NOT_FOUND = 99;   // error code of an entry that no name or index finds
constexpr int32_t PV_KIND_MIN = 1, PV_KIND_MAX = 6;

// The five leading members of a parameter-vector structure, the entry records of obj.
struct PvView {
    // Kept as the raw double, since np may be unusable; paramCount turns it into a count before a
    // buffer is sized by it.
    double np = 0;
    // The four cell pointers borrow from the structure's member block, so a view goes stale once
    // that block is replaced or released.
    ValueCell* type = nullptr;
    ValueCell* obj = nullptr;
    ValueCell* table = nullptr;
    ValueCell* names = nullptr;
    // The number of entries, taken from type; 0 when type is empty, whatever obj holds.
    int64_t k = 0;
    // Members per entry record of obj, at least 3; entry() uses it as the stride between records.
    uint32_t objMembers = 0;
};

// The elements of a numeric cell: a scalar's value slot or a matrix's block.
struct Elems {
    // Both pointers lead into the cell itself, so writing through them changes the value, and they
    // last only as long as its block.
    double* re = nullptr;
    double* im = nullptr; // null for real values
    int64_t rows = 0, cols = 0;
    uint64_t count = 0;
};

// Gives a scalar and a matrix the same shape of view, a scalar as 1 x 1. Returns false for an
// empty matrix or another type and then leaves *e untouched, so callers must test the result.
bool numericView(ValueCell* c, Elems* e) {
    if (valType(c) == VT_SCALAR) {
        *e = {&c->value, nullptr, 1, 1, 1};
        return true;
    }
    if (valType(c) != VT_MAT || valIsEmpty(c) || !c->data) return false;
    e->rows = c->rows;
    e->cols = c->cols;
    e->count = uint64_t(c->rows) * uint64_t(c->cols);
    e->re = static_cast<double*>(c->data);
    // The imaginary parts form a second block straight after the real ones: in a 2 x 3 complex
    // matrix they start at element 6.
    e->im = valIsComplex(c) ? e->re + e->count : nullptr;
    return true;
}

// The elements of an N-d array after its orders.
bool arrayView(ValueCell* c, Elems* e) {
    // An array entry may be held as a plain scalar; it has no orders in front, so it goes through
    // the matrix view.
    if (valType(c) == VT_SCALAR) return numericView(c, e);
    if (valType(c) != VT_ARRAY || !c->data || valIsEmpty(c)) return false;
    // For an array, rows holds the number of dimensions, and the block opens with that many
    // orders, stored as doubles, before the first element.
    const uint64_t dims = uint64_t(c->rows);
    const double* orders = static_cast<const double*>(c->data);
    uint64_t n = 1;
    // Orders 2, 3 and 4 give n = 24, with the elements starting at word 3 of the block.
    for (uint64_t d = 0; d < dims; d++) n *= uint64_t(orders[d]);
    e->re = static_cast<double*>(c->data) + dims;
    e->im = valIsComplex(c) ? e->re + n : nullptr;
    e->count = n;
    // The view is flattened to one column; code that needs the real dimensions has to read the
    // orders, as arrayLabel does.
    e->rows = int64_t(n);
    e->cols = 1;
    return true;
}

// Case is ignored for member names and entry names alike, so "Beta" and "beta" name the same
// entry.
bool nameIs(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// NaN and the infinities fail as well, which lets callers cast the number to an integer after a
// range test.
bool wholeNumber(double x) { return std::isfinite(x) && std::trunc(x) == x; }

ValueCell* memberCell(StructMember* m) { return &m->cell; }

// Fills *v from a structure, or returns an error and may leave *v half filled. It checks layout
// only: the names and types of the leading members, the first three members of obj and the row
// count. Kinds, offset lists and np itself are left to the functions that use them.
int32_t pvOpen(ValueCell* pv, PvView* v) {
    if (matIsReference(pv)) return ERR_MISSING_ARGS;
    if (valType(pv) != VT_OSTRUCT || !pv->data) return ERR_ARG_TYPE;
    // Five is a minimum: further members may follow the leading ones and are ignored, but the
    // order of the first five is fixed.
    const uint32_t mc = structMemberCount(pv);
    auto* m = static_cast<StructMember*>(pv->data);
    static const struct {
        const char* name;
        int32_t type;
    } lead[5] = {{"np", VT_SCALAR}, {"type", VT_MAT}, {"obj", VT_OSTRUCT}, {"table", VT_MAT}, {"names", VT_STRARRAY}};
    if (mc < 5) return ERR_STRUCTURE_ARGUMENT_MISMATCH;
    for (int i = 0; i < 5; i++)
        if (!nameIs(m[i].name, lead[i].name) || m[i].type != lead[i].type) return ERR_STRUCTURE_ARGUMENT_MISMATCH;
    // An np that does not yield one number does not fail here. A matrix then counts as 0, so
    // paramCount returns 0 and the caller reports the structure as not initialized.
    ValueCell* np = memberCell(&m[0]);
    // A scalar member keeps its number in the value slot.
    if (argOneElement(np, ERR_NOT_SCALAR, &v->np)) v->np = valType(np) == VT_MAT ? 0 : np->value;
    v->type = memberCell(&m[1]);
    v->obj = memberCell(&m[2]);
    v->table = memberCell(&m[3]);
    v->names = memberCell(&m[4]);
    if (valType(v->obj) != VT_OSTRUCT || !v->obj->data) return ERR_STRUCTURE_ARGUMENT_MISMATCH;
    v->objMembers = structMemberCount(v->obj);
    auto* o = static_cast<StructMember*>(v->obj->data);
    // Only the positions of m, a and fpoff matter later: readEntry, entryCount and intr_pvunpack
    // reach them as members 0, 1 and 2 of a record.
    if (v->objMembers < 3 || !nameIs(o[0].name, "m") || !nameIs(o[1].name, "a") || !nameIs(o[2].name, "fpoff"))
        return ERR_STRUCTURE_ARGUMENT_MISMATCH;
    // One type element per entry; a type that has shrunk to a scalar stands for a single entry.
    v->k = valIsEmpty(v->type) ? 0 : (valType(v->type) == VT_SCALAR ? 1 : v->type->rows);
    const int64_t objRows = v->obj->rows * v->obj->cols;
    // With an empty type the row test is skipped and k stays 0, so obj may still hold a record.
    // ERR_ROWS comes from this test alone, and intr_pvtest relies on that to answer 1 instead of
    // raising an error.
    if (!valIsEmpty(v->type) && objRows != v->k) return ERR_ROWS;
    return 0;
}

// An index beyond type, or a type that has no numeric view, gives 0, which entryKind rejects
// because it lies below PV_KIND_MIN.
double kindOf(const PvView& v, int64_t i) {
    Elems e;
    if (!numericView(v.type, &e) || uint64_t(i) >= e.count) return 0;
    return e.re[i];
}

// The kind of entry i, a whole number from 1 to 6; 0 or ERR_INVALID_STRUCTURE_MEMBER.
int32_t entryKind(const PvView& v, int64_t i, int32_t* kind) {
    const double kd = kindOf(v, i);
    // The whole-number test comes before the cast, so a type of 2.5 or NaN is refused and not
    // truncated into a valid kind.
    if (!wholeNumber(kd) || kd < PV_KIND_MIN || kd > PV_KIND_MAX) return ERR_INVALID_STRUCTURE_MEMBER;
    *kind = int32_t(kd);
    return 0;
}

// Records lie one after another in obj's member block. With 4 members per record, entry 2 starts
// at member 8. The caller must keep i below k, since nothing is checked here.
StructMember* entry(const PvView& v, int64_t i) {
    return static_cast<StructMember*>(v.obj->data) + uint64_t(i) * v.objMembers;
}

// An offset list: n positions of width w. 0, or ERR_INVALID_STRUCTURE_MEMBER.
int32_t offsetList(ValueCell* f, const int64_t** pos, int64_t* n, int64_t* w) {
    // The size must cover the three head words before they are read; size counts 8-byte words.
    if (valType(f) != VT_MAT || !f->data || f->size < uint64_t(PV_HEAD)) return ERR_INVALID_STRUCTURE_MEMBER;
    const auto* words = static_cast<const int64_t*>(f->data);
    if (words[0] != PV_TAG || words[1] < 0 || words[2] < 1 || words[2] > 2) return ERR_INVALID_STRUCTURE_MEMBER;
    // The positions must fit in the block as well: 4 pairs need 4 * 2 + 3 = 11 words. The
    // positions themselves are not checked here, as their bounds depend on the entry's value.
    if (uint64_t(words[1]) * uint64_t(words[2]) + PV_HEAD > f->size) return ERR_INVALID_STRUCTURE_MEMBER;
    *n = words[1];
    *w = words[2];
    *pos = words + PV_HEAD;
    return 0;
}

// One entry's value and the zero-based element positions of its free parameters (pairs give
// (r, c) then also the mirror), in vector order. 0 or an error number.
struct Entry {
    // Kinds 1 to 4 keep their value in member m, 5 and 6 in member a. Kinds 1, 3 and 5 take their
    // parameters from the whole value (3 from the lower triangle); 2, 4 and 6 take them from the
    // offset list in fpoff.
    int32_t kind = 0;
    ValueCell* value = nullptr;
    Elems e;
    // Positions are row-major and count from the first element, not from the orders in front of an
    // array.
    std::vector<uint64_t> pos;    // element positions written by each parameter
    std::vector<uint64_t> mirror; // kinds 3 and 4: the mirror position (same as pos on the diagonal)
    // Filled only when readEntry is asked for labels, and then parallel to pos.
    std::vector<std::string> labels;
};

// Labels of position p as the names ask: "[r,c]" for matrices, "[i,j,...]" for arrays.
std::string matrixLabel(uint64_t r, uint64_t c) { return "[" + std::to_string(r + 1) + "," + std::to_string(c + 1) + "]"; }

// Turns a flat position back into indices, peeling off the last dimension first because it varies
// fastest. With orders 2, 3, 4 and p = 14: 14 % 4 = 2, then 3 % 3 = 0, then 1 % 2 = 1, so the
// label is "[2,1,3]". A scalar has no orders and gets "[1]".
std::string arrayLabel(const ValueCell* a, uint64_t p) {
    if (valType(a) != VT_ARRAY) return "[" + std::to_string(p + 1) + "]";
    const int64_t dims = a->rows;
    const double* orders = static_cast<const double*>(a->data);
    std::vector<uint64_t> idx(static_cast<size_t>(dims));
    for (int64_t d = dims - 1; d >= 0; d--) {
        const uint64_t o = uint64_t(orders[d]);
        idx[size_t(d)] = p % o;
        p /= o;
    }
    std::string s = "[";
    for (int64_t d = 0; d < dims; d++) s += std::to_string(idx[size_t(d)] + 1) + (d + 1 < dims ? "," : "]");
    return s;
}

// Lists an entry's free parameters in the order they take in the vector. Reading, writing, naming
// and testing all go through this order, so a change here shifts what each element of a parameter
// vector means. The positions flag controls the labels alone; pos and mirror are filled either
// way.
int32_t readEntry(const PvView& v, int64_t i, bool positions, Entry* out) {
    if (int32_t err = entryKind(v, i, &out->kind)) return err;
    StructMember* rec = entry(v, i);
    const bool matrixKind = out->kind <= 4;
    out->value = memberCell(&rec[matrixKind ? 0 : 1]);
    if (matrixKind) {
        // A matrix value without data counts as not yet initialized, whereas an unusable array
        // value counts as a malformed member.
        if (!numericView(out->value, &out->e)) return ERR_NOT_INITIALIZED;
    } else if (!arrayView(out->value, &out->e)) {
        return ERR_INVALID_STRUCTURE_MEMBER;
    }
    const uint64_t rows = uint64_t(out->e.rows), cols = uint64_t(out->e.cols), count = out->e.count;
    // Mirroring swaps row and column, which stays inside the block only when the matrix is square.
    if ((out->kind == 3 || out->kind == 4) && rows != cols) return ERR_INVALID_STRUCTURE_MEMBER;
    // Here p is the element that is read and m the one that must follow it on a write; the two
    // differ only off the diagonal of kinds 3 and 4.
    auto add = [&](uint64_t p, uint64_t m) {
        out->pos.push_back(p);
        out->mirror.push_back(m);
        if (positions)
            out->labels.push_back(out->kind <= 4 ? matrixLabel(p / cols, p % cols) : arrayLabel(out->value, p));
    };
    switch (out->kind) {
    case 1:
    case 5:
        for (uint64_t p = 0; p < count; p++) add(p, p);
        return 0;
    case 3:
        // Walks the lower triangle row by row. A 3 x 3 matrix gives positions 0, 3, 4, 6, 7, 8
        // with mirrors 0, 1, 4, 2, 5, 8.
        for (uint64_t r = 0; r < rows; r++)
            for (uint64_t c = 0; c <= r; c++) add(r * cols + c, c * cols + r);
        return 0;
    default: break;
    }
    // Kinds 2, 4 and 6 arrive here. An empty list means that no element is free, so the entry
    // takes up no room in the vector and is not an error.
    ValueCell* f = memberCell(&rec[2]);
    if (valIsEmpty(f)) return 0;
    const int64_t* list = nullptr;
    int64_t n = 0, w = 0;
    if (int32_t err = offsetList(f, &list, &n, &w)) return err;
    // Kind 4 needs (row, column) pairs and the other two need single positions, so the width has
    // to agree with the kind. A list longer than the value cannot be right either.
    if ((out->kind == 4) != (w == 2) || uint64_t(n) > count) return ERR_INVALID_STRUCTURE_MEMBER;
    for (int64_t j = 0; j < n; j++) {
        if (out->kind == 4) {
            const int64_t r = list[2 * j], c = list[2 * j + 1];
            // Pairs must name the lower triangle. As the matrix is square, c <= r together with r
            // < rows also keeps c in range.
            if (r < 0 || c < 0 || uint64_t(r) >= rows || c > r) return ERR_INDEX_RANGE;
            add(uint64_t(r) * cols + uint64_t(c), uint64_t(c) * cols + uint64_t(r));
        } else {
            if (list[j] < 0 || uint64_t(list[j]) >= count) return ERR_INDEX_RANGE;
            add(uint64_t(list[j]), uint64_t(list[j]));
        }
    }
    return 0;
}

// The parameter count of an entry for pvgetindex: from shapes and list heads only.
int32_t entryCount(const PvView& v, int64_t i, uint64_t* count) {
    Entry e;
    int32_t kind = 0;
    if (int32_t err = entryKind(v, i, &kind)) return err;
    StructMember* rec = entry(v, i);
    // The list head alone gives the count for these kinds; unlike readEntry, neither the value nor
    // the single positions are looked at.
    if (kind == 2 || kind == 4 || kind == 6) {
        ValueCell* f = memberCell(&rec[2]);
        if (valIsEmpty(f)) {
            *count = 0;
            return 0;
        }
        const int64_t* list = nullptr;
        int64_t n = 0, w = 0;
        if (int32_t err = offsetList(f, &list, &n, &w)) return err;
        *count = uint64_t(n);
        return 0;
    }
    if (kind == 5) {
        if (!arrayView(memberCell(&rec[1]), &e.e)) return ERR_INVALID_STRUCTURE_MEMBER;
        *count = e.e.count;
        return 0;
    }
    if (!numericView(memberCell(&rec[0]), &e.e)) return ERR_NOT_INITIALIZED;
    // Kind 3 counts one triangle with its diagonal: 3 rows give 3 * 4 / 2 = 6 parameters, as many
    // as readEntry lists for a 3 x 3 matrix.
    const uint64_t n = uint64_t(e.e.rows);
    *count = kind == 1 ? e.e.count : n * (n + 1) / 2;
    return 0;
}

// The entry that a name or a 1-based index names: its index from 0, -1 when not found, or an error.
int32_t findEntry(const PvView& v, ValueCell* key, int64_t* found) {
    *found = -1;
    // A string is matched against names and the first match wins. The array must be a column of k
    // names, or the loop below would read past its entries.
    if (valType(key) == VT_STRING) {
        if (valIsEmpty(v.type)) return 0;
        if (valType(v.names) != VT_STRARRAY || v.names->cols != 1 || v.names->rows != v.k)
            return ERR_INVALID_STRUCTURE_MEMBER;
        const char* want = static_cast<const char*>(key->data);
        const StrArrayEntry* e = valStrArrayEntries(v.names);
        const char* chars = valStrArrayChars(v.names);
        for (int64_t i = 0; i < v.k; i++)
            if (want && nameIs(chars + e[i].offset, want)) {
                *found = i;
                return 0;
            }
        return 0;
    }
    double x = 0;
    if (int32_t e = argFirstElement(key, ERR_ARG_TYPE, &x, ARG_EMPTY)) return e;
    // The index is validated before the empty type is considered, so 0 or 1.5 is an error even for
    // a structure without entries.
    if (!wholeNumber(x)) return ERR_NUMERIC_ARGUMENT_MUST_INTEGER;
    if (x < 1) return ERR_ARG_RANGE;
    if (valIsEmpty(v.type)) return 0;
    Elems t;
    // An index past the end of table is "not found", not an error.
    if (valIsEmpty(v.table) || !numericView(v.table, &t) || x > double(t.count)) return 0;
    // The table maps a caller's index to a 1-based entry number. With table {1, NaN, 2} and k = 2,
    // index 3 finds entry 1 counted from 0, while index 2 finds nothing.
    const double e = t.re[uint64_t(x) - 1];
    if (relIsNanClass(e)) return 0;
    // A number outside 1 to k is refused, since callers pass the result straight to entry().
    if (!wholeNumber(e) || e < 1 || e > double(v.k)) return ERR_INVALID_STRUCTURE_MEMBER;
    *found = int64_t(e) - 1;
    return 0;
}

// The number of parameters as a count; 0 (error) unless a positive whole number.
uint64_t paramCount(const PvView& v) { return wholeNumber(v.np) && v.np >= 1 ? uint64_t(v.np) : 0; }

// Every entry read in order, their positions checked against np. 0 or an error number.
int32_t readAll(const PvView& v, bool labels, std::vector<Entry>* all, uint64_t np) {
    uint64_t used = 0;
    all->resize(size_t(v.k));
    for (int64_t i = 0; i < v.k; i++) {
        if (int32_t err = readEntry(v, i, labels, &(*all)[size_t(i)])) return err;
        used += (*all)[size_t(i)].pos.size();
        // Stops at the first entry that overruns np. With the equality below, callers can size a
        // buffer by np and know that the positions fill it exactly.
        if (used > np) return ERR_INVALID_STRUCTURE_MEMBER;
    }
    return used == np ? 0 : ERR_INVALID_STRUCTURE_MEMBER;
}

// Ends a built-in with a new matrix in pv's cell, pv's members released.
int32_t returnMatrix(Workspace* ws, ValueCell* stack, int32_t top, int32_t n, double* d, int64_t rows, bool complex) {
    // The block d passes to the cell and must not point into pv, whose members are released here
    // before d is stored.
    matReleaseRest(ws, stack, top, n);
    ValueCell* pv = builtinArg(stack, top, n, 1);
    valReleaseAny(ws, pv);
    valSetMatrix(pv, d, rows, 1);
    // The matrix was set up as real, so the size is doubled to count the imaginary block that d
    // already holds.
    if (complex) {
        pv->flags |= VF_COMPLEX;
        pv->size *= 2;
    }
    return matResultIndex(top, n);
}

// The whole value of an entry, copied, as a new cell; 0 or ERR_NOMEM.
int32_t copyValue(Workspace* ws, const ValueCell* src, ValueCell* out) {
    *out = *src;
    // A scalar lives in the cell itself, so the plain assignment has already copied it.
    if (valType(src) == VT_SCALAR) return 0;
    out->data = memDup(src->data, src->size * 8);
    if (!out->data) return ERR_NOMEM;
    // The duplicate is a block of its own, so the ownership and depth marks taken over from the
    // member must not stay on it.
    out->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    // Both cells now refer to the same metadata, so another hold on it is taken, and only once the
    // copy has succeeded.
    if (valIsDataframe(src)) dfRetainMetainfo(ws, uint32_t(src->value));
    return 0;
}

// The structure (argument 1 of 2) opened and the entry that argument 2 names found.
int32_t openAndFind(ValueCell* stack, int32_t top, PvView* v, int64_t* found) {
    // The structure is opened first, so its layout errors come before an error in the key.
    if (int32_t err = pvOpen(builtinArg(stack, top, 2, 1), v)) return err;
    return findEntry(*v, builtinArg(stack, top, 2, 2), found);
}

// The structure opened, with a nonzero np and a type that is not empty; 0 or an error number.
int32_t openCounted(ValueCell* pv, PvView* v, uint64_t* np) {
    if (int32_t err = pvOpen(pv, v)) return err;
    *np = paramCount(*v);
    // np is tested along with type, so callers can allocate np elements without a zero case.
    return *np && !valIsEmpty(v->type) ? 0 : ERR_NOT_INITIALIZED;
}

} // namespace

MAT_BUILTIN(intr_pvunpack) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* pv = builtinArg(stack, top, 2, 1);
    PvView v;
    int64_t i = -1;
    if (int32_t err = openAndFind(stack, top, &v, &i)) return StackWhackError(ws, stack, freed, top, err);
    // An entry that is not found is an answer, not an error: the result is a NaN carrying code 99.
    if (i < 0) return matReturnScalar(ws, stack, top, 2, nanCode(PV_NOT_FOUND));
    int32_t kind = 0;
    if (int32_t err = entryKind(v, i, &kind)) return StackWhackError(ws, stack, freed, top, err);
    const ValueCell* value = memberCell(&entry(v, i)[kind <= 4 ? 0 : 1]);
    if (kind <= 4 && valIsEmpty(value)) return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    ValueCell copy{};
    // The value is a member of pv, so it is copied before pv is released; in the other order the
    // source would be gone. On failure pv is still whole for the error exit.
    if (copyValue(ws, value, &copy)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    matReleaseRest(ws, stack, top, 2);
    valReleaseAny(ws, pv);
    *pv = copy;
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_pvgetindex) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    PvView v;
    int64_t found = -1;
    int32_t err = openAndFind(stack, top, &v, &found);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    if (found < 0) return matReturnScalar(ws, stack, top, 2, nanCode(PV_NOT_FOUND));
    uint64_t start = 1, count = 0;
    // Runs up to and including the entry found, but adds only the earlier counts to start. With
    // counts 3, 1 and 6, the third entry starts at 5 and covers indices 5 to 10.
    for (int64_t i = 0; i <= found; i++) {
        if ((err = entryCount(v, i, &count))) return StackWhackError(ws, stack, freed, top, err);
        if (i < found) start += count;
    }
    // The last index of the entry is start + count - 1, and it may not exceed np.
    if (double(start + count) - 1 > v.np) return StackWhackError(ws, stack, freed, top, ERR_INVALID_STRUCTURE_MEMBER);
    // An entry with no free parameters has no index, so the answer is a missing value; one
    // parameter gives a scalar and more give a column.
    if (count == 0) return matReturnScalar(ws, stack, top, 2, missingValue());
    if (count == 1) return matReturnScalar(ws, stack, top, 2, double(start));
    auto* d = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (uint64_t j = 0; j < count; j++) d[j] = double(start + j);
    return returnMatrix(ws, stack, top, 2, d, int64_t(count), false);
}

MAT_BUILTIN(intr_pvgetparvector) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* pv = builtinArg(stack, top, 1, 1);
    PvView v;
    uint64_t np = 0;
    if (int32_t err = openCounted(pv, &v, &np)) return StackWhackError(ws, stack, freed, top, err);
    std::vector<Entry> all;
    if (int32_t err = readAll(v, false, &all, np)) return StackWhackError(ws, stack, freed, top, err);
    bool complex = false;
    // One complex entry makes the whole result complex.
    for (const Entry& e : all) complex = complex || e.e.im;
    // Zero-filled because the loop below writes no imaginary part for real entries; their slots in
    // the second block must read 0.
    auto* d = static_cast<double*>(std::calloc(size_t(np * (complex ? 2 : 1)), sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    uint64_t at = 0;
    for (const Entry& e : all)
        for (uint64_t p : e.pos) {
            d[at] = e.e.re[p];
            if (complex && e.e.im) d[np + at] = e.e.im[p];
            at++;
        }
    return returnMatrix(ws, stack, top, 1, d, int64_t(np), complex);
}

MAT_BUILTIN(intr_pvputparvector) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* pv = builtinArg(stack, top, 2, 1);
    ValueCell* p = builtinArg(stack, top, 2, 2);
    PvView v;
    if (int32_t err = pvOpen(pv, &v)) return StackWhackError(ws, stack, freed, top, err);
    // np is checked before the vector, so a structure without a usable np is reported ahead of a
    // wrong shape.
    const uint64_t np = paramCount(v);
    if (!np) return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    Elems pe;
    if (valType(p) == VT_SCALAR) {
        // A scalar serves as a vector of one element and fits only when np is 1.
        if (np != 1) return StackWhackError(ws, stack, freed, top, ERR_ROWS);
    } else if (valType(p) == VT_MAT) {
        if (p->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
        if (uint64_t(p->rows) != np) return StackWhackError(ws, stack, freed, top, ERR_ROWS);
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (!numericView(p, &pe)) return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    // The values are overwritten in place, so a structure that does not own its block is
    // duplicated first. The view is then opened again, as its pointers still lead into the old
    // block.
    if (!valOwnsBlock(pv)) {
        if (structValueDup(ws, pv)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (int32_t err = pvOpen(pv, &v)) return StackWhackError(ws, stack, freed, top, err);
    }
    std::vector<Entry> all;
    // All entries are read and checked against np before the first write, so a malformed entry
    // cannot leave the structure half updated.
    if (int32_t err = readAll(v, false, &all, np)) return StackWhackError(ws, stack, freed, top, err);
    uint64_t at = 0;
    for (Entry& e : all) {
        ValueCell* c = e.value;
        // An array's orders sit in front of its elements and must be stepped over on each write.
        const uint64_t skip = valType(c) == VT_ARRAY ? uint64_t(c->rows) : 0;
        // The old words, orders included, move to the front of a larger zeroed block. An array
        // with orders 2 and 3 grows from 8 to 14 words, and its fixed elements get imaginary part
        // 0.
        if (pe.im && !e.e.im && valType(c) != VT_SCALAR) { // widen to complex, imaginary parts 0
            const uint64_t words = c->size;
            auto* w = static_cast<double*>(std::calloc(size_t(words + e.e.count), sizeof(double)));
            if (!w) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            std::memcpy(w, c->data, size_t(words) * sizeof(double));
            std::free(c->data);
            c->data = w;
            c->size = words + e.e.count;
            c->flags |= VF_COMPLEX;
        }
        // Only where the parameters cover the whole value can the imaginary block go. In kinds 2,
        // 4 and 6 the fixed elements may still need theirs, so the block stays and the written
        // elements get 0.
        const bool whole = e.kind == 1 || e.kind == 3 || e.kind == 5;
        if (!pe.im && e.e.im && whole) { // a real vector drops the imaginary block
            c->flags &= ~VF_COMPLEX;
            c->size -= e.e.count;
        }
        // The pointers are taken from the cell again, because widening may have replaced the block
        // that e.e points into.
        double* re = valType(c) == VT_SCALAR ? &c->value : static_cast<double*>(c->data) + skip;
        double* im = valIsComplex(c) ? re + e.e.count : nullptr;
        // The index at runs on across entries, matching the order in which intr_pvgetparvector
        // reads them. Each value also goes to its mirror, which keeps symmetric matrices
        // symmetric; elsewhere the second write repeats the first.
        for (size_t j = 0; j < e.pos.size(); j++, at++) {
            re[e.pos[j]] = pe.re[at];
            re[e.mirror[j]] = pe.re[at];
            if (im) im[e.pos[j]] = im[e.mirror[j]] = pe.im ? pe.im[at] : 0.0;
        }
    }
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_pvgetparnames) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* pv = builtinArg(stack, top, 1, 1);
    PvView v;
    uint64_t np = 0;
    if (int32_t err = openCounted(pv, &v, &np)) return StackWhackError(ws, stack, freed, top, err);
    // Each entry's name is looked up by position below, so the array must be a column of exactly k
    // names.
    if (valType(v.names) != VT_STRARRAY || v.names->cols != 1 || v.names->rows != v.k)
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_STRUCTURE_MEMBER);
    std::vector<Entry> all;
    if (int32_t err = readAll(v, true, &all, np)) return StackWhackError(ws, stack, freed, top, err);
    const StrArrayEntry* ne = valStrArrayEntries(v.names);
    const char* nc = valStrArrayChars(v.names);
    std::vector<std::string> names;
    names.reserve(size_t(np));
    // A name is the entry's name followed by the element's label, such as "beta[2,1]", and one is
    // made for each parameter, so there are np of them.
    for (size_t i = 0; i < all.size(); i++)
        for (const std::string& l : all[i].labels) names.push_back(std::string(nc + ne[i].offset) + l);
    std::vector<const char*> ptrs;
    // Pointers are collected only after the last name is in place, since adding to names could
    // otherwise move the strings they point to.
    for (const std::string& s : names) ptrs.push_back(s.c_str());
    ValueCell out{};
    // The result is built before pv is released, while an allocation failure can still leave pv to
    // the error exit.
    if (valSetStringArray(&out, int64_t(np), 1, ptrs.data())) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    valReleaseAny(ws, pv);
    *pv = out;
    return top;
}

MAT_BUILTIN(intr_pvtest) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* pv = builtinArg(stack, top, 1, 1);
    PvView v;
    if (int32_t err = pvOpen(pv, &v)) {
        // A row mismatch between type and obj is a finding about the contents and yields 1; the
        // other errors of pvOpen mean the argument is not such a structure and are raised.
        if (err == ERR_ROWS) return matReturnScalar(ws, stack, top, 1, 1.0);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // Returns true at the first flaw. The shape tests come first because the later loops index
    // type, names and obj by k.
    auto malformed = [&]() -> bool {
        // A negative whole np passes here but fails at the end, where the parameters found are
        // compared with np.
        if (!wholeNumber(v.np) || v.np == 0) return true;
        if (valIsEmpty(v.type) || valIsComplex(v.type)) return true;
        const int64_t typeCols = valType(v.type) == VT_SCALAR ? 1 : v.type->cols;
        if (typeCols != 1 || v.obj->cols != 1 || v.obj->rows != v.k) return true;
        if (!valIsEmpty(v.table)) {
            Elems t;
            if (!numericView(v.table, &t) || t.im || t.cols != 1) return true;
            for (uint64_t i = 0; i < t.count; i++) {
                const double e = t.re[i];
                // A gap in table must be the NaN with code 99 exactly; findEntry is more lenient
                // and takes any value of the NaN class as a gap.
                const bool code99 = isNanCoded(e) && dblLowWord(e) == PV_NOT_FOUND;
                if (!code99 && !(wholeNumber(e) && e >= 1 && e <= double(v.k))) return true;
            }
        }
        if (valType(v.names) != VT_STRARRAY || v.names->cols != 1 || v.names->rows != v.k) return true;
        const StrArrayEntry* ne = valStrArrayEntries(v.names);
        const char* nc = valStrArrayChars(v.names);
        for (int64_t i = 0; i < v.k; i++) {
            if (ne[i].length <= 1) return true;
            // Compares each name with the earlier ones, ignoring case as findEntry does; a
            // repeated name could never be reached by name.
            for (int64_t j = 0; j < i; j++)
                if (nameIs(nc + ne[i].offset, nc + ne[j].offset)) return true;
        }
        std::vector<Entry> all;
        for (int64_t i = 0; i < v.k; i++) {
            Entry e;
            // Any error from readEntry, such as a bad kind or an offset out of range, becomes the
            // answer 1 and is not raised.
            if (readEntry(v, i, false, &e)) return true;
            if (e.e.im && e.kind <= 4) return true;
            // readEntry accepts an empty list as no free parameters; for kind 2 it counts as
            // malformed here.
            if (e.kind == 2 && valIsEmpty(memberCell(&entry(v, i)[2]))) return true;
            if (e.kind == 5 && e.e.count == 0) return true;
            all.push_back(std::move(e));
        }
        // The entries must supply exactly np parameters, the same condition readAll enforces for
        // the other built-ins.
        uint64_t used = 0;
        for (const Entry& e : all) used += e.pos.size();
        return double(used) != v.np;
    };
    return matReturnScalar(ws, stack, top, 1, malformed() ? 1.0 : 0.0);
}
