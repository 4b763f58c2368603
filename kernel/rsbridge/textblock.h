// Blocks handed to the interpreter on the C heap: texts as string-array data and the missing
// number. Header-only, so the companion library and the book layer use it without the kernel.
// Not a value cell: the caller wraps the block.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The missing number: high word 0x7FFFFFFF, low word 0.
inline double textblockMissing() { return std::bit_cast<double>(uint64_t(0x7FFFFFFF) << 32); }

// Texts as string-array data in one malloc block: count pairs {offset, length with terminator} of
// 64-bit integers, then the texts (offsets count from the first text). Null for none or when
// memory runs out.
inline void* textblockPack(const std::vector<std::string>& texts) {
    if (texts.empty()) return nullptr;
    const uint64_t n = texts.size();
    uint64_t chars = 0;
    for (const std::string& s : texts) chars += s.size() + 1;
    const uint64_t bytes = (16 * n + chars + 7) / 8 * 8; // whole words: cells count their blocks in words
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return nullptr;
    std::memset(block + bytes - 8, 0, 8);
    char* text = block + 16 * n;
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t len = texts[i].size() + 1;
        std::memcpy(block + 16 * i, &offset, 8);
        std::memcpy(block + 16 * i + 8, &len, 8);
        std::memcpy(text + offset, texts[i].c_str(), len);
        offset += len;
    }
    return block;
}

// A copy of the doubles on the C heap; null for none or when memory runs out.
inline double* textblockNumbers(const std::vector<double>& v) {
    if (v.empty()) return nullptr;
    auto* p = static_cast<double*>(std::malloc(v.size() * sizeof(double)));
    if (p) std::memcpy(p, v.data(), v.size() * sizeof(double));
    return p;
}
