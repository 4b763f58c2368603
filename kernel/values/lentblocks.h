// The blocks that the engine's allocator handed to foreign code, with their sizes, until a value
// adopts them or they are freed. Not the allocator itself (blockalloc.h).
#pragma once

#include <cstddef>

// Records a block handed out with its size in bytes.
void lentBlockRecord(void* block, size_t bytes);
// Drops a block from the record (freed or reallocated); nothing when it is not recorded.
void lentBlockForget(void* block);
// Removes a recorded block and gives its size: true, or false when the address is not recorded.
bool lentBlockTake(const void* block, size_t* bytes);
