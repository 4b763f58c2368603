// Element classes the comparisons test: missing values, the wider NaN class, signed zeros, identical bits.
// Not a general classifier of doubles (core/dblclassify.h is the formatter's).
#pragma once

#include <bit>
#include <cstdint>

// Top 16 bits of a double without the sign.
inline uint32_t relTopBits(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 48) & 0x7fffu; }

constexpr uint32_t REL_MISSING_MASK = 0x7ff8u; // exponent all ones, highest fraction bit set
constexpr uint32_t REL_INF_TOP = 0x7ff0u;      // above this (sign ignored) a NaN of the NaN class

// Missing class: missing values, error-code values and every quiet NaN.
inline bool relIsMissing(double d) { return (relTopBits(d) & REL_MISSING_MASK) == REL_MISSING_MASK; }
// NaN class: a NaN with one of the four highest fraction bits set; holds the missing class.
inline bool relIsNanClass(double d) { return relTopBits(d) > REL_INF_TOP; }
// +0 or -0.
inline bool relIsZero(double d) { return (std::bit_cast<uint64_t>(d) << 1) == 0; }
inline bool relIdentical(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
// Equal bits, or zeros of either sign.
inline bool relSameValue(double a, double b) { return relIdentical(a, b) || (relIsZero(a) && relIsZero(b)); }
