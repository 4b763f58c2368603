// What the generator tests share: a stream deleted at scope end, outputs and images as vectors.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "random/rngstream.h"

struct StreamHolder {
    RngStream* s = nullptr;
    ~StreamHolder() { rngDeleteStream(s); }
};

inline std::vector<uint32_t> bits(RngStream* s, size_t n) {
    std::vector<uint32_t> v(n);
    EXPECT_EQ(rngBits32(s, n, v.data()), RNG_OK);
    return v;
}

inline std::vector<double> uniforms(RngStream* s, size_t n) {
    std::vector<double> v(n);
    EXPECT_EQ(rngUniform01(s, n, v.data()), RNG_OK);
    return v;
}

inline std::vector<unsigned char> image(RngStream* s) {
    std::vector<unsigned char> buf(rngStreamSize(s));
    EXPECT_EQ(rngSaveStream(s, buf.data()), RNG_OK);
    return buf;
}
