// The console's hooks of the embedding interface (output, flush, error output with the batch
// log, three input hooks over one pending line) and its SIGINT handler. Not the command loop.
#pragma once

#include <cstdint>

void consoleOutputHook(const char* text);
void consoleFlushHook();
// Flushes standard output; after a failed write reports it on the error output, forgets it and
// returns false.
bool consoleOutputCheck();
void consoleErrorHook(const char* text);
int consoleInputCharHook();
int consoleInputCharWaitHook();
// One line of the pending input (its line end kept); -1 at end of input.
int consoleInputStringHook(char* buffer, int size);
void consoleSigintHandler(int signum);

// Installs the six hooks for the calling thread.
void consoleInstallHooks();
// Installs consoleSigintHandler for SIGINT; the calling thread is the one whose reads it interrupts.
void consoleInstallSigint();

// The default batch-log name: the folder (the temporary folder when empty), "orvex.log." and the pid.
void consoleDefaultLogName(char* dest, int32_t size, const char* folder, int64_t pid);

// Empties the pending input (tests).
void consoleClearPending();
