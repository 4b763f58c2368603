// Closing of the workspace's user file handles.
// Not the open statements nor the data-set header writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Workspace;
struct ExecState;

constexpr int32_t FILE_FIRST_USER_HANDLE = 4; // 1-3 are the standard streams

// Closes the handles 4 to 100 and frees their slots. With warn, a stream whose buffered rest cannot
// be written at its close is named with the reason (a warning), unless a failed write to it was
// already; without, the lost write is only counted. said, when given, takes the warnings' texts.
void filesCloseAll(Workspace* ws, bool warn, std::vector<std::string>* said = nullptr);
// The statement, and the close of a program's end, warn; a close of no run (exec null: a new
// workspace, the process's end, when no output may follow) does not.
void stmt_closeall(Workspace* ws, ExecState* exec);
