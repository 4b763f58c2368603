// Steps shared by the selecting, shifting and reshaping built-ins: new blocks on a cell, string-array
// element picks and the count rounding. Not the handler frame itself (matframe.h).
#pragma once

#include <cstdint>

#include "matrix/matframe.h"

// Puts a block of rows x cols (real, or real then imaginary) on a matrix cell: an owned old block
// is freed; the column metadata stays when keepMeta holds, else it is detached.
void selSetMatrix(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols, bool complex,
                  bool keepMeta);

// A new string-array block of rows x cols elements: element k is element pick[k] of src.
// 0, or ERR_NOMEM with *out untouched.
int32_t selPickStrings(const ValueCell* src, const uint64_t* pick, int64_t rows, int64_t cols, ValueCell* out);

// Replaces a string-array cell by its elements pick[0..n) as a rows x cols array; 0 or ERR_NOMEM.
int32_t selKeepStrings(Workspace* ws, ValueCell* c, const uint64_t* pick, int64_t rows, int64_t cols);

// The element count of a cell as these built-ins read it: rows x cols (a string's byte count).
uint64_t selElementCount(const ValueCell* c);

// Rounds to the nearest whole number, halves away from zero.
double selRound(double x);

// A matrix cell of one missing value (the result when no row is kept).
int32_t selSetMissingMatrix(Workspace* ws, ValueCell* c, bool keepMeta);

// A column with metadata about to become cols columns: every new column carries the column's
// record, in a new metainfo put on the cell. Anything else is left alone. 0 or ERR_NOMEM.
int32_t selSpreadColumnMeta(Workspace* ws, ValueCell* c, int64_t cols);
