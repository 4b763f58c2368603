// The sparse matrix record, its states, structure classes, properties and status codes.
// Not element assembly, conversion or arithmetic; those are the other sparselib modules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sparselib/sparsevector.h"

// States.
constexpr int32_t SPARSE_STATE_NEW = 1;
constexpr int32_t SPARSE_STATE_ASSEMBLING = 2;
constexpr int32_t SPARSE_STATE_FINAL = 3;
constexpr int32_t SPARSE_STATE_UNUSED = 4; // defined, never produced

// Flag bits.
constexpr uint32_t SPARSE_FLAG_BASE = 0x1;      // index base; always 0 here
constexpr uint32_t SPARSE_FLAG_DEFERRED = 0x4;  // deferred compaction
constexpr uint32_t SPARSE_CLASS_SHIFT = 3;
constexpr uint32_t SPARSE_CLASS_MASK = 0x38;
constexpr uint32_t SPARSE_FLAG_COMPLEX = 0x40;

// Structure classes.
constexpr uint32_t SPARSE_GENERAL = 0;
constexpr uint32_t SPARSE_SYMMETRIC_1 = 1;
constexpr uint32_t SPARSE_SYMMETRIC = 2;
constexpr uint32_t SPARSE_LOWER = 3;
constexpr uint32_t SPARSE_UPPER = 4;
constexpr uint32_t SPARSE_HERMITIAN_5 = 5;
constexpr uint32_t SPARSE_HERMITIAN = 6;

// Index base codes.
constexpr int32_t SPARSE_BASE_ZERO = 221;
constexpr int32_t SPARSE_BASE_ONE = 222;

// Operation codes.
constexpr int32_t SPARSE_OP_NONE = 111;
constexpr int32_t SPARSE_OP_TRANS = 112;
constexpr int32_t SPARSE_OP_CONJ_TRANS = 113;

// Property codes.
constexpr int32_t SPARSE_PROP_GENERAL = 231;
constexpr int32_t SPARSE_PROP_SYMMETRIC = 232;
constexpr int32_t SPARSE_PROP_HERMITIAN = 233;
constexpr int32_t SPARSE_PROP_LOWER = 235;
constexpr int32_t SPARSE_PROP_UPPER = 236;
constexpr int32_t SPARSE_PROP_COMPLEX = 241;
constexpr int32_t SPARSE_PROP_REAL = 242;
constexpr int32_t SPARSE_PROP_ROWS = 251;
constexpr int32_t SPARSE_PROP_COLS = 252;
constexpr int32_t SPARSE_PROP_NNZ = 253;
constexpr int32_t SPARSE_PROP_STATE4 = 261;
constexpr int32_t SPARSE_PROP_STATE1 = 262;
constexpr int32_t SPARSE_PROP_STATE2 = 263;
constexpr int32_t SPARSE_PROP_STATE3 = 264;
constexpr int32_t SPARSE_PROP_COMPACT = 281;
constexpr int32_t SPARSE_PROP_DEFERRED = 282;

// Kinds of a dense operand.
constexpr int32_t SPARSE_KIND_COMPLEX = 241;
constexpr int32_t SPARSE_KIND_REAL = 242;

// Status codes (SparseStatus).
constexpr SparseStatus SPARSE_OK = 0;
constexpr SparseStatus SPARSE_ERR_NULL = 1;
constexpr SparseStatus SPARSE_ERR_RANGE = 2;
constexpr SparseStatus SPARSE_ERR_COMPLEX = 4;      // complex where real is required
constexpr SparseStatus SPARSE_ERR_TARGET_CLASS = 5;
constexpr SparseStatus SPARSE_ERR_SHAPE = 6;
constexpr SparseStatus SPARSE_ERR_CONFORM = 7;
constexpr SparseStatus SPARSE_ERR_CLASS = 8;
constexpr SparseStatus SPARSE_ERR_TYPE = 9;
constexpr SparseStatus SPARSE_ERR_REAL = 10;        // real where complex is required
constexpr SparseStatus SPARSE_ERR_OPCODE = 11;
constexpr SparseStatus SPARSE_ERR_MISSING = 12;
constexpr SparseStatus SPARSE_ERR_STATE = 13;
constexpr SparseStatus SPARSE_ERR_SYMMETRIC = 14;
constexpr SparseStatus SPARSE_ERR_HERMITIAN = 15;
constexpr SparseStatus SPARSE_ERR_DIAG_REAL = 16;
constexpr SparseStatus SPARSE_ERR_DIAG_ZERO = 17;
constexpr SparseStatus SPARSE_ERR_DIAG_MEMORY = 19;
constexpr SparseStatus SPARSE_ERR_ARGUMENT = 20;
constexpr SparseStatus SPARSE_ERR_NOT_TRIANGULAR = 21;
constexpr SparseStatus SPARSE_ERR_NOT_FINAL = 22;
constexpr SparseStatus SPARSE_ERR_NOT_SYMMETRIC = 23;
constexpr SparseStatus SPARSE_ERR_MEMORY = 25;
constexpr SparseStatus SPARSE_ERR_SINGULAR = 41;
constexpr SparseStatus SPARSE_ERR_SOLVER_ARGUMENT = 42; // an outside solver refused an argument (554)

struct SparseMatrix {
    int32_t state;
    uint32_t flags;
    uint64_t rows;
    uint64_t cols;
    uint64_t reserved[4];       // kept and copied with the header; never read
    uint64_t* rowIndexBuffer;   // reserved: rows + 1 entries when present
    uint64_t* colIndexBuffer;   // reserved: cols + 1 entries when present
    uint64_t diagLen;
    SparseVectorSet* vectors;   // null when rows or cols is 0
    uint64_t nzDiag;            // nonzero entries of the separate diagonal
    double* diag;               // null until assembly begins; complex classes 1-4 hold 2 * diagLen
};
static_assert(sizeof(SparseMatrix) == 104, "stored form carries the header");
static_assert(offsetof(SparseMatrix, diagLen) == 72);
static_assert(offsetof(SparseMatrix, diag) == 96);

inline uint32_t sparseClass(const SparseMatrix* m) { return (m->flags & SPARSE_CLASS_MASK) >> SPARSE_CLASS_SHIFT; }
inline void sparseSetClass(SparseMatrix* m, uint32_t cls) {
    m->flags = (m->flags & ~SPARSE_CLASS_MASK) | ((cls << SPARSE_CLASS_SHIFT) & SPARSE_CLASS_MASK);
}
inline bool sparseIsComplex(const SparseMatrix* m) { return (m->flags & SPARSE_FLAG_COMPLEX) != 0; }
inline bool sparseIsDeferred(const SparseMatrix* m) { return (m->flags & SPARSE_FLAG_DEFERRED) != 0; }
inline bool sparseClassIsSymmetric(uint32_t cls) { return cls == SPARSE_SYMMETRIC_1 || cls == SPARSE_SYMMETRIC; }
inline bool sparseClassIsHermitian(uint32_t cls) { return cls == SPARSE_HERMITIAN_5 || cls == SPARSE_HERMITIAN; }
inline bool sparseClassIsTriangular(uint32_t cls) { return cls == SPARSE_LOWER || cls == SPARSE_UPPER; }

// Whether a matrix keeps its diagonal apart: classes 1-4, and 5-6 when complex.
inline bool sparseHasSeparateDiag(const SparseMatrix* m) {
    uint32_t cls = sparseClass(m);
    if (cls >= SPARSE_SYMMETRIC_1 && cls <= SPARSE_UPPER) return true;
    return sparseIsComplex(m) && sparseClassIsHermitian(cls);
}
// Doubles per diagonal entry: 2 for complex classes 1-4 (real block, then imaginary block).
inline uint64_t sparseDiagParts(const SparseMatrix* m) {
    return sparseIsComplex(m) && !sparseClassIsHermitian(sparseClass(m)) ? 2 : 1;
}
// Words of the record, for the value cell's size field.
constexpr uint64_t SPARSE_MATRIX_WORDS = sizeof(SparseMatrix) / 8;

// Converts a double index by truncation toward zero; NaN, values at or below -1 and values too
// large for 64 bits give UINT64_MAX, which every range test refuses.
uint64_t sparseIndexFromDouble(double d);

SparseMatrix* sparseNewReal(uint64_t rows, uint64_t cols);
SparseMatrix* sparseNewComplex(uint64_t rows, uint64_t cols);
SparseStatus sparseFree(SparseMatrix* m);
SparseStatus sparseFinalize(SparseMatrix* m);
SparseStatus sparseFinalizeReal(SparseMatrix* m);
SparseStatus sparseFinalizeComplex(SparseMatrix* m);
uint64_t sparseGetProperty(const SparseMatrix* m, int32_t code);
// What the stored values hold (separate diagonal included): whether every one is finite, and whether
// any is nonzero. A null or empty matrix is finite and zero.
struct SparseValueSummary {
    bool finite = true;
    bool nonzero = false;
};
SparseValueSummary sparseValueSummary(const SparseMatrix* m);
SparseStatus sparseSetProperty(SparseMatrix* m, int32_t code);
int32_t sparseGetState(const SparseMatrix* m);
void sparseSetState(SparseMatrix* m, int32_t state);
SparseStatus sparseBeginAssembly(SparseMatrix* m);
SparseStatus sparseBeginAssemblyComplex(SparseMatrix* m);
SparseStatus sparseBeginAssemblyLenient(SparseMatrix* m);
SparseStatus sparseBeginAssemblyLenientComplex(SparseMatrix* m);

// Compacts the vectors of a matrix in state 2 or with the deferred bit, before it is read.
void sparseCompactForRead(SparseMatrix* m);
