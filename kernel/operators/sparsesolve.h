// Sparse divisors of /: the square direct solve and the least-squares solve through the normal
// equations, with the status mapping of the iterative solver. Not the sparse solvers themselves.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

constexpr int32_t SPARSE_ITER_MAX = 1000; // iteration limit of the least-squares solves

// Dense b / square sparse A; the dense result replaces b and A's data is released. 0, an error
// number, or -1 for a singular system (the caller applies trap code 50 and error 48; A's data is
// already released then).
int32_t sparseSquareSolve(Workspace* ws, ValueCell* b, ValueCell* A);
// Dense b / non-square sparse A: the checks that run before the iterative solve; 0 or the error number.
int32_t sparseLsqCheck(const ValueCell* b, const ValueCell* A);
// Least squares through the sparse normal equations (of A scaled by a power of two, so that any
// scale of A gives the same digits), each right-hand side solved by biconjugate gradients against
// the tolerance; the n x b.cols result replaces b. 0, an error number, or the negated error number
// of a solve that did not converge, stagnated or met a singular system (the caller applies trap
// code 50 to a singular one, 60 to the others; A's data is already released then).
int32_t sparseLsqSolve(ValueCell* b, ValueCell* A, double tol);
int32_t sparseLsqSolveVector(ValueCell* b, ValueCell* A, double tol);
