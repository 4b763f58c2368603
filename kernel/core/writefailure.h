// The text of a writer's warning for a write that failed (reportWriteFailure's), for a caller that
// shows it elsewhere too.
#pragma once

#include <cstdint>
#include <string>

std::string writeFailureText(int32_t opcode, const char* file, int err);
// Its words after the built-in: "could not write file 'file': " and the reason (err's, or what the
// path is when it is no file; err 0 when none is known).
std::string writeFailureWords(const char* file, int err);
