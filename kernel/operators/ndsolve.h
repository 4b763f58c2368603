// Plane-by-plane solves of / with N-d operands: one right-hand side per plane.
// Not dense matrix solves (densesolve.h).
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;

// b / A where either is an N-d array; the result replaces b. 0, an error number, or 48 for a
// singular plane without trap (with trap bit 0 the plane's first element becomes the code 41).
int32_t ndArraySolve(ExecState* exec, ValueCell* b, ValueCell* A);
