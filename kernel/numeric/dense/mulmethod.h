// The mulmethod built-in: a product of two real matrices by an explicit method of the switch.
// Not the kernels (matmul.h); only the checks and the value work around matMultiplyAuto.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct VmContext;

constexpr uint32_t OP_MULMETHOD = 1714;

// a = a*b by method; 0, or the error number (105, 165, 43, 36, 30). On success a holds the
// product and b's data is released; on an error the cells keep what they hold for the error exit.
int32_t mulMethodCells(Workspace* ws, ValueCell* a, ValueCell* b, ValueCell* method);

// Handler: three cells on the stack (a, b, method); the product replaces a; returns top - 2.
int32_t intr_mulmethod(VmContext& ctx, int32_t top);

