// The exit statuses of a batch run that failed, shared by the console and desktop programs.
#pragma once

#include <cstdint>

constexpr int32_t EXIT_TRANSLATE_FAILED = 3;
constexpr int32_t EXIT_COMPILE_FAILED = 7;
constexpr int32_t EXIT_RUN_FAILED = 15;
constexpr int32_t EXIT_USAGE = 1;
constexpr int32_t EXIT_NO_DISPLAY = 2; // the desktop program's window without a display
