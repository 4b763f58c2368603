// The most memory this process may have, for sizes to be held against before they are asked of the
// allocator (which, with overcommit, grants blocks the kernel later kills the process for).
#pragma once

#include <cstdint>

// The machine's memory, or the process's address-space limit where that is less; UINT64_MAX when
// neither is known.
uint64_t memProcessMost();
