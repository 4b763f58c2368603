// The factorial kernel: each double replaced by the factorial of its nearest integer.
// Not the ! operator's kind checks.
#pragma once

#include <cstdint>

// Largest argument whose factorial is finite is 170; from 170.5 up the result is +Inf.
constexpr double FACT_INF_FROM = 170.5;
constexpr int32_t FACT_TABLE_LAST = 19; // 0! .. 19! are exact doubles

// 0, or 1 at the first element that is negative (not -0, not a NaN); earlier elements stay replaced.
int32_t vecFactorial(double* x, int64_t n);
