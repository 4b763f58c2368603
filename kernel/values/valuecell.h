// Value cells: the 48-byte record every value, stack slot and symbol value is.
// Not the operators over values; only the cell, its flag bits and the helpers that make, read and release it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/errortable.h"
#include "values/valuetypes.h"

struct Workspace;
struct ExecState;
struct CallFrame;
struct FreedBlockSet;

struct ValueCell {
    double value;   // scalar; NaN-coded specials; struct index/count halves; metainfo id
    uint32_t flags; // type code in bits 0-6, marks above
    int32_t aux;    // run-time index operand count of a structure target cell
    uint64_t size;  // data block length in 8-byte words (1 for a scalar)
    void* data;     // data block, or null
    int64_t rows;   // rows; dimension count of an N-d array; location word of a reference
    int64_t cols;   // cols; byte count with terminator of a string
};

static_assert(sizeof(ValueCell) == 48, "ValueCell reaches files and other programs");
static_assert(offsetof(ValueCell, value) == 0);
static_assert(offsetof(ValueCell, flags) == 8);
static_assert(offsetof(ValueCell, aux) == 12);
static_assert(offsetof(ValueCell, size) == 16);
static_assert(offsetof(ValueCell, data) == 24);
static_assert(offsetof(ValueCell, rows) == 32);
static_assert(offsetof(ValueCell, cols) == 40);

// Flag bits.
constexpr uint32_t VF_TYPE_MASK = 0x7f;
constexpr uint32_t VF_INDEXED = 0x800;     // pushed by the indexed push/target instructions
constexpr uint32_t VF_REFERENCE = 0x1000;  // assignment target; never owns its block
constexpr uint32_t VF_COMPLEX = 0x2000;    // real parts, then imaginary parts
constexpr uint32_t VF_EMPTY = 0x4000;      // empty matrix/array; flat sparse block; marker with VF_COMPLEX
constexpr uint32_t VF_STATIC = 0x8000;     // block belongs to another holder
constexpr uint32_t VF_FRAME = 0x10000;     // block belongs to the call frame at the owner depth
constexpr uint32_t VF_OWNERSHIP = VF_STATIC | VF_FRAME;
constexpr uint32_t VF_DEPTH_SHIFT = 18;
constexpr uint32_t VF_DEPTH_MASK = 0x3ffc0000;
constexpr uint32_t VF_METADATA = 0x40000000; // dataframe: value holds the ColumnMetainfo id

constexpr uint32_t VF_SCALAR_STATIC = VT_SCALAR | VF_OWNERSHIP;          // 0x18010
constexpr uint32_t VF_MARKER = VT_SCALAR | VF_COMPLEX | VF_EMPTY | VF_OWNERSHIP; // 0x1e010

// NaN-coded doubles: high word 0x7fffffff, low word a number.
constexpr uint32_t NAN_CODE_HIGH = 0x7fffffffu;
constexpr uint32_t NAN_CODE_EMPTY = 0xffffu; // the empty-matrix placeholder

inline constexpr double nanCode(uint32_t low) {
    return std::bit_cast<double>((uint64_t(NAN_CODE_HIGH) << 32) | low);
}
inline constexpr uint32_t dblLowWord(double d) { return uint32_t(std::bit_cast<uint64_t>(d)); }
inline constexpr uint32_t dblHighWord(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 32); }
inline constexpr bool isNanCoded(double d) { return dblHighWord(d) == NAN_CODE_HIGH; }

inline double missingValue() { return nanCode(0); }
inline double emptyPlaceholder() { return nanCode(NAN_CODE_EMPTY); }

inline uint32_t valType(const ValueCell* c) { return c->flags & VF_TYPE_MASK; }
// A dataframe: a matrix whose value holds its column metainfo id.
inline bool valIsDataframe(const ValueCell* c) { return valType(c) == VT_MAT && (c->flags & VF_METADATA); }
inline bool valOwnsBlock(const ValueCell* c) { return (c->flags & VF_OWNERSHIP) == 0; }
inline bool valIsComplex(const ValueCell* c) { return (c->flags & VF_COMPLEX) != 0; }
inline bool valIsEmpty(const ValueCell* c) { return (c->flags & VF_EMPTY) != 0; }

// Shape of two operands combined element by element.
struct BroadcastShape {
    int64_t rows;
    int64_t cols;
    uint8_t relation;
    int32_t kase;
};

struct ColumnMetainfo;
struct SparseMatrix;

// Longest text valToCString copies; its destination holds this plus the terminator.
constexpr uint64_t VAL_CSTRING_MAX = 1023;

// Bytes of one string-array element entry {offset, length}.
constexpr uint64_t STRARRAY_ENTRY_BYTES = 16;

struct StrArrayEntry {
    uint64_t offset; // from the end of the entry table
    uint64_t length; // characters plus the terminator
};
static_assert(sizeof(StrArrayEntry) == STRARRAY_ENTRY_BYTES);

// 8-byte words that hold n bytes.
inline constexpr uint64_t valWordsFor(uint64_t bytes) { return (bytes + 7) / 8; }

// Element table and character area of a string-array block.
inline StrArrayEntry* valStrArrayEntries(const ValueCell* c) { return static_cast<StrArrayEntry*>(c->data); }
inline char* valStrArrayChars(const ValueCell* c) {
    return static_cast<char*>(c->data) + STRARRAY_ENTRY_BYTES * uint64_t(c->rows) * uint64_t(c->cols);
}

// ---- Setters: the previous block is not released (the caller releases it first). ----
void valSetScalar(ValueCell* c, double x);
void valSetMissing(ValueCell* c);
void valSetMatrix(ValueCell* c, void* data, int64_t rows, int64_t cols);
void valSetDataframe(ValueCell* c, void* data, int64_t rows, const ColumnMetainfo* meta);
// n counts the terminator; returns n.
uint64_t valSetString(ValueCell* c, char* buffer, uint64_t n);
// Returns the byte count with terminator; 0 when out of memory (flags 0, data null).
uint64_t valSetStringDup(ValueCell* c, const char* s);
int32_t valSetStringArray(ValueCell* c, int64_t rows, int64_t cols, const char* const* strings);
int32_t valSetEmptyMatrix(ValueCell* c);
int32_t valMakeMarker(ValueCell* c, int32_t code);

// ---- Conversions in place. ----
int32_t valScalarToMatrix(ValueCell* c);
// 0, or 30 when the 16-byte block cannot be allocated (cell unchanged but for a null data pointer).
int32_t valScalarToArray(ValueCell* c);
// 0, or 30 when a borrowed short block cannot be copied (cell unchanged).
int32_t valStringToCharElement(ValueCell* c);
int32_t valArrayToMatrix(ValueCell* c);
int32_t valStringToStrArray(ValueCell* c);
int32_t valStrArrayToString(ValueCell* c);

// ---- Readers: status results; the caller chooses the error number. ----
int32_t valGetDouble(const ValueCell* c, double* out);
int32_t valGetSingleDouble(const ValueCell* c, double* out);
double valAsDouble(const ValueCell* c, int32_t* err);
inline double valElementAsDouble(const ValueCell* c, uint64_t i, int32_t* err) {
    *err = 0;
    uint32_t t = valType(c);
    if (t == VT_SCALAR) return c->value;
    if (t == VT_MAT && c->data && c->size >= 1) return static_cast<const double*>(c->data)[i < c->size ? i : 0];
    *err = 1;
    return 0.0;
}
int32_t valGetInt(const ValueCell* c, int32_t* out);
int32_t valGetPositiveSize(const ValueCell* c, uint64_t* out);
int32_t valMatrixView(ValueCell* c, int64_t* rows, int64_t* cols, double** elements);
int32_t valDoubleView(ValueCell* c, uint64_t* words, double** p);
int64_t valElementCount(const ValueCell* c);
int32_t valGetCString(ValueCell* c, char** out);
int64_t valStringLength(const ValueCell* c);
int64_t valStringElementLength(const ValueCell* c, uint64_t i);
char* valStringElement(ValueCell* c, uint64_t i);
int64_t valStrArrayPointers(ValueCell* c, int64_t rows, int64_t cols, char** out);
const char* valToCStr(Workspace* ws, ValueCell* c, int32_t* err);
const char* valElementToCStr(Workspace* ws, ValueCell* c, uint64_t i, int32_t* err);
// dest holds at least VAL_CSTRING_MAX + 1 bytes.
void valToCString(char* dest, const ValueCell* c);

// ---- Shape checks. ----
int32_t valBroadcastShape(const ValueCell* left, const ValueCell* right, BroadcastShape* out);
// Shape codes of a value that must fit an r x c result: 1 one element, 2 a column of r, 3 a row of c,
// 5 exactly r x c, -1 not a matrix, -2 no fit, -30 a scalar that could not be made a matrix.
int32_t valVectorShape(ValueCell* c, uint64_t r, uint64_t cols, int32_t* rowMatch, int32_t* colMatch);

// ---- Release. ----
void valRelease(Workspace* ws, ValueCell* c);
void valReleaseEx(Workspace* ws, ValueCell* c, int32_t withMetadata);
void valReleaseAny(Workspace* ws, ValueCell* c);

// ---- Copies. ----
int32_t valStoreStrArray(ValueCell* dest, ValueCell* src);
int32_t valReplaceStrArrayData(ValueCell* c, const char* chars, uint64_t n);
void* memDup(const void* src, uint64_t n);

