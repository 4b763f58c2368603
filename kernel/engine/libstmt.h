// The lib statement: builds and maintains library index files.
// Not the index rewriting (compiler/libtool.h) nor the index reader.
#pragma once

#include <cstdint>

struct VmContext;

// The new top, -1 after a reported failure, or a negated error number.
int32_t stmt_lib(VmContext& ctx, int32_t top);
