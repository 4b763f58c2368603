// The 40-byte block that opens every newer binary file: format family, byte and bit order, the
// format's magic number and version.
#pragma once

#include <cstdint>

constexpr uint32_t PROBE_SIZE = 40;
constexpr uint32_t PROBE_MAGIC_OFFSET = 28;
constexpr uint32_t PROBE_VERSION_OFFSET = 32;

constexpr uint32_t MAGIC_MATRIX_FILE = 0xABCDEF01u;
constexpr uint32_t MAGIC_DATASET_FILE = 0xABCDEF02u;
constexpr uint32_t MAGIC_STRING_ARRAY_FILE = 0xABCDEF03u;
constexpr uint32_t MAGIC_STRING_FILE = 0xABCDEF04u;
constexpr uint32_t MAGIC_PROGRAM_FILE = 0xABCDEF05u;
constexpr uint32_t MAGIC_STRUCT_FILE = 0xABCDEF06u;
constexpr uint32_t MAGIC_ARCHIVE_FILE = 0xABCDEF08u;

// 1 when block (at least 28 bytes) is a probe block, with *swapped and *bitOrder set from the
// flags at 20 and 24; 0 otherwise (*swapped may have been written).
int32_t checkByteOrderProbe(const void* block, int32_t* swapped, int32_t* bitOrder);
// Fills 40 bytes: this system's order, both flags 0, magic and version little-endian.
void byteOrderProbeFill(void* block, uint32_t magic, uint32_t version);

inline uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t swap64(uint64_t v) { return __builtin_bswap64(v); }
// Reverses the bytes of n 8-byte elements in place.
void swapElements64(void* data, uint64_t n);
// The u32 at byte offset off of p, reversed when swapped.
uint32_t probeWord(const void* p, uint32_t off, int32_t swapped);
