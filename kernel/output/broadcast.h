// The element-by-element conformability rule and pointer steps shared by element-wise built-ins.
// Not the element-wise operators themselves, which have their own shape dispatch.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

// outer and inner are in-out (result rows and columns from the caller). 0, or 36 after
// reporting "Matrices are not conformable" at the run's position.
int32_t exeBroadcastStrides(Workspace* ws, ExecState* st, int64_t rows1, int64_t cols1, int64_t rows2, int64_t cols2,
                            int64_t* adjust1, int64_t* step1, int64_t* adjust2, int64_t* step2, int64_t* outer,
                            int64_t* inner);
