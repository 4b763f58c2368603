// The engine log: one time-stamped line per event in the temporary folder ("mteng.<pid>.log").
// Not the workspace's error file.
#pragma once

#include <cstdint>

// Passes text to the thread's error-output hook, then appends one line to the engine log.
void mtengLog(int32_t errnum, const char* text);
