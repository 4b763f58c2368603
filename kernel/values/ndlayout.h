// The layout of N-dimensional arrays in a cell (orders, then elements, then imaginary parts), element
// counts, strides, offsets of leading indices and the stepping of index vectors. Not the built-ins.
#pragma once

#include <cstdint>

struct ValueCell;

// Largest word count of an array block.
constexpr uint64_t ND_MAX_WORDS = uint64_t(1) << 53;

// A matrix or N-dimensional array seen as dimension count, orders (slowest first) and elements.
struct NdView {
    int64_t n = 0;                 // dimension count
    const double* orders = nullptr; // n orders as stored; null for a matrix (its orders are in mat[])
    double mat[2] = {0, 0};        // orders of a matrix view
    double* elems = nullptr;       // real parts; the imaginary parts follow count elements on
    uint64_t count = 0;            // elements, a complex element counted once
    bool complex = false;
    // Order k (0-based), truncated toward zero.
    int64_t order(int64_t k) const { return int64_t(orders ? orders[k] : mat[k]); }
    double* imag() const { return complex ? elems + count : nullptr; }
};

// How a matrix is seen: a one-row matrix as the 1-D array of its columns, or always as (rows, cols).
enum class NdMatrixView { RowAs1d, Always2d };

// View of a matrix or an N-dimensional array; 71 for any other kind and for an array whose header does
// not describe its block (no dimension, an order below 1 or not a number, a block shorter than it says).
int32_t ndViewOf(ValueCell* c, NdView* v, NdMatrixView m = NdMatrixView::RowAs1d);

// Product of the truncated orders; 0 when one of them is below 1.
uint64_t ndElementCount(const double* orders, int64_t n);
// Words of an array block of n orders and count elements; 37 (words left alone) above ND_MAX_WORDS.
int32_t ndWordCount(int64_t n, uint64_t count, bool complex, uint64_t* words);
// stride[k] = product of the truncated orders after k (1 for the last).
void ndStrides(const double* orders, int64_t n, uint64_t* stride);

// Whether every entry of a leading index satisfies 1 <= index_k <= order_k (not a number fails).
bool ndIndexInRange(const double* index, int64_t L, const double* orders);
// Element number (0-based) of the block a leading index of L entries selects in an array of n orders.
uint64_t ndLeadingOffset(const double* index, int64_t L, const double* orders, int64_t n);

// Steps a 1-based counter of L entries to the next index in row-major order; true when it wrapped round
// to all ones.
bool ndIndexAdvance(double* counter, const double* orders, int64_t L);
// Steps entry d (1-based, slowest first) alone, forwards or backwards; true when it wrapped.
bool ndIndexWalkOne(double* index, const double* orders, int64_t d, bool backward);

// A zero-filled block of the given orders (copied as given) and elements; null when memory runs out.
double* ndAllocBlock(const double* orders, int64_t n, uint64_t count, bool complex);
// Makes c the array of that block (type, complex flag, rows slot, word count); the old block is not released.
void ndSetArray(ValueCell* c, double* block, int64_t n, uint64_t count, bool complex);
