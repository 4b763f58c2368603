// The one entry of dataloop translation: the lock around the translator and the report of its
// errors. Not the translator itself (dataloop.h).
#pragma once

#include <cstdint>

// Translates source into output under the process-wide dataloop mutex and writes the recorded
// errors through the error-output hook: 0, or the translator's error count.
int32_t dataloopTranslateFile(const char* output, const char* source);
