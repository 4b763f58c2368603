// Matrices for the dense-kernel tests: seeded random fills and a reference product.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<double> randomMatrix(uint64_t rows, uint64_t cols, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(rows * cols);
    for (double& x : v) x = dist(gen);
    return v;
}

// Row-order product in long double: the reference the kernels are measured against.
inline std::vector<double> referenceProduct(const std::vector<double>& A, const std::vector<double>& B, uint64_t m,
                                            uint64_t k, uint64_t n) {
    std::vector<double> C(m * n);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            long double s = 0;
            for (uint64_t l = 0; l < k; ++l) s += (long double)A[i * k + l] * B[l * n + j];
            C[i * n + j] = double(s);
        }
    return C;
}

inline double maxAbsDiff(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}
