// Start-up of torvex: banner, home folder, configuration pre-read, hooks, engine and the
// workspace "main", then the command line and the prompt loop. Not the walk or the loop themselves.
#pragma once

#include <cstdint>

constexpr int32_t CONSOLE_PATH_LIST_MAX = 8191; // characters of the program search list

// The program entry; returns the process status when start-up itself ends the process.
int consoleMain(int argc, char** argv);

// 0 with the found path (size bytes), or 1 with "" when the program file is not found.
int32_t findProgramOnPath(const char* name, char* found, int32_t size);

// true when the first argument suppresses the banner.
bool consoleBannerSuppressed(int argc, char** argv);
