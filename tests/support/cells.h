// Value cells built by hand as the executor holds them, for stacks, operands and globals. Every
// block is owned by its cell (malloc, or the sparse library for sparse cells) until freeCell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/valuecell.h"

ValueCell scalarCell(double v);
// A real matrix, or with complex set one whose imaginary parts follow the real ones in values;
// missing values are zeros.
ValueCell matCell(int64_t rows, int64_t cols, std::vector<double> values, bool complex = false);
// A variable's view: a real matrix over data that the caller keeps (never freed through the cell).
ValueCell viewCell(int64_t rows, int64_t cols, std::vector<double>& data);
// A complex matrix from its real and imaginary parts.
ValueCell complexCell(int64_t rows, int64_t cols, std::vector<double> re, std::vector<double> im);
// An N-d array of the given orders (elements after the orders, imaginary parts after the real ones).
ValueCell arrayCell(std::vector<double> orders, std::vector<double> values, bool complex = false);
// A sparse matrix from a dense row-order image (zeros are not stored).
ValueCell sparseCell(int64_t rows, int64_t cols, std::vector<double> dense, bool complex = false);
ValueCell stringCell(const std::string& s);
ValueCell stringArrayCell(int64_t rows, int64_t cols, const std::vector<std::string>& items);
ValueCell emptyCell();
// Frees whatever the cell still owns.
void freeCell(ValueCell& c);
