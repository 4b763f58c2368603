// Exact and least-squares solves of dense systems for the division operator.
// Not the dispatch of / (division.cpp), N-d solves (ndsolve.cpp) or sparse divisors.
#pragma once

#include <cstdint>

#include "operators/solvecommon.h"

struct ExecState;
struct ValueCell;

constexpr int64_t SOLVE_CROUT_MAX_N = 25;        // one real right-hand side: own Crout up to this order
constexpr uint64_t SOLVE_MULTI_OWN_BELOW = 400;  // several: own Crout when either operand has fewer elements
constexpr int64_t SOLVE_LSQ_OWN_MAX_N = 34;      // least squares: own Cholesky up to this many unknowns

// Each solves A x = b, leaves x in the dividend cell b and leaves A for the caller to release.
// 0, an error number, or -1 with *fail set for a failure that trap may turn into a value.
int32_t squareSolve(ExecState* exec, ValueCell* b, ValueCell* A, SolveFailure* fail);
int32_t leastSquaresSolve(ExecState* exec, ValueCell* b, ValueCell* A, SolveFailure* fail);

// A real square system, several right-hand sides (the columns of b); the solution replaces b.
// 0, 48 when singular, or 30.
int32_t squareSolveMulti(ExecState* exec, ValueCell* b, ValueCell* A);
// (A'A) x = A'b: rhs (n x k row order) is solved in place; normal (n x n) is overwritten.
// 0, 1 when not positive definite, or 30.
int32_t lsqCholeskySolve(ExecState* exec, ValueCell* rhs, ValueCell* normal, int64_t n);
// Every NaN of the cell's elements becomes 0 (the cell first gets its own copy); 0 or 30.
int32_t valZeroMissing(ValueCell* c);
