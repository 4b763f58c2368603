// The command runner of `dos` and `ed`. Not the program search and start (base/process.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

// Runs a command line through /bin/sh and waits (an empty text starts the interactive command window:
// COMSPEC, else SHELL). Failures and non-zero exit statuses are written as messages. 1, or 0 when no
// command window can be found.
int32_t shellRunCommand(Workspace* ws, ExecState* exec, const char* text);
