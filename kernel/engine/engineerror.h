// Error numbers of the embedding interface: the calling thread's last error and message texts.
// Not the error-message table itself, which the core owns.
#pragma once

#include <cstdint>

constexpr int32_t ENG_ERROR_COUNT = 739;   // error numbers 0..738

// Stores the number in the calling thread's last error slot; returns the previous one.
int32_t engSetError(int32_t errnum);
// Stores the number as the last error and returns it: the failure result of an interface call.
inline int32_t engFail(int32_t errnum) {
    engSetError(errnum);
    return errnum;
}
// The message of an error number, "" for numbers outside 0..738.
const char* engErrorMessage(int32_t errnum);
