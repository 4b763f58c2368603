// Test fixture for the operators: a run state with a value stack, and builders of owned cells.
// Not a language front end: cells are built by hand exactly as the executor would hold them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "asm.h"
#include "core/valuecell.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"

// An owned real or complex matrix cell (imaginary parts follow the real ones in values).
inline ValueCell matCell(int64_t rows, int64_t cols, std::vector<double> values, bool complex = false) {
    ValueCell c{};
    const uint64_t words = uint64_t(rows * cols) * (complex ? 2 : 1);
    values.resize(words, 0.0);
    c.data = malloc((words ? words : 1) * sizeof(double));
    memcpy(c.data, values.data(), words * sizeof(double));
    c.flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    c.size = words;
    c.rows = rows;
    c.cols = cols;
    return c;
}

// An owned N-d array cell with the given orders.
inline ValueCell arrayCell(std::vector<double> orders, std::vector<double> values, bool complex = false) {
    uint64_t n = 1;
    for (double o : orders) n *= uint64_t(o);
    values.resize((complex ? 2 : 1) * n, 0.0);
    std::vector<double> all = orders;
    all.insert(all.end(), values.begin(), values.end());
    ValueCell c{};
    c.data = malloc(all.size() * sizeof(double));
    memcpy(c.data, all.data(), all.size() * sizeof(double));
    c.flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    c.size = all.size();
    c.rows = int64_t(orders.size());
    return c;
}

// An owned sparse cell from a dense row-order image (zeros are not stored).
inline ValueCell sparseCell(int64_t rows, int64_t cols, std::vector<double> dense, bool complex = false) {
    const uint64_t n = uint64_t(rows * cols);
    dense.resize((complex ? 2 : 1) * n, 0.0);
    SparseMatrix* m = complex ? sparseNewComplex(uint64_t(rows), uint64_t(cols))
                              : sparseNewReal(uint64_t(rows), uint64_t(cols));
    if (complex) sparseStoreDenseBlockComplex(m, dense.data(), dense.data() + n, rows, cols, 0, 0, 1, 1);
    else sparseStoreDenseBlock(m, dense.data(), rows, cols, 0, 0, 1, 1);
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = rows;
    c.cols = cols;
    return c;
}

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

// Frees whatever a cell still owns.
inline void freeCell(ValueCell& c) {
    if (!valOwnsBlock(&c) || !c.data) return;
    if (valType(&c) == VT_SPARSEMAT) sparseFree(static_cast<SparseMatrix*>(c.data));
    else free(c.data);
    c.data = nullptr;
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
