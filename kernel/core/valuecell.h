// Value cells: the 48-byte record every value, stack slot and symbol value is.
// Not the operators over values; only the cell, its flag bits and the helpers that make, read and release it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Value type codes (bits 0-6).
enum ValueType : uint32_t {
    VT_KEYWORD = 5,
    VT_MAT = 6,
    VT_PROC = 8,
    VT_FUN = 9,
    VT_IND = 11,
    VT_STRING = 13,
    VT_STRARRAY = 15,
    VT_SCALAR = 16,
    VT_ARRAY = 17,
    VT_OSTRUCT = 19,
    VT_POSTRUCT = 23,
    VT_SPARSEMAT = 38,
};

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
