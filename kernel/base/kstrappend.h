// Bounded appending of formatted text to a fixed character buffer.
// Not a growable buffer (see the kernel containers).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr size_t KSTR_SCRATCH_LEN = 4096; // one appended piece is expanded here first (a report's whole message)

// Appends the expanded format to buf (size bytes, terminated). 1 when the buffer was full already
// or the piece was cut, 0 when the whole piece fitted. buf always stays terminated.
int32_t kstrAppendf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int32_t kstrAppendv(char* buf, size_t size, const char* fmt, va_list ap);

// Copies src to dst (size bytes, terminated). A text too long for dst keeps its start and its end
// (a message's reason and its line end) with KSTR_CUT_MARK between them, cut between characters.
constexpr char KSTR_CUT_MARK[] = "[...]";
void kstrCopyFitted(char* dst, size_t size, const char* src);
