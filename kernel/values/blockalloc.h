// Data blocks of values. Blocks are malloc-compatible (released with free); the process allocator
// is tuned once so that a freed large block is kept for the next one instead of being unmapped and
// faulted in again page by page, and large blocks are advised to the kernel for huge pages.
#pragma once

#include <cstddef>

// Tunes the allocator; called once by the engine's start, harmless to call again.
void memManagerInit();

// A block of at least `bytes` (1 when 0), or null when memory runs out.
void* valBlockAlloc(size_t bytes);
