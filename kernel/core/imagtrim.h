// Imaginary parts below the run's tolerance dropped, making complex results real.
// Not the complex arithmetic itself.
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;

double swapImagTolerance(ExecState* exec, double tolerance);
int32_t matDropZeroImag(ExecState* exec, ValueCell* c);
// The same with the tolerance relative to the largest part of any element, for the factorisations
// whose result scales with the matrix.
int32_t matDropRelativeImag(ExecState* exec, ValueCell* c);
int32_t arrayDropRelativeImag(ExecState* exec, ValueCell* c); // the same for an N-dimensional array
int32_t arrayDropZeroImag(ExecState* exec, ValueCell* c);
