// The FFT built-ins (fft, ffti, fftn and the six real transforms) and the drivers and helpers they
// share: padding, packing and the transform along the columns. Not the engine (numeric/fft.h).
#pragma once

#include <cstdint>

#include "matrix/matframe.h"

MAT_BUILTIN(intr_fft);
MAT_BUILTIN(intr_ffti);
MAT_BUILTIN(intr_fftn);
MAT_BUILTIN(intr_rfft);
MAT_BUILTIN(intr_rffti);
MAT_BUILTIN(intr_rfftip);
MAT_BUILTIN(intr_rfftn);
MAT_BUILTIN(intr_rfftnp);
MAT_BUILTIN(intr_rfftp);

constexpr int32_t FFT_PAD_POW2 = 0; // padding rule 0: each dimension to the next power of 2
constexpr int32_t FFT_PAD_GOOD = 1; // padding rule 1: each dimension to fftGoodLength

// A dimension padded by the rule.
uint64_t fftPadLength(uint64_t n, int32_t rule);
// True for the argument marker of a built-in with a variable number of arguments.
bool fftIsArgMarker(const ValueCell* c);
// The cell (a matrix) padded by the rule into a new complex block with the data in the top left; with
// extraColumn the last column is not counted when padding and added back after. 0 or ERR_NOMEM.
int32_t fftPadMatrix(Workspace* ws, ValueCell* c, int32_t rule, bool extraColumn);
// The plain transform of each column of a rows x cols split complex block (rows, cols > 1), through
// a transposed copy. 0, ERR_NOMEM or ERR_USER_INTERRUPT.
int32_t fftColumns(double* data, uint64_t rows, uint64_t cols, int32_t direction);
// The error of an engine result: 0, ERR_USER_INTERRUPT (FFT_STOPPED) or ERR_NOMEM.
int32_t fftEngineError(int32_t rc);
// The cell takes the block as a rows x cols matrix, complex or real; its old block is released first.
void fftAdoptBlock(Workspace* ws, ValueCell* c, double* block, uint64_t rows, uint64_t cols, bool complex);

int32_t fftDriver(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                  int32_t direction, int32_t rule);
int32_t rfftDriver(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                   int32_t direction, int32_t rule, bool fullForm);
