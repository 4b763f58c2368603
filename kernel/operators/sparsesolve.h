// Sparse divisors of /: the square direct solve and the least-squares checks and status mapping.
// Not the sparse factorisation itself.
#pragma once

#include <cstdint>

#include <mutex>

struct Workspace;
struct ValueCell;

// Held around every use of the sparse LU solver.
extern std::mutex sparseLuMutex;

constexpr uint32_t SPARSE_ITER_LIMIT_STATUS = 478;  // more iterations than allowed
constexpr uint32_t SPARSE_ITER_STALL_STATUS = 477;  // the residual stopped changing
constexpr int32_t SPARSE_ITER_MAX = 1000;

// Dense b / square sparse A; the dense result replaces b. 0, an error number, or -1 for a singular
// system (the caller applies trap code 50 and error 48; A's data is already released then).
int32_t sparseSquareSolve(Workspace* ws, ValueCell* b, ValueCell* A);
// Non-square sparse A: checks that run before the iterative solve; 0 or the error number.
int32_t sparseLsqCheck(const ValueCell* b, const ValueCell* A);
// Error number of an iterative-solver status: both ways of not converging give 580.
int32_t sparseIterStatusToError(uint32_t status);
