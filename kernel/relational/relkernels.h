// The seven shape kernels, each one template over an element sink, and the sinks that turn a rule into a
// 0/1 mask or an all-pairs verdict. Not the choice of kernel (relshape.h) nor any cell handling.
#pragma once

#include <cstdint>

#include "relational/relshape.h"

// A sink is called as sink(o, i, j): result position o pairs left element i with right element j; it
// returns false to stop (the all-pairs forms). Every kernel reads positions i and j before it writes o, and
// o equals i or j wherever an operand's own buffer may take the result, so kernels may work in place.

template <class Sink>
inline bool relLeftOne(Sink& s, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!s(i, 0, i)) return false;
    return true;
}

template <class Sink>
inline bool relRightOne(Sink& s, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!s(i, i, 0)) return false;
    return true;
}

template <class Sink>
inline bool relMatrixVector(Sink& s, int64_t rows, int64_t cols, bool rowVector) {
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t base = i * cols;
        if (rowVector) {
            for (int64_t j = 0; j < cols; ++j)
                if (!s(base + j, base + j, j)) return false;
        } else {
            for (int64_t j = 0; j < cols; ++j)
                if (!s(base + j, base + j, i)) return false;
        }
    }
    return true;
}

template <class Sink>
inline bool relVectorMatrix(Sink& s, int64_t rows, int64_t cols, bool rowVector) {
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t base = i * cols;
        if (rowVector) {
            for (int64_t j = 0; j < cols; ++j)
                if (!s(base + j, j, base + j)) return false;
        } else {
            for (int64_t j = 0; j < cols; ++j)
                if (!s(base + j, i, base + j)) return false;
        }
    }
    return true;
}

template <class Sink>
inline bool relSameShape(Sink& s, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!s(i, i, i)) return false;
    return true;
}

// Rows follow the right column vector: out(i, j) from L(j) and R(i).
template <class Sink>
inline bool relOuterRowByColumn(Sink& s, int64_t nL, int64_t nR) {
    for (int64_t i = 0; i < nR; ++i)
        for (int64_t j = 0; j < nL; ++j)
            if (!s(i * nL + j, j, i)) return false;
    return true;
}

// Rows follow the left column vector: out(i, j) from L(i) and R(j).
template <class Sink>
inline bool relOuterColumnByRow(Sink& s, int64_t nL, int64_t nR) {
    for (int64_t i = 0; i < nL; ++i)
        for (int64_t j = 0; j < nR; ++j)
            if (!s(i * nR + j, i, j)) return false;
    return true;
}

// Runs the kernel of a plan; false when the sink stopped.
template <class Sink>
inline bool relRunPlan(const RelPlan& p, Sink& s) {
    switch (p.kernel) {
    case REL_LEFT_ONE: return relLeftOne(s, p.a);
    case REL_RIGHT_ONE: return relRightOne(s, p.a);
    case REL_MATRIX_VECTOR: return relMatrixVector(s, p.a, p.b, p.rowVector);
    case REL_VECTOR_MATRIX: return relVectorMatrix(s, p.a, p.b, p.rowVector);
    case REL_SAME_SHAPE: return relSameShape(s, p.a);
    case REL_OUTER_ROW_BY_COLUMN: return relOuterRowByColumn(s, p.a, p.b);
    case REL_OUTER_COLUMN_BY_ROW: return relOuterColumnByRow(s, p.a, p.b);
    }
    return true;
}

// Writes the rule's 0.0 or 1.0 for every pair.
template <class Rule>
struct RelMaskSink {
    Rule rule;
    const double* L;
    const double* R;
    double* out;
    bool operator()(int64_t o, int64_t i, int64_t j) {
        out[o] = rule(L, i, R, j);
        return true;
    }
};

// Stops at the first pair for which the rule gives 0.
template <class Rule>
struct RelAllSink {
    Rule rule;
    const double* L;
    const double* R;
    bool operator()(int64_t, int64_t i, int64_t j) { return rule(L, i, R, j) != 0.0; }
};
