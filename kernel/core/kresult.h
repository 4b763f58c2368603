// Results of the kernel containers and utilities: 0, or the error numbers below.
// Not the error table; these are two of its numbers.
#pragma once

#include <cstdint>

constexpr int32_t KERR_NOMEM = 30;     // "Insufficient memory"
constexpr int32_t KERR_INTERNAL = 100; // "Internal Error": null record or text
