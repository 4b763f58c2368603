// Convex quadratic programming by Powell's dual active-set method: minimise 1/2 x'Gx - c'x subject
// to A_k x = b_k (k < meq), A_k x >= b_k (the other rows of A), xl <= x <= xu. Never allocates and
// never reports through the interpreter. Not the built-in that wraps it (linalg/qpstep.cpp).
#pragma once

#include <cstdint>

// Results in the status word.
constexpr int64_t QP_SOLVED = 0;
constexpr int64_t QP_ITERATION_LIMIT = 1;
constexpr int64_t QP_NO_PROGRESS = 2; // the objective stopped growing by more than rounding explains
constexpr int64_t QP_STOPPED = 3;     // a stop request came (baseStopPoll): x and the lists are part way
// A negative status -k: constraint k (numbered as below) cannot be satisfied.

// Doubles of the work block for n variables and m general constraints: trunc((1.5 n + 10) n + m + 0.5).
int64_t qpWorkSize(int64_t n, int64_t m);

// Row-order arrays: G n x n (only its upper triangle with the diagonal read; with status 0 on entry
// it holds the upper Cholesky factor R of the Hessian R'R), A m x n, b m, c n, xl and xu n.
// Constraints are numbered 1..m (rows of A), m+1..m+n (lower bounds), m+n+1..m+2n (upper bounds).
// status in: nonzero asks for the factorisation of G (a diagonal shift is added while G is not
// positive definite, and G's diagonal restored on return); out: QP_... or -k. x receives the last
// iterate, *nact the number of active constraints, active[0..nact) their numbers (m + 2n slots) and
// work[0..nact) their multipliers. A zero row of A that can never hold returns -k at once with
// nact 0 and x untouched.
void qpSolveDual(int64_t n, int64_t m, int64_t meq, const double* A, const double* b, const double* c, double* G,
                 const double* xl, const double* xu, double* x, int64_t* nact, double* active, int64_t maxit,
                 int64_t* status, double* work);

// Sets the m general and n + n bound multipliers to 0, then writes the multiplier of every active
// constraint (numbers from 1 as doubles, in the list's order) to the vector and place it names.
void qpScatterMultipliers(double* general, int64_t m, double* lower, double* upper, int64_t n,
                          const double* multipliers, const double* active, int64_t nact);
