// Closing of the workspace's user file handles.
// Not the open statements nor the data-set header writer.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

constexpr int32_t FILE_FIRST_USER_HANDLE = 4; // 1-3 are the standard streams

// Closes the handles 4 to 100 and frees their slots.
void stmt_closeall(Workspace* ws, ExecState* exec);
