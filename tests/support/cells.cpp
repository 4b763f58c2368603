/*
 * Builds value cells of several kinds for tests and releases them again through freeCell. Each
 * builder starts from a zeroed cell, then fills in the block, type flags and shape, either
 * directly or through the val and sparse library calls. Numeric blocks hold doubles with the
 * imaginary part after the real part, and short input is padded with zeros. A cell from viewCell
 * borrows the caller's data, so its lifetime depends on that vector.
 */
#include "cells.h"

#include <cstdlib>
#include <cstring>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "core/valsparse.h"

ValueCell scalarCell(double v) {
    ValueCell c{};
    valSetScalar(&c, v);
    c.size = 1;
    c.rows = c.cols = 1;
    return c;
}

ValueCell matCell(int64_t rows, int64_t cols, std::vector<double> values, bool complex) {
    ValueCell c{};
    // The size counts doubles, not elements: a complex 2 by 3 matrix has 12.
    const uint64_t words = uint64_t(rows * cols) * (complex ? 2 : 1);
    values.resize(words, 0.0);
    // At least one double is allocated, so an empty matrix does not depend on what malloc(0)
    // returns.
    c.data = malloc((words ? words : 1) * sizeof(double));
    if (words) memcpy(c.data, values.data(), words * sizeof(double));
    c.flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    c.size = words;
    c.rows = rows;
    c.cols = cols;
    return c;
}

ValueCell viewCell(int64_t rows, int64_t cols, std::vector<double>& data) {
    ValueCell c = matCell(rows, cols, {});
    // The block made by matCell is dropped for the caller's storage. That vector must outlive the
    // cell, must not reallocate meanwhile, and must hold at least rows * cols values.
    free(c.data);
    c.data = data.data();
    c.flags |= VF_STATIC;
    return c;
}

ValueCell complexCell(int64_t rows, int64_t cols, std::vector<double> re, std::vector<double> im) {
    const size_t n = size_t(rows * cols);
    // Both parts are brought to n values before joining, so the imaginary part starts exactly at
    // offset n.
    re.resize(n, 0.0);
    im.resize(n, 0.0);
    re.insert(re.end(), im.begin(), im.end());
    return matCell(rows, cols, std::move(re), true);
}

ValueCell arrayCell(std::vector<double> orders, std::vector<double> values, bool complex) {
    uint64_t n = 1;
    for (double o : orders) n *= uint64_t(o);
    values.resize((complex ? 2 : 1) * n, 0.0);
    // The orders lie in front of the values in the same block. Orders {2,3} with real data give 2
    // + 6 = 8 doubles as the size, and rows holds the number of orders, 2.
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

ValueCell sparseCell(int64_t rows, int64_t cols, std::vector<double> dense, bool complex) {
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
    // The size describes the matrix record in words, not the number of elements or nonzeros.
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = rows;
    c.cols = cols;
    return c;
}

ValueCell stringCell(const std::string& s) {
    ValueCell c{};
    valSetStringDup(&c, s.c_str());
    return c;
}

ValueCell stringArrayCell(int64_t rows, int64_t cols, const std::vector<std::string>& items) {
    // These pointers borrow from items, which stays alive throughout the call.
    std::vector<const char*> p;
    for (const std::string& s : items) p.push_back(s.c_str());
    ValueCell c{};
    valSetStringArray(&c, rows, cols, p.data());
    return c;
}

ValueCell emptyCell() {
    ValueCell c{};
    valSetEmptyMatrix(&c);
    return c;
}

void freeCell(ValueCell& c) {
    if (!valOwnsBlock(&c) || !c.data) return;
    if (valType(&c) == VT_SPARSEMAT) valFreeSparse(&c); // the record, or the empty value's marker
    else free(c.data);
    // Clearing the pointer makes a second freeCell on the same cell return at the first test.
    c.data = nullptr;
}
