// Whole-file reads and writes of the file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Returns an empty vector when the file can't be opened, so a caller can't tell a missing file
// from an empty one.
inline Bytes slurp(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    // An int, because a char could not tell the byte 0xFF from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return b;
}

// Replaces any earlier content. A failed open is recorded as a test failure but returns only from
// here, so the calling test runs on.
inline void spit(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

inline void spit(const std::string& path, const std::string& text) { spit(path, Bytes(text.begin(), text.end())); }
inline std::string slurpText(const std::string& path) {
    Bytes b = slurp(path);
    return std::string(b.begin(), b.end());
}
