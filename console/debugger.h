// The console's source debugger: the debug command's compile, the prompt and its commands, the
// source listings and breakpoint tables. Not the stepping engine, which the interpreter owns.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_LINE_LEN = 1024;      // a command line: 1023 characters
constexpr int32_t DEBUG_REMEMBER_LEN = 100;   // the remembered command: 99 characters
constexpr int32_t DEBUG_PAGE_DEFAULT = 30;

// Debugs the program file name (a ".ocg" name stands for its source) and returns to the
// command loop; every outcome is reported on standard output or the error hook.
void consoleDebug(const char* name);
