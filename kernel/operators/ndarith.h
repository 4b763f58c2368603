// N-dimensional array variants of + - .* ./ : plane-by-plane conformability over the dense kernels.
// Not the matrix products of arrays (ndproduct.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

int32_t arrayPlus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayMinus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotMult(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotDiv(Workspace* ws, ValueCell* left, ValueCell* right);
// The variant of operator op (EwOp).
int32_t arrayOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
