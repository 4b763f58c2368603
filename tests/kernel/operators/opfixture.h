// Test fixture for the operators: a run state with a value stack, and readers of result cells.
// Not a language front end: cells are built by hand exactly as the executor would hold them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "asm.h"
#include "cells.h"
#include "values/valuecell.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"

inline std::vector<double> sparseImage(const ValueCell& c) {
    const uint64_t n = uint64_t(c.rows * c.cols);
    std::vector<double> out((valIsComplex(&c) ? 2 : 1) * n);
    auto* m = static_cast<SparseMatrix*>(c.data);
    if (valIsComplex(&c)) sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, c.rows, nullptr, c.cols, out.data());
    else sparseToDense(m, SPARSE_BASE_ONE, nullptr, c.rows, nullptr, c.cols, out.data());
    return out;
}

// Every element word of a matrix cell (real parts, then imaginary parts).
inline std::vector<double> words(const ValueCell& c) {
    const double* d = static_cast<const double*>(c.data);
    return std::vector<double>(d, d + c.size);
}

// Elements of an N-d array cell (after its orders).
inline std::vector<double> arrayElems(const ValueCell& c) {
    const double* d = static_cast<const double*>(c.data);
    return std::vector<double>(d + c.rows, d + c.size);
}
inline std::vector<double> arrayOrders(const ValueCell& c) {
    const double* d = static_cast<const double*>(c.data);
    return std::vector<double>(d, d + c.rows);
}

class OpTest : public ::testing::Test {
protected:
    VmRunFixture fx;
    Workspace* ws() { return &fx.ws; }
    ExecState* st() { return fx.state.get(); }
    ValueCell* stk() { return fx.stack.data(); }
    FreedBlockSet** freed() { return &fx.freed; }
    // Places two operands at stack rows 1 and 2 and returns the top (2).
    int32_t push2(const ValueCell& l, const ValueCell& r) {
        fx.stack[1] = l;
        fx.stack[2] = r;
        return 2;
    }
    int32_t push1(const ValueCell& c) {
        fx.stack[1] = c;
        return 1;
    }
    ValueCell& at(int i) { return fx.stack[size_t(i)]; }
    // A two-operand stack handler on (l, r): its result, with the consumed right cell cleared.
    template <class H>
    int32_t call2(H h, const ValueCell& l, const ValueCell& r) {
        const int32_t t = h(ws(), st(), stk(), freed(), push2(l, r));
        fx.stack[2] = ValueCell{};
        return t;
    }
    template <class H>
    int32_t callFrame2(H h, const ValueCell& l, const ValueCell& r) {
        const int32_t t = h(ws(), stk(), freed(), st()->frame, push2(l, r));
        fx.stack[2] = ValueCell{};
        return t;
    }
    // A binary operator on (l, r) held in stack rows 1 and 2; on an error both are freed.
    template <class B>
    int32_t bin(B b, const ValueCell& l, const ValueCell& r) {
        push2(l, r);
        const int32_t e = b(ws(), &fx.stack[1], &fx.stack[2]);
        if (e) {
            freeCell(fx.stack[1]);
            freeCell(fx.stack[2]);
            fx.stack[1] = ValueCell{};
        }
        fx.stack[2] = ValueCell{};
        return e;
    }
    ValueCell& res() { return fx.stack[1]; }
    void TearDown() override { freeCell(fx.stack[1]); }
};

inline bool near(double a, double b, double tol = 1e-10) { return std::fabs(a - b) <= tol * (1 + std::fabs(b)); }
