// The value readers of the embedding interface: kind, shape, elements, texts, string-array
// elements, structure members, sparse triplets and dataframe columns of a cell read in place,
// every index checked against the cell's own block; the element block of a table editor and the
// label it adds to a string column, the missing-value text, the number class and date texts. Not
// the lookups that hand the cells out.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/structvalue.h"
#include "dates/dtformat.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "engine/orveximport.h" // the column kinds the readers report (COLTYPE_*)
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"
#include "values/dblclassify.h"
#include "values/structdef.h"
#include "values/valuecell.h"
#include "core/valsparse.h"

// ORVEX_ValueColumnKind hands a record's kind to callers as a bare int32_t, so the two sets of
// constants must share their numbers; if either is renumbered, the build stops here instead of
// columns being reported under a wrong kind.
static_assert(DF_KIND_STRING == COLTYPE_STRING && DF_KIND_NUMBER == COLTYPE_NUMERIC &&
              DF_KIND_CATEGORY == COLTYPE_CATEGORY && DF_KIND_DATE == COLTYPE_DATE,
              "dataframe column kinds are the sniffer's column types");

namespace {

constexpr int32_t ELEMENT_TEXT_BUF = 1024; // a dataframe element's label or date text

// Copies text into buffer (size bytes, cut and terminated); the whole length into *length.
int32_t copyText(const char* text, int64_t textLength, char* buffer, int64_t size, int64_t* length) {
    // The terminator needs a byte, so a caller that wants only the length must still pass a buffer
    // of at least one byte.
    if (!buffer || size <= 0) return engFail(ERR_NULL_POINTER);
    // A text of 10 bytes into a buffer of 4 copies 3 bytes and the terminator and still reports
    // 10, so a caller sees the cut by a length that is not below its size. The cut is by bytes and
    // takes no notice of characters of several bytes.
    const int64_t n = std::min(textLength, size - 1);
    if (n > 0) memcpy(buffer, text, size_t(n));
    buffer[n] = '\0';
    if (length) *length = textLength;
    return 0;
}

int32_t copyText(const char* text, char* buffer, int64_t size, int64_t* length) {
    return copyText(text, int64_t(strlen(text)), buffer, size, length);
}

// Orders of zero or below count as no elements; without the test a negative order would turn into
// a huge unsigned count and pass for a large matrix.
uint64_t elementCount(const ValueCell* c) {
    return c->rows > 0 && c->cols > 0 ? uint64_t(c->rows) * uint64_t(c->cols) : 0;
}

// The orders and element count of an N-dimensional array whose block holds them; false otherwise.
bool arrayLayout(const ValueCell* c, const double** orders, uint64_t* elements) {
    // Here rows is the number of dimensions, and the block starts with that many orders, stored as
    // doubles, ahead of the elements. The orders themselves must fit the block before the loop may
    // read them.
    if (!c->data || c->rows <= 0 || uint64_t(c->rows) > c->size) return false;
    const auto* o = static_cast<const double*>(c->data);
    uint64_t n = 1;
    for (int64_t d = 0; d < c->rows; ++d) {
        // Written as a negated >= so that NaN fails too. Bounding each order by the block's size
        // keeps the cast to an integer defined and the product below from running away.
        if (!(o[d] >= 0) || o[d] > double(c->size)) return false;
        n *= uint64_t(o[d]);
        // Tested after each factor, so n never enters the next multiplication above size. An order
        // of 0 is accepted and gives an array of 0 elements, which counts as a valid layout.
        if (n > c->size) return false;
    }
    // Sizes are in 8-byte words. Orders 2, 3 and 4 need 3 + 24 = 27 words for real elements and 3
    // + 48 = 51 for complex ones, whose imaginary parts follow all the real parts.
    const uint64_t words = uint64_t(c->rows) + n * (valIsComplex(c) ? 2 : 1);
    if (words > c->size) return false;
    *orders = o;
    *elements = n;
    return true;
}

// The elements (real parts first) and their count of a matrix or scalar whose block holds them.
bool denseLayout(const ValueCell* c, const double** data, uint64_t* elements) {
    // A scalar keeps its number in the cell itself, so no block is looked at and *data points into
    // the cell.
    if (valType(c) == VT_SCALAR) {
        *data = &c->value;
        *elements = 1;
        return true;
    }
    const uint64_t n = valIsEmpty(c) ? 0 : elementCount(c);
    // Both ways of having nothing to read end here with *elements 0 and *data left as it was: an
    // empty matrix is a success, while a matrix whose block is missing or too short is a failure.
    // Callers therefore have to look at the count before they touch the data.
    if (n == 0 || !c->data || n * (valIsComplex(c) ? 2 : 1) > c->size) {
        *elements = 0;
        return n == 0;
    }
    *data = static_cast<const double*>(c->data);
    *elements = n;
    return true;
}

// The member block of a structure (count members per element); null without elements.
const StructMember* structBlock(const ValueCell* c, uint32_t* count) {
    // *count is written only when a block is returned, so callers set it to 0 beforehand. Null
    // stands both for a cell of another type and for a structure without elements; the callers
    // look at the type again to choose the error.
    if (valType(c) != VT_OSTRUCT || !c->data || elementCount(c) == 0) return nullptr;
    *count = structMemberCount(c);
    return static_cast<const StructMember*>(c->data);
}

// A string's bytes without the terminator its count holds, within its block.
int64_t stringLength(const ValueCell* c) {
    if (!c->data || c->cols <= 0) return 0;
    // cols counts the terminator and size is in 8-byte words: cols 6 with one word gives min(5, 8)
    // = 5 bytes. The block's bound wins when cols claims more than the block holds.
    return int64_t(std::min<uint64_t>(uint64_t(c->cols - 1), c->size * 8));
}

// Null covers another type as well as a sparse cell that is empty or has no data, so a caller that
// must tell these apart checks the type first.
const SparseMatrix* engSparseOf(const ValueCell* c) {
    return valType(c) == VT_SPARSEMAT && c->data && !valIsEmpty(c) ? static_cast<const SparseMatrix*>(c->data)
                                                                    : nullptr;
}

// The workspace of a live handle, with its lock taken shared; null with the failure recorded.
class SharedWorkspace {
public:
    // wh_ is set only when the lock was obtained, which is how the destructor knows whether there
    // is a lock to give back. Callers test ws() and return status() as it is, since the failure is
    // already recorded.
    explicit SharedWorkspace(WorkspaceHandle* wh) : rc_(engWorkspaceEnter(wh, EngLockMode::Shared)) {
        wh_ = rc_ == 0 ? wh : nullptr;
    }
    ~SharedWorkspace() {
        if (wh_) engWorkspaceLeave(wh_);
    }
    // A copy would leave the workspace a second time for a single enter.
    SharedWorkspace(const SharedWorkspace&) = delete;
    SharedWorkspace& operator=(const SharedWorkspace&) = delete;
    Workspace* ws() const { return wh_ ? wh_->body->ws : nullptr; }
    int32_t status() const { return rc_; }

private:
    int32_t rc_;
    WorkspaceHandle* wh_;
};

// The record of dataframe column col: 0 with *record set (null when the column has none), or an error.
int32_t columnRecord(Workspace* ws, const ValueCell* v, int64_t col, const ColumnMetadata** record) {
    // Both callers hold the registry guard when they get here, and the record may be used only as
    // long as they keep it.
    if (!v || !record) return engFail(ERR_NULL_POINTER);
    if (!valIsDataframe(v)) return engFail(ERR_ARGUMENT_MUST_DATAFRAME);
    const ColumnMetainfo* mi = dfCellMetainfo(ws, v);
    if (!mi) return engFail(ERR_ARGUMENT_MUST_DATAFRAME);
    // The column must exist both in the registry's description and in the cell itself; the two
    // counts are checked separately because either may be the smaller one.
    if (col < 0 || col >= mi->columnCount || col >= v->cols) return engFail(ERR_INDEX_RANGE);
    *record = dfSlotRecord(ws, mi, col);
    return 0;
}

// Runs read on column col's record under the workspace's shared lock and its registry lock.
template <class Read>
int32_t withColumn(WorkspaceHandle* wh, const ValueCell* v, int64_t col, Read read) {
    // The workspace lock is declared before the registry guard, so it is taken first and released
    // last. The read runs inside both, which is why the readers below copy names and labels out
    // instead of returning pointers into the record.
    SharedWorkspace held(wh);
    if (!held.ws()) return held.status(); // recorded
    DfRegistryGuard guard(held.ws());
    const ColumnMetadata* r = nullptr;
    if (int32_t rc = columnRecord(held.ws(), v, col, &r)) return rc;
    return read(held.ws(), r);
}

// Null for a column without a record, of a kind that has no texts, or whose label table is not
// there; callers decide whether that is an error or simply no labels.
const IntStrHash* labelsOf(const ColumnMetadata* r) {
    return r && dfIsTextKind(r->kind) && r->labels ? r->labels->map : nullptr;
}

// The label table's codes ascending and their texts, handed to use; a column without labels or a
// copy that fails gives its error.
template <class Use>
int32_t withLabelPairs(const ColumnMetadata* r, Use use) {
    const IntStrHash* map = labelsOf(r);
    if (!map) return engFail(ERR_TYPE_MISMATCH);
    int32_t* codes = nullptr;
    const char** texts = nullptr;
    int64_t n = 0;
    // The pairs are copies in two arrays that belong to this function. They are freed as soon as
    // use returns, so use must not keep either array, and its result is passed on unchanged.
    if (tbbIntStrHashPairs(map, &codes, &texts, &n) != 0) return engFail(ERR_NOMEM);
    const int32_t rc = use(codes, texts, n);
    free(codes);
    free(texts);
    return rc;
}

} // namespace

extern "C" int32_t ORVEX_ValueType(const ValueCell* v, int32_t* type) {
    if (!v || !type) return engFail(ERR_NULL_POINTER);
    *type = int32_t(valType(v));
    return 0;
}

// The shape is first filled from the cell's header with 0 elements, and the switch then corrects
// it by type. Types without a case keep the header's orders and the count of 0.
extern "C" int32_t ORVEX_ValueGetShape(const ValueCell* v, ORVEX_ValueShape_s* shape) {
    if (!v || !shape) return engFail(ERR_NULL_POINTER);
    *shape = ORVEX_ValueShape_s{int32_t(valType(v)), valIsComplex(v), valIsEmpty(v), valIsDataframe(v),
                                v->rows, v->cols, 0};
    const double* data = nullptr;
    uint64_t n = 0;
    switch (valType(v)) {
    case VT_SCALAR:
        *shape = ORVEX_ValueShape_s{VT_SCALAR, 0, 0, 0, 1, 1, 1};
        break;
    case VT_MAT:
        // A block too short for its orders is reported as empty with 0 elements instead of as an
        // error, so a caller that goes by elements does not read past it.
        shape->empty = !denseLayout(v, &data, &n) || n == 0;
        shape->elements = int64_t(n);
        if (valIsEmpty(v)) shape->rows = shape->cols = 0; // the language's rows and cols of {}
        break;
    // rows stays the number of dimensions here and elements is the product of the orders; the
    // orders themselves come from ORVEX_ValueOrders.
    case VT_ARRAY:
        shape->empty = !arrayLayout(v, &data, &n) || n == 0;
        shape->elements = int64_t(n);
        break;
    // A string is one element whose length stands in cols: "abc", stored with cols 4, gives rows
    // 1, cols 3 and elements 1. The empty string still has one element but is marked empty.
    case VT_STRING:
        shape->rows = 1;
        shape->cols = stringLength(v);
        shape->empty = shape->cols == 0;
        shape->elements = 1;
        break;
    // For these types elements is rows times cols. For a sparse matrix that counts all positions;
    // the stored entries come from ORVEX_ValueSparseCount.
    case VT_STRARRAY:
    case VT_OSTRUCT:
    case VT_SPARSEMAT:
        shape->elements = int64_t(elementCount(v));
        if (!v->data || shape->elements == 0) shape->empty = 1;
        break;
    default:
        break;
    }
    return 0;
}

extern "C" int32_t ORVEX_ValueOrders(const ValueCell* v, int64_t* orders, int64_t size) {
    if (!v || !orders) return engFail(ERR_NULL_POINTER);
    const double* o = nullptr;
    uint64_t n = 0;
    if (valType(v) != VT_ARRAY || !arrayLayout(v, &o, &n)) return engFail(ERR_TYPE_MISMATCH);
    // size is the room in orders, counted in entries, and must cover every dimension; nothing is
    // written when it does not.
    if (size < v->rows) return engFail(ERR_INDEX_RANGE);
    for (int64_t d = 0; d < v->rows; ++d) orders[d] = int64_t(o[d]);
    return 0;
}

// The index is zero-based and runs over the elements in storage order. In a complex matrix of 6
// elements, index 2 reads its real part at 2 and its imaginary part at 6 + 2 = 8; real values give
// an imaginary part of 0.
extern "C" int32_t ORVEX_ValueElement(const ValueCell* v, int64_t index, double* real, double* imag) {
    if (!v || !real || !imag) return engFail(ERR_NULL_POINTER);
    const double* data = nullptr;
    uint64_t n = 0;
    const uint32_t t = valType(v);
    if (t == VT_ARRAY) {
        if (!arrayLayout(v, &data, &n)) return engFail(ERR_TYPE_MISMATCH);
        data += v->rows; // past the orders
    } else if ((t != VT_MAT && t != VT_SCALAR) || !denseLayout(v, &data, &n)) {
        return engFail(ERR_TYPE_MISMATCH);
    }
    if (index < 0 || uint64_t(index) >= n) return engFail(ERR_INDEX_RANGE);
    *real = data[index];
    *imag = t != VT_SCALAR && valIsComplex(v) ? data[n + uint64_t(index)] : 0.0;
    return 0;
}

// *text points into the cell's own block and is not a copy, so it is good only while the cell
// keeps that block.
extern "C" int32_t ORVEX_ValueStringArrayElement(const ValueCell* v, int64_t index, const char** text,
                                                 int64_t* length) {
    if (!v || !text || !length) return engFail(ERR_NULL_POINTER);
    if (valType(v) != VT_STRARRAY || !v->data) return engFail(ERR_TYPE_MISMATCH);
    const uint64_t n = elementCount(v);
    if (index < 0 || uint64_t(index) >= n) return engFail(ERR_INDEX_RANGE);
    const uint64_t table = STRARRAY_ENTRY_BYTES * n;
    // The block starts with one entry per element and the characters take what is left; room is 0
    // when the entries alone do not fit.
    const uint64_t room = v->size * 8 > table ? v->size * 8 - table : 0;
    const StrArrayEntry& e = valStrArrayEntries(v)[index];
    // The table test comes first so that the entry is not read unless the whole table lies in the
    // block. Comparing the length with room - offset avoids a sum that could wrap: with room 48
    // and offset 40 a length of 8 passes and 9 fails.
    if (table > v->size * 8 || e.offset > room || e.length > room - e.offset) return engFail(ERR_INDEX_RANGE);
    *text = valStrArrayChars(v) + e.offset;
    *length = e.length > 0 ? int64_t(e.length - 1) : 0; // the count holds the terminator
    return 0;
}

// Strings and string arrays are read from the cell alone, without a lock. A matrix element needs
// its column's record to become text, so only that path enters the workspace, and a matrix that is
// no dataframe fails there.
extern "C" int32_t ORVEX_ValueElementText(WorkspaceHandle* wh, const ValueCell* v, int64_t index, char* buffer,
                                          int64_t size, int64_t* length) {
    if (!v) return engFail(ERR_NULL_POINTER);
    const char* text = nullptr;
    int64_t n = 0;
    switch (valType(v)) {
    case VT_STRING:
        if (index != 0) return engFail(ERR_INDEX_RANGE);
        text = v->data ? static_cast<const char*>(v->data) : "";
        return copyText(text, stringLength(v), buffer, size, length);
    case VT_STRARRAY:
        if (int32_t rc = ORVEX_ValueStringArrayElement(v, index, &text, &n)) return rc;
        return copyText(text, n, buffer, size, length);
    case VT_MAT:
        break;
    default:
        return engFail(ERR_TYPE_MISMATCH);
    }
    const double* data = nullptr;
    uint64_t count = 0;
    if (!denseLayout(v, &data, &count) || index < 0 || uint64_t(index) >= count) return engFail(ERR_INDEX_RANGE);
    // Elements lie row by row, so the remainder gives the column: with 3 columns, index 7 is row
    // 2, column 1, counted from 0. The check above leaves only matrices with elements, so cols is
    // not 0 here.
    return withColumn(wh, v, index % v->cols, [&](Workspace* ws, const ColumnMetadata* r) {
        char element[ELEMENT_TEXT_BUF];
        // The text may lie in the local buffer, so it is copied to the caller before the lambda
        // returns.
        const char* t = dfCodeToText(ws, r, data[index], element, ELEMENT_TEXT_BUF);
        return t ? copyText(t, buffer, size, length) : engFail(ERR_TYPE_MISMATCH);
    });
}

extern "C" int32_t ORVEX_ValueStructMemberCount(const ValueCell* v, uint32_t* count) {
    if (!v || !count) return engFail(ERR_NULL_POINTER);
    // Only the type is checked, not the elements, so a structure without elements still tells its
    // member count.
    if (valType(v) != VT_OSTRUCT) return engFail(ERR_TYPE_MISMATCH);
    *count = structMemberCount(v);
    return 0;
}

extern "C" int32_t ORVEX_ValueStructMember(const ValueCell* v, uint64_t element, uint32_t k, const ValueCell** member,
                                           const char** name, int32_t* type) {
    if (!v || !member) return engFail(ERR_NULL_POINTER);
    uint32_t count = 0;
    const StructMember* block = structBlock(v, &count);
    if (!block) return engFail(valType(v) == VT_OSTRUCT ? ERR_INDEX_RANGE : ERR_TYPE_MISMATCH);
    if (k >= count || element >= elementCount(v)) return engFail(ERR_INDEX_RANGE);
    // Members lie element after element: with 3 members each, member 1 of element 2 is entry 2 * 3
    // + 1 = 7. The cell handed out is the one inside the block, not a copy.
    const StructMember& m = block[element * count + k];
    *member = &m.cell;
    if (name) *name = m.name;
    if (type) *type = m.type;
    return 0;
}

extern "C" int32_t ORVEX_ValueStructMemberByName(const ValueCell* v, uint64_t element, const char* name,
                                                 const ValueCell** member, uint32_t* k, int32_t* type) {
    if (!v || !name || !member) return engFail(ERR_NULL_POINTER);
    uint32_t count = 0;
    const StructMember* block = structBlock(v, &count);
    if (!block) return engFail(valType(v) == VT_OSTRUCT ? ERR_INDEX_RANGE : ERR_TYPE_MISMATCH);
    if (element >= elementCount(v)) return engFail(ERR_INDEX_RANGE);
    // A linear search in the order of definition, ignoring case and comparing at most
    // STRUCT_MEMBER_NAME_LEN characters; the first match wins. The position returned in k can be
    // used with ORVEX_ValueStructMember for the other elements.
    for (uint32_t i = 0; i < count; ++i) {
        const StructMember& m = block[element * count + i];
        if (strncasecmp(m.name, name, STRUCT_MEMBER_NAME_LEN) != 0) continue;
        *member = &m.cell;
        if (k) *k = i;
        if (type) *type = m.type;
        return 0;
    }
    return engFail(ERR_SYMBOL_NOT_FOUND);
}

// Gives the number of stored entries, by which a caller sizes the arrays for
// ORVEX_ValueSparseTriplets; a sparse cell without data counts 0 and is no error.
extern "C" int32_t ORVEX_ValueSparseCount(const ValueCell* v, uint64_t* count) {
    if (!v || !count) return engFail(ERR_NULL_POINTER);
    if (valType(v) != VT_SPARSEMAT) return engFail(ERR_TYPE_MISMATCH);
    const SparseMatrix* m = engSparseOf(v);
    *count = m ? sparseGetProperty(m, SPARSE_PROP_NNZ) : 0;
    return 0;
}

extern "C" int32_t ORVEX_ValueSparseTriplets(const ValueCell* v, const ORVEX_SparseTriplets_s* out) {
    if (!v || !out || !out->values || !out->rows || !out->cols) return engFail(ERR_NULL_POINTER);
    uint64_t n = 0;
    if (int32_t rc = ORVEX_ValueSparseCount(v, &n)) return rc;
    const SparseMatrix* m = engSparseOf(v);
    // The caller's count must equal the matrix's own exactly, because the library fills the arrays
    // by its own count. A larger array is refused as well as a smaller one.
    if (!m || out->count != n) return engFail(ERR_INDEX_RANGE);
    // The rows and columns come back counted from 1, unlike the zero-based indexes these functions
    // take.
    const SparseStatus s = valIsComplex(v)
                               ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, n, out->values, out->rows, out->cols)
                               : sparseGetTriplets(m, SPARSE_BASE_ONE, out->values, out->rows, out->cols);
    return s == SPARSE_OK ? 0 : engFail(sparseStatusToError(uint32_t(s)));
}

// A column without a record or without a name gives an empty text and success, not an error.
extern "C" int32_t ORVEX_ValueColumnName(WorkspaceHandle* wh, const ValueCell* v, int64_t col, char* buffer,
                                         int64_t size, int64_t* length) {
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        return copyText(r && r->name ? r->name : "", buffer, size, length);
    });
}

// A dataframe column without a record holds plain numbers and is reported as DF_KIND_NUMBER.
extern "C" int32_t ORVEX_ValueColumnKind(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int32_t* kind) {
    if (!kind) return engFail(ERR_NULL_POINTER);
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        *kind = int32_t(r ? r->kind : DF_KIND_NUMBER);
        return 0;
    });
}

// A column without labels counts 0 here, while the functions that read a label answer
// ERR_TYPE_MISMATCH for it.
extern "C" int32_t ORVEX_ValueColumnLabelCount(WorkspaceHandle* wh, const ValueCell* v, int64_t col,
                                               int64_t* count) {
    if (!count) return engFail(ERR_NULL_POINTER);
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        const IntStrHash* map = labelsOf(r);
        *count = map ? tbbIntStrHashSize(map) : 0;
        return 0;
    });
}

// i is the label's place in ascending order of the codes, not a code: with codes 1, 4 and 9, i = 1
// gives code 4. Each call copies out the whole table, so ORVEX_ValueColumnLabels is the cheaper
// way to read all of them.
extern "C" int32_t ORVEX_ValueColumnLabel(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int64_t i,
                                          int32_t* code, char* buffer, int64_t size, int64_t* length) {
    if (!code) return engFail(ERR_NULL_POINTER);
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        return withLabelPairs(r, [&](const int32_t* codes, const char* const* texts, int64_t n) {
            if (i < 0 || i >= n) return engFail(ERR_INDEX_RANGE);
            *code = codes[i];
            return copyText(texts[i] ? texts[i] : "", buffer, size, length);
        });
    });
}

extern "C" int32_t ORVEX_ValueColumnLabelOf(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int32_t code,
                                            char* buffer, int64_t size, int64_t* length) {
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        const IntStrHash* map = labelsOf(r);
        if (!map) return engFail(ERR_TYPE_MISMATCH);
        // Looked up directly in the table, without the sorted copy that the function by position
        // needs. A code the table does not have gives ERR_INDEX_RANGE.
        const char* text = tbbIntStrHashValue(map, code);
        return text ? copyText(text, buffer, size, length) : engFail(ERR_INDEX_RANGE);
    });
}

// The visitor runs while the workspace lock and the registry lock are held and cannot end the walk
// early. It must copy the texts it wants to keep.
extern "C" int32_t ORVEX_ValueColumnLabels(WorkspaceHandle* wh, const ValueCell* v, int64_t col,
                                           ORVEX_LabelVisitor each, void* context) {
    if (!each) return engFail(ERR_NULL_POINTER);
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        return withLabelPairs(r, [&](const int32_t* codes, const char* const* texts, int64_t n) {
            for (int64_t i = 0; i < n; ++i) each(context, codes[i], texts[i] ? texts[i] : "");
            return int32_t(0);
        });
    });
}

// Gives the code of text in a string column and adds the text only when the table lacks it, so
// asking twice for the same text gives the same code. Adding changes the table, hence the
// exclusive lock in place of the shared one the readers take.
extern "C" int32_t ORVEX_ValueColumnAddLabel(WorkspaceHandle* wh, ValueCell* v, int64_t col, const char* text,
                                             int32_t* code) {
    if (!text || !code) return engFail(ERR_NULL_POINTER);
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::ExclusiveNoWait)) return rc; // the caller's GUI waits on none
    Workspace* ws = wh->body->ws;
    int32_t rc = 0;
    {
        // The inner block ends the registry guard before the workspace is left below.
        DfRegistryGuard guard(ws);
        const ColumnMetadata* r = nullptr;
        rc = columnRecord(ws, v, col, &r);
        const IntStrHash* map = rc ? nullptr : labelsOf(r);
        // Category columns have labels too but are refused: only a string column takes new ones. A
        // missing record leaves map null, so r is not followed in that case.
        if (!rc && (!map || r->kind != DF_KIND_STRING)) rc = engFail(ERR_TYPE_MISMATCH);
        int32_t found = map ? tbbIntStrHashKeyFromValue(map, text) : DF_CODE_ABSENT;
        if (!rc && found == DF_CODE_ABSENT) {
            ValueCell strings{};
            if (int32_t e = valSetStringArray(&strings, 1, 1, &text)) rc = engFail(e);
            else if (int32_t e2 = dfAddLabels(ws, v, col, &strings)) rc = engFail(e2);
            // Reached whether or not the steps above succeeded, so the temporary one-element array
            // is released on every path.
            valRelease(ws, &strings);
            const ColumnMetadata* added = nullptr;
            // The record and its table are fetched again because r and map were read before the
            // labels were added and may no longer be current. The new code is then found by
            // looking the text up.
            if (!rc && columnRecord(ws, v, col, &added) == 0 && labelsOf(added))
                found = tbbIntStrHashKeyFromValue(labelsOf(added), text);
            if (!rc && found == DF_CODE_ABSENT) rc = engFail(ERR_NOMEM);
        }
        // *code is written only on success; after an error the caller's value is unchanged.
        if (!rc) *code = found;
    }
    engWorkspaceLeave(wh);
    return rc;
}

extern "C" int32_t ORVEX_ValueColumnDateFormat(WorkspaceHandle* wh, const ValueCell* v, int64_t col, char* buffer,
                                               int64_t size, int64_t* length) {
    return withColumn(wh, v, col, [&](Workspace*, const ColumnMetadata* r) {
        if (!r || r->kind != DF_KIND_DATE) return engFail(ERR_TYPE_MISMATCH);
        // A date column without a format of its own reports the default one.
        return copyText(r->format ? r->format : DF_DEFAULT_DATE_FORMAT, buffer, size, length);
    });
}

// Gives the caller pointers to change elements in place, so they last only as long as the cell's
// block. An empty matrix succeeds with a count of 0, and nothing may be read through the pointers
// then.
extern "C" int32_t ORVEX_ValueElements(ValueCell* v, int32_t slot, double** real, double** imag, int64_t* count) {
    if (!v || !real || !imag || !count) return engFail(ERR_NULL_POINTER);
    const double* data = nullptr;
    uint64_t n = 0;
    const uint32_t t = valType(v);
    // With slot set, the number in the cell itself is handed out whatever the cell's type is, as
    // one real element.
    if (slot || t == VT_SCALAR) {
        data = &v->value;
        n = 1;
    } else if (t == VT_ARRAY) {
        if (!arrayLayout(v, &data, &n)) return engFail(ERR_INDEX_RANGE);
        data += v->rows; // past the orders
    } else if (t != VT_MAT) {
        return engFail(ERR_TYPE_MISMATCH);
    } else if (!denseLayout(v, &data, &n)) {
        return engFail(ERR_INDEX_RANGE);
    }
    *real = const_cast<double*>(data); // the caller's cell, handed out writable by its lookup
    *imag = !slot && t != VT_SCALAR && valIsComplex(v) ? *real + n : *real;
    *count = int64_t(n);
    // For real values imag equals real, which is how a caller tells them from complex ones. With 4
    // complex elements imag is real + 4.
    return 0;
}

extern "C" int32_t ORVEX_MissingText(WorkspaceHandle* wh, char* buffer, int64_t size, int64_t* length) {
    SharedWorkspace held(wh);
    if (!held.ws()) return held.status(); // recorded
    const char* text = held.ws()->missingPrint;
    // The length is bounded by the field's own size, so a text that fills it without a terminator
    // is not read beyond its end.
    return copyText(text, int64_t(strnlen(text, sizeof held.ws()->missingPrint)), buffer, size, length);
}

extern "C" int32_t ORVEX_ClassifyDouble(double x) { return dblClassify(&x); }

extern "C" int32_t ORVEX_ParseDate(const char* text, const char* format, double* seconds) {
    if (!text || !seconds) return engFail(ERR_NULL_POINTER);
    // A null and an empty format both mean the default date format.
    const char* pattern = format && *format ? format : dtDefaultDateFormat();
    datetime_parts p;
    int64_t length = 0;
    const char* rest = dtParseTextLen(text, pattern, &p, &length);
    // The whole text must be used up and the length the parser reports must reach the pattern's,
    // so characters after the date are refused, as is a text that ends before the pattern does.
    // *seconds is left alone then.
    if (!rest || *rest || length < int64_t(std::strlen(pattern))) return engFail(ERR_TYPE_MISMATCH);
    *seconds = dtToPosix(&p, 0);
    return 0;
}

extern "C" int32_t ORVEX_FormatDate(double seconds, const char* format, char* buffer, int64_t size,
                                    int64_t* length) {
    if (!buffer || size <= 0) return engFail(ERR_NULL_POINTER);
    // Leaves an empty text in the buffer should the formatting fail.
    buffer[0] = '\0';
    const char* text = dtColumnDateText(format, seconds, buffer, size_t(size), nullptr);
    if (!text) return engFail(ERR_TYPE_MISMATCH);
    if (length) *length = int64_t(strlen(text));
    return 0;
}
