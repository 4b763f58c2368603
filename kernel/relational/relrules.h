// Element rules of the comparisons and the element-wise logical operators: one pair of elements in, 0.0 or 1.0 out.
// Not the shape kernels that apply them (relkernels.h) nor the choice rules of maxv and minv (relchoose.h).
#pragma once

#include <cstdint>

#include "values/relclass.h"

// Every rule is called as rule(L, i, R, j): element i of the left data against element j of the right.
// The equality rules read an imaginary part at i + lOff (j + rOff) when their operand is complex.

// Imaginary parts decide a pair whose real parts are equal (steps 3 and 4 of the equality rule).
template <bool LC, bool RC>
inline bool relImagEqual(const double* L, int64_t i, const double* R, int64_t j, int64_t lOff, int64_t rOff) {
    if constexpr (LC && RC) {
        double a = L[i + lOff], b = R[j + rOff];
        return relIdentical(a, b) || (relIsNanClass(a) && relIsNanClass(b)) || (relIsZero(a) && relIsZero(b));
    } else if constexpr (LC) {
        return relIsZero(L[i + lOff]);
    } else if constexpr (RC) {
        return relIsZero(R[j + rOff]);
    } else {
        return true;
    }
}

template <bool LC, bool RC>
struct RelEqRule {
    double bothNan; // the workspace's missing-equal setting
    int64_t lOff, rOff;
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        if (relIsNanClass(x) && relIsNanClass(y)) return bothNan; // imaginary parts not looked at
        if (!relSameValue(x, y)) return 0.0;
        return relImagEqual<LC, RC>(L, i, R, j, lOff, rOff) ? 1.0 : 0.0;
    }
};

template <bool LC, bool RC>
struct RelNeRule {
    double bothNan; // the workspace's missing-unequal setting
    int64_t lOff, rOff;
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        if (relIsNanClass(x) && relIsNanClass(y)) return bothNan;
        if (!relSameValue(x, y)) return 1.0;
        return relImagEqual<LC, RC>(L, i, R, j, lOff, rOff) ? 0.0 : 1.0;
    }
};

// Orderings read real parts only; an unordered IEEE comparison fails.
struct RelLeRule {
    double bothMissing;
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        bool mx = relIsMissing(x), my = relIsMissing(y);
        if (mx || my) return (mx && my) ? bothMissing : 0.0;
        return x <= y ? 1.0 : 0.0;
    }
};

struct RelGeRule {
    double bothMissing;
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        bool mx = relIsMissing(x), my = relIsMissing(y);
        if (mx || my) return (mx && my) ? bothMissing : 0.0;
        return x >= y ? 1.0 : 0.0;
    }
};

struct RelLtRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        if (relIsMissing(x) || relIsMissing(y)) return 0.0;
        return x < y ? 1.0 : 0.0;
    }
};

struct RelGtRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        double x = L[i], y = R[j];
        if (relIsMissing(x) || relIsMissing(y)) return 0.0;
        return x > y ? 1.0 : 0.0;
    }
};

// Truth of an element: anything but a zero of either sign, so every NaN is true.
inline bool relTruth(double x) { return x != 0.0; }

struct RelAndRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        return (relTruth(L[i]) && relTruth(R[j])) ? 1.0 : 0.0;
    }
};
struct RelOrRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        return (relTruth(L[i]) || relTruth(R[j])) ? 1.0 : 0.0;
    }
};
struct RelXorRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        return (relTruth(L[i]) != relTruth(R[j])) ? 1.0 : 0.0;
    }
};
struct RelEqvRule {
    double operator()(const double* L, int64_t i, const double* R, int64_t j) const {
        return (relTruth(L[i]) == relTruth(R[j])) ? 1.0 : 0.0;
    }
};
