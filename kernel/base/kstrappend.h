// Bounded appending of formatted text to a fixed character buffer.
// Not a growable buffer (see the kernel containers).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr size_t KSTR_SCRATCH_LEN = 2048; // one appended piece is expanded here first

// Appends the expanded format to buf (size bytes, terminated). 1 when the buffer was full already
// or the piece was cut, 0 when the whole piece fitted. buf always stays terminated.
int32_t kstrAppendf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int32_t kstrAppendv(char* buf, size_t size, const char* fmt, va_list ap);
