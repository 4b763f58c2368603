// The "(orvex) " prompt loop: continued lines, the console commands and program text run in the
// workspace "main". Not the configuration menus or browse, which it calls.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t CONSOLE_LINE_LEN = 1024;        // a line is read in pieces of 1023 characters
constexpr size_t CONSOLE_COMMAND_MAX = 65535;     // a command (continued lines joined) longer is refused

[[noreturn]] void consoleCommandLoop();

// Continuation of a line (trailing newline removed): true when it continues the command; a
// trailing backslash is removed from the line.
bool consoleLineContinues(std::string& line);
