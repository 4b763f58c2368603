// String hashes of the hash-table layer (FNV-1a).
// Not the tables that use them.
#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit FNV-1a hash of len bytes of data.
uint32_t strHash32(const char* data, size_t len);
// 32-bit FNV-1a hash of a NUL-terminated text.
uint32_t strHash32(const char* text);
