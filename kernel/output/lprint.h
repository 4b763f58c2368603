// The printer spool of `lprint` and `lshow`.
// Not the printer device copy at a form feed.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

// Appends length bytes of text (all of it when length < 0) to the workspace's spool file, line feeds
// as CR LF; the file is created in the temporary folder on first use. flag is not read.
// 1, or 0 when the spool cannot be created or written.
int32_t lprintWrite(Workspace* ws, ExecState* exec, const char* text, int32_t flag, int32_t length);
