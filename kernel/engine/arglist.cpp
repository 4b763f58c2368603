// Argument lists of the embedding interface and the transfer-record constructors: building lists
// from records (copied or taken), taking records back out, releasing both. Not the procedure calls.
#include "state/arglist.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "values/lentblocks.h"
#include "engine/engineerror.h"
#include "engine/orvex.h"
#include "engine/transfersize.h"

namespace {

// Keeps a growing row of argument slots and carries matrices, arrays, strings and string arrays
// between the slots and the records a caller holds. A put checks the record, gets its slot from
// fillTarget and either copies the block or takes it over; a get builds a new record and either
// copies the block out or empties the slot. The freeable flag travels with a block and decides
// whether releasing its holder frees it, so a block must not have two freeable holders. Positions
// count from 1, and 0 appends where a slot is filled or inserted.
constexpr int32_t KIND_EMPTY = 0;
constexpr int32_t KIND_MATRIX = 6;
constexpr int32_t KIND_STRING = 13;
constexpr int32_t KIND_STRARRAY = 15;
constexpr int32_t KIND_SCALAR = 16;
constexpr int32_t KIND_ARRAY = 17;

// ORVEX_ReleaseArray hands its record to ORVEX_ReleaseMatrix, which reads data and freeable
// through the matrix type. Moving one of these fields in just one struct would make an array's
// release read the wrong bytes.
static_assert(offsetof(ApiMatrix_s, freeable) == offsetof(ApiArray_s, freeable) &&
                  offsetof(ApiMatrix_s, data) == offsetof(ApiArray_s, data),
              "one release serves matrices and arrays");

template <class T>
T* failNull(int32_t err) {
    engSetError(err);
    return nullptr;
}

// The item release rule: a freeable item gives its block back and becomes empty.
void releaseItem(ArgListItem_s& it) {
    // Exactly 1 is needed to free. An item with another flag keeps all its fields, which is why
    // ORVEX_PutArgDouble clears the slot itself before filling it.
    if (it.kind == KIND_EMPTY || it.freeable != 1) return;
    ORVEX_Free(it.data); // the block may be one the engine lent out
    it = ArgListItem_s{};
}

// Adds one empty slot at the end. The storage is resized to exactly count + 1, so each append may
// move it, and an item pointer or reference taken earlier must not be used afterwards. If realloc
// fails, the old storage and count still stand.
bool grow(ArgList_s* list) {
    auto* items = static_cast<ArgListItem_s*>(realloc(list->items, sizeof(ArgListItem_s) * size_t(list->count + 1)));
    if (!items) return false;
    list->items = items;
    items[list->count] = ArgListItem_s{};
    ++list->count;
    return true;
}

// The position rule of the fills: the item to fill (released first), or null with the error in *err.
ArgListItem_s* fillTarget(ArgList_s* list, int32_t position, int32_t rangeError, int32_t* err) {
    if (!list) {
        *err = ERR_NULL_ARGUMENT_LIST;
        return nullptr;
    }
    // Position 0 appends: in a list of 3, grow makes the count 4 and items[3] is returned. Another
    // position must name an existing slot.
    if (position == 0) {
        if (!grow(list)) {
            *err = ERR_NOMEM;
            return nullptr;
        }
        return &list->items[list->count - 1];
    }
    if (position < 1 || position > list->count) {
        *err = rangeError;
        return nullptr;
    }
    ArgListItem_s* it = &list->items[position - 1];
    // The old value is given up before the new block is allocated, so a copy that then runs out of
    // memory leaves the slot empty, not with its former value.
    releaseItem(*it);
    return it;
}

// Allocates whole 8-byte words but copies just the given bytes: 5 bytes in 1 word get an 8-byte
// block. For no words it still asks for one byte, because malloc(0) may return null and null means
// out of memory here. bytes must not exceed words * 8.
void* dupWords(const void* src, uint64_t words, uint64_t bytes) {
    void* b = malloc(words ? size_t(words) * 8 : 1);
    if (b && bytes) memcpy(b, src, size_t(bytes));
    return b;
}

// Fills an item from a block: copied (freeable 1) or taken with the record's freeable flag.
int32_t fillData(ArgListItem_s* it, void* data, uint64_t words, uint64_t bytes, int32_t freeable, bool copy) {
    if (words > 0 && !data) return ERR_NULL_POINTER;
    if (copy) {
        void* b = dupWords(data, words, bytes);
        if (!b) return ERR_NOMEM;
        it->data = b;
        it->freeable = 1;
    } else {
        // With freeable 0 the block is only borrowed, and the caller must keep it alive for as
        // long as the slot points at it.
        it->data = data;
        it->freeable = freeable;
    }
    it->words = words;
    return 0;
}

// Fills slot position of the list with a value of kind: when withBlock, shape(item) sets its orders
// and the block of words words (bytes of them from data) is filled; a failure empties the slot.
template <typename Shape>
int32_t putItem(ArgList_s* list, int32_t position, int32_t kind, bool withBlock, Shape shape, void* data,
                uint64_t words, uint64_t bytes, int32_t freeable, bool copy) {
    int32_t err = 0;
    ArgListItem_s* it = fillTarget(list, position, ERR_INVALID_ARGUMENT_NUMBER, &err);
    if (!it) return engFail(err);
    if (withBlock) {
        shape(*it);
        if (int32_t e = fillData(it, data, words, bytes, freeable, copy)) {
            *it = ArgListItem_s{};
            return engFail(e);
        }
    }
    it->kind = kind;
    return 0;
}

// Sizes checked before the target is touched, so a refused record leaves the list as it was.
int32_t putMatrix(ArgList_s* list, ApiMatrix_s* m, int32_t position, bool copy) {
    if (!m) return engFail(ERR_NULL_POINTER);
    uint64_t words = 0;
    if (m->rows != 0) {
        if (int32_t e = xferMatrixWords(m->rows, m->cols, m->complex, &words)) return engFail(e);
        if (words > 0 && !m->data) return engFail(ERR_NULL_POINTER);
    }
    const auto shape = [m](ArgListItem_s& it) {
        it.rows = m->rows;
        it.cols = m->cols;
        it.complex = m->complex & 1;
    };
    const bool withBlock = m->rows != 0;
    if (int32_t e = putItem(list, position, KIND_MATRIX, withBlock, shape, m->data, words, words * 8, m->freeable,
                            copy))
        return e;
    // Taking consumes the record: its shell is freed and the caller must not touch it again. Each
    // failure returns earlier, so record and block are still the caller's then.
    if (!copy) free(m);
    return 0;
}

// An array's block starts with its orders, one double per dimension, and the elements follow. It
// therefore needs data whenever dims is not 0, even without elements. The slot keeps dims in rows
// and no element count; getArray works that out from words.
int32_t putArray(ArgList_s* list, ApiArray_s* a, int32_t position, bool copy) {
    if (!a) return engFail(ERR_NULL_POINTER);
    uint64_t words = 0;
    if (a->dims != 0) {
        if (int32_t e = xferArrayWords(a->dims, a->elements, a->complex, &words)) return engFail(e);
        if (!a->data) return engFail(ERR_NULL_POINTER);
    }
    const auto shape = [a](ArgListItem_s& it) {
        it.rows = a->dims;
        it.complex = a->complex & 1;
    };
    const bool withBlock = a->dims != 0;
    if (int32_t e = putItem(list, position, KIND_ARRAY, withBlock, shape, a->data, words, words * 8, a->freeable, copy))
        return e;
    if (!copy) free(a);
    return 0;
}

// The slot keeps two sizes: length in bytes, which getString hands back, and words, the block size
// that a slot copy duplicates. Only length bytes are read from the caller's buffer, which need not
// fill the last word.
int32_t putString(ArgList_s* list, ApiString_s* s, int32_t position, bool copy) {
    if (!s) return engFail(ERR_NULL_POINTER);
    uint64_t words = 0;
    if (int32_t e = xferStringWords(s->length, &words)) return engFail(e);
    if (!s->data) return engFail(ERR_NULL_POINTER);
    const auto shape = [s](ArgListItem_s& it) { it.length = s->length; };
    if (int32_t e = putItem(list, position, KIND_STRING, true, shape, s->data, words, uint64_t(s->length), s->freeable,
                            copy))
        return e;
    if (!copy) free(s);
    return 0;
}

// The size comes with the record, so the block is checked before size is used as a copy length.
// Unlike the other kinds, a taken record is not freed here, and the caller must still release it.
int32_t putStringArray(ArgList_s* list, ApiStringArray_s* sa, int32_t position, bool copy) {
    if (!sa) return engFail(ERR_NULL_POINTER);
    if (int32_t e = xferStringArrayCheck(sa->data, sa->rows, sa->cols, sa->size)) return engFail(e);
    const auto shape = [sa](ArgListItem_s& it) {
        it.rows = sa->rows;
        it.cols = sa->cols;
    };
    const uint64_t words = uint64_t(sa->size);
    if (int32_t e = putItem(list, position, KIND_STRARRAY, true, shape, sa->data, words, words * 8, sa->freeable, copy))
        return e;
    if (!copy) sa->freeable = 0; // the record stays the caller's; the block is the list's now
    return 0;
}

// The get family's common part: the item at the position, of the kind required.
ArgListItem_s* getSource(ArgList_s* list, int32_t position, int32_t kind) {
    if (!list) return failNull<ArgListItem_s>(ERR_NULL_ARGUMENT_LIST);
    if (position < 1 || position > list->count) return failNull<ArgListItem_s>(ERR_ARG_RANGE);
    ArgListItem_s* it = &list->items[position - 1];
    if (it->kind != kind) return failNull<ArgListItem_s>(ERR_TYPE_MISMATCH);
    return it;
}

// The record's block: a copy of the item's (freeable 1), or the item's own, the item emptied.
bool takeData(ArgListItem_s* it, void** data, int32_t* freeable, uint64_t bytes, bool clear) {
    // The slot's flag goes out with the block, so a borrowed block stays borrowed and releasing
    // the new record will not free it. This path allocates nothing and cannot fail.
    if (clear) {
        *data = it->data;
        *freeable = it->freeable;
        *it = ArgListItem_s{};
        return true;
    }
    if (it->words == 0 || !it->data) {
        *data = nullptr;
        *freeable = 0;
        return true;
    }
    void* b = dupWords(it->data, it->words, bytes);
    if (!b) return false;
    *data = b;
    *freeable = 1;
    return true;
}

// The record is allocated before the slot is touched, so running out of memory leaves the slot as
// it was even with clear set. The slot's fields must be read before takeData, which may empty it.
ApiMatrix_s* getMatrix(ArgList_s* list, int32_t position, bool clear) {
    ArgListItem_s* it = getSource(list, position, KIND_MATRIX);
    if (!it) return nullptr;
    auto* m = static_cast<ApiMatrix_s*>(calloc(1, sizeof(ApiMatrix_s)));
    if (!m) return failNull<ApiMatrix_s>(ERR_NOMEM);
    m->rows = it->rows;
    m->cols = it->cols;
    m->complex = it->complex & 1;
    void* data = nullptr;
    if (!takeData(it, &data, &m->freeable, it->words * 8, clear)) {
        free(m);
        return failNull<ApiMatrix_s>(ERR_NOMEM);
    }
    m->data = static_cast<double*>(data);
    return m;
}

ApiArray_s* getArray(ArgList_s* list, int32_t position, bool clear) {
    ArgListItem_s* it = getSource(list, position, KIND_ARRAY);
    if (!it) return nullptr;
    auto* a = static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s)));
    if (!a) return failNull<ApiArray_s>(ERR_NOMEM);
    a->dims = it->rows;
    a->complex = it->complex & 1;
    uint64_t n = it->rows > 0 ? uint64_t(it->rows) : 0;
    // The slot holds only the total, words = dims + elements * (1 + complex), so the count is
    // solved for. A complex 2 by 3 array has 2 + 12 = 14 words, and (14 - 2) / 2 gives 6. The
    // comparison keeps the unsigned subtraction from wrapping.
    a->elements = it->words > n ? int64_t((it->words - n) / (1 + uint64_t(a->complex))) : 0;
    void* data = nullptr;
    if (!takeData(it, &data, &a->freeable, it->words * 8, clear)) {
        free(a);
        return failNull<ApiArray_s>(ERR_NOMEM);
    }
    a->data = static_cast<double*>(data);
    return a;
}

ApiString_s* getString(ArgList_s* list, int32_t position, bool clear) {
    ArgListItem_s* it = getSource(list, position, KIND_STRING);
    if (!it) return nullptr;
    auto* s = static_cast<ApiString_s*>(calloc(1, sizeof(ApiString_s)));
    if (!s) return failNull<ApiString_s>(ERR_NOMEM);
    s->length = it->length;
    uint64_t bytes = it->length > 0 ? uint64_t(it->length) : 0;
    // A copy never reads past the block, whatever length says.
    if (bytes > it->words * 8) bytes = it->words * 8;
    void* data = nullptr;
    if (!takeData(it, &data, &s->freeable, bytes, clear)) {
        free(s);
        return failNull<ApiString_s>(ERR_NOMEM);
    }
    s->data = static_cast<char*>(data);
    return s;
}

ApiStringArray_s* getStringArray(ArgList_s* list, int32_t position, bool clear) {
    ArgListItem_s* it = getSource(list, position, KIND_STRARRAY);
    if (!it) return nullptr;
    auto* sa = static_cast<ApiStringArray_s*>(calloc(1, sizeof(ApiStringArray_s)));
    if (!sa) return failNull<ApiStringArray_s>(ERR_NOMEM);
    sa->rows = it->rows;
    sa->cols = it->cols;
    sa->size = int64_t(it->words);
    sa->tableBytes = it->rows * it->cols * int64_t(XFER_PAIR_BYTES);
    void* data = nullptr;
    if (!takeData(it, &data, &sa->freeable, it->words * 8, clear)) {
        free(sa);
        return failNull<ApiStringArray_s>(ERR_NOMEM);
    }
    sa->data = data;
    return sa;
}

// Works within one list or across two. The target is released and gets all the source's fields,
// block pointer included; then a copy replaces the pointer with a duplicate, and a move empties
// the source. In between, both slots name the same block, so a new return there would have to
// settle who owns it.
int32_t copyOrMove(ArgList_s* dst, int32_t dstPos, ArgList_s* src, int32_t srcPos, bool move) {
    if (!dst || !src) return engFail(ERR_NULL_ARGUMENT_LIST);
    if (srcPos < 1 || srcPos > src->count) return engFail(ERR_ARG_RANGE);
    if (dst == src && dstPos == srcPos) return 0; // onto itself: nothing to do
    if (dstPos != 0 && (dstPos < 1 || dstPos > dst->count)) return engFail(ERR_ARG_RANGE);
    if (dstPos == 0) {
        if (!grow(dst)) return engFail(ERR_NOMEM); // may move src->items when dst == src
        dstPos = dst->count;
    }
    ArgListItem_s& to = dst->items[dstPos - 1];
    ArgListItem_s& from = src->items[srcPos - 1];
    releaseItem(to);
    to = from;
    const bool noData = from.kind == KIND_EMPTY || from.kind == KIND_SCALAR ||
                        (from.kind == KIND_MATRIX && from.rows == 0) || !from.data;
    if (noData) {
        if (move) releaseItem(from);
        return 0;
    }
    if (!move) {
        uint64_t bytes = from.words * 8;
        void* b = dupWords(from.data, from.words, bytes);
        if (!b) {
            // The slot still points at the source's block and has to forget it, or releasing both
            // slots could free that block twice.
            to = ArgListItem_s{};
            return engFail(ERR_NOMEM);
        }
        to.data = b;
        to.freeable = 1;
        return 0;
    }
    // A borrowed block has no owner to change, so the source keeps its value and both slots point
    // at the same memory.
    if (from.freeable == 1) from = ArgListItem_s{}; // the block is the destination's now
    return 0;
}

} // namespace

extern "C" {

// Zeroed memory is a valid empty list: count is 0 and items is null, which realloc in grow treats
// as a first allocation.
ArgList_s* ORVEX_NewArgList(void) {
    auto* l = static_cast<ArgList_s*>(calloc(1, sizeof(ArgList_s)));
    if (!l) engSetError(ERR_NOMEM);
    return l;
}

int32_t ORVEX_InsertArgSlot(ArgList_s* list, int32_t position) {
    if (!list) return engFail(ERR_NULL_ARGUMENT_LIST);
    if (position == 0) {
        if (!grow(list)) {
            engSetError(ERR_NOMEM);
            return -1;
        }
        return list->count;
    }
    if (position < 1 || position > list->count) return engFail(ERR_INVALID_ARGUMENT_NUMBER);
    if (!grow(list)) {
        engSetError(ERR_NOMEM);
        return -1;
    }
    // count already includes the new slot. Inserting at 2 in a list of 3 makes it 4, and 4 - 2 = 2
    // items move from indexes 1 and 2 to 2 and 3. The ranges can overlap, hence memmove.
    memmove(&list->items[position], &list->items[position - 1],
            sizeof(ArgListItem_s) * size_t(list->count - position));
    // The shift left a second copy of the moved item here. It is overwritten and not released,
    // because its block now belongs to the next slot.
    list->items[position - 1] = ArgListItem_s{};
    return position;
}

int32_t ORVEX_RemoveArgSlot(ArgList_s* list, int32_t position) {
    if (!list) return engFail(ERR_NULL_ARGUMENT_LIST);
    if (position < 1 || position > list->count) return engFail(ERR_INVALID_ARGUMENT_NUMBER);
    releaseItem(list->items[position - 1]);
    // Removing 2 of 4 moves the two items behind it down by one. The storage is not shrunk; the
    // next grow resizes it from the new count.
    memmove(&list->items[position - 1], &list->items[position], sizeof(ArgListItem_s) * size_t(list->count - position));
    --list->count;
    return 0;
}

int32_t ORVEX_PutArgDouble(ArgList_s* list, double value, int32_t position) {
    int32_t err = 0;
    ArgListItem_s* it = fillTarget(list, position, ERR_INVALID_ARGUMENT_NUMBER, &err);
    if (!it) return engFail(err);
    *it = ArgListItem_s{};
    it->kind = KIND_SCALAR;
    it->value = value;
    return 0;
}

int32_t ORVEX_PutArgMatrix(ArgList_s* l, ApiMatrix_s* m, int32_t p) { return putMatrix(l, m, p, true); }
int32_t ORVEX_PutFreeableArgMatrix(ArgList_s* l, ApiMatrix_s* m, int32_t p) { return putMatrix(l, m, p, false); }
int32_t ORVEX_PutArgArray(ArgList_s* l, ApiArray_s* a, int32_t p) { return putArray(l, a, p, true); }
int32_t ORVEX_PutFreeableArgArray(ArgList_s* l, ApiArray_s* a, int32_t p) { return putArray(l, a, p, false); }
int32_t ORVEX_PutArgString(ArgList_s* l, ApiString_s* s, int32_t p) { return putString(l, s, p, true); }
int32_t ORVEX_PutFreeableArgString(ArgList_s* l, ApiString_s* s, int32_t p) { return putString(l, s, p, false); }
int32_t ORVEX_PutArgStringArray(ArgList_s* l, ApiStringArray_s* sa, int32_t p) {
    return putStringArray(l, sa, p, true);
}
int32_t ORVEX_PutFreeableArgStringArray(ArgList_s* l, ApiStringArray_s* sa, int32_t p) {
    return putStringArray(l, sa, p, false);
}

int32_t ORVEX_CopyArgSlot(ArgList_s* dst, int32_t dp, ArgList_s* src, int32_t sp) {
    return copyOrMove(dst, dp, src, sp, false);
}
int32_t ORVEX_MoveArgSlot(ArgList_s* dst, int32_t dp, ArgList_s* src, int32_t sp) {
    return copyOrMove(dst, dp, src, sp, true);
}

// Returns one of the KIND_ numbers, so their values are visible to callers. An empty slot gives 0
// and -1 means failure; a null list counts as a range error here.
int32_t ORVEX_GetArgType(ArgList_s* list, int32_t position) {
    if (!list || position < 1 || position > list->count) {
        engSetError(ERR_ARG_RANGE);
        return -1;
    }
    return list->items[position - 1].kind;
}

ApiMatrix_s* ORVEX_GetArgMatrix(ArgList_s* l, int32_t p) { return getMatrix(l, p, false); }
// Clearing empties the slot but does not remove it, so the other positions stay the same. Asking
// again for the same slot fails with a type mismatch.
ApiMatrix_s* ORVEX_GetArgMatrixAndClear(ArgList_s* l, int32_t p) { return getMatrix(l, p, true); }
ApiArray_s* ORVEX_GetArgArray(ArgList_s* l, int32_t p) { return getArray(l, p, false); }
ApiArray_s* ORVEX_GetArgArrayAndClear(ArgList_s* l, int32_t p) { return getArray(l, p, true); }
ApiString_s* ORVEX_GetArgString(ArgList_s* l, int32_t p) { return getString(l, p, false); }
ApiString_s* ORVEX_GetArgStringAndClear(ArgList_s* l, int32_t p) { return getString(l, p, true); }
ApiStringArray_s* ORVEX_GetArgStringArray(ArgList_s* l, int32_t p) { return getStringArray(l, p, false); }
ApiStringArray_s* ORVEX_GetArgStringArrayAndClear(ArgList_s* l, int32_t p) { return getStringArray(l, p, true); }

void ORVEX_ReleaseArgList(ArgList_s* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) releaseItem(list->items[i]);
    free(list->items);
    free(list);
}

// ---- Constructors. ----

ApiMatrix_s* ORVEX_ViewMatrix(int64_t rows, int64_t cols, double* data) {
    // The record borrows data: it has freeable 0, and the caller keeps data alive while the
    // record, or a slot that took it over, is in use. The orders are checked when the record is
    // put, not here.
    auto* m = static_cast<ApiMatrix_s*>(calloc(1, sizeof(ApiMatrix_s)));
    if (!m) return failNull<ApiMatrix_s>(ERR_NOMEM);
    *m = ApiMatrix_s{data, rows, cols, 0, 0};
    return m;
}

ApiMatrix_s* ORVEX_ViewComplexMatrix(int64_t rows, int64_t cols, double* data) {
    ApiMatrix_s* m = ORVEX_ViewMatrix(rows, cols, data);
    if (m) m->complex = 1;
    return m;
}

ApiMatrix_s* ORVEX_MakeMatrix(int64_t rows, int64_t cols, const double* data) {
    uint64_t words = 0;
    if (int32_t e = xferMatrixWords(rows, cols, 0, &words)) return failNull<ApiMatrix_s>(e);
    if (words > 0 && !data) return failNull<ApiMatrix_s>(ERR_NULL_POINTER);
    auto* m = static_cast<ApiMatrix_s*>(calloc(1, sizeof(ApiMatrix_s)));
    if (!m) return failNull<ApiMatrix_s>(ERR_NOMEM);
    m->rows = rows;
    m->cols = cols;
    // Without elements the record keeps its orders but has null data and freeable 0.
    if (words == 0) return m;
    m->data = static_cast<double*>(dupWords(data, words, words * 8));
    if (!m->data) {
        free(m);
        return failNull<ApiMatrix_s>(ERR_NOMEM);
    }
    m->freeable = 1;
    return m;
}

namespace {
// n real parts then n imaginary parts into dst; a null imaginary block means interleaved pairs.
void splitComplex(double* dst, const double* real, const double* imag, uint64_t n) {
    if (imag) {
        memcpy(dst, real, size_t(n) * 8);
        memcpy(dst + n, imag, size_t(n) * 8);
        return;
    }
    // With n = 2 the pairs 1, 5, 2, 6 become 1, 2, 5, 6: real parts in dst[0] and dst[1],
    // imaginary parts in dst[2] and dst[3]. dst needs room for 2 * n doubles and must not overlap
    // the source.
    for (uint64_t i = 0; i < n; ++i) {
        dst[i] = real[2 * i];
        dst[n + i] = real[2 * i + 1];
    }
}
} // namespace

ApiMatrix_s* ORVEX_MakeComplexMatrix(int64_t rows, int64_t cols, const double* real, const double* imag) {
    uint64_t n = 0, words = 0;
    // n counts elements and words counts doubles: 2 by 2 gives 4 and 8. A refusal by either helper
    // is reported as a range error.
    if (!xferMul(rows, cols, &n) || xferMatrixWords(rows, cols, 1, &words)) return failNull<ApiMatrix_s>(ERR_ARG_RANGE);
    if (n > 0 && !real) return failNull<ApiMatrix_s>(ERR_NULL_POINTER);
    auto* m = static_cast<ApiMatrix_s*>(calloc(1, sizeof(ApiMatrix_s)));
    if (!m) return failNull<ApiMatrix_s>(ERR_NOMEM);
    m->data = static_cast<double*>(malloc(words ? size_t(words) * 8 : 8));
    if (!m->data) {
        free(m);
        return failNull<ApiMatrix_s>(ERR_NOMEM);
    }
    if (n) splitComplex(m->data, real, imag, n);
    m->rows = rows;
    m->cols = cols;
    m->complex = 1;
    m->freeable = 1;
    return m;
}

// The element count is worked out from the orders at the front of data, so data must be filled
// before the call, and later changes to the orders do not reach the record.
ApiArray_s* ORVEX_ViewArray(int64_t dims, double* data) {
    int64_t e = 0;
    if (int32_t err = xferArrayElements(dims, data, &e)) return failNull<ApiArray_s>(err);
    auto* a = static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s)));
    if (!a) return failNull<ApiArray_s>(ERR_NOMEM);
    *a = ApiArray_s{data, dims, e, 0, 0};
    return a;
}

ApiArray_s* ORVEX_ViewComplexArray(int64_t dims, double* data) {
    ApiArray_s* a = ORVEX_ViewArray(dims, data);
    if (a) a->complex = 1;
    return a;
}

// Accepts two forms: with orders given, values holds the elements alone; with orders null, values
// holds the orders and then the elements, which is already the block's layout and is copied in one
// run.
ApiArray_s* ORVEX_MakeArray(int64_t dims, const double* orders, const double* values) {
    if (dims == 0) {
        auto* a = static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s)));
        if (!a) return failNull<ApiArray_s>(ERR_NOMEM);
        return a;
    }
    const double* lead = orders ? orders : values;
    int64_t e = 0;
    uint64_t words = 0;
    if (int32_t err = xferArrayElements(dims, lead, &e)) return failNull<ApiArray_s>(err);
    if (int32_t err = xferArrayWords(dims, e, 0, &words)) return failNull<ApiArray_s>(err);
    if (e > 0 && !values) return failNull<ApiArray_s>(ERR_NULL_POINTER);
    auto* a = static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s)));
    double* block = static_cast<double*>(malloc(size_t(words) * 8));
    if (!a || !block) {
        free(a);
        free(block);
        return failNull<ApiArray_s>(ERR_NOMEM);
    }
    if (orders) {
        memcpy(block, orders, size_t(dims) * 8);
        if (e) memcpy(block + dims, values, size_t(e) * 8);
    } else {
        memcpy(block, values, size_t(words) * 8);
    }
    *a = ApiArray_s{block, dims, e, 0, 1};
    return a;
}

// With orders null, real starts with the orders; with imag null, the elements in real are
// interleaved pairs. All combinations end in the same layout: orders, real parts, imaginary parts.
ApiArray_s* ORVEX_MakeComplexArray(int64_t dims, const double* orders, const double* real, const double* imag) {
    const double* lead = orders ? orders : real;
    int64_t e = 0;
    uint64_t words = 0;
    if (int32_t err = xferArrayElements(dims, lead, &e)) return failNull<ApiArray_s>(err);
    if (int32_t err = xferArrayWords(dims, e, 1, &words)) return failNull<ApiArray_s>(err);
    // real may be missing only if the orders come separately and there are no elements; otherwise
    // it is read below.
    if (!real && (e > 0 || !orders)) return failNull<ApiArray_s>(ERR_NULL_POINTER);
    const double* re = orders ? real : real + dims;
    auto* a = static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s)));
    double* block = static_cast<double*>(malloc(size_t(words) * 8));
    if (!a || !block) {
        free(a);
        free(block);
        return failNull<ApiArray_s>(ERR_NOMEM);
    }
    if (dims) memcpy(block, lead, size_t(dims) * 8);
    if (e) splitComplex(block + dims, re, imag, uint64_t(e));
    *a = ApiArray_s{block, dims, e, 1, 1};
    return a;
}

ApiString_s* ORVEX_ViewStringLen(char* data, int64_t length) {
    auto* s = static_cast<ApiString_s*>(calloc(1, sizeof(ApiString_s)));
    if (!s) return failNull<ApiString_s>(ERR_NOMEM);
    *s = ApiString_s{data, length, 0};
    return s;
}

ApiString_s* ORVEX_ViewString(char* text) {
    if (!text) return failNull<ApiString_s>(ERR_NULL_POINTER);
    // The terminating zero is counted, so abc gives length 4 and a copy of it stays a valid C
    // string.
    return ORVEX_ViewStringLen(text, int64_t(strlen(text)) + 1);
}

ApiString_s* ORVEX_MakeStringLen(const char* data, int64_t length) {
    uint64_t words = 0;
    if (int32_t e = xferStringWords(length, &words)) return failNull<ApiString_s>(e);
    if (!data) return failNull<ApiString_s>(ERR_NULL_POINTER);
    auto* s = static_cast<ApiString_s*>(calloc(1, sizeof(ApiString_s)));
    char* block = static_cast<char*>(dupWords(data, words, uint64_t(length)));
    if (!s || !block) {
        free(s);
        free(block);
        return failNull<ApiString_s>(ERR_NOMEM);
    }
    *s = ApiString_s{block, length, 1};
    return s;
}

ApiString_s* ORVEX_MakeString(const char* text) {
    if (!text) return failNull<ApiString_s>(ERR_NULL_POINTER);
    return ORVEX_MakeStringLen(text, int64_t(strlen(text)) + 1);
}

// Builds one block: a table with an offset and length for each string, then all characters in a
// row. One pass checks the inputs and adds up the sizes, a second writes. A terminator is stored
// only where the given length counts it.
ApiStringArray_s* ORVEX_MakeStringArrayLen(int64_t rows, int64_t cols, char** strings, int64_t* lengths) {
    uint64_t n = 0, table = 0;
    if (!xferMul(rows, cols, &n) || !xferMul(int64_t(n), int64_t(XFER_PAIR_BYTES), &table))
        return failNull<ApiStringArray_s>(ERR_ARG_RANGE);
    if (n > 0 && (!strings || !lengths)) return failNull<ApiStringArray_s>(ERR_NULL_POINTER);
    uint64_t chars = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // A null string is accepted if its length is 0. The sum is checked at each step, so huge
        // lengths are refused and cannot wrap into a small allocation.
        if (lengths[i] < 0 || (lengths[i] > 0 && !strings[i]) || !xferAdd(chars, uint64_t(lengths[i]), &chars))
            return failNull<ApiStringArray_s>(ERR_ARG_RANGE);
    }
    uint64_t total = 0;
    if (!xferAdd(table, chars, &total)) return failNull<ApiStringArray_s>(ERR_ARG_RANGE);
    // Rounds up to whole words: 32 bytes of table and 5 of characters make 37, and (37 + 7) / 8
    // gives 5 words. calloc leaves the 3 spare bytes zero.
    uint64_t words = (total + 7) / 8;
    auto* sa = static_cast<ApiStringArray_s*>(calloc(1, sizeof(ApiStringArray_s)));
    auto* block = static_cast<unsigned char*>(calloc(words ? size_t(words) : 1, 8));
    if (!sa || !block) {
        free(sa);
        free(block);
        return failNull<ApiStringArray_s>(ERR_NOMEM);
    }
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // Offsets count from the end of the table, not from the start of the block: lengths 3 and
        // 2 give the pairs 0, 3 and 3, 2.
        uint64_t pair[2] = {offset, uint64_t(lengths[i])};
        memcpy(block + i * XFER_PAIR_BYTES, pair, sizeof pair);
        if (lengths[i]) memcpy(block + table + offset, strings[i], size_t(lengths[i]));
        offset += uint64_t(lengths[i]);
    }
    *sa = ApiStringArray_s{block, rows, cols, int64_t(words), int64_t(table), 1};
    return sa;
}

// Measures the texts with their terminators and leaves the building to ORVEX_MakeStringArrayLen.
// The lengths are scratch memory, freed on success and failure alike.
ApiStringArray_s* ORVEX_MakeStringArray(int64_t rows, int64_t cols, char** texts) {
    uint64_t n = 0;
    if (!xferMul(rows, cols, &n)) return failNull<ApiStringArray_s>(ERR_ARG_RANGE);
    if (n > 0 && !texts) return failNull<ApiStringArray_s>(ERR_NULL_POINTER);
    auto* lengths = static_cast<int64_t*>(malloc(n ? size_t(n) * sizeof(int64_t) : 1));
    if (!lengths) return failNull<ApiStringArray_s>(ERR_NOMEM);
    for (uint64_t i = 0; i < n; ++i) {
        if (!texts[i]) {
            free(lengths);
            return failNull<ApiStringArray_s>(ERR_NULL_POINTER);
        }
        lengths[i] = int64_t(strlen(texts[i])) + 1;
    }
    ApiStringArray_s* sa = ORVEX_MakeStringArrayLen(rows, cols, texts, lengths);
    free(lengths);
    return sa;
}

// ---- Allocators and releases. ----

ApiMatrix_s* ORVEX_AllocMatrix(void) { return static_cast<ApiMatrix_s*>(calloc(1, sizeof(ApiMatrix_s))); }
// Gives a zeroed record without a block. Unlike the constructors, the allocators set no error when
// they return null.
ApiArray_s* ORVEX_AllocArray(void) { return static_cast<ApiArray_s*>(calloc(1, sizeof(ApiArray_s))); }
ApiString_s* ORVEX_AllocString(void) { return static_cast<ApiString_s*>(calloc(1, sizeof(ApiString_s))); }
ApiStringArray_s* ORVEX_AllocStringArray(void) {
    return static_cast<ApiStringArray_s*>(calloc(1, sizeof(ApiStringArray_s)));
}

void ORVEX_ReleaseMatrix(void* record) {
    auto* m = static_cast<ApiMatrix_s*>(record);
    if (!m) return;
    if (m->data && m->freeable) ORVEX_Free(m->data);
    free(m);
}

void ORVEX_ReleaseArray(void* record) { ORVEX_ReleaseMatrix(record); }

void ORVEX_ReleaseString(ApiString_s* s) {
    if (!s) return;
    if (s->data && s->freeable) ORVEX_Free(s->data);
    free(s);
}

// After ORVEX_PutFreeableArgStringArray has taken the block, freeable is 0 and only the record
// itself is freed here.
void ORVEX_ReleaseStringArray(ApiStringArray_s* sa) {
    if (!sa) return;
    if (sa->data && sa->freeable) ORVEX_Free(sa->data);
    free(sa);
}

// Every data block the embedding interface frees leaves the record of lent blocks first.
void ORVEX_Free(void* block) {
    // The address must be forgotten while the block is still allocated. Once it is freed, another
    // thread's malloc may return the same address, and forgetting it then could drop the entry of
    // a live block.
    lentBlockForget(block);
    free(block);
}

} // extern "C"
