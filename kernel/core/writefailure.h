// The text of a writer's warning for a write that failed (reportWriteFailure's), for a caller that
// shows it elsewhere too.
#pragma once

#include <cstdint>
#include <string>

std::string writeFailureText(int32_t opcode, const char* file, int err);
