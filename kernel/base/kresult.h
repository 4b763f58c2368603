// Results of the kernel containers and utilities: 0, or the error numbers below.
// Not the error table; these are two of its numbers.
#pragma once

#include <cstdint>

#include "base/errortable.h"
