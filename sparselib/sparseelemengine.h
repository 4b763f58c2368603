// The one walk behind every element-wise engine: operands classified by shape, read row by row as constant,
// sparse-list or dense lines, combined so that only positions with a nonzero operand value are computed
// (or every position where a dense or nonzero broadcast value forces it), and stored by result mode.
// Internal to sparselib's element-wise drivers; not a public interface.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "sparselib/sparseelementwise.h"

namespace sparse_elem {

struct Cx {
    double re, im;
};
inline bool isZero(Cx v) { return v.re == 0.0 && v.im == 0.0; } // NaN is not zero
inline bool samePair(Cx a, Cx b) {
    return __builtin_memcmp(&a, &b, sizeof(Cx)) == 0;
}

// How the engine calls an element function; the value is the operator's left element first.
struct RealCall {
    SparseElemFn fn;
    bool operator()(Cx a, Cx b, Cx* r) const {
        r->re = fn(a.re, b.re);
        r->im = 0.0;
        return true;
    }
};
struct ComplexCall {
    SparseElemFnComplex fn;
    bool operator()(Cx a, Cx b, Cx* r) const {
        r->re = 0.0, r->im = 0.0; // comparisons write the real part only
        return fn(a.re, a.im, b.re, b.im, &r->re, &r->im) == 0;
    }
};

enum Shape : int32_t { SH_SCALAR, SH_ROW, SH_COL, SH_FULL, SH_NONE };

inline Shape classify(uint64_t rows, uint64_t cols, uint64_t R, uint64_t C) {
    if (rows == 1 && cols == 1) return SH_SCALAR;
    if (rows == 1 && cols == C) return SH_ROW;
    if (rows == R && cols == 1) return SH_COL;
    if (rows == R && cols == C) return SH_FULL;
    return SH_NONE;
}

// A run of stored entries in ascending index order.
struct List {
    uint64_t n;
    const uint64_t* idx;
    const double* re;
    const double* im; // null for real entries
    Cx at(uint64_t k) const { return Cx{re[k], im ? im[k] : 0.0}; }
};

// The logical rows of a full sparse operand: the vectors themselves for a general matrix, otherwise a
// row-ordered copy holding the diagonal, the stored half and its mirror (conjugated for Hermitian classes).
struct RowTable {
    const SparseMatrix* m = nullptr;
    bool copied = false;
    uint64_t* start = nullptr;
    uint64_t* idx = nullptr;
    double* re = nullptr;
    double* im = nullptr;
    List row(uint64_t i) const;
    void release();
};

// One operand as the walk sees it.
struct Operand {
    bool sparse = false;
    Shape shape = SH_NONE;
    SparseMatrix* m = nullptr;       // sparse
    const double* dre = nullptr;     // dense real parts (or values)
    const double* dim = nullptr;     // dense imaginary parts; null for real
    uint64_t rows = 0, cols = 0;
    Cx scalar{0.0, 0.0};             // value of a 1x1 operand
    RowTable table;                  // full sparse operand
};

// A line of one operand along result row i.
struct Line {
    enum Kind { CONST, LIST, DENSE } kind;
    Cx c;
    List list;
    const double* re;
    const double* im;
};

// Where results go.
struct Sink {
    int32_t mode;
    double* all;        // mode 0
    SparseMatrix* out;  // modes 1, 3
    double* o1;         // modes 2, 4
    double* o2;         // mode 2 of complex engines
    uint64_t C;
    bool upperOnly;     // symmetric output: positions on and above the diagonal only
};

// Runs one engine call: classification, class checks, the walk. *bothZero tells whether some position was
// zero in both operands (only needed by the All drivers).
template <class Call>
SparseStatus run(Operand& left, Operand& right, uint64_t R, uint64_t C, Call call, const Sink& sink, bool mixed,
                 bool complexOps, bool* bothZero);

// The status of a put or block store into the engine's output. The output exists and every position is in
// range, so the library's status 1 there is a failed growth: it is out of memory.
inline SparseStatus storeStatus(SparseStatus st) { return st == SPARSE_ERR_NULL ? SPARSE_ERR_MEMORY : st; }

// Fills n doubles with v (a block clear for +0.0).
void fill(double* p, uint64_t n, double v);

// The scalar value of a 1x1 sparse operand: its diagonal's first entry, else the sum of row 0.
Cx scalarValue(const SparseMatrix* m);

// A temporary of R x C doubles, or null when the count passes SPARSE_ELEM_DENSE_TEMP_MAX or memory runs out.
double* denseTemp(uint64_t R, uint64_t C);

} // namespace sparse_elem
