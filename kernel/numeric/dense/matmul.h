// Dense real matrix products: the own kernels, the method switch and the transposed products A'B.
// Not the BLAS wrappers (matblas.h) and not the mulmethod built-in (mulmethod.cpp).
#pragma once

#include <cstdint>

struct Workspace;

// Matrices are row order; A is m x k, B is k x n, C is m x n and never overlaps A or B.
void matMulNaive(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n);
void matMulColumnPacked(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n);
void matMulPanel(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n, uint64_t w);
void matMulBlocked(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n,
                   uint64_t colBlock, uint64_t depthBlock);
void matMulAdaptive(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n);

// C = A'B with A k x m and B k x n; C is m x n.
void matTransMulStrided(const double* A, const double* B, double* C, uint64_t k, uint64_t m, uint64_t n);
void matTransMulAxpy(const double* A, const double* B, double* C, uint64_t k, uint64_t m, uint64_t n);
// 1 when the scratch buffer (scratch doubles, the caller passes k*m) cannot be had; C is then unwritten.
int32_t matTransMulAdaptive(const double* A, const double* B, uint64_t scratch, uint64_t k, uint64_t m, uint64_t n,
                            double* C);

// Method codes of the switch.
constexpr int64_t MUL_METHOD_AUTO = 0;
constexpr int64_t MUL_METHOD_NAIVE = 1;
constexpr int64_t MUL_METHOD_COLUMN = 2;
constexpr int64_t MUL_METHOD_PANEL = 3;
constexpr int64_t MUL_METHOD_BLOCKED = 4;

// Size thresholds of method 0, on s = m*n + k*(m + n).
constexpr uint64_t MUL_NAIVE_BELOW = 512;
constexpr uint64_t MUL_BLOCKED_ABOVE = 40000;
constexpr uint64_t MUL_PANEL_FROM_MN = 4000;
constexpr uint64_t MUL_PANEL_FROM_S = 24000;

// The kernel that method 0 picks for a shape.
int64_t matMultiplyChoice(uint64_t m, uint64_t k, uint64_t n);
void matMultiplyAuto(Workspace* ws, const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n,
                     int64_t method);
