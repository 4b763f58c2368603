// CRC-32 (the IEEE 802.3 polynomial, reflected, as zip and PNG use it) over byte runs, for
// checksums of stored files. Not a cryptographic hash: it finds damage, not forgery.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CRC32_START = 0;

// The running checksum crc extended by n bytes; start from CRC32_START.
uint32_t crc32Update(uint32_t crc, const void* bytes, size_t n);
