// Plane products of N-dimensional arrays for amult: the result block and the per-plane kernels.
// Not the `*` operator's drivers (operators/ndproduct.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;

// Left plane elements up to which a real plane product runs the own kernel (dgemm above).
constexpr uint64_t ND_OWN_PLANE_MAX = 100;
// Terms up to which a row times column runs the own loop (ddot above).
constexpr int64_t ND_OWN_DOT_MAX = 50;

// The zero-filled result of an array product in scratch: type 17, complex when a or b is, n orders
// (left for the caller), rows x cols x planes elements. 0, 37 or 30 (scratch untouched then).
int32_t ndProductAlloc(Workspace* ws, ExecState* exec, const ValueCell* a, const ValueCell* b, ValueCell* scratch,
                       int64_t rows, int64_t cols, int64_t n, uint64_t planes);

// C (v x x) = A (v x k) B (k x x) for each of planes plane pairs (steps v*k, k*x, v*x), real parts only;
// own kernels below the thresholds, BLAS above them unless ownOnly. 0, or 37 when BLAS refuses a size.
int32_t ndRealPlaneProducts(const double* a, const double* b, double* c, uint64_t planes, int64_t v, int64_t k,
                            int64_t x, bool ownOnly);
